#include "geometry/circles.h"

#include "controller/commands.h"
#include "driver/arith.h"
#include "fill/traces.h"
#include "geometry/lines.h"
#include "geometry/view.h"

namespace vidi {

namespace {

// Shape kinds: which axis carries the straight part.
enum class Kind : uint8_t { Circle = 0, Horizontal = 1, Vertical = 0xFF };

// The midpoint circle walk over the octant from (0, r) to the diagonal. visit(x, y)
// runs for each octant point; onStepDown(x, y) runs when the decision value says y
// is about to drop, before it does. All values wrap in 16 bits. The loop ends
// because x rises by one each pass while y never rises, and x < y <= 32767 keeps x
// from wrapping.
template <class Visit, class StepDown>
void MidpointWalk(int16_t r, Visit visit, StepDown onStepDown) {
  int16_t x = 0;
  int16_t y = r;
  int16_t e = 1;
  int16_t dv = Sub16(1, r);
  int16_t s = Sub16(1, Mul16(2, r));
  for (;;) {
    visit(x, y);
    e = Add16(e, 2);
    if (dv < 0) {
      s = Add16(s, 2);
      dv = Add16(dv, e);
    } else {
      onStepDown(x, y);
      s = Add16(s, 4);
      dv = Add16(dv, s);
      y = Sub16(y, 1);
    }
    x = Add16(x, 1);
    if (x < y) continue;
    if (x == y) visit(x, y);
    return;
  }
}

// Plots the eight symmetric points of the octant point (a, b) around the pen, the
// right (or lower) half shifted by (sx, sy) and the other half by (-sx, -sy).
void PlotOctants(Driver& d, int16_t a, int16_t b, int16_t sx, int16_t sy) {
  const int16_t na = Neg16(a);
  const int16_t nb = Neg16(b);
  const int16_t nsx = Neg16(sx);
  const int16_t nsy = Neg16(sy);
  PlotRelativePoint(d, Add16(a, sx), Add16(b, sy));
  PlotRelativePoint(d, Add16(b, sx), Add16(a, sy));
  PlotRelativePoint(d, Add16(b, sx), Add16(na, nsy));
  PlotRelativePoint(d, Add16(nb, nsx), Add16(na, nsy));
  PlotRelativePoint(d, Add16(nb, nsx), Add16(a, sy));
  PlotRelativePoint(d, Add16(a, sx), Add16(nb, nsy));
  PlotRelativePoint(d, Add16(na, nsx), Add16(nb, nsy));
  PlotRelativePoint(d, Add16(na, nsx), Add16(b, sy));
}

// Two horizontal lines, at rows cy + dy and cy - dy, each from cx - half to cx + half.
void SpanPair(Driver& d, int16_t cx, int16_t cy, int16_t dy, int16_t half) {
  const int16_t left = Sub16(cx, half);
  const int16_t right = Add16(cx, half);
  Line(d, left, Add16(cy, dy), right, Add16(cy, dy));
  Line(d, left, Sub16(cy, dy), right, Sub16(cy, dy));
}

void Outline(Driver& d, int16_t cx, int16_t cy, Kind kind, int16_t r, int16_t len) {
  if (kind == Kind::Horizontal) {
    Line(d, Sub16(cx, len), Add16(cy, r), Add16(cx, len), Add16(cy, r));
    Line(d, Sub16(cx, len), Sub16(cy, r), Add16(cx, len), Sub16(cy, r));
  } else if (kind == Kind::Vertical) {
    Line(d, Add16(cx, r), Sub16(cy, len), Add16(cx, r), Add16(cy, len));
    Line(d, Sub16(cx, r), Sub16(cy, len), Sub16(cx, r), Add16(cy, len));
  }
  SyncAttributes(d);
  d.state.pen = Point16{cx, cy};
  const int16_t sx = kind == Kind::Horizontal ? len : 0;
  const int16_t sy = kind == Kind::Vertical ? len : 0;
  MidpointWalk(
      r, [&](int16_t a, int16_t b) { PlotOctants(d, a, b, sx, sy); }, [](int16_t, int16_t) {});
}

// A filled circle as span pairs. The offsets are scaled up by the zoom here because
// Line scales them down again: the disc keeps about r pixels on the screen.
void FilledCircle(Driver& d, int16_t cx, int16_t cy, int16_t r) {
  const uint16_t k = d.state.zoom;
  auto scaled = [k](int16_t v) { return static_cast<int16_t>(MulU16(static_cast<uint16_t>(v), k)); };
  MidpointWalk(
      r, [&](int16_t x, int16_t y) { SpanPair(d, cx, cy, scaled(x), scaled(y)); },
      [&](int16_t x, int16_t y) { SpanPair(d, cx, cy, scaled(y), scaled(x)); });
}

}  // namespace

void Circle(Driver& d, int16_t cx, int16_t cy, int16_t rx, int16_t ry, uint8_t fill) {
  d.state.pen = Point16{cx, cy};
  const ClipWindow& w = d.state.clipWindow;
  if (Sub16(cx, rx) > w.xMax || Add16(cx, rx) < w.xMin || Sub16(cy, ry) > w.yMax ||
      Add16(cy, ry) < w.yMin)
    return;

  const uint16_t ux = static_cast<uint16_t>(rx);
  const uint16_t uy = static_cast<uint16_t>(ry);
  const Kind kind = ux == uy ? Kind::Circle : ux > uy ? Kind::Horizontal : Kind::Vertical;
  const int16_t big = ux >= uy ? rx : ry;
  const int16_t r = ux >= uy ? ry : rx;
  if (big == 0 || r == 0) return;
  // A negative half-extent describes no shape: it is drawn like a zero one.
  if (rx < 0 || ry < 0) return;
  const int16_t len = Sub16(big, r);

  if (fill == 0) {
    Outline(d, cx, cy, kind, r, len);
    return;
  }
  const int16_t width = Add16(Mul16(2, r), 1);
  if (kind == Kind::Horizontal) {
    Trace(d, Sub16(cx, len), cy, Add16(cx, len), cy, width, 2);
  } else if (kind == Kind::Vertical) {
    Trace(d, cx, Sub16(cy, len), cx, Add16(cy, len), width, 2);
  } else {
    FilledCircle(d, cx, cy, r);
  }
}

void CircleRel(Driver& d, int16_t dx, int16_t dy, int16_t rx, int16_t ry, uint8_t fill) {
  Circle(d, Add16(d.state.pen.x, dx), Add16(d.state.pen.y, dy), rx, ry, fill);
}

}  // namespace vidi
