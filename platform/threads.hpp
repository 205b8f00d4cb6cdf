#pragma once

#include <cstdint>

// What the threads that read ahead learn of the machine.

namespace tunepeek {

// The processors this process may run on (its affinity), at least 1.
unsigned usable_processors();

// A count that grows as the calling thread's reads are served by the device
// rather than from the cache; 0 where the platform does not tell.
std::int64_t device_reads_of_this_thread();

}  // namespace tunepeek
