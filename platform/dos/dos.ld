/* An MS-DOS MZ executable from the real-mode objects: a 32-byte header
   without relocations, then the code, which CS addresses from offset 0, then
   the data segment (constants, initialised data), which DS, ES and SS address
   from offset 0. Zeroed data and the stack follow in memory only; the heap is
   whatever DOS gives beyond them, up to the data segment's 64 KiB. Link with
   --no-check-sections, as the three sections share addresses: each has a
   segment of its own. The stack takes dos_stack_size bytes (--defsym), or 8 KiB;
   the header asks DOS for at least dos_heap_minimum bytes of heap (--defsym),
   or none, so that DOS refuses to load the program with less. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)

/* The least DOS version that the program runs on (runtime/start.S), major
   in the high byte: 3.0 (shared opens, TRUENAME), unless given (--defsym). */
PROVIDE(dos_least_version = 0x0300);

SECTIONS
{
  .header 0 : AT(0)
  {
    SHORT(0x5A4D)                             /* "MZ" */
    SHORT(__file_size % 512)                  /* bytes in the last 512-byte page */
    SHORT((__file_size + 511) / 512)          /* pages */
    SHORT(0)                                  /* relocations */
    SHORT(2)                                  /* header paragraphs */
    SHORT(__minimum_paragraphs)               /* beyond the file: zeroed data and stack */
    SHORT(__maximum_paragraphs)               /* beyond the file: up to a full data segment */
    SHORT(__code_paragraphs)                  /* SS, relative to the code */
    SHORT(__stack_top)                        /* SP */
    SHORT(0)                                  /* checksum */
    SHORT(_start)                             /* IP */
    SHORT(0)                                  /* CS */
    SHORT(0x1C)                               /* relocation table offset */
    SHORT(0)                                  /* overlay */
    LONG(0)
  }

  .text 0 : AT(32)
  {
    *(.text.start)
    *(.text .text.*)
    . = ALIGN(16);
  }
  __code_paragraphs = SIZEOF(.text) / 16;

  .data 0 : AT(32 + SIZEOF(.text))
  {
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  }
  __file_size = 32 + SIZEOF(.text) + SIZEOF(.data);

  .bss (NOLOAD) : ALIGN(16)
  {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
    . = ALIGN(16);
    . += DEFINED(dos_stack_size) ? dos_stack_size : 8192;
    __stack_top = .;
  }
  __minimum_paragraphs = (__stack_top + (DEFINED(dos_heap_minimum) ? dos_heap_minimum : 0) - SIZEOF(.data) + 15) / 16;
  __maximum_paragraphs = (0x10000 - SIZEOF(.data)) / 16;

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.debug*) }
}

ASSERT(SIZEOF(.text) <= 0x10000, "the code does not fit in one 64 KiB segment")
ASSERT(__stack_top <= 0xF000, "data and stack leave too little of the data segment for the heap")
ASSERT(__minimum_paragraphs <= __maximum_paragraphs, "the least heap asked for does not fit in the data segment")
