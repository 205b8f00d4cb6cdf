// The anchor: a simple reader with 64 threads (fewer for fewer files)
// that makes tunepeek's reads of each file and prints one line a file in
// the order given. Each thread takes the next name, checks its type (stat), opens it, checks that it is
// the file checked and takes its size (fstat), asks the kernel to read no
// more than asked (POSIX_FADV_RANDOM), reads the first 4 KiB and the last
// 128 bytes (what the program reads of a file whose first frame header is
// in its first 4 KiB, as in every file of the corpus), and closes it; the
// main thread prints the lines as they come due into a large output buffer.
//   reader <name>...
//   reader @<list>    the names in the file <list>, one a line

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int thread_count = 64;

struct entry {
    std::string line;
    std::atomic<bool> done{false};
};

std::string read_file(const std::string& name) {
    struct stat checked {};
    if (::stat(name.c_str(), &checked) != 0 || !S_ISREG(checked.st_mode)) return name + " -\n";
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return name + " -\n";
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_dev != checked.st_dev || status.st_ino != checked.st_ino) {
        ::close(fd);
        return name + " -\n";
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    // "<name> <size> <head's first byte><tag's first byte>", so that the reads' results are used.
    char head[4096], tag[128];
    const bool got_head = ::pread(fd, head, sizeof head, 0) > 0;
    const bool got_tag = status.st_size >= 128 && ::pread(fd, tag, sizeof tag, status.st_size - 128) > 0;
    ::close(fd);
    return name + " " + std::to_string(status.st_size) + " " + (got_head ? head[0] : '-') + (got_tag ? tag[0] : '-') +
           "\n";
}

std::vector<std::string> names_of(int argc, char** argv) {
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '@') {
            names.emplace_back(argv[i]);
            continue;
        }
        std::ifstream list(argv[i] + 1);
        for (std::string line; std::getline(list, line);) names.push_back(line);
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> names = names_of(argc, argv);
    std::vector<entry> entries(names.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < std::min<std::size_t>(thread_count, names.size()); ++i)
        threads.emplace_back([&] {
            for (std::size_t mine; (mine = next.fetch_add(1)) < names.size();) {
                entries[mine].line = read_file(names[mine]);
                entries[mine].done.store(true, std::memory_order_release);
                entries[mine].done.notify_one();
            }
        });
    static char out[64 * 1024];
    std::setvbuf(stdout, out, _IOFBF, sizeof out);
    for (auto& e : entries) {
        e.done.wait(false, std::memory_order_acquire);
        std::fputs(e.line.c_str(), stdout);
    }
    for (auto& thread : threads) thread.join();
    return 0;
}
