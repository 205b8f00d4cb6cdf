#include "platform/streams.hpp"

#include <array>

#include "platform/dos/dos_calls.hpp"
#include "platform/dos/runtime/start.hpp"

namespace tunepeek {
namespace {

// DOS reports a full disk by writing fewer bytes than asked, with no error
// code of its own; this one is DOS's later "insufficient disk space".
constexpr int disk_full = 0x27;

}  // namespace

// The console device: the device bit and one of the two console bits of the
// handle's device information (a file, NUL or a printer is no terminal).
bool is_terminal(int stream) {
    const long information = dos::device_information(static_cast<std::uint16_t>(stream));
    return information >= 0 && (information & dos::device_bit) != 0 && (information & dos::console_bits) != 0;
}

// The DOS console shows a glyph for every byte but the controls.
terminal_character terminal_character_at(std::string_view text) {
    const auto byte = static_cast<unsigned char>(text.front());
    return {1, byte >= 0x20 && byte != 0x7F};
}

// Blocks of 16 KiB, as the data segment's 64 KiB hold everything else too;
// an entry is short, as DOS names are (an 8.3 name in a path of at most 64 bytes).
// Had only where memory is plenty: where they leave the words' room of the
// least heap beside them (so with about the whole data segment) and DOS
// still has 128 KiB free beside the program for the names of patterns.
// With less, the heap's idle room serves those names better (memory.cpp),
// and the report is written entry by entry. Decided once, when the
// console first asks (after the frame buffer); a reserve larger than the
// data segment is never had.
constexpr std::size_t output_reserve = 18 * 1024;
constexpr std::uint16_t plenty_beside = 128 * 1024 / 16;  // paragraphs
output_buffer output_buffer_size() {
    static const bool plenty = [] {
        if (dos::program_heap().largest_free() < output_reserve + dos::words_room) return false;
        dos::registers r;
        r.ax = 0x4800;
        r.bx = 0xFFFF;  // more than there is: DOS answers with its largest block
        if (dos::call(r)) return true;
        return r.bx >= plenty_beside;
    }();
    return {16 * 1024, plenty ? output_reserve : 0x10000};
}

// Standard output and standard error are text streams: each newline goes
// out as CR LF. The text passes through a small buffer on the way, which
// is written whenever it is full; DOS sees one text in several writes.
// The DOS console shows bytes.
bool terminal_shows_legacy_text() { return false; }
legacy_character_of_terminal legacy_character_at(std::string_view) { return {1, 0}; }

int write_all(int stream, std::string_view text) {
    std::array<char, 1024> piece;
    std::size_t used = 0;
    const auto write_piece = [&]() -> int {
        const long written =
            dos::write(static_cast<std::uint16_t>(stream), piece.data(), static_cast<std::uint16_t>(used));
        if (written < 0) return static_cast<int>(-written);
        if (static_cast<std::size_t>(written) != used) return disk_full;
        used = 0;
        return 0;
    };
    for (const char c : text) {
        if (used + 2 > piece.size())
            if (const int error = write_piece()) return error;
        if (c == '\n') piece[used++] = '\r';
        piece[used++] = c;
    }
    return used > 0 ? write_piece() : 0;
}

// DOS has no pipes that a reader closes: its pipes are files.
bool is_closed_pipe(int) { return false; }

std::string error_text(int error) {
    switch (error) {
        case disk_full: return "disk full";
        case 0x05: return "access denied";
        case 0x06: return "invalid handle";
        case 0x13: return "disk write-protected";
        case 0x15: return "drive not ready";
        case 0x1D: return "write fault";
        default: return "DOS error " + std::to_string(error);
    }
}

}  // namespace tunepeek

// The name that the runtime's own last words carry (runtime/start.hpp).
extern "C" const char dos_program_name[] = "tunepeek";
