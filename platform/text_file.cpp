#include "platform/text_file.hpp"

#include "platform/input_file.hpp"

// What every platform's response file does alike, through its own open and seek.

namespace tunepeek {

text_file::reopening text_file::reopen(const std::string& name) {
    auto again = open(name);
    if (!again) return open_lacked_descriptor() ? reopening::no_descriptor : reopening::replaced;
    // Another file by that name, or one that cannot be read on from there.
    if (again->identity_ != identity_ || !again->regular_ || !again->seek_to(offset_)) return reopening::replaced;
    handle_ = again->handle_;
    again->handle_ = closed;
    return reopening::reopened;
}

}  // namespace tunepeek
