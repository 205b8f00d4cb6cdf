#include "cli/arguments.hpp"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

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
    response_file file;
    file.device = status.st_dev;
    file.inode = status.st_ino;
    if (readable && names_itself(file, word)) {
        ::close(fd);
        return true;  // the word is spent
    }
    // Room for the whole file at once: growing by doubling would hold up to twice its size.
    if (readable && S_ISREG(status.st_mode))
        file.text.reserve(static_cast<std::size_t>(status.st_size));
    readable = readable && read_all(fd, file.text);
    ::close(fd);
    if (!readable) return false;
    nested_.push_back(std::move(file));
    return true;
}

void argument_words::add_matching_names(const std::string& pattern, std::vector<std::string>& names) {
    glob_t found{};
    if (::glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i) {
            std::string name = found.gl_pathv[i];
            if (!is_hidden(name)) names.push_back(std::move(name));
        }
    }
    ::globfree(&found);
}

}  // namespace tunepeek
