/* The VIDI board plug-in interface, version 1.
 *
 * A board plug-in is a shared library that is a VIDI board: the device at the
 * three ports that docs/board-protocol.md describes. vidi loads one for
 * `vidi trace|render --board FILE` and `vidi conformance run DIR --board FILE`,
 * and DOSBox with the VIDI board for `VIDI_BOARD_LIBRARY=FILE` (and `vidi
 * dosbox --board FILE`), so that every script and every DOS program can run
 * against it. The board's own library, libvidi-board.so, is the reference
 * implementation; docs/conformance.md shows how to write one.
 *
 * A plug-in exports each function below with C linkage under exactly its
 * name. The loader calls vidi_board_plugin_version first and loads nothing
 * else from a library that gives another version. A plug-in may make any
 * number of boards; each is used by one thread at a time.
 */
#ifndef VIDI_BOARD_PLUGIN_H
#define VIDI_BOARD_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VIDI_BOARD_PLUGIN_VERSION 1

/* The ports, by offset from the first (0x2E4 on a PC). */
#define VIDI_BOARD_DATA_LOW 0  /* the low byte of a word, written or read first */
#define VIDI_BOARD_DATA_HIGH 1 /* the high byte, second: it completes or takes the word */
#define VIDI_BOARD_CONTROL 2   /* the status byte when read, the reset byte 1 when written */

/* The picture: VIDI_BOARD_SIZE rows of VIDI_BOARD_SIZE pixels, each a byte
   0..15; row 0 is the screen's bottom line. */
#define VIDI_BOARD_SIZE 1024

/* Command words 0..VIDI_BOARD_COMMAND_KINDS - 1 are counted one by one. */
#define VIDI_BOARD_COMMAND_KINDS 32

/* What the board counted since it was made (docs/board-protocol.md, "What the
   board counts"). */
struct vidi_board_counters {
  uint64_t words_received;
  uint64_t words_delivered;
  uint64_t commands[VIDI_BOARD_COMMAND_KINDS];
  uint64_t unknown_commands;
  uint64_t pixels_written;
  uint64_t resets;
  uint64_t ignored_control_writes;
  uint64_t writes_while_busy;
  uint64_t reads_not_offered;
  uint64_t read_words_abandoned;
};

/* One board, as the plug-in keeps it. */
struct vidi_board;

/* VIDI_BOARD_PLUGIN_VERSION: the version of this interface the plug-in implements. */
uint32_t vidi_board_plugin_version(void);

/* A board as at power-on; NULL when none can be made. */
struct vidi_board* vidi_board_plugin_create(void);
void vidi_board_plugin_destroy(struct vidi_board* board);

/* A byte read from, or written to, the port at `offset` (0..2). */
uint8_t vidi_board_plugin_read(struct vidi_board* board, uint32_t offset);
void vidi_board_plugin_write(struct vidi_board* board, uint32_t offset, uint8_t value);

/* `microseconds` of time have passed since the board was made or last told. */
void vidi_board_plugin_advance(struct vidi_board* board, uint32_t microseconds);

/* Copies the picture into `pixels`, VIDI_BOARD_SIZE * VIDI_BOARD_SIZE bytes:
   row 0 first, each row from column 0. */
void vidi_board_plugin_picture(struct vidi_board* board, uint8_t* pixels);

/* Fills *counters: 0 when done, -1 when the board keeps no counters (the
   conformance run then says that it compared none). */
int vidi_board_plugin_counters(struct vidi_board* board, struct vidi_board_counters* counters);

/* From now on, after each word the board takes and each reset, the next
   `polls` status reads say that it accepts no word; after a block read's
   operands and each of its words, the next `polls` say that none waits
   (docs/board-protocol.md, "Busy"). The `polls` status reads right after the
   call are busy too. 0 when done, -1 when the board cannot be made busy on
   demand (the pack's busy cases then fail). */
int vidi_board_plugin_set_busy_polls(struct vidi_board* board, uint32_t polls);

#ifdef __cplusplus
}
#endif

#endif
