#include "cli/arguments.hpp"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "cli/words.hpp"

namespace tunepeek {
namespace {

// The whole content of an open file or pipe.
bool read_all(int fd, std::string& text) {
    char block[65536];
    for (;;) {
        const ssize_t count = ::read(fd, block, sizeof block);
        if (count == 0) return true;
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.append(block, static_cast<std::size_t>(count));
    }
}

bool is_hidden(const std::string& name) {
    const auto slash = name.find_last_of('/');
    return name[slash == std::string::npos ? 0 : slash + 1] == '.';
}

}  // namespace

argument_words::argument_words(int argc, char** argv, console& terminal)
    : argc_(argc), argv_(argv), terminal_(terminal) {}

bool argument_words::next(std::string& word) {
    for (;;) {
        if (next_match_ < matches_.size()) {
            word = std::move(matches_[next_match_++]);
            return true;
        }
        if (!nested_.empty()) {
            auto& file = nested_.back();
            response_word next;
            if (!next_response_word(file.text, file.position, next)) {
                nested_.pop_back();
                continue;
            }
            if (!next.quoted && next.text.starts_with('@') && enter_response_file(next.text)) continue;
            if (!next.quoted && is_pattern(next.text)) {
                expand_pattern(next.text);
                continue;
            }
            word = std::move(next.text);
            return true;
        }
        if (next_argument_ >= argc_) return false;
        word = argv_[next_argument_++];
        if (word.starts_with('@') && enter_response_file(word)) continue;
        return true;
    }
}

// Starts reading the response file that `word` names. False when it cannot
// be read: the word is then handed over as a file name.
bool argument_words::enter_response_file(const std::string& word) {
    const std::string path = word.substr(1);
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    // Not blocking on open: a FIFO without a writer reads as empty.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat status {};
    bool readable = ::fstat(fd, &status) == 0 && (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode));
    if (readable && S_ISFIFO(status.st_mode))
        readable = ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    const bool nested_in_itself = readable && std::any_of(nested_.begin(), nested_.end(), [&](const response_file& f) {
        return f.device == status.st_dev && f.inode == status.st_ino;
    });
    if (nested_in_itself) {
        ::close(fd);
        warn(terminal_.err, "response file names itself: ", outside{word});
        terminal_.sync();
        return true;  // the word is spent
    }
    response_file file;
    file.device = status.st_dev;
    file.inode = status.st_ino;
    // Room for the whole file at once: growing by doubling would hold up to twice its size.
    if (readable && S_ISREG(status.st_mode))
        file.text.reserve(static_cast<std::size_t>(status.st_size));
    readable = readable && read_all(fd, file.text);
    ::close(fd);
    if (!readable) return false;
    nested_.push_back(std::move(file));
    return true;
}

void argument_words::expand_pattern(const std::string& pattern) {
    matches_.clear();
    next_match_ = 0;
    glob_t found{};
    if (pattern.find('\0') == std::string::npos && ::glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i) {
            std::string name = found.gl_pathv[i];
            if (!is_hidden(name)) matches_.push_back(std::move(name));
        }
    }
    ::globfree(&found);
    // Byte by byte, whatever the locale's collation.
    std::sort(matches_.begin(), matches_.end());
    if (matches_.empty()) matches_.push_back(pattern);
}

}  // namespace tunepeek
