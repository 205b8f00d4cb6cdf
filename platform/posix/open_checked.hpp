#pragma once

// Shared by the POSIX member's two kinds of file opened by name.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace tunepeek {

// Opens `name` for reading when `wanted` accepts its kind, as found before
// anything is opened: a FIFO opened releases a writer that waits on it, a
// device opened may rewind a tape or reset a line. The descriptor must then
// show that very file, so a name swapped for another in between is refused
// too (O_NONBLOCK: a FIFO swapped in cannot hang the open). The descriptor,
// with `status` as fstat gave it; -1 when not opened.
inline int open_checked(const std::string& name, bool (*wanted)(mode_t), struct stat& status) {
    if (name.find('\0') != std::string::npos) return -1;
    struct stat by_name {};
    if (::stat(name.c_str(), &by_name) != 0 || !wanted(by_name.st_mode)) return -1;
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &status) != 0 || status.st_dev != by_name.st_dev || status.st_ino != by_name.st_ino ||
        !wanted(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace tunepeek
