/*
 * Counts the processors open to this process and classifies failures through errno, which the last
 * two functions share.
 */
#include "platform/threads.hpp"

#include <sched.h>
#include <unistd.h>

#include <cerrno>

namespace tunepeek {

unsigned usable_processors() {
#ifdef CPU_COUNT
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    // Reached when no affinity mask was had; sysconf's -1 becomes 1.
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

bool failed_for_want_of_resources() {
    return errno == EMFILE || errno == ENFILE || errno == ENOMEM || errno == EAGAIN;
}

// Otherwise an old ENOMEM would still count as a shortage.
void forget_last_failure() { errno = 0; }

}  // namespace tunepeek
