/* Libraries that are not quite board plug-ins, for the loader's and the
 * runner's tests, in C, as a board builder may write one:
 *   VIDI_BROKEN_VERSION   every function, but version 2 of the interface
 *   VIDI_BROKEN_MISSING   no vidi_board_plugin_read and no vidi_board_plugin_picture
 *   VIDI_BROKEN_ABSENT    a plug-in whose board is not there: reads give 0xFF,
 *                         the picture is black, and it keeps no counters and
 *                         cannot be made busy
 */
#include "bridge/vidi_board_plugin.h"

#include <stddef.h>

struct vidi_board {
  int unused;
};

static struct vidi_board the_board;

uint32_t vidi_board_plugin_version(void) {
#if defined(VIDI_BROKEN_VERSION)
  return 2;
#else
  return VIDI_BOARD_PLUGIN_VERSION;
#endif
}
struct vidi_board* vidi_board_plugin_create(void) { return &the_board; }
void vidi_board_plugin_destroy(struct vidi_board* board) { (void)board; }
#if !defined(VIDI_BROKEN_MISSING)
uint8_t vidi_board_plugin_read(struct vidi_board* board, uint32_t offset) {
  (void)board, (void)offset;
  return 0xFF;
}
void vidi_board_plugin_picture(struct vidi_board* board, uint8_t* pixels) {
  (void)board;
  for (size_t i = 0; i < (size_t)VIDI_BOARD_SIZE * VIDI_BOARD_SIZE; ++i) pixels[i] = 0;
}
#endif
void vidi_board_plugin_write(struct vidi_board* board, uint32_t offset, uint8_t value) {
  (void)board, (void)offset, (void)value;
}
void vidi_board_plugin_advance(struct vidi_board* board, uint32_t microseconds) {
  (void)board, (void)microseconds;
}
int vidi_board_plugin_counters(struct vidi_board* board, struct vidi_board_counters* counters) {
  (void)board, (void)counters;
  return -1;
}
int vidi_board_plugin_set_busy_polls(struct vidi_board* board, uint32_t polls) {
  (void)board, (void)polls;
  return -1;
}
