// A shared library to preload into the program under test: malloc and
// realloc refuse every request of TUNEPEEK_REFUSE_FROM bytes or more, as a
// system without that much memory left would. Without the variable they
// refuse nothing.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);

namespace {

bool refused(std::size_t size) {
    static const std::size_t refused_from = [] {
        const char* setting = std::getenv("TUNEPEEK_REFUSE_FROM");
        return setting != nullptr ? std::strtoull(setting, nullptr, 10) : SIZE_MAX;
    }();
    if (size < refused_from) return false;
    errno = ENOMEM;
    return true;
}

}  // namespace

extern "C" void* malloc(std::size_t size) { return refused(size) ? nullptr : __libc_malloc(size); }
extern "C" void* realloc(void* block, std::size_t size) { return refused(size) ? nullptr : __libc_realloc(block, size); }
