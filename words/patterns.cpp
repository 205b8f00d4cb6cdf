#include "words/patterns.hpp"

#include <string_view>

#include "platform/folders.hpp"
#include "words/name_pattern.hpp"

namespace tunepeek {
namespace {

constexpr auto npos = std::string_view::npos;

// Adds to `found` the names that the pattern's `rest` matches below
// `written`, the part of the name already settled (empty, or ending in a
// separator or a drive).
void expand(const name_rules& rules, const std::string& written, written_pattern rest,
            std::vector<std::string>& found) {
    const auto separator = rest.text.find_first_of(rules.separators);
    const auto component = rest.part(0, separator);
    const auto tail = separator == npos ? std::string_view{} : rest.text.substr(separator);
    const auto tail_name = tail.find_first_not_of(rules.separators);
    // `path` names an entry that `component` stands for: a whole name when
    // nothing follows, else a folder to go on in, after the separators.
    const auto take = [&](std::string path, bool is_folder) {
        if (tail.empty()) {
            found.push_back(std::move(path));
        } else if (is_folder) {
            path += tail.substr(0, tail_name);
            if (tail_name == npos) found.push_back(std::move(path));
            else expand(rules, path, rest.part(separator + tail_name), found);
        }
    };
    if (!is_pattern(component)) {
        std::string path = written + std::string(component.text);
        const auto kind = kind_of(path);
        if (kind != entry_kind::missing) take(std::move(path), kind == entry_kind::folder);
        return;
    }
    // The folder's matching entries are gathered first and followed after,
    // so that no two folders are open at once however deep the pattern goes.
    struct matching_entries final : entry_visitor {
        matching_entries(const written_pattern& c, bool i) : component(c), ignore_case(i) {}
        void visit(std::string_view name, bool is_folder) override {
            if (name_matches(component, name, ignore_case)) found.emplace_back(name, is_folder);
        }
        written_pattern component;
        bool ignore_case;
        std::vector<std::pair<std::string, bool>> found;
    } entries(component, rules.ignore_case);
    visit_folder(written, entries);
    for (auto& [name, is_folder] : entries.found) take(written + name, is_folder);
}

}  // namespace

void add_matching_names(written_pattern pattern, std::vector<std::string>& names) {
    const auto rules = file_name_rules();
    // A drive such as "C:" is settled; names then follow in that drive's current folder.
    const bool drive = rules.drive_letters && pattern.text.size() >= 2 && pattern.text[1] == ':' &&
                       !is_pattern(pattern.part(0, 1));
    expand(rules, drive ? std::string(pattern.text.substr(0, 2)) : std::string{}, pattern.part(drive ? 2 : 0), names);
}

}  // namespace tunepeek
