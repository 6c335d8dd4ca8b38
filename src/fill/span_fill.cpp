#include "fill/span_fill.h"

#include <utility>

#include "controller/commands.h"
#include "driver/arith.h"
#include "geometry/lines.h"

namespace vidi {
namespace {

struct Span {
  int16_t xmin;
  int16_t xmax;
};

FarPtr RowPtr(const DriverState& s, int32_t i) {
  return Advance(s.workBuffer, static_cast<uint16_t>(i * kSpanRowBytes));
}

Span ReadRow(Driver& d, int32_t i) {
  const FarPtr p = RowPtr(d.state, i);
  return Span{static_cast<int16_t>(d.platform.memory.Read16(p)),
              static_cast<int16_t>(d.platform.memory.Read16(Advance(p, 2)))};
}

void WriteXMin(Driver& d, int32_t i, int16_t x) { d.platform.memory.Write16(RowPtr(d.state, i), static_cast<uint16_t>(x)); }
void WriteXMax(Driver& d, int32_t i, int16_t x) {
  d.platform.memory.Write16(Advance(RowPtr(d.state, i), 2), static_cast<uint16_t>(x));
}

// Rows the table can be read and written at: none without a WorkBuffer (it may
// have been released since the last reset), otherwise those the reset marked.
int32_t UsableRows(const DriverState& s) { return s.workBuffer.segment == 0 ? 0 : s.spanRows; }

// A row is empty when its extent misses the window. A row that still holds both
// markers is empty too: for a window reaching the ends of the 16-bit range the
// markers wrap and would otherwise read as a span that was never recorded.
bool RowEmpty(const ClipWindow& w, Span r) {
  if (r.xmin == Add16(w.xMax, 2) && r.xmax == Sub16(w.xMin, 2)) return true;
  return r.xmin > w.xMax || r.xmax < w.xMin;
}

// WidenSpan for the walkers' 32-bit coordinates, which always lie between the
// 16-bit ends of the edge walked.
void Record(Driver& d, int32_t x, int32_t y) { WidenSpan(d, static_cast<int16_t>(x), static_cast<int16_t>(y)); }

}  // namespace

int16_t ComputeSpanYMax(const ClipWindow& w, int16_t originY) {
  int16_t t = Add16(Sub16(w.yMax, w.yMin), originY);
  if (t > static_cast<int16_t>(kScreenMaxY)) t = static_cast<int16_t>(kScreenMaxY);
  return Add16(Sub16(t, originY), w.yMin);
}

// The row count is the true value of SpanYMax - yMin + 1. Without a WorkBuffer,
// or when that count is below 1, no row is kept; above 8192 only the first 8192
// rows, those inside the 32768-byte block, are kept. WidenSpan ignores rows
// beyond the ones kept, so nothing outside the block is ever written or drawn.
void ResetSpanTable(Driver& d) {
  DriverState& s = d.state;
  s.spanYMax = ComputeSpanYMax(s.clipWindow, s.origin.y);
  int32_t n = static_cast<int32_t>(s.spanYMax) - s.clipWindow.yMin + 1;
  if (s.workBuffer.segment == 0 || n < 1) n = 0;
  if (n > kMaxSpanRows) n = kMaxSpanRows;
  s.spanRows = static_cast<int16_t>(n);

  const int16_t emptyMin = Add16(s.clipWindow.xMax, 2);
  const int16_t emptyMax = Sub16(s.clipWindow.xMin, 2);
  for (int32_t i = 0; i < n; ++i) {
    WriteXMin(d, i, emptyMin);
    WriteXMax(d, i, emptyMax);
  }
}

void WidenSpan(Driver& d, int16_t x, int16_t y) {
  const DriverState& s = d.state;
  if (y > s.spanYMax || y < s.clipWindow.yMin) return;
  const int32_t i = static_cast<int32_t>(y) - s.clipWindow.yMin;
  if (i >= UsableRows(s)) return;
  const Span r = ReadRow(d, i);
  if (x < r.xmin) WriteXMin(d, i, x);
  if (x > r.xmax) WriteXMax(d, i, x);
}

// Deltas, decision value and loop counters are 32-bit: edges of any length, up
// to the full 16-bit range, walk the true line and every loop ends.
void WalkEdgeStepped(Driver& d, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  const int32_t dx = static_cast<int32_t>(x1) - x0;
  const int32_t dy = static_cast<int32_t>(y1) - y0;
  const int32_t mx = dx < 0 ? -dx : dx;
  const int32_t my = dy < 0 ? -dy : dy;
  int32_t ax = x0, ay = y0, bx = x1, by = y1;

  if (mx == my) {
    const int32_t s = dx == dy ? 1 : -1;
    if (by < ay) {
      ax = x1, ay = y1, bx = x0, by = y0;
    }
    for (int32_t x = ax, y = ay; y <= by; x += s, ++y) Record(d, x, y);
    return;
  }
  if (mx > my) {
    int32_t e = 2 * my - mx;
    const int32_t i1 = 2 * my;
    const int32_t i2 = 2 * my - 2 * mx;
    if (ax > bx) {
      ax = x1, ay = y1, bx = x0, by = y0;
    }
    const int32_t sy = ay <= by ? 1 : -1;
    for (int32_t x = ax, y = ay;;) {
      Record(d, x, y);
      if (x >= bx) break;
      ++x;
      if (e > 0) {
        y += sy;
        e += i2;
      } else {
        e += i1;
      }
    }
    return;
  }
  int32_t e = 2 * mx - my;
  const int32_t i1 = 2 * mx;
  const int32_t i2 = 2 * mx - 2 * my;
  if (ay > by) {
    ax = x1, ay = y1, bx = x0, by = y0;
  }
  const int32_t sx = ax <= bx ? 1 : -1;
  for (int32_t x = ax, y = ay;;) {
    Record(d, x, y);
    if (y >= by) break;
    ++y;
    if (e > 0) {
      x += sx;
      e += i2;
    } else {
      e += i1;
    }
  }
}

// The arithmetic is the driver's 16-bit one (wrapping differences, a 32-bit
// product and sum, a truncating division that cannot trap); only the loop
// counter is 32-bit so that a walk ending at 32767 stops.
void WalkEdgeRounded(Driver& d, int16_t ax, int16_t ay, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  const int16_t mx = Abs16(Sub16(x1, x0));
  const int16_t my = Abs16(Sub16(y1, y0));
  // Abs16 leaves -32768 negative; compare the magnitudes as unsigned words.
  const bool yMajor = static_cast<uint16_t>(mx) <= static_cast<uint16_t>(my);

  if (yMajor) {
    if (y1 < y0) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    const int16_t D = Sub16(x1, x0);
    int16_t M = Sub16(y1, y0);
    if (M == 0) M = 1;
    const int32_t half = static_cast<uint16_t>(M) >> 1;
    for (int32_t y = y0; y <= y1; ++y) {
      const int16_t k = Sub16(static_cast<int16_t>(y), y0);
      const int16_t x = Add16(x0, S16(static_cast<uint32_t>(DivTrunc32(MulS32(k, D) + half, M))));
      WidenSpan(d, Add16(ax, x), Add16(ay, static_cast<int16_t>(y)));
    }
    return;
  }
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int16_t D = Sub16(y1, y0);
  const int16_t M = Sub16(x1, x0);
  const int32_t half = static_cast<uint16_t>(M) >> 1;
  for (int32_t x = x0; x <= x1; ++x) {
    const int16_t k = Sub16(static_cast<int16_t>(x), x0);
    const int16_t y = Add16(y0, S16(static_cast<uint32_t>(DivTrunc32(MulS32(k, D) + half, M))));
    WidenSpan(d, Add16(ax, static_cast<int16_t>(x)), Add16(ay, y));
  }
}

void EmitSpansClipped(Driver& d) {
  const int32_t n = UsableRows(d.state);
  for (int32_t i = 0; i < n; ++i) {
    const Span r = ReadRow(d, i);
    if (RowEmpty(d.state.clipWindow, r)) continue;
    const int16_t y = Add16(d.state.clipWindow.yMin, static_cast<int16_t>(i));
    Line(d, r.xmin, y, r.xmax, y);
  }
}

void EmitSpansDirect(Driver& d) {
  const int32_t n = UsableRows(d.state);
  for (int32_t i = 0; i < n; ++i) {
    const DriverState& s = d.state;
    const ClipWindow& w = s.clipWindow;
    const Span r = ReadRow(d, i);
    if (RowEmpty(w, r)) continue;
    const int16_t l = r.xmin > w.xMin ? r.xmin : w.xMin;
    const int16_t h = r.xmax < w.xMax ? r.xmax : w.xMax;
    int16_t sl = Add16(Sub16(l, w.xMin), s.origin.x);
    int16_t sr = Add16(Sub16(h, w.xMin), s.origin.x);
    if (sl > static_cast<int16_t>(kScreenMaxX) || sr < 0) continue;
    if (sl < 0) sl = 0;
    if (sr > static_cast<int16_t>(kScreenMaxX)) sr = static_cast<int16_t>(kScreenMaxX);
    const int16_t sy = Add16(s.origin.y, static_cast<int16_t>(i));
    EmitLine(d, sl, sy, sr, sy);
  }
}

}  // namespace vidi
