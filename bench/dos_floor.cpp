// FLOOR.EXE, the MS-DOS yardstick: exactly the DOS calls that listing a
// file takes TUNEPEEK.EXE, and nothing else. The names come from a response
// file, as a long list does on DOS (FLOOR @LIST); for each: open, the
// device check, the size (seek to the end), seek to the start and one read
// of 16,384 bytes, seek to 128 bytes before the end and one read of 128
// bytes, close, and one short line into a 16 KiB output buffer.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos/dos_calls.hpp"
#include "platform/dos/runtime/start.hpp"

extern "C" const char dos_program_name[] = "floor";

using namespace tunepeek;

namespace {

char first_block[16384];
char tag[128];
char out[16 * 1024];
std::size_t out_used = 0;

void flush() {
    dos::write(dos::handle_stdout, out, static_cast<std::uint16_t>(out_used));
    out_used = 0;
}

// "<name> <size> <tag's first byte>" and CR LF, so that the reads' results are used.
void put_line(std::string_view name, std::uint32_t size, char tag_first) {
    char line[128];
    std::size_t used = 0;
    for (char c : name.substr(0, 100)) line[used++] = c;
    line[used++] = ' ';
    char digits[10];
    std::size_t count = 0;
    do digits[count++] = static_cast<char>('0' + size % 10);
    while ((size /= 10) != 0);
    while (count > 0) line[used++] = digits[--count];
    line[used++] = ' ';
    line[used++] = tag_first;
    line[used++] = '\r';
    line[used++] = '\n';
    if (out_used + used > sizeof out) flush();
    for (std::size_t i = 0; i < used; ++i) out[out_used++] = line[i];
}

void list(const char* name, std::string_view shown) {
    std::uint16_t handle = 0;
    if (!dos::open_for_reading(name, handle)) return;
    const long information = dos::device_information(handle);
    if (information < 0 || (information & dos::device_bit) != 0) {
        dos::close(handle);
        return;
    }
    const std::int64_t size = dos::seek(handle, 0, 2);
    dos::seek(handle, 0, 0);
    if (dos::read(handle, first_block, sizeof first_block) <= 128) first_block[0] = '-';
    tag[0] = first_block[0];
    if (size >= 128) {
        dos::seek(handle, static_cast<std::uint32_t>(-128), 2);
        dos::read(handle, tag, sizeof tag);
    }
    dos::close(handle);
    put_line(shown, static_cast<std::uint32_t>(size), tag[0]);
}

}  // namespace

int main(int, char**) {
    // The tail is " @LIST": the list's name follows the "@".
    auto tail = dos::command_tail();
    while (!tail.empty() && (tail.front() == ' ' || tail.front() == '@')) tail.remove_prefix(1);
    char list_name[80] = {};
    for (std::size_t i = 0; i < tail.size() && i + 1 < sizeof list_name && tail[i] != ' '; ++i) list_name[i] = tail[i];
    std::uint16_t names = 0;
    if (!dos::open_for_reading(list_name, names)) return 1;
    // Names are separated by white space, read in pieces of 1 KiB as TUNEPEEK reads response files.
    char piece[1024];
    char name[80];
    std::size_t name_length = 0;
    const auto end_name = [&] {
        if (name_length == 0) return;
        name[name_length] = '\0';
        list(name, {name, name_length});
        name_length = 0;
    };
    for (long count; (count = dos::read(names, piece, sizeof piece)) > 0;) {
        for (long i = 0; i < count; ++i) {
            const char c = piece[i];
            if (c == ' ' || (c >= '\t' && c <= '\r'))
                end_name();
            else if (name_length + 1 < sizeof name)
                name[name_length++] = c;
        }
    }
    end_name();
    dos::close(names);
    flush();
    return 0;
}
