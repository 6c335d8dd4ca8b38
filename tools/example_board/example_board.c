/* An example VIDI board plug-in, in plain C, written from docs/board-protocol.md
 * and machine/bridge/vidi_board_plugin.h alone: a start for a board of your
 * own (docs/conformance.md). It passes the conformance pack:
 *
 *   make conformance
 *   build/vidi conformance run out/conformance --board build/libvidi-board-example.so
 *
 * It draws pixel by pixel with the formulas of the protocol, as simply as they
 * go; our own board (machine/board/) draws the same, faster.
 */
#include <stdlib.h>
#include <string.h>

#include "vidi_board_plugin.h"

/* Keeps a picture of one byte per pixel and changes it by commands that arrive as 16-bit words,
   two byte writes each. A completed word goes to receive, which gathers a command with its
   operands and passes them to execute. Block commands leave a phase behind, in which further words
   are pixels going in or coming out. Drawing reaches the picture through plot, which clips and
   counts. Waits are counted in status reads, not in time, so polling the status changes the
   board's state. */
#define SIZE VIDI_BOARD_SIZE
#define STATUS_ACCEPTS 0x40
#define STATUS_NOTHING_WAITING 0x80

/* Decides what the next word means: a command, an operand or a pixel. In BLOCK_OUT the board
   offers words itself, and a word written to it ends the read. */
enum phase { IDLE, OPERANDS, BLOCK_IN, BLOCK_OUT };

struct block {
  /* Columns run upwards from x_low whichever corner came first, but rows start at r1 and go
     towards the second corner. */
  int32_t x_low, r1, row_step;
  /* 64 bits are needed: corners from -32768 to 32767 give 65536 columns and 65536 rows, which is
     2^32 words. */
  uint64_t width, words, next; /* next: the block word to come, from 0 */
};

struct vidi_board {
  uint8_t pixels[SIZE][SIZE]; /* [row][x] */
  uint8_t colour;
  uint16_t mode;
  uint16_t pattern[16];
  uint8_t low; /* the low byte latched at offset 0 */
  enum phase phase;
  /* Index 0 holds the command and 1 to 16 its operands; command 29 fills the array. */
  uint16_t command[17]; /* the command word and its operands so far */
  int have, wanted;     /* operands in, and wanted */
  struct block block;
  /* busy is the wait to set; the other two are what is left of it before the board accepts a word
     or offers one. */
  uint32_t busy, accept_wait, offer_wait;
  struct vidi_board_counters counters;
};

/* The operands of each known command, or -1. */
static int operands_of(uint16_t word) {
  switch (word) {
    case 0: return 0;
    case 3: return 2;
    case 4: case 7: case 17: case 18: return 4;
    case 12: case 14: case 28: return 1;
    case 29: return 16;
    default: return -1;
  }
}

/* 0xFFFF gives 65535 - 65536 = -1. */
static int32_t as_signed(uint16_t w) { return w < 0x8000 ? (int32_t)w : (int32_t)w - 65536; }
/* C division rounds towards zero, so one is taken off for a negative inexact quotient: -7 / 2 is
   -3, and becomes -4. */
static int64_t floor_div(int64_t a, int64_t b) { return a / b - (a % b != 0 && a < 0); } /* b > 0 */

static void plot(struct vidi_board* b, int64_t x, int64_t row, uint8_t value) {
  /* Pixels outside the picture are dropped here and not counted. */
  if (x < 0 || x >= SIZE || row < 0 || row >= SIZE) return;
  uint8_t* p = &b->pixels[row][x];
  *p = b->mode == 3 ? (uint8_t)(*p ^ value) : value;
  b->counters.pixels_written++;
}

/* Leaves the picture alone, so command 0 does not clear it. */
static void registers_to_power_on(struct vidi_board* b) {
  b->colour = 15;
  b->mode = 0;
  for (int i = 0; i < 16; ++i) b->pattern[i] = 0xFFFF;
}

