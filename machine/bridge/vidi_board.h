/* The VIDI board as a plain C library, for a PC emulator to put on its I/O
 * ports (DOSBox, through our patch). One board per process: ours, or any
 * board plug-in (vidi_board_plugin.h, which this library implements too).
 *
 * Environment, read by vidi_board_open:
 *   VIDI_BOARD_LIBRARY=FILE   the board is the plug-in FILE instead of ours (a
 *                             path; a name without '/' is a file in the current
 *                             folder, never searched for)
 *   VIDI_BOARD_PNG=FILE       the screen as a PNG, written at close
 *   VIDI_BOARD_COUNTERS=FILE  the board's counters at close ("-": standard error)
 *   VIDI_BOARD_FRAME=FILE     a frame file for `vidi view --attach FILE`, published
 *                             every 20 ms of emulated time when the picture may
 *                             have changed, and at close
 *   VIDI_BOARD_INPUT=FIFO     input from the board's window (`vidi dosbox`): the
 *                             pointer over the board's screen, its buttons and
 *                             keys, taken with vidi_board_next_input (the records
 *                             are described in machine/host/input_channel.h)
 *   VIDI_BOARD_CAPTURE=FILE   every access of the three ports, written to FILE
 *                             as it is made (docs/capture.md), each at the
 *                             emulator's time (vidi_board_clock)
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

/* Where the board takes the emulated time from, for the capture: a function
 * giving the microseconds of emulated time since the emulator started. Without
 * one, the time is that of the ticks, 1000 microseconds each. */
void vidi_board_clock(unsigned long long (*microseconds)(void));

/* Powers the board on. 0 when done; -1 when an output file named in the
 * environment cannot be made (said on standard error; the board works without
 * it); VIDI_BOARD_NO_BOARD when the plug-in VIDI_BOARD_LIBRARY names cannot be
 * loaded or makes no board (said on standard error): the ports then have no
 * board behind them, and read 0xFF. */
#define VIDI_BOARD_NO_BOARD (-2)
int vidi_board_open(void);
/* A byte read from or written to one of the three ports; other ports are counted as stray. */
unsigned vidi_board_in(unsigned port);
void vidi_board_out(unsigned port, unsigned value);
/* One millisecond of emulated time has passed. */
void vidi_board_tick(void);

/* An event from the board's window. */
#define VIDI_BOARD_POINTER 1 /* the pointer is over board pixel (x, y), y downwards */
#define VIDI_BOARD_BUTTON 2  /* button `code` (0 left, 1 right, 2 middle) pressed or released */
#define VIDI_BOARD_KEY 3     /* key `code` (its USB HID keyboard usage) pressed or released */
struct vidi_board_input {
  unsigned char kind;
  unsigned char down; /* 1 pressed, 0 released */
  unsigned short code;
  unsigned short x, y; /* 0..1023 */
};
/* Takes the next event from the board's window into *event: 1 when there was
 * one, 0 when none waits (or there is no channel). Never waits. */
int vidi_board_next_input(struct vidi_board_input* event);
/* Writes what the environment asked for and shuts the board down; also run at
 * exit if the emulator does not call it. Later calls do nothing. */
void vidi_board_close(void);

#ifdef __cplusplus
}
#endif

#endif
