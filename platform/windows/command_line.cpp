/*
 * One left-to-right pass with a single index skips the program's name, then builds each word while
 * tracking whether a quote is open.
 */
#include "platform/windows/command_line.hpp"

namespace tunepeek {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> split_command_line(std::string_view line) {
    std::size_t at = 0;
    // A backslash never hides a quote here: in `"C:\my dir\" x` the name ends after the second
    // quote.
    for (bool quoted = false; at < line.size() && (quoted || !is_blank(line[at])); ++at)
        if (line[at] == '"') quoted = !quoted;

    std::vector<std::string> words;
    for (;;) {
        while (at < line.size() && is_blank(line[at])) ++at;
        if (at == line.size()) {
            if (words.size() == 1 && words.front() == "/?") words.clear();
            return words;
        }
        std::string word;
        for (bool quoted = false; at < line.size() && (quoted || !is_blank(line[at]));) {
            if (line[at] == '\\') {
                const std::size_t first = at;
                while (at < line.size() && line[at] == '\\') ++at;
                const std::size_t backslashes = at - first;
                const bool before_quote = at < line.size() && line[at] == '"';
                word.append(before_quote ? backslashes / 2 : backslashes, '\\');
                // Three backslashes and a quote give 3 / 2 = 1 backslash and a literal quote;
                // after an even run the quote stays unread, for the next pass to toggle.
                if (before_quote && backslashes % 2 == 1) {
                    word += '"';
                    ++at;
                }
            } else if (line[at] == '"') {
                // Grouping goes on after the pair: `"a""b c"` is one word, a"b c.
                const bool doubled = quoted && at + 1 < line.size() && line[at + 1] == '"';
                if (doubled) word += '"';
                else quoted = !quoted;
                at += doubled ? 2 : 1;
            } else {
                word += line[at++];
            }
        }
        // Pushed even when empty, so `""` counts as a word; an unclosed quote runs to the line's
        // end.
        words.push_back(std::move(word));
    }
}

}  // namespace tunepeek
