/* The VIDI host kit's runtime: loading, the handshake, the far calls and the
 * log of calls (vidi_host.h). */
#include "vidi_host.h"

/* Loads the driver into its own DOS memory block and far-calls its operations for a 16-bit
   program. The order is fixed: vidi_load sets the driver's segment, vidi_handshake calls its entry
   and copies the operations' offsets, and only then does vidi_call accept a slot. Calls can be
   logged through a buffer that vidi_log_close writes out at the end. Errors leave a text in
   last_error, and path_buffer is shared by the functions that look up paths. */
#define SLOT_COUNT 52
#define LOG_BUFFER 512
#define MZ_HEADER_BYTES 28

/* far_call.asm: pushes the words, first first, far-calls segment:offset and
 * returns DX:AX; vidi_far_call_slip is SP after the call less SP before. */
uint32_t vidi_far_call(uint16_t offset, uint16_t segment, const uint16_t* words, uint16_t count);
extern int16_t vidi_far_call_slip;

vidi_host_block vidi_block;
uint16_t vidi_stack_faults;
uint8_t vidi_logging;

static uint16_t driver_segment;
/* Offsets only; vidi_call pairs them with the segment the driver left in vidi_block. */
static uint16_t operations[SLOT_COUNT];
static uint8_t have_operations;
static const char* last_error = "";
/* Holds one text at a time: each copy_far overwrites the result of the one before. */
static char path_buffer[128];

/* ---------------------------------------------------------------- memory */

static uint16_t data_segment(void) {
  uint16_t ds;
  __asm__("movw %%ds, %0" : "=r"(ds));
  return ds;
}

static uint8_t peek(uint16_t segment, uint16_t offset) {
  uint8_t value;
  /* ES is put back because the rest of the program runs with ES = DS. The offset is in BX, as
     16-bit addressing takes only a few registers as a base. */
  __asm__ volatile("pushw %%es\n\tmovw %w1, %%es\n\tmovb %%es:(%%bx), %0\n\tpopw %%es"
                   : "=a"(value)
                   : "r"(segment), "b"(offset)
                   : "memory");
  return value;
}

static uint16_t peek16(uint16_t segment, uint16_t offset) {
  /* The low byte comes first. The cast wraps the offset within the segment, so a word at 0xFFFF
     takes its high byte from offset 0. */
  return (uint16_t)(peek(segment, offset) | peek(segment, (uint16_t)(offset + 1)) << 8);
}

uint8_t vidi_peek(vidi_far p) { return peek(p.segment, p.offset); }
uint16_t vidi_peek16(vidi_far p) { return peek16(p.segment, p.offset); }

/* The pointer is near, so the object must lie in the segment DS holds. */
vidi_far vidi_far_of(const void* p) {
  vidi_far f = {(uint16_t)(uintptr_t)p, data_segment()};
  return f;
}

/* GCC may emit calls to memcpy and memset by itself, even in freestanding code. This one copies
   upwards, so the areas must not overlap. */
void* memcpy(void* dest, const void* src, size_t n) {
  uint8_t* d = dest;
  const uint8_t* s = src;
  while (n-- > 0) *d++ = *s++;
  return dest;
}

void* memset(void* dest, int value, size_t n) {
  uint8_t* d = dest;
  while (n-- > 0) *d++ = (uint8_t)value;
  return dest;
}

