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

bool continues(std::string_view text, std::size_t i) {
    return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence at `at` (surrogates allowed, as the
// Windows converter writes lone ones): 2 to 4, or 0 where none begins.
std::size_t sequence_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    unsigned char least = 0x80, most = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) least = 0xA0;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) least = 0x90;
        if (lead == 0xF4) most = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second < least || second > most) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!continues(text, at + i)) return 0;
    return length;
}

// The bytes of the name that one "?" takes at `at`: one, but on Windows one
// UTF-16 unit: a character of up to three bytes, or half of a four-byte one
// (two units), two bytes for each half. A byte that begins no character is
// a unit of its own.
std::size_t unit_at(std::string_view name, std::size_t at, name_dialect dialect) {
    if (dialect != name_dialect::windows || static_cast<unsigned char>(name[at]) < 0x80) return 1;
    const auto length = sequence_length(name, at);
    if (length == 4) return 2;
    if (length != 0) return length;
    // The second half of a four-byte character, where the first "?" left it.
    if (at >= 2 && sequence_length(name, at - 2) == 4) return 2;
    return 1;
}

// MS-DOS: whether the "?" at `p` begins a run of them that ends the name
// or the extension part of the pattern (the pattern's end or a ".").
bool ends_part(const written_pattern& pattern, std::size_t p) {
    while (pattern.unquoted(p, '?')) ++p;
    return p == pattern.text.size() || pattern.unquoted(p, '.');
}
std::size_t past_question_marks(const written_pattern& pattern, std::size_t p) {
    while (pattern.unquoted(p, '?')) ++p;
    return p;
}

// Whether the pattern element at `p` (?, a bracket expression or a
// character) matches the start of `name`; `after` is where the next element
// begins, `used` the bytes of the name it took. A "[" without its "]" is a
// plain byte.
bool element_matches(const written_pattern& pattern, std::size_t p, std::string_view name, std::size_t unit,
                     same_letter_fn same_letter, std::size_t& after, std::size_t& used) {
    after = p + 1;
    used = 1;
    const auto c = static_cast<unsigned char>(name[0]);
    if (pattern.unquoted(p, '?')) {
        used = unit;
        return true;
    }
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

// The matching of the whole name against the whole pattern, * by
// backtracking to the last one seen.
bool matches(const written_pattern& pattern, std::string_view name, same_letter_fn same_letter, name_dialect dialect) {
    const auto size = pattern.text.size();
    const bool dos = dialect == name_dialect::ms_dos;
    std::size_t p = 0, n = 0;
    std::size_t star_p = npos, star_n = 0;  // the last * seen, and where its run now ends
    while (n < name.size()) {
        std::size_t after = 0, used = 0;
        if (pattern.unquoted(p, '*')) {
            star_p = ++p;
            star_n = n;
        } else if (dos && name[n] == '.' && pattern.unquoted(p, '?') && ends_part(pattern, p)) {
            // The name part ends here: the pattern's "?" run there matches nothing.
            p = past_question_marks(pattern, p);
        } else if (p < size &&
                   element_matches(pattern, p, name.substr(n), unit_at(name, n, dialect), same_letter, after, used)) {
            p = after;
            n += used;
        } else if (star_p != npos) {
            p = star_p;
            star_n += unit_at(name, star_n, dialect);
            n = star_n;
        } else {
            return false;
        }
    }
    for (;;) {
        if (pattern.unquoted(p, '*')) ++p;
        else if (dos && pattern.unquoted(p, '?') && ends_part(pattern, p) && past_question_marks(pattern, p) == size)
            p = size;
        else
            break;
    }
    return p == size;
}

}  // namespace

bool is_pattern(written_pattern pattern) {
    for (std::size_t i = 0; i < pattern.text.size(); ++i)
        if (pattern.unquoted(i, '*') || pattern.unquoted(i, '?') || pattern.unquoted(i, '[')) return true;
    return false;
}

bool name_matches(written_pattern pattern, std::string_view name, same_letter_fn same_letter, name_dialect dialect) {
    if (dialect != name_dialect::posix && name.find('.') == npos) {
        // A name without an extension matches where the pattern's part
        // before its last dot does and its extension is "*" or nothing ("*.*",
        // "*."), and on MS-DOS also "?" ("A.???"), as both prompts match.
        const auto size = pattern.text.size();
        // (A dot is a dot, quoted or not: Windows' words mark every byte
        // but "*" and "?" as quoted.)
        std::size_t dot = size;
        while (dot > 0 && pattern.text[dot - 1] != '.') --dot;
        if (dot > 0) {
            bool any_extension = true;
            for (std::size_t i = dot; i < size; ++i)
                any_extension = any_extension && (pattern.unquoted(i, '*') ||
                                                  (dialect == name_dialect::ms_dos && pattern.unquoted(i, '?')));
            if (any_extension) return matches(pattern.part(0, dot - 1), name, same_letter, dialect);
        }
    }
    return matches(pattern, name, same_letter, dialect);
}

}  // namespace tunepeek
