#include "platform/dos/runtime/start.hpp"

#include <new>

#include "platform/dos/dos_calls.hpp"

extern "C" {
// From the linker script (dos.ld).
extern char __stack_top[];
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();

// Each program's own name, for abnormal_end.
extern const char dos_program_name[];
// The least heap, where the link gives it (--defsym): its address is its value.
extern const char dos_heap_minimum[] __attribute__((weak));
[[noreturn]] void dos_start(std::uint16_t psp);
}

// The program's main, by its symbol: C++ does not let a program call main by name.
int program_main(int argc, char** argv) asm("main");

namespace tunepeek::dos {
namespace {

// Addresses above this are never used, so that no offset can pass the
// segment's end, not even by a few bytes.
constexpr std::uint32_t data_segment_end = 0xFFF0;

alignas(heap) unsigned char heap_storage[sizeof(heap)];
char tail[128];
std::uint8_t tail_length = 0;
std::uint16_t psp = 0;
std::uint32_t heap_end_given = 0;  // where the heap ended as the program started

// Makes the program's block (at the PSP) end at `end`, an offset in the data
// segment (function 4Ah): false when DOS refuses, with `most`, if given, set
// to the end that DOS could give.
bool resize_block_to(std::uint32_t end, std::uint32_t* most = nullptr) {
    registers r;
    r.ax = 0x4A00;
    r.bx = static_cast<std::uint16_t>(data_segment() - psp + (end + 15) / 16);
    if (call_with_es(r, psp)) return true;
    const std::uint32_t data_paragraphs = data_segment() - psp;
    if (most != nullptr) *most = r.bx > data_paragraphs ? (r.bx - data_paragraphs) * 16u : 0;
    return false;
}

std::uint8_t far_byte(std::uint16_t segment, std::uint16_t offset) {
    std::uint8_t value;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(segment), "r"(std::uint32_t{offset}));
    return value;
}

}  // namespace

heap& program_heap() { return *std::launder(reinterpret_cast<heap*>(heap_storage)); }

bool keep_memory(std::size_t heap_bytes) {
    const auto heap_begin = reinterpret_cast<std::uintptr_t>(__stack_top);
    const auto end = heap_begin + heap_bytes;
    if (end > data_segment_end) return false;
    // Function 4Ah resizes the block at ES, the program's, which starts with the PSP.
    if (!resize_block_to(end)) return false;
    new (heap_storage) heap(__stack_top, heap_bytes);
    heap_end_given = program_heap().end();
    return true;
}

bool lend_heap_top(std::size_t room) {
    heap& h = program_heap();
    const std::uintptr_t least = reinterpret_cast<std::uintptr_t>(__stack_top) +
                                 reinterpret_cast<std::uintptr_t>(dos_heap_minimum);
    std::uintptr_t end = h.top_in_use() + room;
    if (end < least) end = least;
    end = (end + 15) / 16 * 16;
    // Less than a paragraph for a block's header and one of room is not worth a call.
    if (end + 32 > h.end()) return false;
    if (!resize_block_to(static_cast<std::uint32_t>(end))) return false;
    h.shrink_to(end);
    // Where the heap could not end there, the block follows it.
    if (h.end() != end) resize_block_to(static_cast<std::uint32_t>(h.end()));
    return true;
}

void reclaim_heap_top() {
    heap& h = program_heap();
    if (h.end() >= heap_end_given) return;
    std::uint32_t end = heap_end_given, most = 0;
    if (!resize_block_to(end, &most)) {
        // As much as is free after it, a paragraph at a time.
        end = most / 16 * 16;
        if (end <= h.end() || !resize_block_to(end)) {
            resize_block_to(static_cast<std::uint32_t>(h.end()));
            return;
        }
    }
    h.grow_to(end);
    if (h.end() != end) resize_block_to(static_cast<std::uint32_t>(h.end()));
}

std::string_view command_tail() { return {tail, tail_length}; }

std::uint16_t data_segment() {
    std::uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

[[noreturn]] void end_process(int status) { terminate(status); }

[[noreturn]] void abnormal_end(std::string_view message) {
    const auto put = [](std::string_view text) {
        write(handle_stderr, text.data(), static_cast<std::uint16_t>(text.size()));
    };
    put(dos_program_name);
    put(": ");
    put(message);
    put("\r\n");
    terminate(3);
}

}  // namespace tunepeek::dos

using namespace tunepeek::dos;

// Called by start.S with the data segment set up: the heap, the command
// tail, the constructors of static objects, then main.
[[noreturn]] void dos_start(std::uint16_t psp_segment) {
    psp = psp_segment;
    // Offset 2 of the PSP holds the segment just past the program's memory.
    const std::uint16_t memory_end = static_cast<std::uint16_t>(far_byte(psp, 2) | far_byte(psp, 3) << 8);
    const std::uint32_t paragraphs = static_cast<std::uint16_t>(memory_end - data_segment());
    std::uint32_t end = paragraphs >= 0x1000 ? data_segment_end : paragraphs * 16;
    if (end > data_segment_end) end = data_segment_end;
    const auto begin = reinterpret_cast<std::uintptr_t>(__stack_top);
    new (heap_storage) heap(__stack_top, end > begin ? end - begin : 0);
    heap_end_given = program_heap().end();

    // Offset 80h holds the tail's length, then the tail, ended by a CR.
    tail_length = far_byte(psp, 0x80);
    if (tail_length > 127) tail_length = 127;
    for (std::uint8_t i = 0; i < tail_length; ++i) tail[i] = static_cast<char>(far_byte(psp, 0x81 + i));

    for (auto constructor = __init_array_start; constructor != __init_array_end; ++constructor) (*constructor)();
    // The words come from the command tail (command_tail), not from here.
    char* no_arguments[] = {nullptr};
    end_process(program_main(0, no_arguments));
}
