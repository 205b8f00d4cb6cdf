// The yardstick: exactly the I/O that listing a file needs, and nothing else,
// one file after another. For each name: the type check (stat, so that
// nothing but a regular file is opened), open, the size query (which also
// tells that the file opened is the one checked), one read of 16,384 bytes,
// one positioned read of the last 128 bytes, close, and one short line into
// a large output buffer.
//   floor <name>...
//   floor @<list>    the names in the file <list>, one a line (a command
//                    line holds at most 6 MB of names)

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

char first_block[16384];
char tag[128];
char out[64 * 1024];
std::size_t out_used = 0;

void flush() {
    for (std::size_t done = 0; done < out_used;) {
        const ssize_t written = ::write(STDOUT_FILENO, out + done, out_used - done);
        if (written <= 0) break;
        done += static_cast<std::size_t>(written);
    }
    out_used = 0;
}

// "<name> <size> <tag's first byte>\n", so that the reads' results are used.
void put_line(const char* name, long long size, char tag_first) {
    char numbers[32];
    numbers[0] = ' ';
    // A long long takes at most 20 characters, which leaves room for the rest.
    char* next = std::to_chars(numbers + 1, numbers + 24, size).ptr;
    next[0] = ' ';
    next[1] = tag_first;
    next[2] = '\n';
    next += 3;
    const auto numbers_length = static_cast<std::size_t>(next - numbers);
    const std::size_t name_length = std::strlen(name);
    if (out_used + name_length + numbers_length > sizeof out) flush();
    if (name_length + numbers_length > sizeof out) return;
    std::memcpy(out + out_used, name, name_length);
    std::memcpy(out + out_used + name_length, numbers, numbers_length);
    out_used += name_length + numbers_length;
}

void list(const char* name) {
    struct stat checked {};
    if (::stat(name, &checked) != 0 || !S_ISREG(checked.st_mode)) return;
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_dev != checked.st_dev ||
        status.st_ino != checked.st_ino) {
        ::close(fd);
        return;
    }
    if (::read(fd, first_block, sizeof first_block) <= 128) first_block[0] = '-';
    tag[0] = first_block[0];
    if (status.st_size >= 128) ::pread(fd, tag, sizeof tag, status.st_size - 128);
    ::close(fd);
    put_line(name, status.st_size, tag[0]);
}

// Lists the names of the file `path`, one a line, read whole.
void list_from(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat status {};
    ::fstat(fd, &status);
    const auto size = static_cast<std::size_t>(status.st_size);
    char* text = static_cast<char*>(std::malloc(size + 1));
    std::size_t got = 0;
    while (text && got < size) {
        const ssize_t count = ::read(fd, text + got, size - got);
        if (count <= 0) break;
        got += static_cast<std::size_t>(count);
    }
    ::close(fd);
    if (!text) return;
    text[got] = '\n';
    for (char *name = text, *end; name < text + got; name = end + 1) {
        end = static_cast<char*>(std::memchr(name, '\n', static_cast<std::size_t>(text + got + 1 - name)));
        *end = '\0';
        list(name);
    }
    std::free(text);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '@')
            list_from(argv[i] + 1);
        else
            list(argv[i]);
    }
    flush();
    return 0;
}
