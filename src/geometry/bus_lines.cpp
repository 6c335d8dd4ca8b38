#include "geometry/bus_lines.h"

#include <array>

#include "driver/arith.h"
#include "geometry/lines.h"

namespace vidi {

namespace {

// Offsets of the two side lines of a slanted bus: line 1 start (x, y), line 1 end
// (x, y), line 2 start (x, y), line 2 end (x, y); starts are taken from the pen,
// ends from the end point. Rows 0..3 serve zoom 1, rows 4..7 (doubled) the others:
// steep, shallow, diagonal with opposite signs, diagonal with equal signs.
constexpr std::array<std::array<int16_t, 8>, 8> kBusOffsetTable = {{
    {0, -1, 0, -1, 0, 1, 0, 1},
    {-1, 0, -1, 0, 1, 0, 1, 0},
    {-1, 0, 0, -1, 0, 1, 1, 0},
    {0, -1, 1, 0, -1, 0, 0, 1},
    {0, -2, 0, -2, 0, 2, 0, 2},
    {-2, 0, -2, 0, 2, 0, 2, 0},
    {-2, 0, 0, -2, 0, 2, 2, 0},
    {0, -2, 2, 0, -2, 0, 0, 2},
}};

}  // namespace

void BusLine(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  MoveTo(d, x1, y1);
  BusLineRel(d, Sub16(x2, x1), Sub16(y2, y1));
}

void BusLineRel(Driver& d, int16_t dx, int16_t dy) {
  const int16_t z = static_cast<int16_t>(d.state.zoom);
  if (z > 2) {
    LineRel(d, dx, dy);
    return;
  }
  Point16& pen = d.state.pen;
  const int16_t twoZ = Add16(z, z);

  // Axis-parallel: both side lines one screen pixel off, the second drawn back
  // from its far end, then the centre line.
  if (dx == 0) {
    pen.x = Sub16(pen.x, z);
    LineRel(d, 0, dy);
    pen.x = Add16(pen.x, twoZ);
    LineRel(d, 0, Neg16(dy));
    pen.x = Sub16(pen.x, z);
    LineRel(d, 0, dy);
    return;
  }
  if (dy == 0) {
    pen.y = Sub16(pen.y, z);
    LineRel(d, dx, 0);
    pen.y = Add16(pen.y, twoZ);
    LineRel(d, Neg16(dx), 0);
    pen.y = Sub16(pen.y, z);
    LineRel(d, dx, 0);
    return;
  }

  const int16_t ax = Abs16(dx);
  const int16_t ay = Abs16(dy);
  unsigned row = 0;
  if (ax < ay) {
    row = 0;
  } else if (ax > ay) {
    row = 1;
  } else {
    row = (dx < 0) != (dy < 0) ? 2 : 3;
  }
  if (z != 1) row += 4;
  const std::array<int16_t, 8>& t = kBusOffsetTable[row];

  const int16_t x = pen.x;
  const int16_t y = pen.y;
  const int16_t ex = Add16(x, dx);
  const int16_t ey = Add16(y, dy);
  Line(d, Add16(x, t[0]), Add16(y, t[1]), Add16(ex, t[2]), Add16(ey, t[3]));
  Line(d, Add16(x, t[4]), Add16(y, t[5]), Add16(ex, t[6]), Add16(ey, t[7]));
  Line(d, x, y, ex, ey);
}

}  // namespace vidi
