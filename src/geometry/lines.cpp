#include "geometry/lines.h"

#include "controller/commands.h"
#include "driver/arith.h"
#include "geometry/view.h"

namespace vidi {

namespace {

// Outcode bits: which side of the window a point lies beyond.
constexpr unsigned kLeft = 1;    // x < xMin
constexpr unsigned kRight = 2;   // x > xMax
constexpr unsigned kTop = 4;     // y < yMin
constexpr unsigned kBottom = 8;  // y > yMax

// Formed y first, then x; at most one bit per axis.
unsigned Outcode(const ClipWindow& w, Point16 p) {
  unsigned code = 0;
  if (p.y > w.yMax) {
    code = kBottom;
  } else if (p.y < w.yMin) {
    code = kTop;
  }
  if (p.x > w.xMax) {
    code |= kRight;
  } else if (p.x < w.xMin) {
    code |= kLeft;
  }
  return code;
}

// The coordinate a + (b - a) * (edge - from) / (to - from), the quotient truncated
// toward zero. The differences are taken as true values, not wrapped to 16 bits:
// whenever they fit in 16 bits this is exactly the 16 x 16 -> 32 product and the
// 32 / 16 division, and when they do not it still gives the true intersection
// instead of a quotient that overflows. `edge` lies strictly between `from` and
// `to` or on `to`, so the ratio is in (0, 1] and the result lies between a and b.
int16_t Intersect(int16_t a, int16_t b, int16_t edge, int16_t from, int16_t to) {
  const int64_t num = (static_cast<int64_t>(b) - a) * (static_cast<int64_t>(edge) - from);
  const int64_t den = static_cast<int64_t>(to) - from;
  return static_cast<int16_t>(a + num / den);
}

// Clips the segment p0-p1 to the window. Returns false when nothing of it is
// visible. When only the end point was outside, the ends come back exchanged.
bool ClipSegment(const ClipWindow& w, Point16& p0, Point16& p1) {
  // With a bound pair inverted no point is inside; the loop could only reject.
  if (w.xMin > w.xMax || w.yMin > w.yMax) return false;

  unsigned c1 = Outcode(w, p1);
  // Each pass puts one coordinate on an edge; that coordinate then only moves
  // toward the other end, so at most two passes per end are needed. The bound
  // only guards against an endless loop.
  for (int pass = 0; pass < 8; ++pass) {
    unsigned c0 = Outcode(w, p0);
    if ((c0 & c1) != 0) return false;
    if (c0 == 0 && c1 == 0) return true;
    if (c0 == 0) {
      const Point16 t = p0;
      p0 = p1;
      p1 = t;
      c0 = c1;
      c1 = 0;
    }
    if (c0 & kBottom) {
      p0.x = Intersect(p0.x, p1.x, w.yMax, p0.y, p1.y);
      p0.y = w.yMax;
    } else if (c0 & kTop) {
      p0.x = Intersect(p0.x, p1.x, w.yMin, p0.y, p1.y);
      p0.y = w.yMin;
    } else if (c0 & kRight) {
      p0.y = Intersect(p0.y, p1.y, w.xMax, p0.x, p1.x);
      p0.x = w.xMax;
    } else {
      p0.y = Intersect(p0.y, p1.y, w.xMin, p0.x, p1.x);
      p0.x = w.xMin;
    }
  }
  return false;
}

// Sends a solid line between two logical points inside the window: a point when
// both land on one pixel, vertical lines downwards and horizontal lines to the
// right on the screen, any other line in the order given.
void EmitSolidLine(Driver& d, Point16 a, Point16 b) {
  Point16 sa = MapToScreen(d, a.x, a.y);
  Point16 sb = MapToScreen(d, b.x, b.y);
  if (sa == sb) {
    EmitPoint(d, sa.x, sa.y);
    return;
  }
  if (sa.x == sb.x && sa.y > sb.y) {
    const int16_t t = sa.y;
    sa.y = sb.y;
    sb.y = t;
  }
  if (sa.y == sb.y && sa.x > sb.x) {
    const int16_t t = sa.x;
    sa.x = sb.x;
    sb.x = t;
  }
  EmitLine(d, sa.x, sa.y, sb.x, sb.y);
}

// Orders a and b as lo <= hi and clamps them to [min, max]; false when the
// range lies wholly outside.
bool ClampRange(int16_t a, int16_t b, int16_t min, int16_t max, int16_t& lo, int16_t& hi) {
  lo = a < b ? a : b;
  hi = a < b ? b : a;
  if (lo > max || hi < min) return false;
  if (lo < min) lo = min;
  if (hi > max) hi = max;
  return true;
}

// Moves the pen by (dx, dy); returns the start and end points of that move.
void AdvancePen(Driver& d, int16_t dx, int16_t dy, Point16& p0, Point16& p1) {
  p0 = d.state.pen;
  p1 = Point16{Add16(p0.x, dx), Add16(p0.y, dy)};
  d.state.pen = p1;
}

}  // namespace

void MoveTo(Driver& d, int16_t x, int16_t y) { d.state.pen = Point16{x, y}; }

void MoveRel(Driver& d, int16_t dx, int16_t dy) {
  d.state.pen = Point16{Add16(d.state.pen.x, dx), Add16(d.state.pen.y, dy)};
}

void Line(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  MoveTo(d, x1, y1);
  LineRel(d, Sub16(x2, x1), Sub16(y2, y1));
}

void LineRel(Driver& d, int16_t dx, int16_t dy) {
  Point16 p0, p1;
  AdvancePen(d, dx, dy, p0, p1);
  const ClipWindow& w = d.state.clipWindow;

  // Axis-parallel lines are clipped by comparison and clamping alone.
  int16_t lo, hi;
  if (dx == 0) {
    const int16_t x = p0.x;
    if (x < w.xMin || x > w.xMax || !ClampRange(p0.y, p1.y, w.yMin, w.yMax, lo, hi)) return;
    EmitSolidLine(d, Point16{x, lo}, Point16{x, hi});
    return;
  }
  if (dy == 0) {
    const int16_t y = p0.y;
    if (y < w.yMin || y > w.yMax || !ClampRange(p0.x, p1.x, w.xMin, w.xMax, lo, hi)) return;
    EmitSolidLine(d, Point16{lo, y}, Point16{hi, y});
    return;
  }
  if (!ClipSegment(w, p0, p1)) return;
  EmitSolidLine(d, p0, p1);
}

void DottedLine(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  MoveTo(d, x1, y1);
  DottedLineRel(d, Sub16(x2, x1), Sub16(y2, y1));
}

// No axis-parallel shortcut, and the ends are never reordered: the pattern
// starts at the (clipped) first point of the segment.
void DottedLineRel(Driver& d, int16_t dx, int16_t dy) {
  Point16 p0, p1;
  AdvancePen(d, dx, dy, p0, p1);
  if (!ClipSegment(d.state.clipWindow, p0, p1)) return;
  const Point16 s0 = MapToScreen(d, p0.x, p0.y);
  const Point16 s1 = MapToScreen(d, p1.x, p1.y);
  if (s0 == s1) {
    EmitPoint(d, s0.x, s0.y);
    return;
  }
  EmitPatternedLine(d, s0.x, s0.y, s1.x, s1.y);
}

}  // namespace vidi
