/*
 * Turns logical points into screen points by subtracting the window's lower corner, dividing by
 * the zoom and adding the origin. The setters store their values in the driver state, and a new
 * zoom may also rebuild the lookup table in host memory that later mappings read. Mapping does no
 * clipping itself, so the window test has to come first, as the relative plot does it.
 */
#include "geometry/view.h"

#include "controller/commands.h"
#include "driver/arith.h"
#include "driver/memory.h"

namespace vidi {

void SetClipWindow(Driver& d, int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax) {
  d.state.clipWindow = ClipWindow{xMin, yMin, xMax, yMax};
}

void SetOrigin(Driver& d, int16_t x, int16_t y) { d.state.origin = Point16{x, y}; }

uint16_t GetZoom(Driver& d) { return d.state.zoom; }

uint16_t ZoomValueCount(uint16_t z) {
  // The cap keeps the entry count c * z within 32767: where it applies, z = 100 gives 327 values
  // and 32700 entries.
  return MulU32(kScreenSize, z) <= 32767 ? kScreenSize : static_cast<uint16_t>(32767 / z);
}

// Builds the table for z: the values 0 .. c - 1, each written z times from entry
// 0. Entries beyond the reserved block are not written.
static void BuildZoomTable(Driver& d, uint16_t z) {
  DriverState& s = d.state;
  const uint32_t blockEntries = 8u * s.zoomTableParagraphs;
  const uint16_t c = ZoomValueCount(z);
  uint32_t i = 0;
  for (uint16_t v = 0; v < c; ++v)
    for (uint16_t k = 0; k < z; ++k, ++i)
      if (i < blockEntries) d.platform.memory.Write16(ZoomEntry(s.zoomTable, static_cast<uint16_t>(i)), v);
}

void SetZoom(Driver& d, uint16_t z) {
  DriverState& s = d.state;
  if (z == 0) return;  // a zoom of 0 would divide by zero everywhere: ignored
  if (z == 1) {
    s.zoom = 1;
    return;
  }
  // Zoom 1 leaves lastBuiltZoom alone, so going 3, 1, 3 builds the table once.
  if (z != s.lastBuiltZoom) {
    if (s.zoomTable == 0) {
      s.zoom = z;  // no table to build into: lookups compute i / z
      return;
    }
    BuildZoomTable(d, z);
    s.lastBuiltZoom = z;
  }
  s.zoom = z;
}

int16_t ZoomLookup(Driver& d, uint16_t i) {
  const DriverState& s = d.state;
  if (s.zoom == 1) return static_cast<int16_t>(i);
  if (s.zoomTable != 0 && i < 8u * s.zoomTableParagraphs)
    return static_cast<int16_t>(d.platform.memory.Read16(ZoomEntry(s.zoomTable, i)));
  return static_cast<int16_t>(DivU16(i, s.zoom));
}

Point16 MapToScreen(Driver& d, int16_t x, int16_t y) {
  const DriverState& s = d.state;
  int16_t ix = Sub16(x, s.clipWindow.xMin);
  int16_t iy = Sub16(y, s.clipWindow.yMin);
  if (s.zoom != 1) {
    // The cast turns an offset of -1 into 65535, so a point below xMin or yMin would be looked up
    // at a huge index instead of being rejected.
    ix = ZoomLookup(d, static_cast<uint16_t>(ix));
    iy = ZoomLookup(d, static_cast<uint16_t>(iy));
  }
  return Point16{Add16(ix, s.origin.x), Add16(iy, s.origin.y)};
}

bool InsideWindow(const DriverState& s, int16_t x, int16_t y) {
  const ClipWindow& w = s.clipWindow;
  return !(x > w.xMax || y > w.yMax || x < w.xMin || y < w.yMin);
}

void PlotRelativePoint(Driver& d, int16_t dx, int16_t dy) {
  const int16_t x = Add16(d.state.pen.x, dx);
  const int16_t y = Add16(d.state.pen.y, dy);
  if (!InsideWindow(d.state, x, y)) return;
  Point16 p = MapToScreen(d, x, y);
  EmitPointUnsynced(d, p.x, p.y);
}

}  // namespace vidi
