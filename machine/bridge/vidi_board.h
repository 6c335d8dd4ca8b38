/* The VIDI board as a plain C library, for a PC emulator to put on its I/O
 * ports (DOSBox, through our patch). One board per process.
 *
 * Environment, read by vidi_board_open:
 *   VIDI_BOARD_PNG=FILE       the screen as a PNG, written at close
 *   VIDI_BOARD_COUNTERS=FILE  the board's counters at close ("-": standard error)
 *   VIDI_BOARD_FRAME=FILE     a frame file for `vidi view --attach FILE`, published
 *                             every 20 ms of emulated time when the picture may
 *                             have changed, and at close
 *   VIDI_BOARD_STALL_AFTER=N  the board stops taking words after the Nth, and
 *                             says so on standard error (a test of what a host
 *                             does with a board that hangs)
 */
#ifndef VIDI_BOARD_H
#define VIDI_BOARD_H

#ifdef __cplusplus
extern "C" {
#endif

/* The board's first and last port: data low, data high, control/status. */
#define VIDI_BOARD_FIRST_PORT 0x2E4
#define VIDI_BOARD_LAST_PORT 0x2E6

/* Powers the board on. 0 when done; -1 when an output file named in the
 * environment cannot be made (said on standard error; the board works without it). */
int vidi_board_open(void);
/* A byte read from or written to one of the three ports; other ports are counted as stray. */
unsigned vidi_board_in(unsigned port);
void vidi_board_out(unsigned port, unsigned value);
/* One millisecond of emulated time has passed. */
void vidi_board_tick(void);
/* Writes what the environment asked for and shuts the board down; also run at
 * exit if the emulator does not call it. Later calls do nothing. */
void vidi_board_close(void);

#ifdef __cplusplus
}
#endif

#endif
