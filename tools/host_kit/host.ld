/* A DOS host program built with the VIDI host kit: one segment, laid out as a
   .COM program is (the PSP at 0, the file's image from 100h), then its zeroed
   variables and its stack, which the file does not store. The output's first
   32 bytes are the MZ header, written here: its code and stack segments lie
   10h paragraphs below the load image, so that they are the PSP's, and it asks
   for exactly the memory beyond the file (DOS hands a program no more, and
   the rest stays free for the driver). `objcopy -O binary` makes the .EXE. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(vidi_start)

VIDI_HOST_STACK_BYTES = 4096;

SECTIONS
{
  .mz 0 : AT(0) {
    SHORT(0x5A4D)                               /* "MZ" */
    SHORT(vidi_file_bytes % 512)                /* bytes in the last page */
    SHORT((vidi_file_bytes + 511) / 512)        /* pages */
    SHORT(0)                                    /* relocations */
    SHORT(2)                                    /* header paragraphs */
    SHORT(vidi_extra_paragraphs)                /* least and most memory beyond the file */
    SHORT(vidi_extra_paragraphs)
    SHORT(0xFFF0)                               /* SS, relative to the load image */
    SHORT(vidi_program_top)                     /* SP */
    SHORT(0)                                    /* checksum */
    SHORT(0x100)                                /* IP */
    SHORT(0xFFF0)                               /* CS */
    SHORT(0x1C)                                 /* the (empty) relocation table */
    SHORT(0)                                    /* overlay number */
    . = 32;
  }
  .text 0x100 : AT(32) {
    vidi_program_start = .;
    KEEP(*(.start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  vidi_program_end = .;
  .bss (NOLOAD) : {
    vidi_bss_start = .;
    *(.bss .bss.* COMMON)
    vidi_bss_end = .;
  }
  . = ALIGN(16);
  .stack (NOLOAD) : { . += VIDI_HOST_STACK_BYTES; }
  vidi_program_top = .;
  vidi_program_paragraphs = ABSOLUTE(vidi_program_top / 16);
  vidi_file_bytes = ABSOLUTE(32 + vidi_program_end - vidi_program_start);
  vidi_extra_paragraphs = ABSOLUTE((vidi_program_top - vidi_program_end + 15) / 16);

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .fini_array.* .dtors .dtors.*) }
}

ASSERT(vidi_program_top <= 0xFFF0, "a host program built with the kit must fit one 64 KiB segment")
ASSERT(SIZEOF(.init_array) == 0, "a host program built with the kit has no start-up code of the compiler's")
