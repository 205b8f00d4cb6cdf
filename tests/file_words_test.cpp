// The files of a run as the argument words give them: -v taken where it
// stands, each file with the diagnostics given since the one before it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "arguments/file_words.hpp"
#include "recorded_output.hpp"

using namespace tunepeek;

namespace {

struct taken {
    bool any_word;
    std::string first_notes;        // given before the first word
    std::vector<file_word> files;
    std::string closing_notes;      // given after the last file

    bool operator==(const taken&) const = default;
};

std::ostream& operator<<(std::ostream& os, const taken& t) {
    os << (t.any_word ? "words" : "no word") << ", first notes \"" << t.first_notes << "\", files:";
    for (const auto& file : t.files) os << " {" << file.name << ", \"" << file.notes << "\", " << file.verbose << "}";
    return os << ", closing \"" << t.closing_notes << "\"";
}

taken take_all(std::vector<std::string> words) {
    words.insert(words.begin(), "tunepeek");
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    recorded_output output;
    file_words source(static_cast<int>(words.size()), argv.data(), output.err, output);
    taken result{};
    sink first;
    result.any_word = source.take_first(first);
    result.first_notes = first.text;
    file_word word;
    while (source.next(word)) result.files.push_back(word);
    result.closing_notes = word.notes;
    return result;
}

class file_words_test : public testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("file_words_test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string write(const std::string& name, const std::string& text) {
        const auto path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::filesystem::path folder;
};

TEST_F(file_words_test, the_option_sets_verbose_for_the_files_after_it) {
    EXPECT_EQ(take_all({"a.mp3", "-v", "b.mp3", "-v", "c.mp3"}),
              (taken{true, "", {{"a.mp3", "", false}, {"b.mp3", "", true}, {"c.mp3", "", true}}, ""}));
    // Only the two bytes are the option.
    EXPECT_EQ(take_all({"-V", "-vv", "-"}),
              (taken{true, "", {{"-V", "", false}, {"-vv", "", false}, {"-", "", false}}, ""}));
}

TEST_F(file_words_test, a_run_of_options_alone_has_words_and_no_file) {
    EXPECT_EQ(take_all({}), (taken{false, "", {}, ""}));
    EXPECT_EQ(take_all({"-v"}), (taken{true, "", {}, ""}));
    EXPECT_EQ(take_all({"-v", "-v"}), (taken{true, "", {}, ""}));
    const auto options = write("options.list", "-v\n-v\n");
    EXPECT_EQ(take_all({"@" + options}), (taken{true, "", {}, ""}));
}

// A list with a zero byte in its first piece gives no word, only its
// diagnostic: it waits with the next file, across an option, or closes the run.
TEST_F(file_words_test, the_diagnostics_before_an_option_go_with_the_next_file) {
    const auto zero = "@" + write("zero.list", std::string("x.mp3\0y.mp3\n", 12));
    const auto note = "tunepeek: zero byte in response file: " + zero + "\n";
    EXPECT_EQ(take_all({"a.mp3", zero, "-v", "b.mp3"}),
              (taken{true, "", {{"a.mp3", "", false}, {"b.mp3", note, true}}, ""}));
    EXPECT_EQ(take_all({"a.mp3", zero, "-v"}), (taken{true, "", {{"a.mp3", "", false}}, note}));
    // Before the first word, at once.
    EXPECT_EQ(take_all({zero, "-v", "b.mp3"}), (taken{true, note, {{"b.mp3", "", true}}, ""}));
    EXPECT_EQ(take_all({zero}), (taken{false, note, {}, ""}));
}

// A line of plain names is given whole, not looked up: its file's open
// tells whether it names anything (on slow storage the look-up would be a
// request of its own, made before any worker could begin on the line).
// Lines with a quote, a pattern, an "@" word or an option are looked up as
// they are read, as their words are no plain names.
TEST_F(file_words_test, a_line_of_plain_names_rides_with_the_open_of_its_file) {
    const auto existing = write("Some Song.mp3", "");
    const auto list = "@" + write("bare.list", "Gone Away.mp3\n" + existing + "\nDon't Go.mp3\n-v Late.mp3\nx @y\n");
    const auto got = take_all({list});
    EXPECT_EQ(got.files, (std::vector<file_word>{{"Gone Away.mp3", "", false, true},
                                                 {existing, "", false, true},
                                                 {"Don't", "", false, false},
                                                 {"Go.mp3", "", false, false},
                                                 {"Late.mp3", "", true, false},
                                                 {"x", "", true, false},
                                                 {"@y", "", true, false}}));
}

}  // namespace
