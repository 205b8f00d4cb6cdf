#include "cli/arguments.hpp"

#include <windows.h>

#include <string_view>

#include "cli/name_pattern.hpp"
#include "cli/words.hpp"

namespace tunepeek {
namespace {

constexpr auto npos = std::string_view::npos;
constexpr std::string_view separators = "/\\";

// The command line after the program's own name. That name is delimited
// as the C runtime does it: by quotes when it begins with one, else by white space.
std::string command_line_tail() {
    const char* line = ::GetCommandLineA();
    if (*line == '"') {
        ++line;
        while (*line != '\0' && *line != '"') ++line;
        if (*line == '"') ++line;
    } else {
        while (*line != '\0' && *line != ' ' && *line != '\t') ++line;
    }
    return line;
}

// The whole content of an open file.
bool read_all(HANDLE handle, std::string& text) {
    char block[65536];
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(handle, block, sizeof block, &count, nullptr)) return false;
        if (count == 0) return true;
        text.append(block, count);
    }
}

// Adds to `found` the names that the pattern's `rest` matches below
// `written`, the part of the name already settled (empty, or ending in a
// separator or a drive). Every component may hold pattern characters; a
// separator is kept as written. A folder's entries are matched here, not by
// FindFirstFileA's own pattern, which knows no [set] and also tries the short
// 8.3 names (so that "*.mp3" would find "a.mp3x" by its "A~1.MP3").
void expand(const std::string& written, std::string_view rest, std::vector<std::string>& found) {
    const auto separator = rest.find_first_of(separators);
    const auto component = rest.substr(0, separator);
    const auto tail = separator == npos ? std::string_view{} : rest.substr(separator);
    const auto tail_name = tail.find_first_not_of(separators);
    // `path` names an entry that `component` stands for: a whole name when
    // nothing follows, else a folder to go on in, after the separators.
    const auto take = [&](std::string path, bool is_folder) {
        if (tail.empty()) {
            found.push_back(std::move(path));
        } else if (is_folder) {
            path += tail.substr(0, tail_name);
            if (tail_name == npos) found.push_back(std::move(path));
            else expand(path, tail.substr(tail_name), found);
        }
    };
    if (!is_pattern(component)) {
        const std::string path = written + std::string(component);
        const DWORD attributes = ::GetFileAttributesA(path.empty() ? "." : path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) take(path, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
        return;
    }
    WIN32_FIND_DATAA entry{};
    const HANDLE search = ::FindFirstFileA((written + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string_view name = entry.cFileName;
        // Names that begin with a dot ("." and ".." among them) count as hidden, as on POSIX.
        if (name.starts_with('.') || (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0) continue;
        if (name_matches(component, name))
            take(written + std::string(name), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
}

}  // namespace

// The program takes its command line apart itself, by the rules of a
// response file's text: the C runtime's own splitting knows backslash
// escapes but no single quotes, and expands no pattern by default.
argument_words::argument_words(int, char**, console& terminal) : argc_(0), argv_(nullptr), terminal_(terminal) {
    response_file command_line;
    command_line.text = command_line_tail();
    command_line.device = ~std::uint64_t{0};  // no file: volume serial numbers have 32 bits
    nested_.push_back(std::move(command_line));
}

// Starts reading the response file that `word` names. False when it cannot
// be read: the word is then handed over as a file name.
bool argument_words::enter_response_file(const std::string& word) {
    const std::string path = word.substr(1);
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION status{};
    bool readable = ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &status);
    response_file file;
    file.device = status.dwVolumeSerialNumber;
    file.inode = std::uint64_t{status.nFileIndexHigh} << 32 | status.nFileIndexLow;
    if (readable && names_itself(file, word)) {
        ::CloseHandle(handle);
        return true;  // the word is spent
    }
    // Room for the whole file at once: growing by doubling would hold up to twice its size.
    if (readable)
        file.text.reserve(static_cast<std::size_t>(std::uint64_t{status.nFileSizeHigh} << 32 | status.nFileSizeLow));
    readable = readable && read_all(handle, file.text);
    ::CloseHandle(handle);
    if (!readable) return false;
    nested_.push_back(std::move(file));
    return true;
}

void argument_words::add_matching_names(const std::string& pattern, std::vector<std::string>& names) {
    // A drive such as "C:" is settled; names then follow in that drive's current folder.
    const bool drive = pattern.size() >= 2 && pattern[1] == ':' && !is_pattern(pattern.substr(0, 1));
    expand(drive ? pattern.substr(0, 2) : std::string{}, std::string_view(pattern).substr(drive ? 2 : 0), names);
}

}  // namespace tunepeek
