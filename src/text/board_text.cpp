#include "text/board_text.h"

#include <string_view>

#include "controller/commands.h"
#include "controller/link.h"
#include "driver/arith.h"
#include "driver/image.h"
#include "geometry/lines.h"
#include "text/controller_font.h"
#include "text/label_buffer.h"

namespace vidi {

namespace {

constexpr int16_t kCellWidth = 8;
constexpr int16_t kCellSpan = 7;     // columns right of, rows above the reference pixel
constexpr int16_t kOverbarRise = 9;  // rows from the reference row to the overbar
constexpr int16_t kIdentificationY = 28;

// Controller row of the screen row sy raised by `up` rows: (1023 - sy) + up.
int16_t RowAbove(int16_t sy, int16_t up) { return Add16(ControllerRow(sy), up); }

// The NUL-terminated forms: they copy only at zoom 1, where something can be drawn.
void DrawTextAtPen(Driver& d, int16_t limit, FarPtr text) {
  if (d.state.zoom != 1) return;
  const FarPtr label = CopyToLabelBuffer(d, text, limit);
  BoardLabel(d, label, d.state.pen.x, d.state.pen.y);
}

// Cells of one identification text, continuing at sx; returns the next sx.
int16_t ShowText(Driver& d, std::string_view text, int16_t sx) {
  for (char ch : text) {
    const uint8_t c = static_cast<uint8_t>(ch) & 0x7F;
    if (c == 0) break;
    if (c >= kControllerFontFirst) DrawBoardGlyph(d, c, sx, kIdentificationY);
    sx = Add16(sx, kCellWidth);
  }
  return sx;
}

}  // namespace

void BoardLabel(Driver& d, FarPtr text, int16_t x, int16_t y) {
  d.state.pen = Point16{x, y};
  DrawBoardString(d, text, x, y);
}

void BoardLabelRel(Driver& d, FarPtr text, int16_t dx, int16_t dy) {
  MoveRel(d, dx, dy);
  DrawBoardString(d, text, d.state.pen.x, d.state.pen.y);
}

void BoardText(Driver& d, int16_t limit, FarPtr text, int16_t x, int16_t y) {
  d.state.pen = Point16{x, y};
  DrawTextAtPen(d, limit, text);
}

void BoardTextRel(Driver& d, int16_t limit, FarPtr text, int16_t dx, int16_t dy) {
  MoveRel(d, dx, dy);
  DrawTextAtPen(d, limit, text);
}

// Fixed screen position, no window, zoom or origin; the pen is not touched.
void ShowIdentification(Driver& d) {
  const int16_t sx = ShowText(d, kDescriptionText, 0);
  ShowText(d, kVersionText, sx);
}

void DrawBoardString(Driver& d, FarPtr text, int16_t x, int16_t y) {
  const DriverState& s = d.state;
  const ClipWindow& w = s.clipWindow;
  if (s.zoom != 1) return;
  const uint8_t n = d.platform.memory.Read8(text);
  if (n == 0) return;

  // The text is dropped whole when it lies left or right of the window or its
  // cells, rows y - 7 to y, do not fit in the window's height.
  if (Add16(x, Mul16(kCellWidth, n)) < w.xMin || x > w.xMax || y > w.yMax ||
      Sub16(y, kCellSpan) < w.yMin)
    return;

  const int16_t sx = Add16(Sub16(x, w.xMin), s.origin.x);
  const int16_t sy = Add16(Sub16(y, w.yMin), s.origin.y);
  for (int k = 0; k < n; ++k) {
    const int16_t offset = Mul16(kCellWidth, static_cast<int16_t>(k));
    const int16_t cx = Add16(x, offset);
    if (cx < w.xMin) continue;
    // One column right of the cell must lie inside the window too.
    if (Add16(cx, kCellWidth) > w.xMax) break;
    const uint8_t c = d.platform.memory.Read8(Advance(text, static_cast<uint16_t>(1 + k)));
    DrawBoardGlyph(d, c, Add16(sx, offset), sy);
  }
}

void DrawBoardGlyph(Driver& d, uint8_t c, int16_t sx, int16_t sy) {
  SyncAttributes(d);
  const int i = (c & 0x7F) - kControllerFontFirst;
  if (i < 0) return;

  // A cell whose corners would wrap in 16 bits names a block of some 65536
  // columns or rows, far more than the 64 pixel words that follow: the
  // controller would be left mid-command, so such a cell is not sent.
  const bool cellWraps = sx > INT16_MAX - kCellSpan || ControllerRow(sy) > INT16_MAX - kCellSpan;
  if (i > 0 && !cellWraps) {
    SendBlockHeader(d, kCommandWriteBlock, sx, RowAbove(sy, kCellSpan), Add16(sx, kCellSpan),
                    ControllerRow(sy));
    const uint8_t colour = d.state.colourValue;
    const GlyphRows& cell = kControllerFont[static_cast<size_t>(i)];
    for (int p = 0; p < kGlyphPixels; ++p) SendWord(d, static_cast<uint16_t>(GlyphPixel(cell, p) & colour));
  }
  if (c & 0x80) {
    SyncAttributes(d);
    const int16_t row = RowAbove(sy, kOverbarRise);
    SendBlockHeader(d, kCommandLine, sx, row, Add16(sx, kCellSpan), row);
  }
}

}  // namespace vidi
