#include "fill/traces.h"

#include "driver/arith.h"
#include "fill/span_fill.h"
#include "geometry/boxes.h"
#include "geometry/circles.h"
#include "geometry/lines.h"
#include "geometry/view.h"

namespace vidi {

namespace {

constexpr int kLengthPasses = 8;

// Magnitude of a 16-bit difference as an unsigned word: -32768 gives 32768.
uint16_t Magnitude(int16_t v) { return static_cast<uint16_t>(Abs16(v)); }

int16_t Sign(int16_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

int16_t Min16(int16_t a, int16_t b) { return a < b ? a : b; }
int16_t Max16(int16_t a, int16_t b) { return a > b ? a : b; }

// a / l rounded to nearest, halves up; l >= 1.
uint32_t DivRounded(uint32_t a, uint32_t l) {
  uint32_t q = a / l;
  if (2 * (a % l) >= l) ++q;
  return q;
}

// One component of the general side offset: sign * (R(w * m, l) >> 1). For
// in-range traces the rounded quotient is below 2 * 32768; the truncation to 16
// bits only matters for inputs no trace produces.
int16_t SideComponent(int16_t sign, uint16_t w, uint16_t m, uint16_t l) {
  const int16_t v = static_cast<int16_t>(static_cast<uint16_t>(DivRounded(MulU32(w, m), l) >> 1));
  return sign < 0 ? Neg16(v) : v;
}

// The diagonal offset: w * 0.7071 rounded to nearest, halved with truncation.
int16_t DiagonalOffset(uint16_t w) {
  return static_cast<int16_t>((MulU32(w, 7071) + 5000) / 10000 >> 1);
}

struct Corners {
  Point16 a, b, c, dd;
};

Corners CornersOf(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t sx, int16_t sy) {
  return Corners{Point16{Add16(x1, sx), Add16(y1, sy)}, Point16{Sub16(x1, sx), Sub16(y1, sy)},
                 Point16{Add16(x2, sx), Add16(y2, sy)}, Point16{Sub16(x2, sx), Sub16(y2, sy)}};
}

// The window and corners the reject test and the span fill work in. At zoom 1
// they are the logical ones. At another zoom they are on the screen, relative to
// the origin: each offset from the window's corner taken to the zoom as
// MapToScreen takes a point in the window, and rounded down for a point before
// the corner; so the band is filled in pixels, where its outline and round ends
// are drawn.
struct Frame {
  ClipWindow window;
  Corners corners;
};

int16_t ZoomedOffset(Driver& d, int16_t v, int16_t from) {
  const int32_t offset = static_cast<int32_t>(v) - from;
  if (offset >= 0) return ZoomLookup(d, static_cast<uint16_t>(offset));
  const int32_t z = d.state.zoom;
  return static_cast<int16_t>(-((z - 1 - offset) / z));
}

void TakeToTheZoom(Driver& d, Frame& f) {
  const ClipWindow& w = d.state.clipWindow;
  f.window = ClipWindow{0, 0, ZoomedOffset(d, w.xMax, w.xMin), ZoomedOffset(d, w.yMax, w.yMin)};
  Corners& k = f.corners;
  for (Point16* p : {&k.a, &k.b, &k.c, &k.dd}) *p = Point16{ZoomedOffset(d, p->x, w.xMin), ZoomedOffset(d, p->y, w.yMin)};
}

// Whether the band lies wholly beside the window or wholly outside the rows the
// span table covers.
bool Rejected(const Frame& f, int16_t originY) {
  const Corners& k = f.corners;
  const int16_t xLo = Min16(Min16(k.a.x, k.b.x), Min16(k.c.x, k.dd.x));
  const int16_t xHi = Max16(Max16(k.a.x, k.b.x), Max16(k.c.x, k.dd.x));
  const int16_t yLo = Min16(Min16(k.a.y, k.b.y), Min16(k.c.y, k.dd.y));
  const int16_t yHi = Max16(Max16(k.a.y, k.b.y), Max16(k.c.y, k.dd.y));
  const ClipWindow& w = f.window;
  return xLo > w.xMax || xHi < w.xMin || yLo > ComputeSpanYMax(w, originY) || yHi < w.yMin;
}

// Parallel lines from both long sides inwards, one diagonal step a pass, then the
// centre line. Both components of the offset have the same size, so |sy| passes
// bring it to zero; the body always runs once.
void FillDiagonal(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t sx,
                  int16_t sy) {
  const int16_t tx = Neg16(Sign(sx));
  const int16_t ty = Neg16(Sign(sy));
  const uint16_t passes = sy == 0 ? 1 : Magnitude(sy);
  for (uint16_t pass = 0; pass < passes; ++pass) {
    Line(d, Sub16(x1, sx), Sub16(Sub16(y1, sy), ty), Sub16(Sub16(x2, sx), tx), Sub16(y2, sy));
    Line(d, Sub16(x1, sx), Sub16(y1, sy), Sub16(x2, sx), Sub16(y2, sy));
    Line(d, Add16(Add16(x1, sx), tx), Add16(y1, sy), Add16(x2, sx), Add16(Add16(y2, sy), ty));
    Line(d, Add16(x1, sx), Add16(y1, sy), Add16(x2, sx), Add16(y2, sy));
    sx = Add16(sx, tx);
    sy = Add16(sy, ty);
  }
  Line(d, x1, y1, x2, y2);
}

// The span fill of the band in its frame, the clip window being the frame's for
// as long as it runs (at zoom 1 the window itself).
void FillGeneral(Driver& d, const Frame& f) {
  const ClipWindow logical = d.state.clipWindow;
  d.state.clipWindow = f.window;
  const Corners& k = f.corners;
  ResetSpanTable(d);
  WalkEdgeStepped(d, k.a.x, k.a.y, k.c.x, k.c.y);
  WalkEdgeStepped(d, k.a.x, k.a.y, k.b.x, k.b.y);
  WalkEdgeStepped(d, k.b.x, k.b.y, k.dd.x, k.dd.y);
  WalkEdgeStepped(d, k.c.x, k.c.y, k.dd.x, k.dd.y);
  EmitSpansDirect(d);
  d.state.clipWindow = logical;
}

enum class Case { Horizontal, Vertical, Diagonal, General };

void Draw(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width, uint8_t style) {
  // A negative width is drawn as width 0: the arithmetic half width and the
  // unsigned products would otherwise disagree about its size.
  if (width < 0) width = 0;
  const uint16_t w = static_cast<uint16_t>(width) | 1u;
  const int16_t h = static_cast<int16_t>(w >> 1);
  const int16_t dx = Sub16(x2, x1);
  const int16_t dy = Sub16(y2, y1);
  const uint16_t mx = Magnitude(dx);
  const uint16_t my = Magnitude(dy);

  Case kind;
  int16_t sx = 0;
  int16_t sy = 0;
  if (dy == 0) {
    kind = Case::Horizontal;
    sy = h;
  } else if (dx == 0) {
    kind = Case::Vertical;
    sx = Neg16(h);
  } else if (mx == my) {
    kind = Case::Diagonal;
    const int16_t o = DiagonalOffset(w);
    sx = dy > 0 ? o : Neg16(o);
    sy = dx < 0 ? o : Neg16(o);
  } else {
    kind = Case::General;
    const uint16_t l = TraceLength(dx, dy);
    sx = SideComponent(Sign(dy), w, my, l);
    sy = SideComponent(Neg16(Sign(dx)), w, mx, l);
  }
  const Corners k = CornersOf(x1, y1, x2, y2, sx, sy);
  Frame frame{d.state.clipWindow, k};
  if (d.state.zoom != 1) TakeToTheZoom(d, frame);
  if ((kind == Case::Diagonal || kind == Case::General) && Rejected(frame, d.state.origin.y)) return;

  if (style == 0) {
    Line(d, k.a.x, k.a.y, k.b.x, k.b.y);
    Line(d, k.a.x, k.a.y, k.c.x, k.c.y);
    Line(d, k.dd.x, k.dd.y, k.b.x, k.b.y);
    Line(d, k.dd.x, k.dd.y, k.c.x, k.c.y);
    return;
  }
  switch (kind) {
    case Case::Horizontal:
    case Case::Vertical:
      FillBox(d, Min16(k.a.x, k.dd.x), Min16(k.a.y, k.dd.y), Max16(k.a.x, k.dd.x),
              Max16(k.a.y, k.dd.y));
      break;
    case Case::Diagonal:
      FillDiagonal(d, x1, y1, x2, y2, sx, sy);
      break;
    case Case::General:
      FillGeneral(d, frame);
      break;
  }
  const int16_t r = static_cast<int16_t>(w >> 1);
  if (style == 2 && r >= 2) {
    Circle(d, x2, y2, r, r, 1);
    Circle(d, x1, y1, r, r, 1);
  }
}

}  // namespace

// The sums and quotients are formed in 32 bits. Up to 21845 units in either axis
// they fit 16 bits and the result is that of the 16-bit iteration; beyond, where
// the 16-bit sum would wrap and the next division overflow, the iteration goes on
// with the true values and still approaches the length.
uint16_t TraceLength(int16_t dx, int16_t dy) {
  const uint16_t mx = Magnitude(dx);
  const uint16_t my = Magnitude(dy);
  const uint32_t n = MulU32(mx, mx) + MulU32(my, my);
  uint32_t g = mx > my ? mx : my;
  for (int pass = 0; pass < kLengthPasses; ++pass) {
    if (g == 0) g = 1;
    const uint32_t next = (g + DivRounded(n, g)) >> 1;
    if (next == g) break;
    g = next;
  }
  if (g == 0) g = 1;
  return g > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(g);
}

void Trace(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width, uint8_t style) {
  Draw(d, x1, y1, x2, y2, width, style);
  d.state.pen = Point16{x2, y2};
}

void TraceRel(Driver& d, int16_t dx, int16_t dy, int16_t width, uint8_t style) {
  const Point16 p = d.state.pen;
  Trace(d, p.x, p.y, Add16(p.x, dx), Add16(p.y, dy), width, style);
}

}  // namespace vidi
