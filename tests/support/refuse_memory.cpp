// A shared library to preload into the program under test: malloc refuses
// every request of TUNEPEEK_REFUSE_FROM bytes or more, as a system without
// that much memory left would. Without the variable it refuses nothing.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t size);

extern "C" void* malloc(std::size_t size) {
    static const std::size_t refused_from = [] {
        const char* setting = std::getenv("TUNEPEEK_REFUSE_FROM");
        return setting != nullptr ? std::strtoull(setting, nullptr, 10) : SIZE_MAX;
    }();
    if (size >= refused_from) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}
