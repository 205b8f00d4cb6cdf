// LAUNCH.EXE: runs the MS-DOS program under test once for each line of a
// case file, with standard output and standard error in files of their
// own and its exit status recorded, so that the black-box cases run in one
// DOSBox start (whose shell cannot redirect standard error at all).
//   LAUNCH <program> <case file> <results folder>
// A case line: <name> <folder> <paragraphs> <output> <command tail>. The
// program runs in <folder> with the tail as its command tail; <paragraphs>
// is how much memory is left free for it (its environment and its block),
// or "-" for all there is. It leaves <results folder>\<name>.1 and .2 (its
// two streams; standard output goes to the file <output> instead, unless
// that is "-") and .ST: its exit status, or "exec error N" when DOS could
// not start it.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/dos/dos_calls.hpp"
#include "platform/dos/runtime/start.hpp"

extern "C" const char dos_program_name[] = "launch";
extern "C" int dos_exec(const char* program, void* parameters);

using namespace tunepeek;

namespace {

struct [[gnu::packed]] exec_parameters {
    std::uint16_t environment = 0;  // a copy of the launcher's own
    std::uint16_t tail_offset, tail_segment;
    std::uint16_t fcb1_offset, fcb1_segment;
    std::uint16_t fcb2_offset, fcb2_segment;
};

char names[3][80];  // the program, the case file, the results folder
char blank_fcb[40];
char command_tail[128];

bool call_with(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, const char* dx, std::uint16_t& result) {
    dos::registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dos::offset_of(dx);
    const bool done = dos::call(r);
    result = done ? r.ax : 0;
    if (ax == 0x4800 && !done) result = r.bx;  // allocation: the largest block there is
    return done;
}

void put(std::uint16_t handle, std::string_view text) {
    dos::write(handle, text.data(), static_cast<std::uint16_t>(text.size()));
}

std::string_view number_text(unsigned value, char (&digits)[8]) {
    char* end = digits + sizeof digits;
    char* p = end;
    do *--p = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    return {p, static_cast<std::size_t>(end - p)};
}

// Copies `text` into `to`, ending in a zero byte (cut to fit).
template <std::size_t size>
void copy_name(std::string_view text, char (&to)[size]) {
    const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
    for (std::size_t i = 0; i < length; ++i) to[i] = text[i];
    to[length] = '\0';
}

// The next word of `text` from `position` on, blanks and tabs between words.
std::string_view next_word(std::string_view text, std::size_t& position) {
    while (position < text.size() && (text[position] == ' ' || text[position] == '\t')) ++position;
    const std::size_t start = position;
    while (position < text.size() && text[position] != ' ' && text[position] != '\t') ++position;
    return text.substr(start, position - start);
}

// Creates (or empties) the file whose name is the `parts` one after another; its handle, or 0.
std::uint16_t create_file(std::initializer_list<std::string_view> parts) {
    char path[128];
    std::size_t used = 0;
    for (std::string_view part : parts)
        for (char c : part)
            if (used + 1 < sizeof path) path[used++] = c;
    path[used] = '\0';
    std::uint16_t handle = 0;
    return call_with(0x3C00, 0, 0, path, handle) ? handle : 0;
}

void run_case(std::string_view line) {
    std::size_t position = 0;
    const auto name = next_word(line, position);
    const auto folder = next_word(line, position);
    const auto paragraphs = next_word(line, position);
    const auto output = next_word(line, position);
    if (name.empty() || folder.empty() || paragraphs.empty() || output.empty()) return;
    const auto tail = position < line.size() ? line.substr(position + 1) : std::string_view{};

    char folder_name[80];
    copy_name(folder, folder_name);
    std::uint16_t ignored = 0;
    const std::string_view results = names[2];
    const std::uint16_t status_file = create_file({results, "\\", name, ".ST"});
    const std::uint16_t out = output == "-" ? create_file({results, "\\", name, ".1"}) : create_file({output});
    const std::uint16_t err = create_file({results, "\\", name, ".2"});
    if (status_file == 0 || out == 0 || err == 0 || !call_with(0x3B00, 0, 0, folder_name, ignored)) {
        put(dos::handle_stderr, "launch: cannot prepare a case\r\n");
        return;
    }

    // Handles 1 and 2 are kept as copies and pointed at the files; the
    // program inherits them.
    std::uint16_t saved_out = 0, saved_err = 0;
    call_with(0x4500, 1, 0, nullptr, saved_out);
    call_with(0x4500, 2, 0, nullptr, saved_err);
    call_with(0x4600, out, 1, nullptr, ignored);
    call_with(0x4600, err, 2, nullptr, ignored);
    dos::close(out);
    dos::close(err);

    // Too little memory: all free memory but the given paragraphs is taken first.
    std::uint16_t hold = 0;
    if (paragraphs != "-") {
        unsigned wanted = 0;
        for (char c : paragraphs) wanted = wanted * 10 + static_cast<unsigned>(c - '0');
        std::uint16_t largest = 0;
        call_with(0x4800, 0xFFFF, 0, nullptr, largest);
        // One paragraph more for the header that DOS puts in front of the held block.
        if (largest > wanted + 1) call_with(0x4800, static_cast<std::uint16_t>(largest - wanted - 1), 0, nullptr, hold);
    }

    const std::size_t length = tail.size() < 126 ? tail.size() : 126;
    command_tail[0] = static_cast<char>(length);
    for (std::size_t i = 0; i < length; ++i) command_tail[1 + i] = tail[i];
    command_tail[1 + length] = '\r';
    exec_parameters parameters;
    parameters.tail_offset = dos::offset_of(command_tail);
    parameters.tail_segment = dos::data_segment();
    parameters.fcb1_offset = parameters.fcb2_offset = dos::offset_of(blank_fcb);
    parameters.fcb1_segment = parameters.fcb2_segment = dos::data_segment();
    const int exec_error = dos_exec(names[0], &parameters);
    std::uint16_t exit_code = 0;
    if (exec_error == 0) call_with(0x4D00, 0, 0, nullptr, exit_code);

    if (hold != 0) {
        dos::registers r;
        r.ax = 0x4900;  // releases the block at ES
        dos::call_with_es(r, hold);
    }
    call_with(0x4600, saved_out, 1, nullptr, ignored);
    call_with(0x4600, saved_err, 2, nullptr, ignored);
    dos::close(saved_out);
    dos::close(saved_err);
    call_with(0x3B00, 0, 0, "\\", ignored);

    char digits[8];
    if (exec_error != 0) {
        put(status_file, "exec error ");
        put(status_file, number_text(static_cast<unsigned>(exec_error), digits));
    } else if ((exit_code >> 8) != 0) {  // not a normal end (Ctrl-C, critical error, resident)
        put(status_file, "ended by type ");
        put(status_file, number_text(exit_code >> 8, digits));
    } else {
        put(status_file, number_text(exit_code & 0xFF, digits));
    }
    put(status_file, "\r\n");
    dos::close(status_file);
}

}  // namespace

