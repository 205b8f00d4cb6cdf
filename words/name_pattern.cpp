#include "words/name_pattern.hpp"

#include <cstddef>

namespace tunepeek {
namespace {

constexpr auto npos = std::string_view::npos;

unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
bool same_byte(unsigned char a, unsigned char b, bool ignore_case) { return ignore_case ? lower(a) == lower(b) : a == b; }

// Whether `c` is in the bracket expression `set`, the text between "[" and
// "]": single bytes and ranges such as a-z, all negated by a leading ! or ^.
bool in_set(std::string_view set, unsigned char c, bool ignore_case) {
    std::size_t i = 0;
    const bool negated = !set.empty() && (set[0] == '!' || set[0] == '^');
    if (negated) ++i;
    bool found = false;
    for (; i < set.size(); ++i) {
        const auto first = static_cast<unsigned char>(set[i]);
        if (i + 2 < set.size() && set[i + 1] == '-') {
            const auto last = static_cast<unsigned char>(set[i + 2]);
            if (ignore_case)
                for (const unsigned char form : {c, lower(c), upper(c)}) found = found || (form >= first && form <= last);
            else
                found = found || (c >= first && c <= last);
            i += 2;
        } else {
            found = found || same_byte(first, c, ignore_case);
        }
    }
    return found != negated;
}

// Whether the pattern element at `p` (?, a bracket expression or a byte)
// matches `c`; `after` is where the next element begins. A "[" without its
// "]" is a plain byte. A "]" right after "[" or "[!" belongs to the set.
bool element_matches(std::string_view pattern, std::size_t p, unsigned char c, bool ignore_case, std::size_t& after) {
    after = p + 1;
    if (pattern[p] == '?') return true;
    if (pattern[p] == '[') {
        std::size_t end = p + 1;
        if (end < pattern.size() && (pattern[end] == '!' || pattern[end] == '^')) ++end;
        if (end < pattern.size() && pattern[end] == ']') ++end;
        end = pattern.find(']', end);
        if (end != npos) {
            after = end + 1;
            return in_set(pattern.substr(p + 1, end - p - 1), c, ignore_case);
        }
    }
    return same_byte(static_cast<unsigned char>(pattern[p]), c, ignore_case);
}

}  // namespace

bool name_matches(std::string_view pattern, std::string_view name, bool ignore_case) {
    std::size_t p = 0, n = 0;
    std::size_t star_p = npos, star_n = 0;  // the last * seen, and where its run now ends
    while (n < name.size()) {
        std::size_t after = 0;
        if (p < pattern.size() && pattern[p] == '*') {
            star_p = ++p;
            star_n = n;
        } else if (p < pattern.size() && element_matches(pattern, p, static_cast<unsigned char>(name[n]), ignore_case, after)) {
            p = after;
            ++n;
        } else if (star_p != npos) {
            p = star_p;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace tunepeek
