#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "words/name_pattern.hpp"

namespace tunepeek {

// Which bytes of a pattern are wildcards.
enum class wildcards {
    unquoted,           // "*", "?" and "[" where they stand outside quotes (POSIX, MS-DOS)
    star_and_question,  // "*" and "?" quoted or not, "[" a character of names (Windows)
};

// How the platform's file system writes and compares names.
struct name_rules {
    // Where letters match regardless of case: whether the characters at the
    // start of `a` and of `b` are one letter so, with the byte length of
    // each, as the file system compares names. Nothing where case matters.
    // (The matcher's letter comparison, words/name_pattern.hpp.)
    bool (*same_letter)(std::string_view a, std::string_view b, std::size_t& a_length, std::size_t& b_length);
    std::string_view separators;  // between the parts of a path
    bool drive_letters;           // "C:" may stand in front of a path
    // "\\server\share\", "\\?\C:\", "\\.\C:\" or "\\?\UNC\server\share\"
    // may stand in front of a path.
    bool network_roots;
    std::size_t longest_name;     // no name (a path) that the file system takes is longer
    wildcards pattern_wildcards = wildcards::unquoted;
    name_dialect dialect = name_dialect::posix;  // the platform's prompt's own matching
};
name_rules file_name_rules();

// The letter comparison of a file system that folds ASCII letters only
// (MS-DOS): ASCII letters regardless of case, every other byte as itself.
inline bool same_ascii_letter(std::string_view a, std::string_view b, std::size_t& a_length, std::size_t& b_length) {
    a_length = b_length = 1;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a[0]) == lower(b[0]);
}

class entry_visitor {
public:
    virtual void visit(std::string_view name, bool is_folder) = 0;

protected:
    ~entry_visitor() = default;
};

// Visits the entries of `folder` that are not hidden, in any order. `folder`
// is empty for the current folder, else it ends in a separator or a drive.
// Hidden are "." and "..", names that begin with a dot, and on Windows
// entries with the hidden attribute. Throws std::bad_alloc where the
// system has no memory to read the folder.
void visit_folder(const std::string& folder, entry_visitor& visitor);

enum class entry_kind { missing, other, folder };
// What `path` names, after symbolic links; the empty path is the current folder.
entry_kind kind_of(const std::string& path);

}  // namespace tunepeek
