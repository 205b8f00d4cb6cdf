#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "words/utf16.hpp"

namespace tunepeek {

// How a response file's bytes are text, by the byte order mark it begins
// with: Notepad marks UTF-8, PowerShell 5 writes UTF-16 with a mark. A
// list without a mark is taken byte for byte.
enum class response_encoding { unmarked, utf8, utf16_little_endian, utf16_big_endian };
inline bool is_utf16(response_encoding encoding) {
    return encoding == response_encoding::utf16_little_endian || encoding == response_encoding::utf16_big_endian;
}

struct response_mark {
    response_encoding encoding;
    std::size_t length;  // of the mark, which belongs to no word
};

// The mark at the start of a list; `start` is its first `longest_mark`
// bytes, or all of it when it is shorter.
constexpr std::size_t longest_mark = 3;
response_mark mark_of(std::string_view start);

// What ends a list's text before the end of its file.
enum class text_end {
    none,
    // No name holds a zero byte: a file that does is no list (a recording
    // named by mistake, a list in UTF-16 without its mark).
    zero_byte,
    // Where the platform's text files end at Ctrl-Z (MS-DOS, Windows), as
    // COPY CON, EDLIN and old editors write them.
    ctrl_z,
};

// The text of a list after its mark, as its bytes arrive in pieces of any
// size: UTF-16 given on as WTF-8 (utf16.hpp), other lists as they are, up
// to the first zero byte or Ctrl-Z of the text (for UTF-16, of what it decodes to).
class response_text {
public:
    struct piece {
        std::string_view text;  // valid until the next call
        text_end end;           // what ended the text in this piece, if anything did
    };

    response_text(response_encoding encoding, bool ctrl_z_ends) : encoding_(encoding), ctrl_z_ends_(ctrl_z_ends) {}
    // Bytes that a UTF-16 piece of `size` bytes can decode to: the room to
    // reserve before the first piece so that no later one grows it (and
    // that a piece's text, on the heap, stays where it is when the
    // response_text is moved).
    static std::size_t decoded_room(std::size_t size) { return size / 2 * 3 + 8; }
    void reserve(std::size_t piece_size);
    response_encoding encoding() const { return encoding_; }

    // The text of the next bytes of the file. After an end, no more.
    piece decode(std::string_view bytes);
    // After the last piece: what was still held back (a lone high
    // surrogate), with any end it holds. Half a unit is dropped.
    piece finish();
    // Whether the file ended in half a UTF-16 unit, an odd last byte.
    bool ended_in_half_a_character() const { return half_a_character_; }

private:
    piece ended_at_first_end(std::string_view text);

    response_encoding encoding_;
    bool ctrl_z_ends_;
    bool ended_ = false;
    std::string decoded_;
    utf16_to_wtf8 units_;
    int held_byte_ = -1;  // the first byte of a unit cut at a piece's end
    bool half_a_character_ = false;
};

}  // namespace tunepeek
