// A file system that stands in for slow storage (a network share, an SD
// card, a USB stick): it passes a folder through read-only and answers every
// request after a delay, counting the requests in flight.
//   latency_fs <folder> <mount point> <delay in microseconds> [--eagain=<list>] [FUSE options]
// With --eagain, every read of the files named in <list> (one a line,
// relative to the folder) answers EAGAIN after the delay, as a system short
// of a resource for the moment does.
// It runs in the foreground with as many threads as requests come, so that
// the delay is the storage's, not a queue's. The kernel keeps names and
// attributes (as a network client does), not data: every open reads anew.
// Reading the file ".in-flight" in the mount's root gives, since the last
// such read, "<peak> <mean> <requests> <CPU seconds>\n": the most requests
// in flight at once, their mean from the first request's start to the last
// one's end, how many there were, and the server's own CPU time (so that a
// row bound by the server rather than the delay shows); that file costs no
// delay and is not counted.
// Unmount with SIGTERM or `fusermount3 -u <mount point>`.

#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

constexpr const char* stats_path = "/.in-flight";

int source_folder = -1;
std::chrono::microseconds delay{0};
std::set<std::string> refused;  // whose reads answer EAGAIN

// The requests in flight over time, since the last read of the stats file.
class in_flight_count {
public:
    void begin() {
        const std::lock_guard lock(mutex_);
        const auto now = clock_type::now();
        if (requests_ == 0) first_start_ = now;
        advance(now);
        ++now_;
        ++requests_;
        peak_ = std::max(peak_, now_);
    }

    void end() {
        const std::lock_guard lock(mutex_);
        const auto now = clock_type::now();
        advance(now);
        --now_;
        last_end_ = now;
    }

    // "<peak> <mean> <requests> <CPU seconds>\n", and a fresh count from here.
    std::string take() {
        const std::lock_guard lock(mutex_);
        const double span = std::chrono::duration<double>(last_end_ - first_start_).count();
        const double mean = requests_ > 0 && span > 0 ? area_ / span : 0;
        const double cpu = cpu_seconds();
        char text[128];
        std::snprintf(text, sizeof text, "%ld %.2f %ld %.6f\n", peak_, mean, requests_, cpu - cpu_at_take_);
        peak_ = now_;
        requests_ = 0;
        area_ = 0;
        cpu_at_take_ = cpu;
        return text;
    }

private:
    // User and system time of all the server's threads.
    static double cpu_seconds() {
        struct rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        const auto seconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
        };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }

    // Adds the time since the last change, times the count then in flight.
    void advance(clock_type::time_point now) {
        if (requests_ > 0) area_ += static_cast<double>(now_) * std::chrono::duration<double>(now - last_change_).count();
        last_change_ = now;
    }

    std::mutex mutex_;
    long now_ = 0, peak_ = 0, requests_ = 0;
    double area_ = 0;  // requests times seconds
    double cpu_at_take_ = 0;
    clock_type::time_point first_start_, last_end_, last_change_;
};

in_flight_count in_flight;

// One request: counted from its start, answered `delay` after it.
class request {
public:
    request() : start_(clock_type::now()) { in_flight.begin(); }
    request(const request&) = delete;
    request& operator=(const request&) = delete;
    ~request() {
        const auto due = std::chrono::duration_cast<std::chrono::nanoseconds>((start_ + delay).time_since_epoch());
        const timespec until{static_cast<time_t>(due.count() / 1000000000), static_cast<long>(due.count() % 1000000000)};
        // steady_clock is CLOCK_MONOTONIC with libstdc++.
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        in_flight.end();
    }

private:
    clock_type::time_point start_;
};

bool is_stats(const char* path) { return std::strcmp(path, stats_path) == 0; }

// The path inside the source folder: "/" is ".", "/a/b" is "a/b".
const char* inside(const char* path) { return path[1] == '\0' ? "." : path + 1; }