/* Pixel k gets the minor coordinate floor(a + d * k / L + 1/2), exactly. */
static void line(struct vidi_board* b, int32_t x1, int32_t r1, int32_t x2, int32_t r2) {
  const int32_t dx = x2 - x1, dr = r2 - r1;
  /* A tie counts as x-major, so an exact diagonal steps along x. */
  const int x_major = abs(dx) >= abs(dr);
  const int64_t length = x_major ? abs(dx) : abs(dr);
  const int32_t major = x_major ? x1 : r1, minor = x_major ? r1 : x1;
  const int32_t step = (x_major ? dx : dr) < 0 ? -1 : 1;
  const int64_t d = x_major ? dr : dx;
  for (int64_t k = 0; k <= length; ++k) {
    /* The high bit comes first: pixel 17 tests bit 14 of pattern word 1, and pixel 256 starts
       again at word 0. Clipped pixels use up pattern bits too. */
    if (!((b->pattern[(k / 16) % 16] >> (15 - k % 16)) & 1)) continue;
    const int64_t at = major + step * k;
    /* Both sides are scaled by 2 * length to stay in integers. From minor 0 with d = 1 and length
       2, pixel 1 gives (0 + 2 + 2) / 4 = 1, so a half rounds up. A single-point line has length 0
       and must not divide. */
    const int64_t other = length == 0 ? minor : floor_div(2 * minor * length + 2 * d * k + length, 2 * length);
    if (x_major) plot(b, at, other, b->colour);
    else plot(b, other, at, b->colour);
  }
}

static void rectangle(struct vidi_board* b, int32_t x1, int32_t r1, int32_t x2, int32_t r2) {
  /* Both corners are included, in either order. */
  for (int32_t row = r1 < r2 ? r1 : r2; row <= (r1 < r2 ? r2 : r1); ++row) {
    if (row < 0 || row >= SIZE) continue;
    for (int32_t x = x1 < x2 ? x1 : x2; x <= (x1 < x2 ? x2 : x1); ++x)
      if (x >= 0 && x < SIZE) plot(b, x, row, b->colour);
  }
}

static void start_block(struct vidi_board* b) {
  const int32_t x1 = as_signed(b->command[1]), r1 = as_signed(b->command[2]);
  const int32_t x2 = as_signed(b->command[3]), r2 = as_signed(b->command[4]);
  b->block.x_low = x1 < x2 ? x1 : x2;
  b->block.r1 = r1;
  b->block.row_step = r2 < r1 ? -1 : 1;
  /* Columns 5 and 2 give x_low 2 and width 4. The width is at least 1, so it can be divided by. */
  b->block.width = (uint64_t)abs(x2 - x1) + 1;
  b->block.words = b->block.width * ((uint64_t)abs(r2 - r1) + 1);
  b->block.next = 0;
}

/* Words go row by row: with width 4, word 5 is at x_low + 1 in the second row. */
static int64_t block_x(const struct vidi_board* b) { return b->block.x_low + (int64_t)(b->block.next % b->block.width); }
static int64_t block_row(const struct vidi_board* b) {
  return b->block.r1 + b->block.row_step * (int64_t)(b->block.next / b->block.width);
}

/* The word a block read offers now: the pixel's value, 0 outside the picture. */
static uint16_t offered(const struct vidi_board* b) {
  const int64_t x = block_x(b), row = block_row(b);
  return x < 0 || x >= SIZE || row < 0 || row >= SIZE ? 0 : b->pixels[row][x];
}

static void execute(struct vidi_board* b) {
  const uint16_t* c = b->command;
  /* Set before the switch, so that a block command can replace it with its own phase. */
  b->phase = IDLE;
  switch (c[0]) {
    case 0: registers_to_power_on(b); break;
    case 3: plot(b, as_signed(c[1]), as_signed(c[2]), b->colour); break;
    case 4: line(b, as_signed(c[1]), as_signed(c[2]), as_signed(c[3]), as_signed(c[4])); break;
    case 7: rectangle(b, as_signed(c[1]), as_signed(c[2]), as_signed(c[3]), as_signed(c[4])); break;
    case 12: b->colour = (uint8_t)(c[1] & 15); break;
    case 14: b->mode = c[1]; break;
    case 17:
      start_block(b);
      /* The first word waits like the later ones. */
      b->offer_wait = b->busy;
      b->phase = BLOCK_OUT;
      break;
    case 18:
      start_block(b);
      b->phase = BLOCK_IN;
      break;
    case 28: for (int i = 0; i < 16; ++i) b->pattern[i] = 0xFFFF; break;
    case 29: memcpy(b->pattern, c + 1, sizeof b->pattern); break;
  }
}

