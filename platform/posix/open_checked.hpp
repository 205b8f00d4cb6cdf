#pragma once

// Shared by the POSIX member's two kinds of file opened by name.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

namespace tunepeek {

// Opens `name` for reading when `wanted` accepts its kind, found before the
// file itself is opened: a FIFO opened releases a writer that waits on it, a
// device opened may rewind a tape or reset a line. The descriptor, with
// `status` as fstat gave it; -1 when not opened. O_NONBLOCK: a FIFO that is
// wanted (a response file) cannot hang the open.
inline int open_checked(const std::string& name, bool (*wanted)(mode_t), struct stat& status) {
    if (name.find('\0') != std::string::npos) return -1;
    constexpr int reading = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#ifdef O_PATH
    // Linux: an O_PATH descriptor names the file without opening it (no
    // FIFO, no device is opened so), fstat tells its kind, and the file is
    // opened through that descriptor, as /proc/self/fd/N: no other can take
    // its place between the check and the opening. That folder is held from
    // the first file on (a path through /proc/self costs more than the open
    // itself); where /proc is not mounted, the file is opened by name and
    // checked as below.
    static const int descriptors = ::open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptors >= 0) {
        const int path = ::open(name.c_str(), O_PATH | O_CLOEXEC);
        if (path < 0) return -1;
        int fd = -1;
        if (::fstat(path, &status) == 0 && wanted(status.st_mode)) {
            char number[16];
            *std::to_chars(number, number + sizeof number - 1, path).ptr = '\0';
            fd = ::openat(descriptors, number, reading);
        }
        ::close(path);
        return fd;
    }
#endif
    // Elsewhere the descriptor opened by name must show the very file that
    // was checked, by device and inode, so that one swapped in between is
    // refused; a FIFO swapped in is opened, though, and its writer released.
    struct stat by_name {};
    if (::stat(name.c_str(), &by_name) != 0 || !wanted(by_name.st_mode)) return -1;
    const int fd = ::open(name.c_str(), reading);
    if (fd < 0) return -1;
    if (::fstat(fd, &status) != 0 || status.st_dev != by_name.st_dev || status.st_ino != by_name.st_ino ||
        !wanted(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace tunepeek
