#include "fill/arc_band.h"

#include "driver/arith.h"
#include "fill/int_math.h"
#include "fill/span_fill.h"

namespace vidi {
namespace {

enum class Side { Right, Left, None };

// The side of the vertical line through the centre both rays lie on.
Side SideOf(Point16 u, Point16 v) {
  if (u.x > 0) return v.x >= 0 ? Side::Right : Side::None;
  if (u.x < 0) return v.x <= 0 ? Side::Left : Side::None;
  if (v.x > 0) return Side::Right;
  if (v.x < 0) return Side::Left;
  return u.y > v.y ? Side::Left : Side::Right;
}

// x of the circle with squared radius s at row y, on the band's side.
int16_t HalfChord(uint32_t s, int16_t y, Side side) {
  const uint16_t g = IntSqrt(s - static_cast<uint32_t>(MulS32(y, y)));
  return side == Side::Right ? static_cast<int16_t>(g) : Neg16(static_cast<int16_t>(g));
}

uint32_t Square(int16_t rho) { return MulU32(static_cast<uint16_t>(rho), static_cast<uint16_t>(rho)); }

// The corner on the ray (ray, its length) at radius rho, relative to the centre.
Point16 Corner(Point16 ray, uint16_t length, int16_t rho, Side side) {
  const int16_t y = ScaleRounded(ray.y, static_cast<uint16_t>(rho), length);
  return Point16{HalfChord(Square(rho), y, side), y};
}

// One point of the arc of radius rho in every row from ya to yb.
void WalkArc(Driver& d, int16_t cx, int16_t cy, int16_t rho, int16_t ya, int16_t yb, Side side) {
  const uint32_t s = Square(rho);
  if (yb < ya) {
    const int16_t t = ya;
    ya = yb;
    yb = t;
  }
  for (int32_t y = ya; y <= yb; ++y) {
    const int16_t row = static_cast<int16_t>(y);
    WidenSpan(d, Add16(cx, HalfChord(s, row, side)), Add16(cy, row));
  }
}

}  // namespace

// A negative width gives an outer radius below the inner one; the band is then
// the ring between the two, walked the same way.
void FillArcBand(Driver& d, int16_t cx, int16_t cy, int16_t px, int16_t py, int16_t qx, int16_t qy, int16_t r,
                 int16_t width) {
  const int16_t w = static_cast<int16_t>(width | 1);
  if (r <= 0) return;
  const int16_t R = Sub16(Add16(r, w), 1);
  if (R <= 0) return;

  const ClipWindow& win = d.state.clipWindow;
  if (Sub16(cx, R) > win.xMax || Add16(cx, R) < win.xMin || Sub16(cy, R) > win.yMax || Add16(cy, R) < win.yMin)
    return;

  const Point16 u{Sub16(px, cx), Sub16(py, cy)};
  const Point16 v{Sub16(qx, cx), Sub16(qy, cy)};
  const Side side = SideOf(u, v);
  if (side == Side::None) return;

  d.state.spanYMax = ComputeSpanYMax(d.state.clipWindow, d.state.origin.y);
  const uint16_t lu = Hypot(u.x, u.y);
  const uint16_t lv = Hypot(v.x, v.y);
  const Point16 pin = Corner(u, lu, r, side);
  const Point16 qin = Corner(v, lv, r, side);
  const Point16 pout = Corner(u, lu, R, side);
  const Point16 qout = Corner(v, lv, R, side);

  ResetSpanTable(d);
  WalkEdgeRounded(d, cx, cy, pin.x, pin.y, pout.x, pout.y);
  WalkEdgeRounded(d, cx, cy, qin.x, qin.y, qout.x, qout.y);
  WalkArc(d, cx, cy, r, pin.y, qin.y, side);
  WalkArc(d, cx, cy, R, pout.y, qout.y, side);
  EmitSpansClipped(d);
}

}  // namespace vidi
