#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "arguments/file_words.hpp"
#include "cli/console.hpp"
#include "cli/list_file.hpp"
#include "platform/byte_source.hpp"
#include "platform/input_file.hpp"
#include "report/entry_record.hpp"
#include "report/memory.hpp"
#include "report/output.hpp"
#include "words/file_word.hpp"
#include "words/words.hpp"

namespace tunepeek {

// What lives from the first file to the last: where the entries go, the
// frame buffer and the totals. The entries go out in command-line order,
// all from one thread.
struct listing {
    entry_output& output;
    std::span<std::byte, frame_buffer_size> frame;
    // What runs before the output ends the process (console::before_exit),
    // where reading ahead sets what must stop first; null in the tests.
    std::function<void()>* before_exit = nullptr;
    run_totals totals{};

    // The argument words' diagnostics, where they stand among the entries.
    void notes(const std::string& text);
    // The entry of the file `name`, from `file`, or null when it cannot be
    // opened. Every path that lists (one by one, reading ahead, the tests)
    // ends here or in replay().
    void entry(std::string_view name, bool verbose, byte_source* file);
    // Writes an entry made elsewhere into its record as entry() would have.
    void replay(const entry_record& record);
};

// The frame buffer, had once for the run; the one fatal error when it
// cannot be. Where memory is scarce (buffers_before_words: MS-DOS), it and
// standard output's buffer are had before the first word is taken when
// the command line holds one, so that no pattern or response file can
// take their room; a run whose words all vanish gives them back.
class run_buffers {
public:
    run_buffers(console& streams, const file_words& words);
    // Had now if not yet.
    std::span<std::byte, frame_buffer_size> frame();
    void release();

private:
    console& streams_;
    plain_block<std::byte> frame_;
};

// Lists the entry of every file in `words`, one by one or reading ahead, as
// the run's size and the machine make worth it; the same bytes either way.
void list_words(listing& list, file_words& words);

// Whether `word`, a line of a response file left to its open
// (file_word::or_its_words), names nothing: its open failed (`opened`
// false) and found no entry, as the platform tells it on the thread that
// opened, right after the open.
inline bool line_names_nothing(const file_word& word, bool opened) {
    return !opened && word.or_its_words && open_found_nothing();
}

// Lists the words of a line that names nothing in its place, each a plain
// name opened by `open`.
template <typename Opener>
void list_words_of_line(listing& list, const file_word& word, Opener& open) {
    std::string name;
    std::size_t position = 0;
    for (auto part = next_plain_word(word.name, position); !part.empty(); part = next_plain_word(word.name, position)) {
        if (!with_memory([&] { name.assign(part); }, string_growth(name, part.size()))) {
            warn_no_memory_for(list.output.err, part);
            list.output.sync();
            continue;
        }
        auto file = open(name);
        list.entry(name, word.verbose, file ? &*file : nullptr);
    }
}

// Lists the files one after another: each is opened, listed and closed
// before the next is taken. `next_file(word)` gives the next file with its
// notes; false at the end, with the notes given after the last file.
// `open(name)` gives something that tests false when the file cannot be
// opened, and its byte_source otherwise.
template <typename Files, typename Opener>
void list_one_by_one(listing& list, Files&& next_file, Opener open) {
    file_word word;
    while (next_file(word)) {
        list.notes(word.notes);
        auto file = open(word.name);
        if (line_names_nothing(word, static_cast<bool>(file)))
            list_words_of_line(list, word, open);
        else
            list.entry(word.name, word.verbose, file ? &*file : nullptr);
    }
    list.notes(word.notes);
}

}  // namespace tunepeek
