#pragma once

#include <new>

namespace tunepeek {

// Runs `step`, which needs memory that may not be had: false when an
// allocation in it was refused, which then undid nothing that `step` did
// not undo itself. Where the program is built without exceptions (MS-DOS),
// a refused allocation there ends the program instead; memory that must be
// had without exceptions is asked for with std::nothrow.
template <typename Step>
bool with_memory(Step&& step) {
#if defined(__cpp_exceptions)
    try {
        step();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
#else
    step();
    return true;
#endif
}

}  // namespace tunepeek
