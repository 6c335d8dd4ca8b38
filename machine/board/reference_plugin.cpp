// Our board behind the plug-in interface (bridge/vidi_board_plugin.h): the
// reference implementation, which libvidi-board.so exports and every other
// plug-in is held to.
#include "board/board.h"
#include "bridge/vidi_board_plugin.h"
#include "bus/plugin_board.h"

#include <cstring>

// Each handle owns a whole board of its own, to which the functions below pass their calls, so a
// handle is good only from create until destroy.
struct vidi_board {
  vidi::Board board;
};

static_assert(VIDI_BOARD_SIZE == vidi::kBoardSize && VIDI_BOARD_COMMAND_KINDS == vidi::kCommandKinds);
static_assert(VIDI_BOARD_DATA_LOW == vidi::kDataLowOffset && VIDI_BOARD_DATA_HIGH == vidi::kDataHighOffset &&
              VIDI_BOARD_CONTROL == vidi::kControlOffset);

extern "C" {

uint32_t vidi_board_plugin_version(void) { return VIDI_BOARD_PLUGIN_VERSION; }

vidi_board* vidi_board_plugin_create(void) { return new vidi_board; }

void vidi_board_plugin_destroy(vidi_board* b) { delete b; }

// The range test comes before the narrowing: 0x10000 cast to 16 bits would become offset 0.
uint8_t vidi_board_plugin_read(vidi_board* b, uint32_t offset) {
  return offset < vidi::kBusPorts ? b->board.Read(static_cast<uint16_t>(offset)) : vidi::kNothingToRead;
}

void vidi_board_plugin_write(vidi_board* b, uint32_t offset, uint8_t value) {
  // Offsets out of range are dropped here, so the board's strayPortAccesses does not count them.
  if (offset < vidi::kBusPorts) b->board.Write(static_cast<uint16_t>(offset), value);
}

// The board's behaviour does not depend on time.
void vidi_board_plugin_advance(vidi_board*, uint32_t) {}

// `pixels` must have room for 1024 * 1024 = 1048576 bytes, row 0 first.
void vidi_board_plugin_picture(vidi_board* b, uint8_t* pixels) {
  const std::vector<uint8_t>& picture = b->board.Picture();
  std::memcpy(pixels, picture.data(), picture.size());
}

int vidi_board_plugin_counters(vidi_board* b, vidi_board_counters* counters) {
  *counters = vidi::ToPluginCounters(b->board.Counters());
  return 0;
}

// Status polls the board stays busy after a word; 0 means no wait.
int vidi_board_plugin_set_busy_polls(vidi_board* b, uint32_t polls) {
  b->board.SetBusyPolls(polls);
  return 0;
}

}  // extern "C"
