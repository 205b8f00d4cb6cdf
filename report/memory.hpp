#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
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

// Whether a block of `bytes` could be had now.
// (Held in a volatile: the compiler would otherwise drop the pair of
// calls as having no effect, and take the block as had.)
inline bool memory_at_hand(std::size_t bytes) {
    void* volatile block = std::malloc(bytes);
    const bool had = block != nullptr;
    std::free(block);
    return had;
}

// The most that one step of the words takes where a refused allocation
// cannot be caught (MS-DOS: the word being read, at most two windows of a
// 128-byte name, with its quotes; the paths of a pattern), unless the step
// says more. The names of a pattern lie elsewhere (name_list).
inline constexpr std::size_t step_memory = 2048;

// Runs `step`, which needs memory that may not be had: false when an
// allocation in it was refused (what `step` had done by then stays done).
// Where the program is built without exceptions (MS-DOS) a refused
// allocation would end the program, so the step is begun only when `most`
// bytes, the most it takes, can be had at once, and false is given at
// once otherwise. Memory that must be had without exceptions is asked for
// with allocate_block.
template <typename Step>
bool with_memory(Step&& step, [[maybe_unused]] std::size_t most = step_memory) {
#if defined(__cpp_exceptions)
    try {
        step();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
#else
    if (!memory_at_hand(most)) return false;
    step();
    return true;
#endif
}

// What a string asks for to hold `size` bytes: nothing while they fit,
// else a block of twice its room at least (the old block is given back
// only after), so that with_memory is told the most it takes.
inline std::size_t string_growth(const std::string& text, std::size_t size) {
    return size <= text.capacity() ? 0 : std::max(size, 2 * text.capacity()) + 1;
}

// Puts in `into` what `open` gives (an optional of a value that can be
// moved, not assigned: an open file), where opening may need memory that
// may not be had (Windows): false when it was refused, and `into` empty.
// Without exceptions the platform opens without asking for memory.
template <typename Value, typename Open>
bool open_with_memory(std::optional<Value>& into, Open&& open) {
    const auto take = [&] {
        if (auto opened = open()) into.emplace(std::move(*opened));
    };
#if defined(__cpp_exceptions)
    return with_memory(take);
#else
    take();
    return true;
#endif
}

}  // namespace tunepeek
