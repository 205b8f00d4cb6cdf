// Response-file word splitting on any text. Each call must move forward,
// stop at unquoted white space, and give the bytes it passed over less the
// quotes that it took as delimiters, each marked quoted when it stood
// inside them; no word is left when only white space is. The text taken in
// pieces (of a size the first byte chooses) gives the same words. A word
// without an unquoted pattern character matches its own bytes and nothing
// longer.

#include <vector>

#include "check.hpp"
#include "words/name_pattern.hpp"
#include "words/words.hpp"

using namespace tunepeek;

namespace {

bool space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::vector<response_word> in_pieces(std::string_view text, std::size_t piece_size) {
    std::vector<response_word> words;
    word_splitter splitter;
    response_word word;
    for (std::size_t begin = 0; begin < text.size(); begin += piece_size) {
        const auto piece = text.substr(begin, piece_size);
        for (std::size_t position = 0; splitter.next(piece, position, word);) words.push_back(word);
    }
    if (splitter.finish()) words.push_back(word);
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t position = 0;
    response_word word;
    std::vector<response_word> words;
    for (;;) {
        const auto before = position;
        const bool more = next_response_word(text, position, word);
        if (!more) {
            FUZZ_REQUIRE(position >= before && position <= size);
            for (auto i = before; i < size; ++i) FUZZ_REQUIRE(space(text[i]));
            break;
        }
        FUZZ_REQUIRE(position > before && position <= size);
        auto start = before;
        while (space(text[start])) ++start;
        FUZZ_REQUIRE(start < position);
        // Walks the word's bytes again: outside quotes white space ends it,
        // a quote opens a group that the same quote closes.
        std::string expected;
        std::vector<std::uint8_t> quoted;
        char quote = 0;
        for (auto i = start; i < position; ++i) {
            const char c = text[i];
            if (quote == 0 && (c == '"' || c == '\'')) {
                quote = c;
            } else if (quote != 0 && c == quote) {
                quote = 0;
            } else {
                FUZZ_REQUIRE(quote != 0 || !space(c));
                expected += c;
                quoted.push_back(quote != 0);
            }
        }
        // The word ends at white space outside quotes, or at the end of the text.
        FUZZ_REQUIRE(position == size || (quote == 0 && space(text[position])));
        FUZZ_REQUIRE(word.text == expected);
        FUZZ_REQUIRE(word.quoted == quoted);
        if (!is_pattern(word.pattern())) {
            FUZZ_REQUIRE(name_matches(word.pattern(), word.text, nullptr));
            FUZZ_REQUIRE(!name_matches(word.pattern(), word.text + "x", nullptr));
        }
        words.push_back(word);
    }
    const auto pieces = in_pieces(text, size == 0 ? 1 : 1 + data[0] % 32);
    FUZZ_REQUIRE(pieces.size() == words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        FUZZ_REQUIRE(pieces[i].text == words[i].text && pieces[i].quoted == words[i].quoted);
    return 0;
}
