#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace tunepeek {

// A block of `count` bytes or other plain values, freed when it goes;
// null when the memory cannot be had. Asked for from malloc: the C++
// library's nothrow new throws and catches inside, and so ends the program
// when not even the exception can be had.
struct free_block {
    void operator()(void* block) const { std::free(block); }
};
template <typename Value>
using plain_block = std::unique_ptr<Value[], free_block>;
template <typename Value>
plain_block<Value> allocate_block(std::size_t count) {
    return plain_block<Value>(static_cast<Value*>(std::malloc(count * sizeof(Value))));
}

// Runs `step`, which needs memory that may not be had: false when an
// allocation in it was refused (what `step` had done by then stays done).
// Where the program is built without exceptions (MS-DOS),
// a refused allocation there ends the program instead; memory that must be
// had without exceptions is asked for with allocate_block.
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

// Puts in `into` what `open` gives (an optional of a value that can be
// moved, not assigned: an open file), where opening may need memory that
// may not be had: false when it was refused, and `into` empty.
template <typename Value, typename Open>
bool open_with_memory(std::optional<Value>& into, Open&& open) {
    return with_memory([&] {
        if (auto opened = open()) into.emplace(std::move(*opened));
    });
}

}  // namespace tunepeek
