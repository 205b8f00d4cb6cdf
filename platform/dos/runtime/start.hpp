#pragma once

// The start of an MS-DOS program (start.S, then start.cpp) and its end.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos/runtime/heap.hpp"

namespace tunepeek::dos {

// The region above the stack, up to the end of the memory DOS gave the program.
heap& program_heap();

// Gives DOS back all memory but the program's own and `heap_bytes` of heap,
// for a program that starts others (EXEC needs free memory). Only before
// the first allocation; false when DOS refuses.
bool keep_memory(std::size_t heap_bytes);

// Gives DOS back the heap's idle top, so that the blocks DOS allocates (the
// names of a pattern) can have it: the program's block ends `room` bytes
// above the highest block in use in the heap, and never below the least
// heap that the header asks for (dos_heap_minimum). False when that gives
// nothing back.
bool lend_heap_top(std::size_t room);
// Takes back what lend_heap_top gave, as far as DOS has it free right after
// the program's block (all of it once the blocks in it are released).
void reclaim_heap_top();

// The command tail that DOS handed over: what followed the program's name.
std::string_view command_tail();

// The segment that DS, ES and SS hold.
std::uint16_t data_segment();

// Ends the process with `status` (its low eight bits) through DOS's terminate call.
[[noreturn]] void end_process(int status);

// Writes "<program>: <message>" and a CR LF to standard error and ends with
// status 3, as DOS programs that stop abnormally do. Each program gives its
// name by defining extern "C" const char dos_program_name[].
[[noreturn]] void abnormal_end(std::string_view message);

}  // namespace tunepeek::dos
