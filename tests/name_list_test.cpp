#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/memory.hpp"
#include "words/name_list.hpp"

using namespace tunepeek;

namespace {

const block_storage heap{resize_list_block, write_list_block, read_list_block, list_block_address};
// The same blocks reached only by copies, as on MS-DOS.
char* no_address(std::uintptr_t) { return nullptr; }
const block_storage copies_only{resize_list_block, write_list_block, read_list_block, no_address};

// Storage whose every resize moves the block, the old one scrubbed before
// it goes, as DOS's memory moves when the block cannot grow in place: a
// list that kept using the old block, or copied too little, loses names.
std::uintptr_t moving_resize(std::uintptr_t block, std::size_t size, std::size_t new_size) {
    char* moved = new_size == 0 ? nullptr : static_cast<char*>(std::malloc(new_size));
    if (new_size != 0 && moved == nullptr) return 0;
    if (block != 0) {
        if (moved != nullptr) std::memcpy(moved, reinterpret_cast<char*>(block), std::min(size, new_size));
        std::memset(reinterpret_cast<char*>(block), 0x5A, size);
        std::free(reinterpret_cast<char*>(block));
    }
    return reinterpret_cast<std::uintptr_t>(moved);
}
const block_storage moving{moving_resize, write_list_block, read_list_block, no_address};

std::vector<std::string> names_of(const name_list& list) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < list.size(); ++i) list.append_to(i, names.emplace_back());
    return names;
}

TEST(name_list, holds_every_name_added_with_its_folder_through_many_growths) {
    for (const block_storage* storage : {&heap, &moving}) {
        name_list list(*storage);
        std::vector<std::string> added;
        for (int i = 0; i < 20000; ++i) {
            const std::string folder = i % 3 == 0 ? "" : "music/" + std::string(i % 150, 'd') + "/";
            const std::string name = i % 7 == 0 ? "" : std::to_string(i) + ".mp3";
            ASSERT_TRUE(list.add(folder, name));
            added.push_back(folder + name);
        }
        EXPECT_EQ(list.size(), added.size());
        EXPECT_EQ(names_of(list), added);
        list.clear();
        EXPECT_EQ(list.size(), 0u);
        ASSERT_TRUE(list.add("again/", "x"));
        EXPECT_EQ(names_of(list), std::vector<std::string>{"again/x"});
    }
}

TEST(name_list, sorts_byte_by_byte_as_strings_compare) {
    // Names longer than the pieces in which they are compared, alike far into them.
    const std::string long_stem(70, 'm');
    std::vector<std::string> names = {"b.mp3", "a.mp3", "B.mp3", "\xc3\xa9.mp3", "a",    "",    "a.mp3",
                                      "~",     "a.mp",  "\x7f",  "\x80",         "\xff", "A B", "a\xe9"};
    for (const char* end : {"b", "a", "", "\xff", "a.mp3"}) {
        names.push_back(long_stem + end);
        names.push_back(long_stem.substr(0, 16) + end);
        names.push_back(long_stem.substr(0, 17) + end);
    }
    for (int i = 0; i < 500; ++i) names.push_back(std::to_string(i * 7919 % 1000) + ".mp3");
    auto sorted = names;
    std::sort(sorted.begin(), sorted.end());
    for (const block_storage* storage : {&heap, &copies_only}) {
        name_list list(*storage);
        for (const auto& name : names) ASSERT_TRUE(list.add({}, name));
        list.sort();
        EXPECT_EQ(names_of(list), sorted);
    }
}

// A name is had three ways: its length and a view, which cost no memory
// (the view, where the block is reached only by copies, cut to the room
// given), and a copy appended to a string. Names longer than the pieces the
// block is read in, and empty ones.
TEST(name_list, gives_a_name_by_its_length_a_view_and_an_appended_copy) {
    const std::string pieces_long = std::string(130, 'x') + ".mp3";
    const std::vector<std::string> names = {"", "file-with-a-long-name-01.mp3", pieces_long, "a"};
    const struct {
        const block_storage* storage;
        bool addressed;
    } storages[] = {{&heap, true}, {&copies_only, false}, {&moving, false}};
    for (const auto& [storage, addressed] : storages) {
        name_list list(*storage);
        for (const auto& name : names) ASSERT_TRUE(list.add("music/", name));
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string whole = "music/" + names[i];
            SCOPED_TRACE(whole);
            EXPECT_EQ(list.length(i), whole.size());
            std::string copy = "before ";
            list.append_to(i, copy);
            EXPECT_EQ(copy, "before " + whole);
            std::array<char, 16> room{};
            const auto seen = list.view(i, room);
            EXPECT_EQ(seen, addressed ? whole : whole.substr(0, room.size()));
        }
    }
}

// A heap of a few hundred bytes: every block larger is refused.
std::size_t heap_room;
std::uintptr_t limited_resize(std::uintptr_t block, std::size_t size, std::size_t new_size) {
    return new_size > heap_room ? 0 : resize_list_block(block, size, new_size);
}
const block_storage limited{limited_resize, write_list_block, read_list_block, list_block_address};

TEST(name_list, a_refused_growth_leaves_the_list_as_it_was_and_the_last_memory_serves) {
    for (const std::size_t room : {0, 100, 256, 300, 1000, 1001}) {
        SCOPED_TRACE(room);
        heap_room = room;
        name_list list(limited);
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
