// The console's streams where text finds no memory to wait in: what is held
// goes out first, then the text that did not fit, each to its stream.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "cli/console.hpp"

using namespace tunepeek;

namespace {

// A pipe whose read end gives what has been written so far.
struct pipe_ends {
    int read_end = -1, write_end = -1;
    pipe_ends() {
        int ends[2];
        if (::pipe(ends) == 0) {
            read_end = ends[0];
            write_end = ends[1];
            ::fcntl(read_end, F_SETFL, O_NONBLOCK);
        }
    }
    ~pipe_ends() {
        ::close(read_end);
        ::close(write_end);
    }
    std::string written() const {
        std::string text;
        char block[256];
        for (ssize_t n; (n = ::read(read_end, block, sizeof block)) > 0;) text.append(block, std::size_t(n));
        return text;
    }
};

TEST(console, text_that_finds_no_memory_goes_out_after_all_that_is_held) {
    pipe_ends out, err;
    ASSERT_GE(out.write_end, 0);
    ASSERT_GE(err.write_end, 0);
    console streams(out.write_end, err.write_end, false, false);
    // Standard output's text, as when its growth is refused.
    streams.out.text = "File   : a\n";
    streams.err.text = "tunepeek: a note\n";
    streams.spill(streams.out, "Info   : b\n");
    EXPECT_EQ(out.written(), "File   : a\nInfo   : b\n");
    EXPECT_EQ(err.written(), "tunepeek: a note\n");
    EXPECT_EQ(streams.out.text, "");

    // The words' diagnostics, held apart from the streams: to standard
    // error, after what both streams hold.
    sink words;
    words.text = "tunepeek: first\n";
    streams.out.text = "File   : c\n";
    streams.spill(words, "tunepeek: second\n");
    EXPECT_EQ(out.written(), "File   : c\n");
    EXPECT_EQ(err.written(), "tunepeek: first\ntunepeek: second\n");
    EXPECT_EQ(words.text, "");
}

}  // namespace
