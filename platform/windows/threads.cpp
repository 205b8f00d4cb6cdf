#include "platform/threads.hpp"

#include <windows.h>

#include <array>

namespace tunepeek {

// A process may span several processor groups of up to 64 each (as
// Windows 11 starts them on machines with more); its affinity mask tells
// of one group only.
unsigned usable_processors() {
    std::array<USHORT, 64> groups{};
    USHORT group_count = groups.size();
    if (::GetProcessGroupAffinity(::GetCurrentProcess(), &group_count, groups.data()) && group_count > 1) {
        unsigned count = 0;
        for (USHORT i = 0; i < group_count; ++i) count += ::GetActiveProcessorCount(groups[i]);
        if (count > 0) return count;
    }
    DWORD_PTR process = 0, system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned count = 0;
        for (; process != 0; process &= process - 1) ++count;
        return count;
    }
    const DWORD active = ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return active > 0 ? active : 1;
}

bool failed_for_want_of_resources() {
    switch (::GetLastError()) {
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NONPAGED_SYSTEM_RESOURCES:
    case ERROR_PAGED_SYSTEM_RESOURCES:
    case ERROR_WORKING_SET_QUOTA:
    case ERROR_COMMITMENT_LIMIT:
        return true;
    default:
        return false;
    }
}

void forget_last_failure() { ::SetLastError(ERROR_SUCCESS); }

}  // namespace tunepeek
