#pragma once

// What the threads that read ahead learn of the machine and of their requests.

namespace tunepeek {

// The processors this process may run on (its affinity), at least 1.
unsigned usable_processors();

// Whether the last open or read of the calling thread that failed did so
// for want of a resource (descriptors, memory, a busy system) rather than
// for what the file is: one by one, later, it may succeed.
bool failed_for_want_of_resources();
// Clears what failed_for_want_of_resources() looks at, before a request.
void forget_last_failure();

}  // namespace tunepeek
