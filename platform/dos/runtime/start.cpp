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
    registers r;
    r.ax = 0x4A00;
    r.bx = static_cast<std::uint16_t>(data_segment() - psp + (end + 15) / 16);
    if (!call_with_es(r, psp)) return false;
    new (heap_storage) heap(__stack_top, heap_bytes);
    return true;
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

    // Offset 80h holds the tail's length, then the tail, ended by a CR.
    tail_length = far_byte(psp, 0x80);
    if (tail_length > 127) tail_length = 127;
    for (std::uint8_t i = 0; i < tail_length; ++i) tail[i] = static_cast<char>(far_byte(psp, 0x81 + i));

    for (auto constructor = __init_array_start; constructor != __init_array_end; ++constructor) (*constructor)();
    // The words come from the command tail (command_tail), not from here.
    char* no_arguments[] = {nullptr};
    end_process(program_main(0, no_arguments));
}
