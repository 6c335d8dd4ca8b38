// The span table and its two fill passes, called directly on a loaded driver
// after the display is open: the rows recorded are read back from the
// WorkBuffer, the commands the passes send are collected from the board.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/e2e.h"
#include "fill/span_fill.h"

namespace vidi {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using Spans = std::map<int, std::pair<int, int>>;  // logical y -> (xmin, xmax)
using Points = std::vector<std::pair<int, int>>;
using Commands = std::vector<std::string>;

using test::Pt;

// The horizontal line a span row is drawn as.
std::string Span(int x1, int x2, int y) { return test::Ln(x1, y, x2, y); }

// The extent per row of a set of points, each moved by (dx, dy).
Spans SpansOf(const Points& points, int dx = 0, int dy = 0) {
  Spans s;
  for (auto [px, py] : points) {
    const int x = px + dx, y = py + dy;
    auto it = s.find(y);
    if (it == s.end()) {
      s[y] = {x, x};
    } else {
      it->second.first = std::min(it->second.first, x);
      it->second.second = std::max(it->second.second, x);
    }
  }
  return s;
}

// These call the span table's routines directly: the native driver only (the
// x86 run leaves them out).
class SpanFill : public ::testing::Test {
 protected:
  // A fresh machine: opens the full screen, sends the attributes once, runs
  // `setup`, and from then on collects every controller command.
  void Open(const std::string& setup = "") {
    commands_.clear();
    e_ = std::make_unique<test::Emulation>();
    e_->Run(std::string(test::kOpenFullScreen) + "LineRel 0 0\n" + setup);
    e_->machine().board().SetCommandObserver([this](const std::vector<uint16_t>& words) {
      std::string line;
      for (uint16_t w : words) line += (line.empty() ? "" : " ") + std::to_string(w);
      commands_.push_back(line);
    });
  }

  Driver& d() { return e_->machine().driver(); }
  HostMemory& memory() { return e_->machine().memory(); }
  std::pair<int, int> pen() { return {d().state.pen.x, d().state.pen.y}; }

  std::pair<int, int> Slot(int i) {
    const FarPtr p = Advance(d().state.workBuffer, static_cast<uint16_t>(4 * i));
    return {static_cast<int16_t>(memory().Read16(p)), static_cast<int16_t>(memory().Read16(Advance(p, 2)))};
  }

  // Every row of the table that no longer holds the two empty markers.
  Spans Recorded() {
    const ClipWindow& w = d().state.clipWindow;
    const std::pair<int, int> empty{static_cast<int16_t>(w.xMax + 2), static_cast<int16_t>(w.xMin - 2)};
    Spans s;
    for (int i = 0; i < d().state.spanRows; ++i)
      if (Slot(i) != empty) s[w.yMin + i] = Slot(i);
    return s;
  }

  Commands Take() { return std::exchange(commands_, {}); }

  // Fills the whole WorkBuffer with 0xA5 so that every write shows.
  void Poison() {
    for (uint32_t i = 0; i < 32768; ++i) memory().At(Linear(d().state.workBuffer) + i) = 0xA5;
  }

