// The program's first instructions. The loader has set CS:IP here, SS:SP
// to the top of the stack in the data segment (the linker script writes
// both into the MZ header) and DS = ES = the program segment prefix. The
// code compiled with -m16 takes every pointer as an offset in one data
// segment, so DS, ES and SS all become that segment, and the upper half of
// ESP is cleared because addresses are formed from all 32 bits of it.
    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    movw %es, %bx
    movw %ss, %ax
    movw %ax, %ds
    movw %ax, %es
    cld
    movzwl %sp, %esp
    // Zero-initialised data is not in the file, and DOS does not clear memory.
    movl $__bss_start, %edi
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorl %eax, %eax
    rep stosb %al, %es:(%edi)
    movzwl %bx, %eax
    pushl %eax
    calll dos_start
