#include "platform/folders.hpp"

#include <windows.h>

#include "platform/windows/system_names.hpp"

namespace tunepeek {
namespace {

// The length of the character that `text` begins with, in the active code page.
std::size_t character_length(std::string_view text) {
    static const UINT code_page = ::GetACP();
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    if (code_page == CP_UTF8) length = utf8_sequence_length(lead);
    else if (::IsDBCSLeadByteEx(code_page, lead)) length = 2;
    return length <= text.size() ? length : 1;
}

// Letters compare as the file system compares names: by Windows' own
// case mapping of their UTF-16 form, so "é" matches "É" as "e" matches "E".
// Bytes that are no character of the code page compare as bytes.
bool same_letter(std::string_view a, std::string_view b, std::size_t& a_length, std::size_t& b_length) {
    a_length = b_length = 1;
    const auto first_a = static_cast<unsigned char>(a[0]), first_b = static_cast<unsigned char>(b[0]);
    if (first_a < 0x80 && first_b < 0x80) return same_ascii_letter(a, b, a_length, b_length);
    const std::size_t length_a = character_length(a), length_b = character_length(b);
    wchar_t wide_a[2], wide_b[2];
    const int count_a = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, a.data(), static_cast<int>(length_a), wide_a, 2);
    const int count_b = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, b.data(), static_cast<int>(length_b), wide_b, 2);
    if (count_a <= 0 || count_b <= 0) return first_a == first_b;
    if (::CompareStringOrdinal(wide_a, count_a, wide_b, count_b, TRUE) != CSTR_EQUAL) return false;
    a_length = length_a;
    b_length = length_b;
    return true;
}

}  // namespace

// Names are found regardless of case, "/" and "\" both separate, a drive or
// a network root may lead. Names hold no "*", "?" or '"' but may hold "[":
// the C runtime leaves no trace of quotes, and users type "Live[2001].mp3".
name_rules file_name_rules() {
    return {same_letter, "/\\", true, true, 64 * 1024, wildcards::star_and_question};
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
