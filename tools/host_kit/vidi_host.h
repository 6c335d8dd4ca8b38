/* The VIDI host kit: what a DOS host program needs to use the VIDI display
 * driver, for C compiled by clang as 16-bit real-mode code (docs/host-kit.md).
 *
 * The program is one 64 KiB segment: CS = DS = ES = SS, its PSP at offset 0
 * (host_start.asm, host.ld). The runtime loads VIDI.EXE into a memory block of
 * its own with DOS's overlay loader, makes the handshake and far-calls the
 * driver's operations in their calling form: the argument words pushed first
 * first (a far pointer's segment before its offset), the driver removing them,
 * the result in AX, or DX:AX for a far pointer. vidi.h, written from the
 * driver's operation table, has every operation as a function.
 *
 * It can also log every call it makes, as a vidi script (docs/script.md):
 * `vidi render` draws from that log what the board showed.
 */
#ifndef VIDI_HOST_H
#define VIDI_HOST_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A far pointer into real-mode memory. */
typedef struct {
  uint16_t offset;
  uint16_t segment;
} vidi_far;

/* The far pointer to a variable of the program's own. */
vidi_far vidi_far_of(const void* p);
/* The byte, and the word, at a far pointer (the driver's header, its work buffer, ...). */
uint8_t vidi_peek(vidi_far p);
uint16_t vidi_peek16(vidi_far p);

/* The HostBlock of the handshake: driverCode, the OperationTable's address,
 * the magic the host sends, and the colour count the driver reports. */
typedef struct {
  uint16_t driver_code;
  vidi_far operations;
  uint16_t magic;
  uint16_t colour_count;
} vidi_host_block;

#define VIDI_MAGIC_QUIET 0xA55A  /* the handshake: no banner, the block left as loaded */
#define VIDI_MAGIC_BANNER 0xA55B /* the driver trims its block and prints its banner */

/* Loads the driver file at `path` (a DOS path) into a block of its own.
 * 0 when it is loaded; otherwise a DOS error code, and vidi_error() says what
 * went wrong. */
int vidi_load(const char* path);
/* Loads the driver where a host looks for it: the file the environment
 * variable VIDI names, else VIDI.EXE in the current folder, else VIDI.EXE
 * beside the program itself. */
int vidi_load_default(void);
/* What the last failure was, as one line of text ("" when none). */
const char* vidi_error(void);
/* The segment the driver was loaded at (0 before). */
uint16_t vidi_driver_segment(void);

/* DriverEntry: the handshake with `magic`; fills vidi_block and returns
 * DriverSize, the driver's size in paragraphs. */
uint16_t vidi_handshake(uint16_t magic);
extern vidi_host_block vidi_block;

/* Far-calls operation `slot` with `count` argument words, pushed in order;
 * the result is DX:AX. The operation removes its words (2 bytes each): a call
 * that leaves the stack other than it found it is counted in
 * vidi_stack_faults, and the stack is put right. */
uint32_t vidi_call(uint8_t slot, const uint16_t* words, uint8_t count);
extern uint16_t vidi_stack_faults;

/* The log: every call made while it is open is written to the file as a
 * script line. 0 when the file was made; a DOS error code otherwise. */
int vidi_log_open(const char* path);
void vidi_log_close(void);
extern uint8_t vidi_logging;
/* For the calls' functions in vidi.h: a script line, piece by piece. */
void vidi_log_name(const char* name);
void vidi_log_signed(int16_t value);
void vidi_log_unsigned(uint16_t value);
void vidi_log_bytes(vidi_far data, uint16_t count);
void vidi_log_end(void);
/* How many bytes the driver reads through a pointer argument of each kind. */
uint16_t vidi_counted_text_bytes(vidi_far text);
uint16_t vidi_text_bytes(vidi_far text);
uint16_t vidi_dot_list_bytes(int16_t count);
uint16_t vidi_bitmap_bytes(int16_t rows, int16_t row_bytes, int16_t width_minus_1, int16_t height_minus_1,
                           uint16_t orientation);

/* The program's command line (the PSP's command tail), without its leading
 * blanks. */
const char* vidi_arguments(void);
/* Writes the text, ended by its 0 byte, on standard output. */
void vidi_print(const char* text);

/* The C library's block routines, which the compiler calls on its own. */
void* memcpy(void* dest, const void* src, size_t n);
void* memset(void* dest, int value, size_t n);

#ifdef __cplusplus
}
#endif

#endif
