// The program's first instructions. The loader has set CS:IP here, SS:SP
// to the top of the stack in the data segment (the linker script writes
// both into the MZ header) and DS = ES = the program segment prefix.
//
// First, in 8086 code that any PC runs, the two things the program needs
// of the machine: DOS dos_least_version or later (the linker script's;
// major in the high byte), and an 80386 or later. Without them it says so
// in one line and ends with status 1; DOS 1, which has no status and no
// standard error, gets the line on the console and the end through PSP:0.
    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    movw $0x3000, %ax
    int $0x21                       // AL: DOS's major version (0 from DOS 1.x), AH: its minor
    movw %cs, %dx
    movw %dx, %ds                   // the lines below are in the code segment
    cmpb $2, %al
    jb dos_1
    xchgb %al, %ah
    movw $dos_line, %dx
    movw $dos_line_length, %cx
    cmpw $dos_least_version, %ax
    jb refuse
    // FLAGS bits 12 to 15 stay set on an 8086 or 80186 and stay clear on an
    // 80286 in real mode; only from the 80386 on do they take what is written.
    pushfw
    pushfw
    popw %ax
    andw $0x0FFF, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je below_80386
    orw $0xF000, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    popfw
    testw $0xF000, %ax
    jnz checked
below_80386:
    movw $processor_line, %dx
    movw $processor_line_length, %cx
refuse:
    movw $0x4000, %ax               // to standard error
    movw $2, %bx
    int $0x21
    movw $0x4C01, %ax
    int $0x21
dos_1:
    movb $0x09, %ah                 // to the console, up to the "$"
    movw $dos_line, %dx
    int $0x21
    pushw %es                       // PSP:0 holds int 20h, which ends a DOS 1 program
    xorw %ax, %ax
    pushw %ax
    lretw

// Checked: the 386 program. The code compiled with -m16 takes every pointer
// as an offset in one data segment, so DS, ES and SS all become that
// segment, and the upper half of ESP is cleared because addresses are
// formed from all 32 bits of it.
checked:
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

dos_line:
    .ascii "Incorrect DOS version\r\n"
    dos_line_length = . - dos_line
    .ascii "$"
processor_line:
    .ascii "This program needs an 80386 or later processor.\r\n"
    processor_line_length = . - processor_line
