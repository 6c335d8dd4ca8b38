#include "overlay/screen_block.h"

#include <cstdlib>

#include "controller/commands.h"
#include "controller/link.h"
#include "driver/memory.h"

namespace vidi {

namespace {

constexpr uint8_t kBlockPending = 0xFF;

// Pixels the controller delivers for a block read with these operands: every
// column between the two x and every row between the two rows, whichever way
// round the corners are given. Up to 65536 x 65536, hence 64 bits.
uint64_t BlockPixels(int16_t x1, int16_t r1, int16_t x2, int16_t r2) {
  const uint64_t columns = static_cast<uint64_t>(std::abs(int32_t{x2} - x1)) + 1;
  const uint64_t rows = static_cast<uint64_t>(std::abs(int32_t{r2} - r1)) + 1;
  return columns * rows;
}

}  // namespace

// The block's pixels are kept one byte per pixel from the first byte of the
// WorkBuffer. Every word the controller delivers is read, so that it is ready for
// the next command whatever the corners. A block is kept for restoring only when
// all its pixels fit the WorkBuffer: with corners in order, no row wrapping and at
// most 32768 pixels, the count is (x2 - x1 + 1) * (y2 - y1 + 1); corners in the
// other order give the same pixels and are restored just as well. A larger block
// has only its first 32768 bytes stored, and with no WorkBuffer nothing is stored;
// either way no block is pending, so the next restore sends nothing rather than a
// block of which part would be made up.
void SaveScreenBlock(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  DriverState& s = d.state;
  SavedBlock& b = s.savedBlock;
  b.pending = kBlockPending;
  b.x1 = x1;
  b.row1 = ControllerRow(y1);
  b.x2 = x2;
  b.row2 = ControllerRow(y2);
  SendBlockHeader(d, kCommandReadBlock, b.x1, b.row1, b.x2, b.row2);

  const uint64_t delivered = BlockPixels(b.x1, b.row1, b.x2, b.row2);
  const bool haveBuffer = s.workBuffer.segment != 0;
  const uint64_t room = haveBuffer ? kWorkBufferBytes : 0;
  const uint64_t stored = delivered < room ? delivered : room;
  for (uint64_t k = 0; k < delivered; ++k) {
    const uint16_t w = ReceiveWord(d);
    if (k < stored)
      d.platform.memory.Write8(Advance(s.workBuffer, static_cast<uint16_t>(k)), static_cast<uint8_t>(w));
  }
  b.count = static_cast<uint16_t>(stored);
  if (stored != delivered) b.pending = 0;
}

// Sends the saved pixels back once. A pending block always has all its pixels in
// the WorkBuffer (count <= 32768). If the WorkBuffer has been released since the
// save, nothing is sent: the pixels are gone with it.
void RestoreScreenBlock(Driver& d) {
  DriverState& s = d.state;
  SavedBlock& b = s.savedBlock;
  if (b.pending == 0) return;
  b.pending = 0;
  if (s.workBuffer.segment == 0) return;
  WithForcedAttributes(d, kWriteModeErase, 15, [&] {
    SendBlockHeader(d, kCommandWriteBlock, b.x1, b.row1, b.x2, b.row2);
    for (uint16_t k = 0; k < b.count; ++k) {
      const auto v = static_cast<int8_t>(d.platform.memory.Read8(Advance(s.workBuffer, k)));
      SendWord(d, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
  });
}

}  // namespace vidi
