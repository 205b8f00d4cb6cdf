#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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
// the object goes. Each platform opens it its own way
// (platform/<name>/text_file.cpp).
class text_file {
public:
    // Nothing when `name` cannot be opened or is neither a file nor a pipe.
    static std::optional<text_file> open(const std::string& name);

    text_file(text_file&& other) noexcept : handle_(other.handle_), size_(other.size_), identity_(other.identity_) {
        other.handle_ = closed;
    }
    text_file& operator=(text_file&&) = delete;
    ~text_file();

    file_identity identity() const { return identity_; }
    // The size of a regular file; 0 for a pipe.
    std::int64_t size() const { return size_; }
    // Reads the next bytes: the count, 0 at the end, -1 on an error.
    std::int64_t read(std::span<char> into);
    // How many bytes a read had best ask for: large where memory is plenty,
    // small on MS-DOS, where the stack and all data share 64 KiB.
    static std::size_t read_size();

private:
    static constexpr std::intptr_t closed = -1;
    text_file(std::intptr_t handle, std::int64_t size, file_identity identity)
        : handle_(handle), size_(size), identity_(identity) {}
    std::intptr_t handle_;
    std::int64_t size_;
    file_identity identity_;
};

// The command line as one text to be taken apart by the word rules, where
// the platform hands it over so (Windows); nothing where the start-up or
// the shell has made the words already (POSIX).
std::optional<std::string> command_line_text();

// The command line's words where the platform's own conventions make them
// and the program takes the line apart itself by those (Windows), its
// patterns left to the program; nothing elsewhere.
std::optional<std::vector<std::string>> command_line_words();

}  // namespace tunepeek