int main(int, char**) {
    // The rest of the memory is the program's to be started.
    if (!tunepeek::dos::keep_memory(1024)) {
        put(dos::handle_stderr, "launch: cannot give memory back\r\n");
        return 1;
    }
    const auto arguments = tunepeek::dos::command_tail();
    std::size_t position = 0;
    for (auto& name : names) copy_name(next_word(arguments, position), name);
    std::uint16_t cases = 0;
    if (names[2][0] == '\0' || !call_with(0x3D00, 0, 0, names[1], cases)) {
        put(dos::handle_stderr, "usage: LAUNCH <program> <case file> <results folder>\r\n");
        return 1;
    }
    // The case file is read in blocks; a line ends at LF (a CR before it is dropped).
    char block[512];
    char line[256];
    std::size_t line_length = 0;
    for (;;) {
        const long count = dos::read(cases, block, sizeof block);
        for (long i = 0; i < (count > 0 ? count : 0); ++i) {
            if (block[i] == '\n') {
                if (line_length > 0 && line[line_length - 1] == '\r') --line_length;
                run_case({line, line_length});
                line_length = 0;
            } else if (line_length < sizeof line) {
                line[line_length++] = block[i];
            }
        }
        if (count <= 0) break;
    }
    if (line_length > 0) run_case({line, line_length});
    dos::close(cases);
    return 0;
}
