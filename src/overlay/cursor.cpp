#include "overlay/cursor.h"

#include <algorithm>
#include <array>

#include "controller/commands.h"
#include "controller/link.h"
#include "driver/arith.h"
#include "geometry/boxes.h"
#include "geometry/view.h"

namespace vidi {

namespace {

constexpr int16_t kArrowWidth = 8;
constexpr int16_t kArrowLastRow = 15;  // rows 0..15 below the hot spot

// The arrow's two masks, 16 rows of 8 bytes each, row 0 at the hot spot. A drawn
// pixel is (screen AND and-mask) OR or-mask. The and-mask's last row is the same
// as the or-mask's first, so both are kept in one table of 31 rows: the and-mask
// is rows 0..15, the or-mask rows 15..30. The arrow's last row is therefore a
// black bar under columns 1 to 7.
constexpr uint8_t F = 0x0F;
constexpr std::array<uint8_t, 31 * 8> kCursorMasks = {
    // and-mask rows 0..14
    0, 0, F, F, F, F, F, F,  //
    0, 0, 0, F, F, F, F, F,  //
    0, 0, 0, 0, F, F, F, F,  //
    0, 0, 0, 0, 0, F, F, F,  //
    0, 0, 0, 0, 0, 0, F, F,  //
    0, 0, 0, 0, 0, 0, 0, F,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, F, F,  //
    0, 0, 0, 0, 0, 0, F, F,  //
    0, F, F, 0, 0, 0, 0, F,  //
    F, F, F, 0, 0, 0, 0, F,  //
    F, F, F, F, 0, 0, 0, 0,  //
    F, F, F, F, 0, 0, 0, 0,  //
    F, F, F, F, 0, 0, 0, 0,  //
    // and-mask row 15 = or-mask row 0
    F, 0, 0, 0, 0, 0, 0, 0,  //
    // or-mask rows 1..15
    F, F, 0, 0, 0, 0, 0, 0,  //
    F, F, F, 0, 0, 0, 0, 0,  //
    F, F, F, F, 0, 0, 0, 0,  //
    F, F, F, F, F, 0, 0, 0,  //
    F, F, F, F, F, F, 0, 0,  //
    F, F, F, F, F, F, F, 0,  //
    F, F, F, F, 0, 0, 0, 0,  //
    F, F, 0, F, F, 0, 0, 0,  //
    F, 0, 0, F, F, 0, 0, 0,  //
    0, 0, 0, 0, F, F, 0, 0,  //
    0, 0, 0, 0, F, F, 0, 0,  //
    0, 0, 0, 0, 0, F, F, 0,  //
    0, 0, 0, 0, 0, F, F, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
};
constexpr size_t kOrMaskStart = 15 * 8;

constexpr uint8_t ArrowPixel(uint8_t screen, size_t k) {
  return static_cast<uint8_t>((screen & kCursorMasks[k]) | kCursorMasks[kOrMaskStart + k]);
}

// A pixel byte goes out extended with its sign.
void SendPixel(Driver& d, uint8_t v) {
  SendWord(d, static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(v))));
}

void DrawCrossHair(Driver& d, int16_t x, int16_t y, int16_t s) {
  if (s == 0) return;
  InvertBox(d, x, Sub16(y, s), x, Add16(y, s));
  InvertBox(d, Sub16(x, s), y, Add16(x, s), y);
}

// Reads the screen columns sx..sx+7, rows sy..sy+h (controller rows r down to
// r-h) into the arrow's save area and writes the masked arrow over them.
void SaveAndDrawArrow(Driver& d, int16_t sx, int16_t sy, int16_t h) {
  ArrowSave& a = d.state.arrowSave;
  const int16_t r = ControllerRow(sy);
  const size_t n = static_cast<size_t>(kArrowWidth) * static_cast<size_t>(h + 1);
  SendBlockHeader(d, kCommandReadBlock, sx, r, Add16(sx, kArrowWidth - 1), Sub16(r, h));
  a.x = sx;
  a.row = r;
  for (size_t k = 0; k < n; ++k) a.pixels[k] = static_cast<uint8_t>(ReceiveWord(d));
  WithForcedAttributes(d, kWriteModeErase, 15, [&] {
    SendBlockHeader(d, kCommandWriteBlock, sx, r, Add16(sx, kArrowWidth - 1), Sub16(r, h));
    for (size_t k = 0; k < n; ++k) SendPixel(d, ArrowPixel(a.pixels[k], k));
  });
}