static size_t length(const char* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

/* ---------------------------------------------------------------- DOS */

typedef struct {
  uint16_t ax, bx, cx, dx;
} dos_registers;

/* INT 21h with DS = ES = the program's segment; 1 when DOS set the carry. */
static uint8_t dos(dos_registers* r) {
  uint8_t carry;
  __asm__ volatile("int $0x21\n\tsetc %4"
                   : "+a"(r->ax), "+b"(r->bx), "+c"(r->cx), "+d"(r->dx), "=m"(carry)
                   :
                   : "cc", "memory");
  return carry;
}

/* Gives 0 or DOS's error code; the handle is set only on success. */
static int dos_open(const char* path, uint8_t mode, uint16_t* handle) {
  dos_registers r = {(uint16_t)(0x3D00 | mode), 0, 0, (uint16_t)(uintptr_t)path};
  if (dos(&r)) return r.ax;
  *handle = r.ax;
  return 0;
}

/* DOS empties a file that already exists under this name. */
static int dos_create(const char* path, uint16_t* handle) {
  dos_registers r = {0x3C00, 0, 0, (uint16_t)(uintptr_t)path};
  if (dos(&r)) return r.ax;
  *handle = r.ax;
  return 0;
}

/* Reads or writes (function 3Fh or 40h) up to `count` bytes; how many, or -1. */
static int dos_transfer(uint8_t function, uint16_t handle, void* data, uint16_t count) {
  dos_registers r = {(uint16_t)(function << 8), handle, count, (uint16_t)(uintptr_t)data};
  return dos(&r) ? -1 : r.ax;
}

static void dos_close(uint16_t handle) {
  dos_registers r = {0x3E00, handle, 0, 0};
  dos(&r);
}

/* A paragraph is 16 bytes, so 0x100 of them are 4096 bytes. */
static int dos_allocate(uint16_t paragraphs, uint16_t* segment) {
  dos_registers r = {0x4800, paragraphs, 0, 0};
  if (dos(&r)) return r.ax;
  *segment = r.ax;
  return 0;
}

/* 4B03h, load overlay: the file at `path` to `segment`, its relocations
 * fixed up for that segment. DOS may change any register but SS:SP. */
static int dos_load_overlay(const char* path, uint16_t segment) {
  /* The load segment and the relocation factor are the same, so the fixups match the place the
     file is loaded at. */
  uint16_t block[2] = {segment, segment};
  uint16_t ax = 0x4B03;
  uint8_t carry;
  /* The carry goes to CL, which survives the pops; a memory operand might need BP or DS before
     they are restored. */
  __asm__ volatile("pushl %%ebp\n\tpushw %%ds\n\tpushw %%es\n\t"
                   "int $0x21\n\tsetc %%cl\n\t"
                   "popw %%es\n\tpopw %%ds\n\tpopl %%ebp"
                   : "+a"(ax), "=c"(carry)
                   : "d"((uint16_t)(uintptr_t)path), "b"((uint16_t)(uintptr_t)block)
                   : "esi", "edi", "cc", "memory");
  return carry ? ax : 0;
}

/* Handle 1 is standard output. */
void vidi_print(const char* text) { dos_transfer(0x40, 1, (void*)text, (uint16_t)length(text)); }

/* ---------------------------------------------------------------- loading */

static int fail(const char* why, int code) {
  /* Keeps the pointer and not a copy, so the text must outlive the call; callers pass literals.
     The code is handed back for use in a return statement. */
  last_error = why;
  return code;
}

const char* vidi_error(void) { return last_error; }
uint16_t vidi_driver_segment(void) { return driver_segment; }

/* The paragraphs the file's load image needs: its bytes after the header,
 * and the extra memory the header asks for. */
static int load_paragraphs(const char* path, uint16_t* paragraphs) {
  uint8_t h[MZ_HEADER_BYTES];
  uint16_t handle;
  int error = dos_open(path, 0, &handle);
  if (error) return fail("cannot open the driver file", error);
  const int got = dos_transfer(0x3F, handle, h, sizeof h);
  dos_close(handle);
  /* A failed read gives -1 and a short file fewer bytes, so one comparison catches both. DOS
     accepts either order of the two letters. */
  if (got != MZ_HEADER_BYTES || !((h[0] == 'M' && h[1] == 'Z') || (h[0] == 'Z' && h[1] == 'M')))
    return fail("the driver file is not a DOS executable", 11);
  const uint32_t last = (uint32_t)(h[2] | h[3] << 8), pages = (uint32_t)(h[4] | h[5] << 8);
  const uint32_t header = (uint32_t)(h[8] | h[9] << 8) * 16;
  /* The last page may be partly used, and 0 means it is full: 3 pages with 100 bytes in the last
     are 1536 - 412 = 1124 bytes. */
  const uint32_t bytes = pages * 512 - (last ? 512 - last : 0);
  if (pages == 0 || bytes <= header) return fail("the driver file's header does not fit its size", 11);
  /* Rounded up to whole paragraphs: 1124 bytes with a 512-byte header leave 612, which take 39,
     plus the header's minimum extra. */
  const uint32_t needed = (bytes - header + 15) / 16 + (uint32_t)(h[10] | h[11] << 8);
  /* 0x1000 paragraphs are exactly 65536 bytes. */
  if (needed > 0x1000) return fail("the driver does not fit one 64 KiB segment", 11);
  *paragraphs = (uint16_t)needed;
  return 0;
}

int vidi_load(const char* path) {
  uint16_t paragraphs, segment;
  int error = load_paragraphs(path, &paragraphs);
  if (error) return error;
  error = dos_allocate(paragraphs, &segment);
  if (error) return fail("not enough memory for the driver", error);
  error = dos_load_overlay(path, segment);
  if (error) return fail("DOS could not load the driver file", error);
  /* Set only after a successful load. The operations table still belongs to any earlier driver, so
     a new load needs a new handshake before vidi_call. */
  driver_segment = segment;
  last_error = "";
  return 0;
}

/* The 0-ended text at segment:at, copied to path_buffer. */
static const char* copy_far(uint16_t segment, uint16_t at) {
  size_t n = 0;
  /* Room is kept for the closing 0, so a text longer than 127 characters is cut. */
  while (n + 1 < sizeof path_buffer && peek(segment, (uint16_t)(at + n)) != 0) {
    path_buffer[n] = (char)peek(segment, (uint16_t)(at + n));
    ++n;
  }
  path_buffer[n] = 0;
  return path_buffer;
}

/* The word at 2Ch of the PSP is the environment's segment; this relies on DS being the PSP's
   segment, as in a COM program. */
static uint16_t environment_segment(void) { return peek16(data_segment(), 0x2C); }

/* The value of the environment variable `name`; 0 when it is not set. */
static const char* environment(const char* name) {
  const uint16_t env = environment_segment();
  uint16_t at = 0;
  /* Each entry ends with a 0 and an empty entry ends the list. */
  while (peek(env, at) != 0) {
    uint16_t k = 0;
    while (name[k] != 0 && peek(env, (uint16_t)(at + k)) == (uint8_t)name[k]) ++k;
    /* The '=' must follow at once, so VIDI does not match an entry that starts VIDIX=. Case
       counts. */
    if (name[k] == 0 && peek(env, (uint16_t)(at + k)) == '=') return copy_far(env, (uint16_t)(at + k + 1));
    while (peek(env, at) != 0) ++at;
    ++at;
  }
  return 0;
}

/* The program's own path, which follows the environment's closing 0 and a word. */
static const char* program_path(void) {
  const uint16_t env = environment_segment();
  uint16_t at = 0;
  while (peek(env, at) != 0) {
    while (peek(env, at) != 0) ++at;
    ++at;
  }
  /* The closing 0 takes one byte and the word two, hence 3. */
  return copy_far(env, (uint16_t)(at + 3));
}

int vidi_load_default(void) {
  const char* named = environment("VIDI");
  /* A set variable decides alone: if that file fails, no other place is tried. */
  if (named) return vidi_load(named);
  if (vidi_load("VIDI.EXE") == 0) return 0;
  const char* self = program_path();
  /* Cuts the path after its last backslash or colon: C:\KIT\HOST.COM leaves 7 characters. */
  size_t cut = length(self);
  while (cut > 0 && self[cut - 1] != '\\' && self[cut - 1] != ':') --cut;
  /* The 9 bytes are the 8 of VIDI.EXE and its closing 0. */
  if (cut == 0 || cut + 9 > sizeof path_buffer) return fail("no VIDI.EXE in the current folder", 2);
  memcpy(path_buffer + cut, "VIDI.EXE", 9);
  return vidi_load(path_buffer);
}

/* ---------------------------------------------------------------- calls */

uint16_t vidi_handshake(uint16_t magic) {
  vidi_block.magic = magic;
  const vidi_far block = vidi_far_of(&vidi_block);
  /* The segment is pushed first, so the two words lie on the stack as a far pointer with its
     offset lowest. */
  const uint16_t words[2] = {block.segment, block.offset};
  const uint16_t size = (uint16_t)vidi_far_call(0, driver_segment, words, 2);
  /* A slip means the driver removed a different number of bytes than was pushed. It is counted and
     the call goes on. */
  if (vidi_far_call_slip != 0) ++vidi_stack_faults;
  for (uint16_t i = 0; i < SLOT_COUNT; ++i)
    operations[i] = peek16(vidi_block.operations.segment, (uint16_t)(vidi_block.operations.offset + 2 * i));
  have_operations = 1;
  if (vidi_logging) {
    static const char hex[] = "0123456789ABCDEF";
    /* An array and not a pointer, because the digits from index 16 on are overwritten: 0x12AB is
       shifted by 12, 8, 4 and 0 to give 1, 2, A and B. */
    char line[] = "# DriverEntry 0x0000";
    for (int i = 0; i < 4; ++i) line[16 + i] = hex[(magic >> (12 - 4 * i)) & 15];
    vidi_log_name(line);
    vidi_log_end();
  }
  return size;
}

uint32_t vidi_call(uint8_t slot, const uint16_t* words, uint8_t count) {
  /* The refusal returns 0, which an operation may return too; the difference shows in vidi_error. */
  if (!have_operations || slot >= SLOT_COUNT) {
    last_error = "a call before the handshake, or of a slot the driver does not have";
    return 0;
  }
  /* The count must be what the operation removes; a mismatch shows only as a slip. */
  const uint32_t result = vidi_far_call(operations[slot], vidi_block.operations.segment, words, count);
  if (vidi_far_call_slip != 0) ++vidi_stack_faults;
  return result;
}

/* ---------------------------------------------------------------- the log */

static uint16_t log_handle;
static char log_buffer[LOG_BUFFER];
static uint16_t log_used;

static void log_flush(void) {
  if (log_used) dos_transfer(0x40, log_handle, log_buffer, log_used);
  log_used = 0;
}

static void log_char(char c) {
  if (!vidi_logging) return;
  /* Flushed when the next character finds the buffer full, so the index stays below LOG_BUFFER. */
  if (log_used == LOG_BUFFER) log_flush();
  log_buffer[log_used++] = c;
}

static void log_text(const char* s) {
  while (*s) log_char(*s++);
}

int vidi_log_open(const char* path) {
  const int error = dos_create(path, &log_handle);
  if (error) return fail("cannot make the log file", error);
  /* Must come before the first text, since log_char drops everything while logging is off. */
  vidi_logging = 1;
  log_text("# the calls of a host, logged by the VIDI host kit; vidi makes the handshake\n");
  return 0;
}

void vidi_log_close(void) {
  if (!vidi_logging) return;
  /* Up to 512 characters may still wait in the buffer, so this comes before the file is closed. */
  log_flush();
  dos_close(log_handle);
  vidi_logging = 0;
}

void vidi_log_name(const char* name) { log_text(name); }

static void log_digits(uint16_t value) {
  char digits[5];
  int n = 0;
  /* The digits come lowest first and are written in reverse. The loop runs at least once, so 0 is
     written as 0; 65535 fills all five places. */
  do {
    digits[n++] = (char)('0' + value % 10);
    value /= 10;
  } while (value);
  while (n) log_char(digits[--n]);
}

void vidi_log_unsigned(uint16_t value) {
  log_char(' ');
  log_digits(value);
}

void vidi_log_signed(int16_t value) {
  log_text(value < 0 ? " -" : " ");
  /* Negated as unsigned, so that -32768 works: 0 - 32768 wraps to 32768. */
  log_digits(value < 0 ? (uint16_t)(0u - (uint16_t)value) : (uint16_t)value);
}

void vidi_log_bytes(vidi_far data, uint16_t count) {
  static const char hex[] = "0123456789ABCDEF";
  log_text(" x\"");
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t b = peek(data.segment, (uint16_t)(data.offset + i));
    log_char(hex[b >> 4]);
    log_char(hex[b & 15]);
  }
  log_char('"');
}