/* A word completed at offset 1. */
static void receive(struct vidi_board* b, uint16_t word) {
  b->counters.words_received++;
  if (b->phase == BLOCK_OUT) { /* a word written during a block read ends it */
    /* After this the word is not lost: with the phase back at IDLE, the switch below takes it as a
       command. */
    b->counters.read_words_abandoned += b->block.words - b->block.next;
    b->phase = IDLE;
  }
  switch (b->phase) {
    case IDLE:
      /* Counted before the command is known to be valid, so an unknown one in this range adds to
         both counters. */
      if (word < VIDI_BOARD_COMMAND_KINDS) b->counters.commands[word]++;
      b->wanted = operands_of(word);
      if (b->wanted < 0) {
        b->counters.unknown_commands++;
        /* The phase stays IDLE, so the word after an unknown command is read as a command itself. */
        return;
      }
      b->command[0] = word;
      b->have = 0;
      if (b->wanted == 0) execute(b);
      else b->phase = OPERANDS;
      return;
    case OPERANDS:
      b->command[++b->have] = word;
      if (b->have == b->wanted) execute(b);
      return;
    case BLOCK_IN:
      plot(b, block_x(b), block_row(b), (uint8_t)(word & 15));
      if (++b->block.next == b->block.words) b->phase = IDLE;
      return;
    case BLOCK_OUT:
      return; /* ended above */
  }
}

static uint8_t status(struct vidi_board* b) {
  uint8_t s = 0;
  /* With a wait of 2, two polls find the board busy and the third finds it accepting. */
  if (b->accept_wait == 0) s |= STATUS_ACCEPTS;
  else b->accept_wait--;
  if (b->phase != BLOCK_OUT) {
    s |= STATUS_NOTHING_WAITING;
  } else if (b->offer_wait > 0) {
    b->offer_wait--;
    s |= STATUS_NOTHING_WAITING;
  }
  return s;
}

uint32_t vidi_board_plugin_version(void) { return VIDI_BOARD_PLUGIN_VERSION; }

struct vidi_board* vidi_board_plugin_create(void) {
  /* The zeros make the phase IDLE and the picture all 0. */
  struct vidi_board* b = calloc(1, sizeof *b);
  if (b) registers_to_power_on(b);
  return b;
}

void vidi_board_plugin_destroy(struct vidi_board* b) { free(b); }

uint8_t vidi_board_plugin_read(struct vidi_board* b, uint32_t offset) {
  switch (offset) {
    case VIDI_BOARD_DATA_LOW:
      /* Reading the low byte does not move on, so it must come before the high byte, which does. */
      return b->phase == BLOCK_OUT ? (uint8_t)(offered(b) & 0xFF) : 0xFF;
    case VIDI_BOARD_DATA_HIGH: {
      if (b->phase != BLOCK_OUT) {
        b->counters.reads_not_offered++;
        return 0xFF;
      }
      /* A read that comes too early is counted but still takes the word. */
      if (b->offer_wait > 0) b->counters.reads_not_offered++;
      const uint8_t high = (uint8_t)(offered(b) >> 8);
      b->counters.words_delivered++;
      b->offer_wait = b->busy;
      if (++b->block.next == b->block.words) b->phase = IDLE;
      return high;
    }
    case VIDI_BOARD_CONTROL:
      return status(b);
    default:
      return 0xFF;
  }
}

void vidi_board_plugin_write(struct vidi_board* b, uint32_t offset, uint8_t value) {
  switch (offset) {
    case VIDI_BOARD_DATA_LOW:
      b->low = value;
      return;
    case VIDI_BOARD_DATA_HIGH:
      if (b->accept_wait > 0) b->counters.writes_while_busy++;
      b->accept_wait = b->busy;
      /* The high byte completes the word, so the low byte must be written first. The latch keeps
         its value afterwards. */
      receive(b, (uint16_t)(value << 8 | b->low));
      return;
    case VIDI_BOARD_CONTROL:
      /* Only the value 1 resets. */
      if (value != 1) {
        b->counters.ignored_control_writes++;
        return;
      }
      b->counters.resets++;
      if (b->phase == BLOCK_OUT) b->counters.read_words_abandoned += b->block.words - b->block.next;
      /* A reset drops a half-received command or a block but keeps the picture, colour, mode and
         pattern. */
      b->phase = IDLE;
      b->low = 0;
      b->accept_wait = b->busy;
      return;
  }
}

/* Nothing to do, as the waits go down with status reads. */
void vidi_board_plugin_advance(struct vidi_board* b, uint32_t microseconds) { (void)b, (void)microseconds; }

/* The caller's buffer must hold SIZE * SIZE bytes; rows follow one another. */
void vidi_board_plugin_picture(struct vidi_board* b, uint8_t* pixels) { memcpy(pixels, b->pixels, sizeof b->pixels); }

int vidi_board_plugin_counters(struct vidi_board* b, struct vidi_board_counters* counters) {
  *counters = b->counters;
  return 0;
}

int vidi_board_plugin_set_busy_polls(struct vidi_board* b, uint32_t polls) {
  /* The new wait also replaces any under way, so it applies from the next poll. */
  b->busy = b->accept_wait = b->offer_wait = polls;
  return 0;
}
