#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "words/name_list.hpp"

using namespace tunepeek;

namespace {

std::vector<std::string> names_of(const name_list& list) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < list.size(); ++i) names.emplace_back(list[i]);
    return names;
}

TEST(name_list, holds_every_name_added_with_its_folder_through_many_growths) {
    name_list list;
    std::vector<std::string> added;
    for (int i = 0; i < 20000; ++i) {
        const std::string folder = i % 3 == 0 ? "" : "music/" + std::string(i % 50, 'd') + "/";
        const std::string name = i % 7 == 0 ? "" : std::to_string(i) + ".mp3";
        ASSERT_TRUE(list.add(folder, name));
        added.push_back(folder + name);
    }
    EXPECT_EQ(list.size(), added.size());
    auto held = names_of(list);
    std::sort(held.begin(), held.end());
    std::sort(added.begin(), added.end());
    EXPECT_EQ(held, added);
    list.clear();
    EXPECT_EQ(list.size(), 0u);
    ASSERT_TRUE(list.add("again/", "x"));
    EXPECT_EQ(names_of(list), std::vector<std::string>{"again/x"});
}

TEST(name_list, sorts_byte_by_byte_as_strings_compare) {
    const std::vector<std::string> names = {"b.mp3", "a.mp3", "B.mp3", "\xc3\xa9.mp3", "a",    "",    "a.mp3",
                                            "~",     "a.mp",  "\x7f",  "\x80",         "\xff", "A B", "a\xe9"};
    name_list list;
    for (const auto& name : names) ASSERT_TRUE(list.add({}, name));
    list.sort();
    auto sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names_of(list), sorted);
}

// A heap of a few hundred bytes: realloc refuses every block larger.
std::size_t heap_room;
void* limited_realloc(void* block, std::size_t size) { return size > heap_room ? nullptr : std::realloc(block, size); }

TEST(name_list, a_refused_growth_leaves_the_list_as_it_was_and_the_last_memory_serves) {
    for (const std::size_t room : {0, 100, 256, 300, 1000, 1001}) {
        SCOPED_TRACE(room);
        heap_room = room;
        name_list list(limited_realloc);
        std::vector<std::string> added;
        std::string refused;
        for (int i = 0; refused.empty(); ++i) {
            const std::string name = "song" + std::to_string(i) + ".mp3";
            if (list.add("dir/", name))
                added.push_back("dir/" + name);
            else
                refused = "dir/" + name;
        }
        // A name costs its bytes, a zero and a 4-byte offset: the room is
        // used up to less than the refused name's cost (and a block size
        // rounded to 4 bytes).
        const auto cost = [](const std::string& name) { return name.size() + 1 + 4; };
        std::size_t used = 0;
        for (const auto& name : added) used += cost(name);
        EXPECT_LE(used, room);
        EXPECT_GT(used + cost(refused) + 3, room);
        list.sort();
        std::sort(added.begin(), added.end());
        EXPECT_EQ(names_of(list), added);  // none lost, none twice
    }
}

}  // namespace
