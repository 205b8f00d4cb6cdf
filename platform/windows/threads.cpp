#include "platform/threads.hpp"

#include <windows.h>

namespace tunepeek {

unsigned usable_processors() {
    DWORD_PTR process = 0, system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned count = 0;
        for (; process != 0; process &= process - 1) ++count;
        return count;
    }
    return 1;
}

std::int64_t device_reads_of_this_thread() { return 0; }

}  // namespace tunepeek
