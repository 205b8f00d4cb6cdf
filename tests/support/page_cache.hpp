#pragma once

// What the page cache holds of a file, and dropping it: for the tests and
// the benchmark's cold runs (Linux).

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace page_cache {

// The pages of the file at `path` that the cache holds; -1 where that cannot be told.
inline long pages_held(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat status {};
    const auto size = ::fstat(fd, &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
    void* mapped = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : nullptr;
    ::close(fd);
    if (size == 0) return 0;
    if (mapped == MAP_FAILED) return -1;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((size + page - 1) / page);
    const bool told = ::mincore(mapped, size, resident.data()) == 0;
    ::munmap(mapped, size);
    if (!told) return -1;
    return static_cast<long>(std::count_if(resident.begin(), resident.end(), [](unsigned char c) { return (c & 1) != 0; }));
}

// Writes out what of the file is not yet written and drops its pages from
// the cache; the pages that stayed, or -1 where the file cannot be opened
// or its pages told.
inline long drop(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    return pages_held(path);
}

}  // namespace page_cache
