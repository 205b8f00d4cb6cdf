#include "platform/folders.hpp"

#include <windows.h>

namespace tunepeek {

// Names are found regardless of case, "/" and "\" both separate, and a drive may lead.
name_rules file_name_rules() { return {true, "/\\", true, 64 * 1024}; }

// The folder's entries are all listed ("*") and matched by the program:
// FindFirstFileA's own pattern knows no [set] and also tries the short 8.3
// names (so that "*.mp3" would find "a.mp3x" by its "A~1.MP3").
void visit_folder(const std::string& folder, entry_visitor& visitor) {
    WIN32_FIND_DATAA entry{};
    const HANDLE search = ::FindFirstFileA((folder + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string_view name = entry.cFileName;
        // Names that begin with a dot ("." and ".." among them) count as hidden, as on POSIX.
        if (name.starts_with('.') || (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0) continue;
        visitor.visit(name, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
}

entry_kind kind_of(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.empty() ? "." : path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return entry_kind::missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? entry_kind::folder : entry_kind::other;
}

}  // namespace tunepeek
