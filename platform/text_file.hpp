#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "words/words.hpp"

namespace tunepeek {

// Which file a name leads to, so that a response file that names itself is
// caught: on POSIX device and inode, on Windows volume serial number and
// file index.
struct file_identity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    bool operator==(const file_identity&) const = default;
};

// A response file opened to read its words: a regular file or a pipe.
// Opening never blocks (a FIFO without a writer reads as empty); closed when
// the object goes. A regular file can give up its descriptor for a time, so
// that the list does not hold the one a file to be listed needs where the
// system's limit is low, and be opened again where its reads had come to.
// Each platform opens it its own way (platform/<name>/text_file.cpp).
class text_file {
public:
    // Nothing when `name` cannot be opened or is neither a file nor a pipe.
    static std::optional<text_file> open(const std::string& name);

    text_file(text_file&& other) noexcept
        : handle_(other.handle_), size_(other.size_), identity_(other.identity_), regular_(other.regular_),
          offset_(other.offset_) {
        other.handle_ = closed;
    }
    text_file& operator=(text_file&&) = delete;
    ~text_file();

    file_identity identity() const { return identity_; }
    // The size of a regular file; 0 for a pipe.
    std::int64_t size() const { return size_; }
    // Reads the next bytes: the count, 0 at the end, -1 on an error (also
    // where the descriptor was given up).
    std::int64_t read(std::span<char> into);
    // How many bytes a read had best ask for: large where memory is plenty,
    // small on MS-DOS, where the stack and all data share 64 KiB.
    static std::size_t read_size();

    // Closes a regular file, keeping where its reads had come to: false for
    // a pipe or a terminal, whose unread bytes would be lost, and for a file
    // closed so already.
    bool give_up_descriptor();
    bool descriptor_given_up() const { return handle_ == closed; }
    enum class reopening { reopened, replaced, no_descriptor };
    // Opens the file that gave up its descriptor again by `name`, where its
    // reads had come to: `replaced` where the name now leads to another file
    // (by its identity) or to none, `no_descriptor` where the system has
    // none free (open_lacked_descriptor).
    reopening reopen(const std::string& name);

private:
    static constexpr std::intptr_t closed = -1;
    text_file(std::intptr_t handle, std::int64_t size, file_identity identity, bool regular)
        : handle_(handle), size_(size), identity_(identity), regular_(regular) {}
    // Moves to `offset` from the start, as after that many bytes were read.
    bool seek_to(std::int64_t offset);
    std::intptr_t handle_;
    std::int64_t size_;
    file_identity identity_;
    bool regular_;
    std::int64_t offset_ = 0;  // the bytes read
};

// Tells whether a word of a list names something: as a pattern, a match;
// else an entry.
class naming_check {
public:
    virtual bool names_something(const response_word& word) = 0;

protected:
    ~naming_check() = default;
};

// How the platform's own tools write the lists read as response files,
// beyond what a byte order mark says (words/response_text.hpp).
struct response_file_rules {
    // Ctrl-Z ends a text file, as on MS-DOS and Windows.
    bool ctrl_z_ends;
    // A list in UTF-16 can be read: not on MS-DOS, whose names hold no Unicode.
    bool reads_utf16;
    // Names may hold white space: not on MS-DOS, where a name ends at a blank.
    bool names_hold_white_space;
    // Reads a word of an unmarked list that is no UTF-8 as the platform's
    // tools write such lists, into UTF-8: on Windows in the OEM code page of
    // the user's locale, as cmd's "dir /b >" writes, or, where that reading
    // names nothing by `check` and the ANSI code page's does, in that one, as
    // Notepad's "ANSI" and PowerShell 5's Set-Content write. Null where the
    // bytes are taken as they are.
    void (*read_unmarked_word)(response_word& word, naming_check& check);
    // A word of a list longer than this ends the list (the file is no list
    // of names); 0 for the longest name the file system takes. MS-DOS, whose
    // names are short, takes the list's piece, so that a long word costs
    // only itself ("unable to open input file"), as 64 KiB does elsewhere.
    std::size_t longest_word = 0;
};
response_file_rules text_file_rules();

// The command line as one text to be taken apart by the word rules, where
// the platform hands it over so (Windows); nothing where the start-up or
// the shell has made the words already (POSIX).
std::optional<std::string> command_line_text();

// The command line's words where the platform's own conventions make them
// and the program takes the line apart itself by those (Windows), its
// patterns left to the program; nothing elsewhere.
std::optional<std::vector<std::string>> command_line_words();

}  // namespace tunepeek
