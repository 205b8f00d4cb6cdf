#include "words/patterns.hpp"

#include <string_view>

#include "platform/folders.hpp"
#include "words/name_pattern.hpp"

namespace tunepeek {
namespace {

constexpr auto npos = std::string_view::npos;

// Adds to `found` the names that the pattern's `rest` matches below
// `written`, the part of the name already settled (empty, or ending in a
// separator or a drive). False when the memory for them cannot be had.
bool expand(const name_rules& rules, const std::string& written, written_pattern rest, name_list& found) {
    const auto separator = rest.text.find_first_of(rules.separators);
    const auto component = rest.part(0, separator);
    const auto tail = separator == npos ? std::string_view{} : rest.text.substr(separator);
    const auto tail_name = tail.find_first_not_of(rules.separators);
    // `path` names a folder that `component` stands for, with more to follow:
    // the separators, and what is found in it after them.
    const auto go_into = [&](std::string path) {
        path += tail.substr(0, tail_name);
        return tail_name == npos ? found.add(path, {}) : expand(rules, path, rest.part(separator + tail_name), found);
    };
    if (!is_pattern(component)) {
        std::string path = written + std::string(component.text);
        const auto kind = kind_of(path);
        if (kind == entry_kind::missing) return true;
        if (tail.empty()) return found.add(path, {});
        return kind != entry_kind::folder || go_into(std::move(path));
    }
    // A last component's matches are names found. Folders to go on in are
    // gathered first and followed after, so that no two folders are open at
    // once however deep the pattern goes.
    struct matching_entries final : entry_visitor {
        matching_entries(const written_pattern& c, bool i, bool l, const std::string& w, name_list& f)
            : component(c), ignore_case(i), last(l), written(w), found(f) {}
        void visit(std::string_view name, bool is_folder) override {
            if (refused || !name_matches(component, name, ignore_case)) return;
            if (last) refused = !found.add(written, name);
            else if (is_folder) refused = !folders.add({}, name);
        }
        written_pattern component;
        bool ignore_case;
        bool last;
        const std::string& written;
        name_list& found;
        name_list folders;
        bool refused = false;
    } entries(component, rules.ignore_case, tail.empty(), written, found);
    visit_folder(written, entries);
    if (entries.refused) return false;
    for (std::size_t i = 0; i < entries.folders.size(); ++i)
        if (!go_into(written + std::string(entries.folders[i]))) return false;
    return true;
}

}  // namespace

bool add_matching_names(written_pattern pattern, name_list& names) {
    const auto rules = file_name_rules();
    // A drive such as "C:" is settled; names then follow in that drive's current folder.
    const bool drive = rules.drive_letters && pattern.text.size() >= 2 && pattern.text[1] == ':' &&
                       !is_pattern(pattern.part(0, 1));
    return expand(rules, drive ? std::string(pattern.text.substr(0, 2)) : std::string{}, pattern.part(drive ? 2 : 0), names);
}

}  // namespace tunepeek
