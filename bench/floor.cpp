// The yardstick: exactly the I/O that listing a file needs, and nothing else,
// one file after another. For each name: the type check (stat, so that
// nothing but a regular file is opened), open, the size query (which also
// tells that the file opened is the one checked), one read of 16,384 bytes,
// one positioned read of the last 128 bytes, close, and one short line into
// a large output buffer.
//   floor <name>...

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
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

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        struct stat checked {};
        if (::stat(argv[i], &checked) != 0 || !S_ISREG(checked.st_mode)) continue;
        const int fd = ::open(argv[i], O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat status {};
        if (::fstat(fd, &status) != 0 || status.st_dev != checked.st_dev ||
            status.st_ino != checked.st_ino) {
            ::close(fd);
            continue;
        }
        if (::read(fd, first_block, sizeof first_block) <= 128) first_block[0] = '-';
        tag[0] = first_block[0];
        if (status.st_size >= 128) ::pread(fd, tag, sizeof tag, status.st_size - 128);
        ::close(fd);
        put_line(argv[i], status.st_size, tag[0]);
    }
    flush();
    return 0;
}