  std::unique_ptr<test::Emulation> e_;
  Commands commands_;
};

TEST_F(SpanFill, ResetSetsSpanYMaxAndRowCount) {
  struct Case {
    const char* setup;
    int spanYMax;
    int rows;
  } cases[] = {
      {"", 1023, 1024},
      {"SetOrigin 0 100\n", 923, 924},
      {"SetClipWindow 0 500 1023 900\n", 900, 401},
      {"SetClipWindow 0 500 1023 900\nSetOrigin 0 700\n", 823, 324},
      {"SetClipWindow 0 500 1023 900\nSetOrigin 0 -300\n", 900, 401},
      {"SetZoom 4\nSetOrigin 0 100\n", 923, 924},
      // Out of range: no row below a count of one, the first 8192 above 8192.
      {"SetClipWindow 0 10 1023 5\n", 5, 0},
      {"SetOrigin 0 2000\n", -977, 0},
      {"SetClipWindow 0 -20000 1023 20000\nSetOrigin 0 -30000\n", 11023, 8192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    Open(c.setup);
    d().state.spanYMax = 12345;  // the reset computes it itself
    EXPECT_EQ(ComputeSpanYMax(d().state.clipWindow, d().state.origin.y), c.spanYMax);
    ResetSpanTable(d());
    EXPECT_EQ(d().state.spanYMax, c.spanYMax);
    EXPECT_EQ(d().state.spanRows, c.rows);
  }
}

TEST_F(SpanFill, ResetEmptiesItsRowsOnlyAndNothingIsDrawn) {
  Open("SetClipWindow 10 500 200 900\nSetOrigin 0 700\nMoveTo 3 4\n");
  Poison();
  ResetSpanTable(d());
  for (int i = 0; i < 324; ++i) ASSERT_EQ(Slot(i), std::make_pair(202, 8)) << i;
  EXPECT_EQ(Slot(324), std::make_pair(-23131, -23131));  // 0xA5A5: untouched
  EmitSpansDirect(d());
  EmitSpansClipped(d());
  EXPECT_THAT(Take(), IsEmpty());
  EXPECT_EQ(pen(), std::make_pair(3, 4));
}

// Windows and origins the table cannot hold, and a released WorkBuffer:
// nothing is written outside the 32768-byte block and no unrecorded row is drawn.
TEST_F(SpanFill, NothingOutsideTheBlockIsWrittenOrDrawn) {
  struct Case {
    const char* name;
    const char* setup;
    Points points;
    Commands expected;
  } cases[] = {
      {"no work buffer", "CloseDisplay\nSetClipWindow 0 0 1023 1023\n", {{5, 0}, {7, 100}}, {}},
      {"yMax below yMin", "SetClipWindow 0 10 1023 5\n", {{5, 5}, {7, 10}}, {}},
      {"origin below the screen", "SetOrigin 0 2000\n", {{5, -977}, {7, 0}}, {}},
      // Rows from -20000 on; the 8193rd row, y = -11808, is not kept.
      {"more than 8192 rows", "SetClipWindow 0 -20000 1023 20000\nSetOrigin 0 -30000\n",
       {{5, -11809}, {7, -11808}, {9, 11023}},
       {Span(5, 5, -21809), Pt(5, -21809)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.setup);
    const uint32_t start = Linear(d().state.workBuffer);
    const bool haveBuffer = d().state.workBuffer.segment != 0;
    std::vector<uint32_t> writes;
    memory().AttachWriteLog(&writes);
    ResetSpanTable(d());
    for (auto [x, y] : c.points) WidenSpan(d(), static_cast<int16_t>(x), static_cast<int16_t>(y));
    EmitSpansDirect(d());
    EmitSpansClipped(d());
    memory().AttachWriteLog(nullptr);
    if (!haveBuffer) {
      EXPECT_THAT(writes, IsEmpty());
    }
    for (uint32_t a : writes) ASSERT_TRUE(a >= start && a < start + 32768) << a;
    EXPECT_THAT(Take(), ElementsAreArray(c.expected));
  }
}

// One row (y = 5) of window (10, 0)-(200, 100) at origin (30, 40): the empty
// markers are 202 and 8, the row is screen row 45, x maps to x + 20.
TEST_F(SpanFill, RowsKeepTheirExtentAndEmptyRowsAreSkipped) {
  struct Case {
    const char* name;
    std::vector<int> xs;
    std::pair<int, int> slot;
    Commands direct;
    Commands clipped;
  } cases[] = {
      {"one point", {50}, {50, 50}, {Span(70, 70, 45)}, {Pt(70, 45)}},
      {"points in any order", {60, 40, 55}, {40, 60}, {Span(60, 80, 45)}, {Span(60, 80, 45)}},
      {"across xMin", {0, 20, 10}, {0, 20}, {Span(30, 40, 45)}, {Span(30, 40, 45)}},
      {"across xMax", {190, 250}, {190, 250}, {Span(210, 220, 45)}, {Span(210, 220, 45)}},
      {"xMax + 1 sets both", {201}, {201, 201}, {}, {}},
      {"far right keeps the xmin marker", {250, 260}, {202, 260}, {}, {}},
      {"xMin - 1 sets both", {9}, {9, 9}, {}, {}},
      {"far left keeps the xmax marker", {-40, -50}, {-50, 8}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open("SetClipWindow 10 0 200 100\nSetOrigin 30 40\nMoveTo -7 -9\n");
    ResetSpanTable(d());
    for (int x : c.xs) WidenSpan(d(), static_cast<int16_t>(x), 5);
    EXPECT_EQ(Slot(5), c.slot);
    EXPECT_EQ(Recorded().size(), 1u);
    EmitSpansDirect(d());
    EXPECT_THAT(Take(), ElementsAreArray(c.direct));
    EXPECT_EQ(pen(), std::make_pair(-7, -9));
    EmitSpansClipped(d());
    EXPECT_THAT(Take(), ElementsAreArray(c.clipped));
    EXPECT_EQ(pen(), c.clipped.empty() ? std::make_pair(-7, -9) : std::make_pair(c.slot.second, 5));
  }
}

TEST_F(SpanFill, PointsOutsideTheRowsAreIgnored) {
  Open("SetClipWindow 0 500 1023 900\nSetOrigin 0 700\n");  // rows 500 .. 823
  ResetSpanTable(d());
  for (int y : {499, 500, 823, 824, 900, -32768, 32767}) WidenSpan(d(), 7, static_cast<int16_t>(y));
  EXPECT_EQ(Recorded(), (Spans{{500, {7, 7}}, {823, {7, 7}}}));
}

// The direct pass offsets each span by Origin.x, then drops or clamps it at the
// screen's edges. Row y = 3, recorded from 0 to 50 in the full window.
TEST_F(SpanFill, DirectPassClampsToTheScreen) {
  struct Case {
    int originX;
    Commands expected;
  } cases[] = {
      {0, {Span(0, 50, 3)}},       {1000, {Span(1000, 1023, 3)}}, {1023, {Span(1023, 1023, 3)}},
      {1024, {}},                {-30, {Span(0, 20, 3)}},       {-50, {Span(0, 0, 3)}},
      {-51, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.originX);
    Open("SetOrigin " + std::to_string(c.originX) + " 0\n");
    ResetSpanTable(d());
    WidenSpan(d(), 0, 3);
    WidenSpan(d(), 50, 3);
    EmitSpansDirect(d());
    EXPECT_THAT(Take(), ElementsAreArray(c.expected));
  }
}

TEST_F(SpanFill, ClippedPassZoomsTheDirectPassDoesNot) {
  Open("SetZoom 2\n");
  ResetSpanTable(d());
  WalkEdgeStepped(d(), 4, 10, 9, 10);
  WalkEdgeStepped(d(), 4, 11, 4, 11);
  EmitSpansDirect(d());
  EXPECT_THAT(Take(), ElementsAreArray({Span(4, 9, 10), Span(4, 4, 11)}));
  EmitSpansClipped(d());
  EXPECT_THAT(Take(), ElementsAreArray({Span(2, 4, 5), Pt(2, 5)}));
  EXPECT_EQ(pen(), std::make_pair(4, 11));
}

struct EdgeCase {
  const char* name;
  const char* setup;
  int x0, y0, x1, y1;
  Spans expected;
};

TEST_F(SpanFill, WalkEdgeSteppedRecordsEveryPoint) {
  const Spans shallow = SpansOf({{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}});
  const Spans diagonal = SpansOf({{3, 0}, {2, 1}, {1, 2}, {0, 3}});
  const char* wide = "SetClipWindow -32000 0 32000 1023\n";
  const char* top = "SetClipWindow 0 32000 1023 32767\n";  // rows 32000 .. 32767
  const EdgeCase cases[] = {
      {"x-major", "", 0, 0, 5, 2, shallow},
      {"x-major reversed", "", 5, 2, 0, 0, shallow},
      {"x-major falling", "", 0, 2, 5, 0, SpansOf({{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 0}, {5, 0}})},
      {"y-major", "", 0, 0, 2, 5, SpansOf({{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}})},
      {"y-major reversed", "", 2, 5, 0, 0, SpansOf({{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}})},
      {"45 degrees", "", 3, 0, 0, 3, diagonal},
      {"45 degrees reversed", "", 0, 3, 3, 0, diagonal},
      {"single point", "", 4, 4, 4, 4, {{4, {4, 4}}}},
      // Doubled deltas beyond 16 bits: still the true line.
      {"long shallow edge", wide, 0, 0, 20000, 1, {{0, {0, 10000}}, {1, {10001, 20000}}}},
      {"long shallow edge reversed", wide, 20000, 1, 0, 0, {{0, {0, 10000}}, {1, {10001, 20000}}}},
      {"edge wider than 16 bits", wide, -30000, 0, 30000, 1, {{0, {-30000, 0}}, {1, {1, 30000}}}},
      {"45 degrees up to y 32767", top, 0, 32760, 7, 32767,
       SpansOf({{0, 32760}, {1, 32761}, {2, 32762}, {3, 32763}, {4, 32764}, {5, 32765}, {6, 32766}, {7, 32767}})},
      {"y-major up to y 32767", top, 0, 32765, 1, 32767, SpansOf({{0, 32765}, {0, 32766}, {1, 32767}})},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.setup);
    ResetSpanTable(d());
    WalkEdgeStepped(d(), static_cast<int16_t>(c.x0), static_cast<int16_t>(c.y0), static_cast<int16_t>(c.x1),
                    static_cast<int16_t>(c.y1));
    EXPECT_EQ(Recorded(), c.expected);
  }
}

// Every walk is anchored at (10, 10) unless the case says otherwise.
TEST_F(SpanFill, WalkEdgeRoundedRecordsOnePointPerRowOrColumn) {
  const Spans shallow = SpansOf({{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}, 10, 10);
  const EdgeCase cases[] = {
      {"x-major", "", 0, 0, 4, 2, SpansOf({{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}, 10, 10)},
      {"x-major, other rounding", "", 0, 0, 5, 2, shallow},
      {"x-major reversed", "", 5, 2, 0, 0, shallow},
      {"x-major falling", "", 0, 0, 5, -2, SpansOf({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, -1}, {5, -1}}, 10, 10)},
      {"y-major right", "", 0, 0, 1, 2, SpansOf({{0, 0}, {1, 1}, {1, 2}}, 10, 10)},
      {"y-major left misses its end", "", 0, 0, -1, 2, SpansOf({{0, 0}, {0, 1}, {0, 2}}, 10, 10)},
      {"45 degrees is y-major", "", 0, 0, 3, 3, SpansOf({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 10, 10)},
      {"single point", "", 3, 3, 3, 3, {{13, {13, 13}}}},
      {"up to y 32767, anchor (5, 0)", "SetClipWindow 0 32000 1023 32767\n", 0, 32765, 0, 32767,
       {{32765, {5, 5}}, {32766, {5, 5}}, {32767, {5, 5}}}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.setup);
    ResetSpanTable(d());
    const int16_t ax = c.setup[0] == '\0' ? 10 : 5;
    const int16_t ay = c.setup[0] == '\0' ? 10 : 0;
    WalkEdgeRounded(d(), ax, ay, static_cast<int16_t>(c.x0), static_cast<int16_t>(c.y0),
                    static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1));
    EXPECT_EQ(Recorded(), c.expected);
  }
}

}  // namespace
}  // namespace vidi

namespace vidi {
namespace {

// With a window reaching the ends of the 16-bit range the empty markers wrap;
// rows that were never recorded must still draw nothing.
TEST(SpanFillMarkers, UnrecordedRowsOfAFullRangeWindowDrawNothing) {
  test::Emulation emu;
  emu.Run("OpenDisplay 1\nSetClipWindow -32767 0 32767 100\nSetOrigin 0 0\nFillBox 0 0 0 0\n");
  Driver& d = emu.machine().driver();
  ResetSpanTable(d);
  std::vector<std::string> commands;
  emu.machine().board().SetCommandObserver([&](const std::vector<uint16_t>& w) {
    std::string line;
    for (uint16_t x : w) line += (line.empty() ? "" : " ") + std::to_string(x);
    commands.push_back(line);
  });
  EmitSpansDirect(d);
  EmitSpansClipped(d);
  EXPECT_EQ(commands, std::vector<std::string>{});
}

}  // namespace
}  // namespace vidi
