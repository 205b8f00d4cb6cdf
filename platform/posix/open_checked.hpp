#pragma once

// Shared by the POSIX member's two kinds of file opened by name.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    // The descriptor opened by name must show the very file that was
    // checked, by device and inode, so that one swapped in between is
    // refused. A FIFO or device swapped in at that instant is opened, though
    // (a FIFO's waiting writer is released), and then refused. Linux could
    // close that window (open with O_PATH, fstat, open /proc/self/fd/N),
    // but that open costs a warm file a fifth more time one by one and
    // reading ahead up to twice as much (docs/performance.md).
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
