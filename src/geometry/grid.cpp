#include "geometry/grid.h"

#include "controller/commands.h"
#include "driver/arith.h"
#include "geometry/view.h"

namespace vidi {

void DrawGrid(Driver& d, uint16_t step) { DrawGridOffset(d, step, 0, 0); }

// Dots at every step logical units over the window, starting offsetX, offsetY
// from its (xMin, yMin) corner, rows from the top. The screen positions are
// advanced by step / Zoom, so at zoom > 1 the truncation accumulates along a row.
void DrawGridOffset(Driver& d, uint16_t step, int16_t offsetX, int16_t offsetY) {
  const DriverState& s = d.state;
  if (step == 0) return;  // no spacing: no grid, rather than a division by zero
  const int16_t w = Sub16(Sub16(s.clipWindow.xMax, s.clipWindow.xMin), offsetX);
  if (w < 0) return;
  const uint16_t countX = static_cast<uint16_t>(DivU16(static_cast<uint16_t>(w), step) + 1u);
  const int16_t h = Sub16(Sub16(s.clipWindow.yMax, s.clipWindow.yMin), offsetY);
  if (h < 0) return;
  const uint16_t countY = static_cast<uint16_t>(DivU16(static_cast<uint16_t>(h), step) + 1u);

  const int16_t screenStep = static_cast<int16_t>(DivU16(step, s.zoom));
  const int16_t x0 = Add16(static_cast<int16_t>(DivU16(static_cast<uint16_t>(offsetX), s.zoom)), s.origin.x);
  int16_t y = Add16(static_cast<int16_t>(DivU16(static_cast<uint16_t>(offsetY), s.zoom)), s.origin.y);

  SyncAttributes(d);
  for (uint16_t row = 0; row < countY; ++row) {
    int16_t x = x0;
    for (uint16_t col = 0; col < countX; ++col) {
      EmitPointUnsynced(d, x, y);
      x = Add16(x, screenStep);
    }
    y = Add16(y, screenStep);
  }
}

// Pair 0 of the list is the base point, always plotted; pairs 1 .. count - 1 are
// offsets from it, the first (0, 0) among them ending the list.
void DrawDots(Driver& d, int16_t count, FarPtr list) {
  const HostMemory& m = d.platform.memory;
  const Point16 kept = d.state.pen;
  d.state.pen = Point16{static_cast<int16_t>(m.Read16(list)), static_cast<int16_t>(m.Read16(Advance(list, 2)))};
  SyncAttributes(d);
  PlotRelativePoint(d, 0, 0);
  for (int32_t k = 1; k < count; ++k) {
    const FarPtr pair = Advance(list, static_cast<uint16_t>(4 * k));  // wraps inside the segment
    const int16_t dx = static_cast<int16_t>(m.Read16(pair));
    const int16_t dy = static_cast<int16_t>(m.Read16(Advance(pair, 2)));
    if (dx == 0 && dy == 0) break;
    PlotRelativePoint(d, dx, dy);
  }
  d.state.pen = kept;
}

}  // namespace vidi
