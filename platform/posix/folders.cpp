#include "platform/folders.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <new>

namespace tunepeek {

name_rules file_name_rules() { return {nullptr, "/", false, false, 64 * 1024}; }

void visit_folder(const std::string& folder, entry_visitor& visitor) {
    DIR* const entries = ::opendir(folder.empty() ? "." : folder.c_str());
    // A folder that could be read but for memory: refused as the C++
    // library refuses, so that the pattern is reported, not taken for a name.
    if (entries == nullptr && errno == ENOMEM) throw std::bad_alloc();
    if (entries == nullptr) return;
    // One stream read by one thread: readdir is safe so, and readdir_r is deprecated.
    // cppcheck-suppress readdirCalled
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name.starts_with('.')) continue;
        // Only links and file systems that keep no type need a look at the entry itself.
        const bool is_folder = entry->d_type == DT_DIR ||
                               ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) &&
                                kind_of(folder + std::string(name)) == entry_kind::folder);
        visitor.visit(name, is_folder);
    }
    ::closedir(entries);
}

entry_kind kind_of(const std::string& path) {
    struct stat status {};
    if (::stat(path.empty() ? "." : path.c_str(), &status) != 0) return entry_kind::missing;
    return S_ISDIR(status.st_mode) ? entry_kind::folder : entry_kind::other;
}

}  // namespace tunepeek
