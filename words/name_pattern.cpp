#include "words/name_pattern.hpp"

namespace tunepeek {
namespace {

constexpr auto npos = std::string_view::npos;

unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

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
            found = found || (ignore_case ? lower(first) == lower(c) : first == c);
        }
    }
    return found != negated;
}

// Whether the pattern element at `p` (?, a bracket expression or a
// character) matches the start of `name`; `after` is where the next element
// begins, `used` the bytes of the name it took. A "[" without its "]" is a
// plain byte. A "]" right after "[" or "[!" belongs to the set.
bool element_matches(std::string_view pattern, std::size_t p, std::string_view name, same_letter_fn same_letter,
                     std::size_t& after, std::size_t& used) {
    after = p + 1;
    used = 1;
    const auto c = static_cast<unsigned char>(name[0]);
    if (pattern[p] == '?') return true;
    if (pattern[p] == '[') {
        std::size_t end = p + 1;
        if (end < pattern.size() && (pattern[end] == '!' || pattern[end] == '^')) ++end;
        if (end < pattern.size() && pattern[end] == ']') ++end;
        end = pattern.find(']', end);
        if (end != npos) {
            after = end + 1;
            return in_set(pattern.substr(p + 1, end - p - 1), c, same_letter != nullptr);
        }
    }
    if (same_letter == nullptr) return static_cast<unsigned char>(pattern[p]) == c;
    std::size_t length = 1;
    if (!same_letter(pattern.substr(p), name, length, used)) return false;
    after = p + length;
    return true;
}

}  // namespace

bool same_ascii_letter(std::string_view a, std::string_view b, std::size_t& a_length, std::size_t& b_length) {
    a_length = b_length = 1;
    return lower(static_cast<unsigned char>(a[0])) == lower(static_cast<unsigned char>(b[0]));
}

bool name_matches(std::string_view pattern, std::string_view name, same_letter_fn same_letter) {
    std::size_t p = 0, n = 0;
    std::size_t star_p = npos, star_n = 0;  // the last * seen, and where its run now ends
    while (n < name.size()) {
        std::size_t after = 0, used = 0;
        if (p < pattern.size() && pattern[p] == '*') {
            star_p = ++p;
            star_n = n;
        } else if (p < pattern.size() && element_matches(pattern, p, name.substr(n), same_letter, after, used)) {
            p = after;
            n += used;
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
