#include "geometry/boxes.h"

#include "controller/commands.h"
#include "driver/arith.h"
#include "geometry/view.h"

namespace vidi {

namespace {

using Filler = void (*)(Driver&, int16_t, int16_t, int16_t, int16_t);

// Screen offset of the window offset i: its ZoomTable entry when zoomed.
int16_t Zoomed(Driver& d, int16_t i) {
  return d.state.zoom != 1 ? ZoomLookup(d, static_cast<uint16_t>(i)) : i;
}

// The body of the three boxes: rejects a box that misses the window or has its
// corners the wrong way round, clips it to the window, maps the clipped corners
// to the screen and hands them to the filler.
void Box(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, Filler fill) {
  const ClipWindow& w = d.state.clipWindow;
  if (x1 > x2 || x1 > w.xMax || x2 < w.xMin) return;
  if (y1 > y2 || y1 > w.yMax || y2 < w.yMin) return;
  // The near corners are clamped to the window's near bounds, the far ones to
  // its far bounds; both are then taken relative to the near bounds.
  const int16_t ix1 = Zoomed(d, x1 > w.xMin ? Sub16(x1, w.xMin) : 0);
  const int16_t ix2 = Zoomed(d, Sub16(x2 < w.xMax ? x2 : w.xMax, w.xMin));
  const int16_t iy1 = Zoomed(d, y1 > w.yMin ? Sub16(y1, w.yMin) : 0);
  const int16_t iy2 = Zoomed(d, Sub16(y2 < w.yMax ? y2 : w.yMax, w.yMin));
  const Point16 o = d.state.origin;
  fill(d, Add16(ix1, o.x), Add16(iy1, o.y), Add16(ix2, o.x), Add16(iy2, o.y));
}

}  // namespace

void EraseBox(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Box(d, x1, y1, x2, y2, &EmitRectErase);
}

void FillBox(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Box(d, x1, y1, x2, y2, &EmitRectCurrent);
}

void InvertBox(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Box(d, x1, y1, x2, y2, &EmitRectInvert);
}

}  // namespace vidi