void vidi_log_end(void) { log_char('\n'); }

/* The first byte holds the length and is counted too: a length of 5 gives 6 bytes. */
uint16_t vidi_counted_text_bytes(vidi_far text) { return (uint16_t)(1 + peek(text.segment, text.offset)); }

uint16_t vidi_text_bytes(vidi_far text) {
  uint16_t n = 0;
  while (n < 256 && peek(text.segment, (uint16_t)(text.offset + n)) != 0) ++n;
  /* The closing 0 is included, so ABC gives 4; with no 0 in the first 256 bytes the result is 256. */
  return n < 256 ? (uint16_t)(n + 1) : n;
}

/* Four bytes a dot, and at least one dot: 3 gives 12, while 0 or a negative count gives 4. */
uint16_t vidi_dot_list_bytes(int16_t count) { return (uint16_t)(4 * (count > 1 ? count : 1)); }

uint16_t vidi_bitmap_bytes(int16_t rows, int16_t row_bytes, int16_t width_minus_1, int16_t height_minus_1,
                           uint16_t orientation) {
  /* The larger of two sizes is logged. With 10 rows of 2 bytes this is 20; if the orientation's
     low byte is set, a width of 16 and a height of 12 give 12 * 2 = 24, and 24 is taken. */
  const int32_t drawn = rows > 0 && row_bytes > 0 ? (int32_t)rows * row_bytes : 0;
  int32_t stored = drawn;
  if ((orientation & 0xFF) != 0 && width_minus_1 >= 0 && height_minus_1 >= 0)
    stored = ((int32_t)height_minus_1 + 1) * (width_minus_1 / 8 + 1);
  const int32_t most = drawn > stored ? drawn : stored;
  return (uint16_t)(most > 32768 ? 32768 : most);
}

/* ---------------------------------------------------------------- the command line */

const char* vidi_arguments(void) {
  /* Static, so the next call overwrites the text returned here. */
  static char tail[128];
  const uint16_t psp = data_segment();
  /* DOS keeps the tail's length at 80h of the PSP and its text from 81h. */
  uint8_t n = peek(psp, 0x80);
  uint16_t at = 0x81;
  /* With at most 126 characters, tail also has room for the closing 0. */
  if (n > 126) n = 126;
  while (n > 0 && (peek(psp, at) == ' ' || peek(psp, at) == '\t')) ++at, --n;
  uint8_t k = 0;
  while (k < n && peek(psp, (uint16_t)(at + k)) != '\r') {
    tail[k] = (char)peek(psp, (uint16_t)(at + k));
    ++k;
  }
  tail[k] = 0;
  return tail;
}
