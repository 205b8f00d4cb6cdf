/*
 * Works through memory one unsigned byte at a time. move_bytes hands all but one kind of overlap
 * to copy_bytes, and so depends on that loop running from the lowest address up.
 */
#include "platform/dos/runtime/bytes.hpp"

namespace tunepeek::dos {

void* copy_bytes(void* to, const void* from, std::size_t count) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    while (count-- > 0) *d++ = *s++;
    return to;
}

void* move_bytes(void* to, const void* from, std::size_t count) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    // With d two bytes above s and a count of 4, a forward copy would overwrite s[2] and s[3]
    // before reading them. A target below the source can go forward, as each byte is read before
    // it is overwritten.
    if (d <= s || d >= s + count) return copy_bytes(to, from, count);
    // The target overlaps the source's end: copied from the back.
    while (count-- > 0) d[count] = s[count];
    return to;
}

void* fill_bytes(void* to, int value, std::size_t count) {
    auto* d = static_cast<unsigned char*>(to);
    while (count-- > 0) *d++ = static_cast<unsigned char>(value);
    return to;
}

int compare_bytes(const void* a, const void* b, std::size_t count) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (; count > 0; --count, ++x, ++y)
        if (*x != *y) return *x < *y ? -1 : 1;
    return 0;
}

const void* find_byte(const void* in, int value, std::size_t count) {
    const auto* p = static_cast<const unsigned char*>(in);
    for (; count > 0; --count, ++p)
        if (*p == static_cast<unsigned char>(value)) return p;
    return nullptr;
}

// The text must end in a zero byte, as nothing else stops the loop.
std::size_t string_length(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

}  // namespace tunepeek::dos