int status_of(const char* path, struct stat* status) {
    return ::fstatat(source_folder, inside(path), status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

void* on_init(fuse_conn_info* connection, fuse_config* config) {
    // The kernel sends reads through the page cache and releases as
    // background requests, 12 at a time unless told more: a share takes
    // as many at once as come.
    connection->max_background = 1024;
    connection->congestion_threshold = 1024;
    config->entry_timeout = 3600;
    config->attr_timeout = 3600;
    config->negative_timeout = 3600;
    config->kernel_cache = 0;  // data is read anew at every open
    return nullptr;
}

int on_getattr(const char* path, struct stat* status, fuse_file_info* file) {
    if (is_stats(path)) {
        *status = {};
        status->st_mode = S_IFREG | 0444;
        status->st_nlink = 1;
        return 0;
    }
    const request wait;
    if (file && ::fstat(static_cast<int>(file->fh), status) == 0) return 0;
    return status_of(path, status);
}

int on_open(const char* path, fuse_file_info* file) {
    if (is_stats(path)) {
        file->direct_io = 1;  // its size is 0; its reads go past that
        file->fh = static_cast<uint64_t>(-1);
        return 0;
    }
    const request wait;
    if ((file->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    const int fd = ::openat(source_folder, inside(path), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -errno;
    file->fh = static_cast<uint64_t>(fd);
    // Past the page cache, so that the program gets the read's own answer.
    if (refused.count(inside(path)) > 0) file->direct_io = 1;
    return 0;
}

int on_read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
    if (is_stats(path)) {
        const std::string text = offset == 0 ? in_flight.take() : std::string();
        const size_t length = std::min(size, text.size());
        std::memcpy(buffer, text.data(), length);
        return static_cast<int>(length);
    }
    const request wait;
    if (refused.count(inside(path)) > 0) return -EAGAIN;
    const ssize_t got = ::pread(static_cast<int>(file->fh), buffer, size, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

int on_flush(const char* path, fuse_file_info*) {
    if (is_stats(path)) return 0;
    const request wait;
    return 0;
}

int on_release(const char* path, fuse_file_info* file) {
    if (is_stats(path)) return 0;
    const request wait;
    ::close(static_cast<int>(file->fh));
    return 0;
}

int on_opendir(const char* path, fuse_file_info*) {
    const request wait;
    struct stat status {};
    const int error = status_of(path, &status);
    return error != 0 ? error : S_ISDIR(status.st_mode) ? 0 : -ENOTDIR;
}

// The whole folder in one answer.
int on_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    const request wait;
    const int fd = ::openat(source_folder, inside(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -errno;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return -ENOMEM;
    }
    // Each request opens a stream of its own: readdir is safe so, and readdir_r is deprecated.
    // cppcheck-suppress readdirCalled
    while (const dirent* entry = ::readdir(folder)) {
        struct stat status {};
        status.st_ino = entry->d_ino;
        status.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &status, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
    }
    ::closedir(folder);
    return 0;
}

int on_releasedir(const char*, fuse_file_info*) {
    const request wait;
    return 0;
}

fuse_operations operations() {
    fuse_operations o{};
    o.init = on_init;
    o.getattr = on_getattr;
    o.open = on_open;
    o.read = on_read;
    o.flush = on_flush;
    o.release = on_release;
    o.opendir = on_opendir;
    o.readdir = on_readdir;
    o.releasedir = on_releasedir;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: latency_fs <folder> <mount point> <delay in microseconds> [--eagain=<list>] [FUSE options]\n",
                   stderr);
        return 2;
    }
    int first_fuse_option = 4;
    if (argc > 4 && std::strncmp(argv[4], "--eagain=", 9) == 0) {
        std::ifstream list(argv[4] + 9);
        if (!list) {
            std::perror(argv[4] + 9);
            return 1;
        }
        for (std::string name; std::getline(list, name);)
            if (!name.empty()) refused.insert(name);
        first_fuse_option = 5;
    }
    source_folder = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (source_folder < 0) {
        std::perror(argv[1]);
        return 1;
    }
    delay = std::chrono::microseconds(std::atol(argv[3]));
    // Sleeps end on time, not up to 50 µs late; the threads to come inherit it.
    ::prctl(PR_SET_TIMERSLACK, 1UL);
    // In the foreground, read-only, with a thread for every request in flight
    // (the library's default is at most 10) and none ended while idle.
    std::vector<char*> arguments{argv[0], argv[2], const_cast<char*>("-f"), const_cast<char*>("-o"),
                                 const_cast<char*>("ro,default_permissions,max_threads=1024,max_idle_threads=1024")};
    for (int i = first_fuse_option; i < argc; ++i) arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    const fuse_operations ops = operations();
    return fuse_main(static_cast<int>(arguments.size()) - 1, arguments.data(), &ops, nullptr);
}
