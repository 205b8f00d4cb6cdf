#include "arguments/patterns.hpp"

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
        matching_entries(const written_pattern& c, same_letter_fn s, bool l, const std::string& w, name_list& f)
            : component(c), same_letter(s), last(l), written(w), found(f) {}
        void visit(std::string_view name, bool is_folder) override {
            if (refused || !name_matches(component, name, same_letter)) return;
            if (last) refused = !found.add(written, name);
            else if (is_folder) refused = !folders.add({}, name);
        }
        written_pattern component;
        same_letter_fn same_letter;
        bool last;
        const std::string& written;
        name_list& found;
        name_list folders{name_list_storage};
        bool refused = false;
    } entries(component, rules.same_letter, tail.empty(), written, found);
    visit_folder(written, entries);
    if (entries.refused) return false;
    for (std::size_t i = 0; i < entries.folders.size(); ++i) {
        std::string path = written;
        entries.folders.append_to(i, path);
        if (!go_into(std::move(path))) return false;
    }
    return true;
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

void apply_platform_wildcards(std::string_view text, std::vector<std::uint8_t>& quoted) {
    if (file_name_rules().pattern_wildcards == wildcards::unquoted) return;
    quoted.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) quoted[i] = text[i] != '*' && text[i] != '?';
}

bool add_matching_names(written_pattern pattern, name_list& names) {
    const auto rules = file_name_rules();
    const auto settled = settled_length(pattern, rules);
    return expand(rules, std::string(pattern.text.substr(0, settled)), pattern.part(settled), names);
}

}  // namespace tunepeek
