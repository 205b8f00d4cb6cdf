#include "words/patterns.hpp"

#include <string_view>
#include <type_traits>

#include "platform/folders.hpp"
#include "words/name_pattern.hpp"

namespace tunepeek {
namespace {

constexpr auto npos = std::string_view::npos;

static_assert(std::is_same_v<decltype(name_rules::same_letter), same_letter_fn>,
              "the platform compares letters as the matcher asks");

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
        matching_entries(const written_pattern& c, same_letter_fn s) : component(c), same_letter(s) {}
        void visit(std::string_view name, bool is_folder) override {
            if (name_matches(component, name, same_letter)) found.emplace_back(name, is_folder);
        }
        written_pattern component;
        same_letter_fn same_letter;
        std::vector<std::pair<std::string, bool>> found;
    } entries(component, rules.same_letter);
    visit_folder(written, entries);
    for (auto& [name, is_folder] : entries.found) take(written + name, is_folder);
}

}  // namespace

std::size_t settled_length(written_pattern pattern, const name_rules& rules) {
    const auto text = pattern.text;
    const auto is_separator = [&](std::size_t i) { return i < text.size() && rules.separators.find(text[i]) != npos; };
    // The end of the component that begins at `from`, and of the separators after it.
    const auto past_component = [&](std::size_t from) {
        auto end = text.find_first_of(rules.separators, from);
        if (end == npos) return text.size();
        while (is_separator(end)) ++end;
        return end;
    };
    if (rules.network_roots && is_separator(0) && is_separator(1) && !is_separator(2)) {
        // "\\server\share\", "\\?\C:\", "\\.\Volume{...}\"; "\\?\UNC\server\share\".
        const auto host_end = text.find_first_of(rules.separators, 2);
        if (host_end == npos) return text.size();
        const auto host = text.substr(2, host_end - 2);
        const auto first = text.substr(host_end + 1, text.find_first_of(rules.separators, host_end + 1) - host_end - 1);
        const bool unc = (host == "?" || host == ".") && (first == "UNC" || first == "unc");
        const auto end = past_component(host_end + 1);
        return unc ? past_component(past_component(end)) : end;
    }
    // A drive such as "C:" is settled; names then follow in that drive's current folder.
    if (rules.drive_letters && text.size() >= 2 && text[1] == ':' && !is_pattern(pattern.part(0, 1))) return 2;
    return 0;
}

void add_matching_names(written_pattern pattern, std::vector<std::string>& names) {
    const auto rules = file_name_rules();
    const auto settled = settled_length(pattern, rules);
    expand(rules, std::string(pattern.text.substr(0, settled)), pattern.part(settled), names);
}

}  // namespace tunepeek
