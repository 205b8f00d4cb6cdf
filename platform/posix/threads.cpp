#include "platform/threads.hpp"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tunepeek {

unsigned usable_processors() {
#ifdef CPU_COUNT
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

std::int64_t device_reads_of_this_thread() {
#ifdef RUSAGE_THREAD
    struct rusage usage {};
    if (::getrusage(RUSAGE_THREAD, &usage) == 0) return usage.ru_inblock;
#endif
    return 0;
}

}  // namespace tunepeek
