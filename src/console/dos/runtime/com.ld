/* The layout of a .COM file: one segment, the file's first byte at offset 0x100 (after the
   program segment prefix that DOS builds), the start-up first. The zeroed data follows the file's
   end, and the stack comes down from the segment's top: it keeps at least 8 KiB. */
ENTRY(_start)
SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.* COMMON) __bss_end = .; }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}
ASSERT(__bss_end <= 0xe000, "the program leaves the stack less than 8 KiB of its 64 KiB segment")