// Writes the saved pixels back over the arrow, with the height it was drawn at.
void RestoreUnderArrow(Driver& d) {
  const ArrowSave& a = d.state.arrowSave;
  // The row is at least 1 for every arrow drawn (see TrackCursor), so the block
  // has between 2 and 16 rows; the clamp at 0 only keeps the save area in bounds.
  const int16_t h = std::clamp<int16_t>(a.row, 0, kArrowLastRow);
  const size_t n = static_cast<size_t>(kArrowWidth) * static_cast<size_t>(h + 1);
  WithForcedAttributes(d, kWriteModeErase, 15, [&] {
    SendBlockHeader(d, kCommandWriteBlock, a.x, a.row, Add16(a.x, kArrowWidth - 1),
                    Sub16(a.row, h));
    for (size_t k = 0; k < n; ++k) SendPixel(d, a.pixels[k]);
  });
}

void TrackCrossHair(Driver& d, uint8_t show, int16_t x, int16_t y) {
  CursorState& c = d.state.cursor;
  if (c.visible == 1) {
    DrawCrossHair(d, c.x, c.y, c.size);
    c.visible = 0;
  }
  if (show == 0) return;
  c.x = x;
  c.y = y;
  DrawCrossHair(d, x, y, c.size);
  c.visible = 1;
}

void TrackArrow(Driver& d, uint8_t show, int16_t x, int16_t y) {
  DriverState& s = d.state;
  if (s.cursor.visible == 1) {
    RestoreUnderArrow(d);
    s.cursor.visible = 0;
  }
  if (show == 0) return;
  int16_t ix = Sub16(x, s.clipWindow.xMin);
  int16_t iy = Sub16(y, s.clipWindow.yMin);
  if (ix < 0 || iy < 0) return;
  // Only the smaller-coordinate sides of the window are tested: the arrow may
  // stand beyond xMax or yMax as long as it fits the screen.
  ix = ZoomLookup(d, static_cast<uint16_t>(ix));
  iy = ZoomLookup(d, static_cast<uint16_t>(iy));
  const int16_t sx = Add16(ix, s.origin.x);
  const int16_t sy = Add16(iy, s.origin.y);
  // Never cut at the right screen edge. Compared without wrapping, so an x near
  // 32767 does not come back as a small one.
  if (sx + (kArrowWidth - 1) > static_cast<int32_t>(kScreenMaxX)) return;
  if (sy >= static_cast<int16_t>(kScreenMaxY)) return;
  // The controller row 1023 - sy must fit a signed word: a hot spot more than
  // 31744 rows above the screen would wrap it negative, giving a block of
  // neither the arrow's height nor its place. Such an arrow could not be seen
  // anyway, so none is drawn.
  const int32_t rowsBelow = static_cast<int32_t>(kScreenMaxY) - sy;
  if (rowsBelow > INT16_MAX) return;
  // The block is cut at the last screen row when the hot spot is within 15 rows of it.
  const int16_t h = static_cast<int16_t>(std::min<int32_t>(kArrowLastRow, rowsBelow));
  SaveAndDrawArrow(d, sx, sy, h);
  s.cursor.visible = 1;
}

}  // namespace

void TrackCursor(Driver& d, uint8_t show, int16_t x, int16_t y) {
  if (d.state.cursor.style != 0)
    TrackCrossHair(d, show, x, y);
  else
    TrackArrow(d, show, x, y);
}

void SetCursorStyle(Driver& d, uint8_t style, int16_t size) {
  TrackCursor(d, 0, 0, 0);  // removes a visible cursor of the old style
  d.state.cursor.style = style;
  d.state.cursor.size = size;
}

}  // namespace vidi
