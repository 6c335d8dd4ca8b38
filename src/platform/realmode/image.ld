/* The DOS image: one segment from offset 0, the header first, then the code
   part (the table, the stubs and the code), then the data part (constants,
   variables, zeroed variables and the stack). Everything up to the stack's top
   is in the file, zeros included: a host that loads the image as an overlay
   gets no zeroed memory beyond it. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(vidi_image_start)

/* The image's own stack: the deepest driver call uses well under 1 KiB (the
   emulated machine checks every call it runs against 1 KiB), and hardware
   interrupts that arrive during a call run on this stack too. */
VIDI_STACK_BYTES = 2048;

SECTIONS
{
  . = 0;
  vidi_image_start = .;
  .text : {
    KEEP(*(.header))
    KEEP(*(.banner))
    . = 0x80;                 /* where the native image has its table too */
    KEEP(*(.optable))
    KEEP(*(.stubs))
    *(.text .text.*)
    . = ALIGN(16);
  }
  vidi_code_end = .;

  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  .bss : { *(.bss .bss.* COMMON) }
  . = ALIGN(16);
  .stack (NOLOAD) : {
    vidi_stack_bottom = .;
    . += VIDI_STACK_BYTES;
    vidi_stack_top = .;
  }
  vidi_image_end = .;

  /* DriverSize: the code part's paragraphs, plus the data part's length less
     one in whole paragraphs, plus 2: more than the whole image. */
  vidi_driver_size = ABSOLUTE(vidi_code_end / 16 + (vidi_image_end - vidi_code_end - 1) / 16 + 2);

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .fini_array.* .dtors .dtors.*) }
}

ASSERT(vidi_image_end <= 0x10000, "the DOS image and its stack must fit in one 64 KiB segment")
ASSERT(SIZEOF(.init_array) == 0, "the DOS image has no start-up code: every variable must be constant-initialised")
ASSERT(vidi_sign_on_banner == 7, "the banner follows the entry jump and the description pointer at offset 7")
