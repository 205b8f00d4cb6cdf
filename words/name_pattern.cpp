#include "words/name_pattern.hpp"

namespace tunepeek {
namespace {

constexpr auto npos = std::string_view::npos;

unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
bool same_byte(unsigned char a, unsigned char b, bool ignore_case) { return ignore_case ? lower(a) == lower(b) : a == b; }
unsigned char byte_at(const written_pattern& pattern, std::size_t i) { return static_cast<unsigned char>(pattern.text[i]); }

bool negates(const written_pattern& pattern, std::size_t i) { return pattern.unquoted(i, '!') || pattern.unquoted(i, '^'); }

// Whether `c` is in the bracket expression `set`, the text between "[" and
// "]": single bytes and ranges such as a-z, all negated by a leading ! or ^.
bool in_set(const written_pattern& set, unsigned char c, bool ignore_case) {
    std::size_t i = 0;
    const bool negated = negates(set, 0);
    if (negated) ++i;
    bool found = false;
    for (; i < set.text.size(); ++i) {
        const auto first = byte_at(set, i);
        if (i + 2 < set.text.size() && set.unquoted(i + 1, '-')) {
            const auto last = byte_at(set, i + 2);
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

// Where the bracket expression that opens at `p` closes: its "]", or npos.
// A "]" right after "[" or "[!" belongs to the set.
std::size_t set_end(const written_pattern& pattern, std::size_t p) {
    std::size_t end = p + 1;
    if (negates(pattern, end)) ++end;
    if (end < pattern.text.size() && pattern.text[end] == ']') ++end;
    for (; end < pattern.text.size(); ++end)
        if (pattern.unquoted(end, ']')) return end;
    return npos;
}

// Whether the pattern element at `p` (?, a bracket expression or a
// character) matches the start of `name`; `after` is where the next element
// begins, `used` the bytes of the name it took. A "[" without its "]" is a
// plain byte.
bool element_matches(const written_pattern& pattern, std::size_t p, std::string_view name, same_letter_fn same_letter,
                     std::size_t& after, std::size_t& used) {
    after = p + 1;
    used = 1;
    const auto c = static_cast<unsigned char>(name[0]);
    if (pattern.unquoted(p, '?')) return true;
    if (pattern.unquoted(p, '[')) {
        const auto end = set_end(pattern, p);
        if (end != npos) {
            after = end + 1;
            return in_set(pattern.part(p + 1, end - p - 1), c, same_letter != nullptr);
        }
    }
    if (same_letter == nullptr) return byte_at(pattern, p) == c;
    std::size_t length = 1;
    if (!same_letter(pattern.text.substr(p), name, length, used)) return false;
    after = p + length;
    return true;
}

}  // namespace

bool is_pattern(written_pattern pattern) {
    for (std::size_t i = 0; i < pattern.text.size(); ++i)
        if (pattern.unquoted(i, '*') || pattern.unquoted(i, '?') || pattern.unquoted(i, '[')) return true;
    return false;
}

bool name_matches(written_pattern pattern, std::string_view name, same_letter_fn same_letter) {
    const auto size = pattern.text.size();
    std::size_t p = 0, n = 0;
    std::size_t star_p = npos, star_n = 0;  // the last * seen, and where its run now ends
    while (n < name.size()) {
        std::size_t after = 0, used = 0;
        if (pattern.unquoted(p, '*')) {
            star_p = ++p;
            star_n = n;
        } else if (p < size && element_matches(pattern, p, name.substr(n), same_letter, after, used)) {
            p = after;
            n += used;
        } else if (star_p != npos) {
            p = star_p;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (pattern.unquoted(p, '*')) ++p;
    return p == size;
}

}  // namespace tunepeek
