#include "platform/text_file.hpp"

#include "platform/dos/dos_calls.hpp"
#include "platform/dos/runtime/start.hpp"

namespace tunepeek {
namespace {

// DOS has no file numbers: a file is known by its full name as DOS itself
// spells it (TRUENAME: drive, folders, 8.3 name, capitals), kept as the
// drive and a 64-bit FNV-1a hash of the name.
bool identity_of(const std::string& name, file_identity& identity) {
    char full[128];
    dos::registers r;
    r.ax = 0x6000;
    r.si = dos::offset_of(name.c_str());
    r.di = dos::offset_of(full);
    if (!dos::call(r)) return false;
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const char* c = full; *c != '\0' && c < full + sizeof full; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 0x100000001b3;
    identity = {static_cast<unsigned char>(full[0]), hash};
    return true;
}

}  // namespace

// Only a file: a device such as CON would wait for the keyboard.
std::optional<text_file> text_file::open(const std::string& name) {
    if (name.find('\0') != std::string::npos) return std::nullopt;
    std::uint16_t handle = 0;
    if (!dos::open_for_reading(name.c_str(), handle)) return std::nullopt;
    const long information = dos::device_information(handle);
    file_identity identity;
    const std::int64_t size = information < 0 || (information & dos::device_bit) != 0 || !identity_of(name, identity)
                                  ? -1
                                  : dos::seek(handle, 0, 2);
    if (size < 0 || dos::seek(handle, 0, 0) != 0) {
        dos::close(handle);
        return std::nullopt;
    }
    return text_file(handle, size, identity, true);
}

text_file::~text_file() {
    if (handle_ != closed) dos::close(static_cast<std::uint16_t>(handle_));
}

std::size_t text_file::read_size() { return 1024; }

std::int64_t text_file::read(std::span<char> into) {
    if (handle_ == closed) return -1;
    const auto wanted = static_cast<std::uint16_t>(into.size() < 0xFFFF ? into.size() : 0xFFFF);
    const long count = dos::read(static_cast<std::uint16_t>(handle_), into.data(), wanted);
    if (count > 0) offset_ += count;
    return count;
}

// Only files are opened as lists.
bool text_file::give_up_descriptor() {
    if (!regular_ || handle_ == closed) return false;
    dos::close(static_cast<std::uint16_t>(handle_));
    handle_ = closed;
    return true;
}

bool text_file::seek_to(std::int64_t offset) {
    return offset < std::int64_t{1} << 31 &&
           dos::seek(static_cast<std::uint16_t>(handle_), static_cast<std::uint32_t>(offset), 0) == offset;
}

// DOS editors end a text with Ctrl-Z; names are bytes of the OEM code
// page, so a list in UTF-16 holds nothing a name could be. A word longer
// than a name but within the list's piece is a name that cannot be opened.
response_file_rules text_file_rules() { return {true, false, false, nullptr, text_file::read_size()}; }

// DOS hands over the command tail, what followed the program's name, as
// one text: the program takes it apart by the word rules of response files.
// "/?" alone, the help of every DOS command, is an empty command line: the
// usage text (no DOS name can be "/?").
std::optional<std::string> command_line_text() {
    std::string_view tail = dos::command_tail();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!tail.empty() && blank(tail.front())) tail.remove_prefix(1);
    while (!tail.empty() && (blank(tail.back()) || tail.back() == '\r')) tail.remove_suffix(1);
    if (tail == "/?") return std::string();
    return std::string(dos::command_tail());
}
std::optional<std::vector<std::string>> command_line_words() { return std::nullopt; }

}  // namespace tunepeek
