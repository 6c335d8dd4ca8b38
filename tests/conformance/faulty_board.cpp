// Deliberately faulty board plug-ins, for the test that the conformance pack
// notices them: our board with one fault, chosen when this file is compiled.
//   VIDI_FAULT_SHORT_RECTANGLE  a filled rectangle leaves out its right column
//   VIDI_FAULT_NEVER_BUSY       the status never says busy: bit 6 is always set
// Each is a whole plug-in of the interface's version; nothing else differs.
#include <algorithm>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "bridge/vidi_board_plugin.h"
#include "bus/plugin_board.h"
#include "host/capture_decode.h"

#if defined(VIDI_FAULT_SHORT_RECTANGLE)
namespace {
int32_t Signed(uint16_t w) { return static_cast<int16_t>(w); }
}  // namespace
#endif

struct vidi_board {
  vidi::Board board;
#if defined(VIDI_FAULT_SHORT_RECTANGLE)
  // The words as the board frames them, to know a rectangle's last operand
  // before the board takes it.
  vidi::WordDecoder words;
  vidi::CommandDecoder commands{[](const vidi::DecodedItem&) {}};
  uint64_t accesses = 0;
  uint8_t low = 0;             // the low byte latched
  std::vector<uint16_t> rectangle;  // a rectangle's words so far; empty when none is under way

  // Takes an access into the decoders.
  void Follow(uint32_t offset, bool write, uint8_t value) {
    if (write && offset == vidi::kDataLowOffset) low = value;
    if (write && offset == vidi::kControlOffset && value == vidi::kResetByte) low = 0;
    vidi::BusWord word;
    if (!words.Feed({0, static_cast<uint8_t>(offset), write, value}, ++accesses, word)) return;
    const vidi::WordRole role = commands.Feed(word);
    if (role == vidi::WordRole::Command && word.kind == vidi::BusWord::Kind::Sent && word.value == vidi::kBoardRectangle) {
      rectangle.assign(1, word.value);
    } else if (role == vidi::WordRole::Operand && !rectangle.empty()) {
      rectangle.push_back(word.value);
    } else {
      rectangle.clear();
    }
  }

  // The high byte that completes a rectangle's last operand, written; then
  // the rectangle's right column put back as it was.
  void WriteHigh(uint8_t high) {
    if (rectangle.size() != 4) {
      board.Write(vidi::kDataHighOffset, high);
      return;
    }
    const int32_t r2 = Signed(static_cast<uint16_t>(high << 8 | low));
    const int32_t x = std::max(Signed(rectangle[1]), Signed(rectangle[3]));
    const int32_t rLo = std::max(std::min(Signed(rectangle[2]), r2), 0);
    const int32_t rHi = std::min(std::max(Signed(rectangle[2]), r2), vidi::kBoardSize - 1);
    std::vector<uint8_t> column;
    for (int32_t r = rLo; r <= rHi; ++r) column.push_back(board.PixelAtRow(x, r));
    board.Write(vidi::kDataHighOffset, high);
    for (int32_t r = rLo; r <= rHi; ++r) board.SetPixelAtRow(x, r, column[static_cast<size_t>(r - rLo)]);
  }
#endif
};

extern "C" {

uint32_t vidi_board_plugin_version(void) { return VIDI_BOARD_PLUGIN_VERSION; }
vidi_board* vidi_board_plugin_create(void) { return new vidi_board; }
void vidi_board_plugin_destroy(vidi_board* b) { delete b; }

uint8_t vidi_board_plugin_read(vidi_board* b, uint32_t offset) {
  const uint8_t value = b->board.Read(static_cast<uint16_t>(offset));
#if defined(VIDI_FAULT_SHORT_RECTANGLE)
  b->Follow(offset, false, value);
#endif
#if defined(VIDI_FAULT_NEVER_BUSY)
  if (offset == VIDI_BOARD_CONTROL) return value | vidi::kStatusAcceptsWord;
#endif
  return value;
}

void vidi_board_plugin_write(vidi_board* b, uint32_t offset, uint8_t value) {
#if defined(VIDI_FAULT_SHORT_RECTANGLE)
  if (offset == VIDI_BOARD_DATA_HIGH) b->WriteHigh(value);
  else b->board.Write(static_cast<uint16_t>(offset), value);
  b->Follow(offset, true, value);
#else
  b->board.Write(static_cast<uint16_t>(offset), value);
#endif
}

void vidi_board_plugin_advance(vidi_board*, uint32_t) {}

void vidi_board_plugin_picture(vidi_board* b, uint8_t* pixels) {
  const std::vector<uint8_t>& picture = b->board.Picture();
  std::memcpy(pixels, picture.data(), picture.size());
}

int vidi_board_plugin_counters(vidi_board* b, vidi_board_counters* counters) {
  *counters = vidi::ToPluginCounters(b->board.Counters());
  return 0;
}

int vidi_board_plugin_set_busy_polls(vidi_board* b, uint32_t polls) {
  b->board.SetBusyPolls(polls);
  return 0;
}

}  // extern "C"
