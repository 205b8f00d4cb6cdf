#include "platform/folders.hpp"

#include <windows.h>

#include "platform/windows/system_names.hpp"
#include "platform/windows/wide_text.hpp"

namespace tunepeek {
namespace {

// Letters compare as the file system compares names: by Windows' own
// case mapping of their UTF-16 form, so "é" matches "É" as "e" matches "E".
// Bytes that begin no character compare as bytes.
bool same_letter(std::string_view a, std::string_view b, std::size_t& a_length, std::size_t& b_length) {
    a_length = b_length = 1;
    if (static_cast<unsigned char>(a[0]) < 0x80 && static_cast<unsigned char>(b[0]) < 0x80)
        return same_ascii_letter(a, b, a_length, b_length);
    const auto first_a = utf8_character_at(a, true), first_b = utf8_character_at(b, true);
    std::wstring wide_a, wide_b;  // a character or two: no allocation
    if (first_a.length == 0 || first_b.length == 0 || !append_utf16(a.substr(0, first_a.length), wide_a) ||
        !append_utf16(b.substr(0, first_b.length), wide_b))
        return a[0] == b[0];
    if (::CompareStringOrdinal(wide_a.data(), static_cast<int>(wide_a.size()), wide_b.data(),
                               static_cast<int>(wide_b.size()), TRUE) != CSTR_EQUAL)
        return false;
    a_length = first_a.length;
    b_length = first_b.length;
    return true;
}

}  // namespace

// Names are found regardless of case, "/" and "\" both separate, a drive or
// a network root may lead. Names hold no "*", "?" or '"' but may hold "[":
// the C runtime leaves no trace of quotes, and users type "Live[2001].mp3".
// Patterns match as Windows' own do: "*.*" every name, "?" one UTF-16 unit.
name_rules file_name_rules() {
    return {same_letter, "/\\", true, true, 64 * 1024, wildcards::star_and_question, name_dialect::windows};
}

// The folder's entries are all listed ("*") and matched by the program:
// FindFirstFileW's own pattern knows no [set] and also tries the short 8.3
// names (so that "*.mp3" would find "a.mp3x" by its "A~1.MP3").
void visit_folder(const std::string& folder, entry_visitor& visitor) {
    const auto system = to_system_name(folder + "*");
    if (system.text.empty() || system.device) return;
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileW(system.text.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = from_system_name(entry.cFileName);
        // Names that begin with a dot ("." and ".." among them) count as hidden, as on POSIX.
        if (name.empty() || name.starts_with('.') || (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0) continue;
        visitor.visit(name, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
}

entry_kind kind_of(const std::string& path) {
    const auto system = to_system_name(path.empty() ? "." : path);
    if (system.device) return entry_kind::other;  // never asked: the question could open it
    const DWORD attributes = system.text.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(system.text.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return entry_kind::missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? entry_kind::folder : entry_kind::other;
}

}  // namespace tunepeek
