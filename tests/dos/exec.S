// int dos_exec(const char* program, void* parameters): runs a program
// through DOS's EXEC (function 4B00h) and waits for its end; 0, or DOS's
// error code. EXEC may leave any register changed, SS:SP included on some
// versions, so the stack is kept in the code segment across the call and
// everything else on the stack.
    .code16
    .text
    .globl dos_exec
dos_exec:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %ds
    pushw %es
    movl 24(%esp), %edx            // DS:DX: the program's name
    movl 28(%esp), %ebx            // ES:BX: the parameter block
    movw %ds, %ax
    movw %ax, %es
    movw %ss, %cs:saved_ss
    movl %esp, %cs:saved_esp
    movw $0x4B00, %ax
    int $0x21
    cli
    movw %cs:saved_ss, %ss
    movl %cs:saved_esp, %esp
    sti
    movzwl %ax, %eax
    jc 1f
    xorl %eax, %eax
1:  popw %es
    popw %ds
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl
saved_ss:
    .word 0
saved_esp:
    .long 0
