// Response-file word splitting on any text. Each call must move forward,
// stop at unquoted white space, and give the bytes it passed over less the
// quotes that it took as delimiters; no word is left when only white space is.

#include "check.hpp"
#include "words/words.hpp"

using namespace tunepeek;

namespace {

bool space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t position = 0;
    response_word word;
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
        bool quoted = false;
        char quote = 0;
        for (auto i = start; i < position; ++i) {
            const char c = text[i];
            if (quote == 0 && (c == '"' || c == '\'')) {
                quote = c;
                quoted = true;
            } else if (quote != 0 && c == quote) {
                quote = 0;
            } else {
                FUZZ_REQUIRE(quote != 0 || !space(c));
                expected += c;
            }
        }
        // The word ends at white space outside quotes, or at the end of the text.
        FUZZ_REQUIRE(position == size || (quote == 0 && space(text[position])));
        FUZZ_REQUIRE(word.text == expected);
        FUZZ_REQUIRE(word.quoted == quoted);
    }
    return 0;
}
