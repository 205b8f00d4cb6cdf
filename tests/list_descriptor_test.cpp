// A response file that gives up its descriptor, for a file's open that
// found none free, and is opened again for its next piece: the same file by
// its identity goes on where it was; another by that name, or none, ends it
// with a diagnostic. A pipe keeps its descriptor.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "arguments/arguments.hpp"
#include "platform/text_file.hpp"

using namespace tunepeek;
namespace fs = std::filesystem;

namespace {

// Names past the short-string bound, more than a piece (text_file::read_size()) holds.
std::string numbered(int i) { return "file-with-a-long-name-" + std::to_string(10000 + i) + ".mp3"; }
constexpr int listed = 3000;

class list_descriptor : public testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("list_descriptor_test-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        std::ofstream list(folder / "list");
        for (int i = 0; i < listed; ++i) list << numbered(i) << "\n";
        list.close();
        ASSERT_GT(fs::file_size(folder / "list"), text_file::read_size());
    }
    void TearDown() override { fs::remove_all(folder); }

    // The words of `words`, the lists giving up their descriptors after
    // the first word (and the `again`-th), when `between` is done.
    template <typename Between>
    std::vector<std::string> take_all(std::vector<std::string> words, Between between, bool& gave_up,
                                      std::size_t again = 0) {
        words.insert(words.begin(), "tunepeek");
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        argument_words source(static_cast<int>(words.size()), argv.data(), err);
        std::vector<std::string> taken;
        for (std::string word; source.next(word);) {
            taken.push_back(word);
            if (taken.size() == again) {
                EXPECT_TRUE(source.give_up_lists());
            }
            if (taken.size() != 1) continue;
            gave_up = source.give_up_lists();
            between();
        }
        return taken;
    }

    std::string at(const char* name) const { return "@" + (folder / name).string(); }

    fs::path folder;
    sink err;
};

std::vector<std::string> numbered_from(int first, int end) {
    std::vector<std::string> names;
    for (int i = first; i < end; ++i) names.push_back(numbered(i));
    return names;
}

TEST_F(list_descriptor, the_same_file_goes_on_where_it_was) {
    bool gave_up = false;
    auto expected = numbered_from(0, listed);
    expected.push_back("song");
    // Also when it grew meanwhile, as a list being written does.
    const auto grow = [&] { std::ofstream(folder / "list", std::ios::app) << "added.mp3\n"; };
    expected.insert(expected.end() - 1, "added.mp3");
    EXPECT_EQ(take_all({at("list"), "song"}, grow, gave_up), expected);
    EXPECT_TRUE(gave_up);
    EXPECT_EQ(err.text, "");
}

TEST_F(list_descriptor, nested_lists_both_go_on) {
    std::ofstream(folder / "outer") << "first.mp3\n" << at("list") << "\nlast.mp3\n";
    bool gave_up = false;
    std::vector<std::string> expected{"first.mp3"};
    for (const auto& name : numbered_from(0, listed)) expected.push_back(name);
    expected.push_back("last.mp3");
    // Given up while the outer list is read, then the inner one in its first piece.
    std::vector<std::string> words{at("outer")};
    EXPECT_EQ(take_all(
                  words, [] {}, gave_up, 1000),
              expected);
    EXPECT_TRUE(gave_up);
    EXPECT_EQ(err.text, "");
}

// Another file by the list's name, or none: the rest is not read, and the
// word the first piece cut is dropped with it.
TEST_F(list_descriptor, another_file_or_none_by_that_name_ends_the_list) {
    const struct {
        const char* what;
        void (*change)(const fs::path& list);
    } cases[] = {
        {"replaced",
         [](const fs::path& list) {
             std::ofstream(list.string() + ".new") << "other.mp3\n";
             fs::rename(list.string() + ".new", list);
         }},
        {"removed", [](const fs::path& list) { fs::remove(list); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        err.text.clear();
        bool gave_up = false;
        const auto taken = take_all(
            {at("list"), "song"}, [&] { c.change(folder / "list"); }, gave_up);
        EXPECT_TRUE(gave_up);
        // The words the first piece held whole, then the word after the list.
        ASSERT_GE(taken.size(), 2u);
        EXPECT_LT(taken.size(), static_cast<std::size_t>(listed));
        EXPECT_EQ(taken.back(), "song");
        const std::vector<std::string> first_piece(taken.begin(), taken.end() - 1);
        EXPECT_EQ(first_piece, numbered_from(0, static_cast<int>(first_piece.size())));
        EXPECT_EQ(err.text, "tunepeek: response file replaced while it was read: " + at("list") + "\n");
    }
}

TEST_F(list_descriptor, a_pipe_keeps_its_descriptor) {
    // A pipe written whole and closed, read through its name in /dev/fd.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string text = "one.mp3\ntwo.mp3\n";
    ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(ends[1]);
    bool gave_up = true;
    const std::vector<std::string> words{"@/dev/fd/" + std::to_string(ends[0])};
    EXPECT_EQ(take_all(
                  words, [] {}, gave_up),
              (std::vector<std::string>{"one.mp3", "two.mp3"}));
    EXPECT_FALSE(gave_up);
    EXPECT_EQ(err.text, "");
    ::close(ends[0]);
}

}  // namespace
