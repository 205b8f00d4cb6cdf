#include "platform/streams.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

// Also the Windows program's: MinGW's C runtime has these calls, and its
// descriptors 1 and 2 are text streams that end each line with CR LF.

namespace tunepeek {

bool is_terminal(int stream) { return ::isatty(stream) == 1; }

output_buffer output_buffer_size() { return {64 * 1024, 128 * 1024}; }

int write_all(int stream, std::string_view text) {
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const auto written = ::write(stream, next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

bool is_closed_pipe(int error) { return error == EPIPE; }

std::string error_text(int error) { return std::strerror(error); }

}  // namespace tunepeek
