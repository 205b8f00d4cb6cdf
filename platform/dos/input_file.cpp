#include "platform/input_file.hpp"

#include "platform/dos/dos_calls.hpp"

namespace tunepeek {

std::optional<input_file> input_file::open(const std::string& name) {
    if (name.find('\0') != std::string::npos) return std::nullopt;
    std::uint16_t handle = 0;
    if (!dos::open_for_reading(name.c_str(), handle)) return std::nullopt;
    // A device (NUL, CON, AUX, PRN, COM1, CLOCK$, with any folder or
    // extension) opens like a file; its device bit tells it apart, and it is
    // closed without a read (reading CON would wait for the keyboard).
    const long information = dos::device_information(handle);
    const std::int64_t size = information < 0 || (information & dos::device_bit) != 0 ? -1 : dos::seek(handle, 0, 2);
    if (size < 0) {
        dos::close(handle);
        return std::nullopt;
    }
    return input_file(handle, size);
}

input_file::~input_file() {
    if (handle_ != closed) dos::close(static_cast<std::uint16_t>(handle_));
}

// A seek (DOS keeps one position per handle), then reads of up to 65,535
// bytes, as DOS takes them, until `into` is full or the file ends. An
// offset of 2 GiB or more is reached back from the end: DOSBox takes a
// distance from the start as signed, while a distance from the end is
// signed everywhere.
std::int64_t input_file::read_at(std::int64_t offset, std::span<std::byte> into) {
    const auto handle = static_cast<std::uint16_t>(handle_);
    if (offset < 0 || offset > size_) return -1;
    const bool from_start = offset < std::int64_t{1} << 31;
    const auto distance = static_cast<std::uint32_t>(from_start ? offset : offset - size_);
    if (dos::seek(handle, distance, from_start ? 0 : 2) != offset) return -1;
    std::int64_t total = 0;
    while (!into.empty()) {
        const auto wanted = static_cast<std::uint16_t>(into.size() < 0xFFFF ? into.size() : 0xFFFF);
        const long count = dos::read(handle, into.data(), wanted);
        if (count < 0) return -1;
        if (count == 0) break;
        total += count;
        into = into.subspan(static_cast<std::size_t>(count));
    }
    return total;
}

// The open's error is not kept: a list keeps its handle, of the 20 that
// FILES= gives a program at the least.
bool open_lacked_descriptor() { return false; }

// Lines with blanks are never taken whole there (DOS names hold none).
bool open_found_nothing() { return false; }

}  // namespace tunepeek
