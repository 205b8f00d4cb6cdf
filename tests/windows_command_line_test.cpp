// The Windows command line's word rules (the C runtime's), and the tests'
// launcher that quotes for them: pure text, so tested here as well as by
// the Windows program under Wine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows_command_line.hpp"
#include "platform/windows/command_line.hpp"

using namespace tunepeek;

namespace {

using list = std::vector<std::string>;

TEST(windows_command_line, is_split_by_the_c_runtimes_rules) {
    const struct {
        std::string line;
        list words;
    } cases[] = {
        {R"(tunepeek "abc" d	e)", {"abc", "d", "e"}},
        // A backslash is itself but before a double quote.
        {R"(tunepeek a\\b d"e f"g h)", {R"(a\\b)", "de fg", "h"}},
        {R"(tunepeek a\\\"b c d)", {R"(a\"b)", "c", "d"}},
        {R"(tunepeek a\\\\"b c" d e)", {R"(a\\b c)", "d", "e"}},
        {R"(tunepeek "C:\My Music\*.mp3" C:\x\ "C:\y\\")", {R"(C:\My Music\*.mp3)", R"(C:\x\)", R"(C:\y\)"}},
        // "" inside quotes is one literal quote, and the quotes go on.
        {R"(tunepeek "a""b c" "say ""hi""")", {R"(a"b c)", R"(say "hi")"}},
        {R"(tunepeek a""b "")", {"ab", ""}},
        // An apostrophe is an ordinary character, and so are [ and @.
        {R"(tunepeek Don't.mp3 'a b' Live[2001].mp3 @list)", {"Don't.mp3", "'a", "b'", "Live[2001].mp3", "@list"}},
        // Explorer's line for dropped files: only a name with a blank quoted.
        {R"("C:\Tools\tunepeek.exe" "C:\x\My Song.mp3" C:\x\Don't.mp3 C:\x\plain.mp3)",
         {R"(C:\x\My Song.mp3)", R"(C:\x\Don't.mp3)", R"(C:\x\plain.mp3)"}},
        // A quote left open runs to the end.
        {R"(tunepeek "a b  )", {"a b  "}},
        // The program's name ends at a blank outside quotes; its backslashes are plain.
        {R"("C:\dir\" a)", {"a"}},
        {R"(tune"peek x"y z)", {"z"}},
        {"tunepeek", {}},
        {"tunepeek  \t ", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_command_line(c.line), c.words) << c.line;
}

// Whatever the words, the launcher's line gives them back as they were.
TEST(windows_command_line, as_the_launcher_quotes_it_gives_back_the_words) {
    const list words = {"plain", "", "a b", "tab\there", "Don't", R"(C:\My Music\)", R"(end\\)", R"(q"uote)",
                        R"(\")", R"(\\")", R"(a\\\b)", "\"", "\"\"", "[x].mp3", "@list", "new\nline", "é 音"};
    EXPECT_EQ(split_command_line("tunepeek " + launcher::windows_command_line(words)), words);
    for (const auto& word : words)
        EXPECT_EQ(split_command_line("tunepeek " + launcher::windows_command_line({word})), list{word}) << word;
}

}  // namespace
