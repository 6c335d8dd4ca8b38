// Traces: the four cases (horizontal, vertical, diagonal, general), their side
// offsets and corners, outline and fill order, round ends, the reject test, the
// length iteration, and the inputs beyond the 16-bit ranges. End to end through
// the far-call path, comparing the controller commands.
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/e2e.h"
#include "fill/traces.h"

namespace vidi {
namespace {

using ::testing::ElementsAreArray;
using test::Lines;

using test::Concat;
using test::Ln;
using test::Pt;
using test::Rect;
using test::Row;
using test::X;

// A round end of radius 2 at zoom 1: rows 0, 0, +1, -1 from -2 to 2, then +2, -2
// from -1 to 1.
Lines Disc2(int cx, int cy) {
  return {Ln(cx - 2, cy, cx + 2, cy),         Ln(cx - 2, cy, cx + 2, cy),
          Ln(cx - 2, cy + 1, cx + 2, cy + 1), Ln(cx - 2, cy - 1, cx + 2, cy - 1),
          Ln(cx - 1, cy + 2, cx + 1, cy + 2), Ln(cx - 1, cy - 2, cx + 1, cy - 2)};
}

// Spans sent by the span fill, one per row from the top: {y, xmin, xmax}.
Lines SpanRows(const std::vector<std::vector<int>>& rows) {
  Lines out;
  for (const auto& r : rows) out.push_back(Ln(r[1], r[0], r[2], r[0]));
  return out;
}

// The general trace (100, 100)-(110, 104), width 5: corners A (101, 98),
// B (99, 102), C (111, 102), D (109, 106).
const Lines kGeneralSpans = SpanRows({{98, 101, 102},
                                      {99, 101, 104},
                                      {100, 100, 107},
                                      {101, 100, 109},
                                      {102, 99, 111},
                                      {103, 101, 111},
                                      {104, 103, 110},
                                      {105, 106, 110},
                                      {106, 108, 109}});

using test::RunCases;

TEST(Traces, AxisParallelTracesAreBoxesOrFourLines) {
  // Line sends vertical lines top to bottom and horizontal ones left to right.
  RunCases({
      {"horizontal outline: A-B, A-C, D-B, D-C", "", "Trace 100 100 120 100 4 0\n",
       {Ln(100, 98, 100, 102), Ln(100, 102, 120, 102), Ln(100, 98, 120, 98),
        Ln(120, 98, 120, 102)},
       {120, 100}},
      {"vertical outline", "", "Trace 100 100 100 120 4 0\n",
       {Ln(98, 100, 102, 100), Ln(98, 100, 98, 120), Ln(102, 100, 102, 120),
        Ln(98, 120, 102, 120)},
       {100, 120}},
      {"style 1 fills the box between A and D", "", "Trace 100 100 120 100 4 1\n",
       {Rect(100, 98, 120, 102)}, {120, 100}},
      {"style 3 is like style 1", "", "Trace 100 100 120 100 4 3\n",
       {Rect(100, 98, 120, 102)}, {120, 100}},
      {"style 2: box, then the end at P2, then at P1", "", "Trace 100 100 100 120 4 2\n",
       Concat({{Rect(98, 100, 102, 120)}, Disc2(100, 120), Disc2(100, 100)}), {100, 120}},
      {"only the low byte of the style counts", "", "Trace 100 100 120 100 4 0x0102\n",
       Concat({{Rect(100, 98, 120, 102)}, Disc2(120, 100), Disc2(100, 100)}), {120, 100}},
      {"width 0: one row, ends in either order", "", "Trace 120 100 100 100 0 1\n",
       {Rect(100, 100, 120, 100)}, {100, 100}},
      {"width 1 is the same", "", "Trace 120 100 100 100 1 1\n",
       {Rect(100, 100, 120, 100)}, {100, 100}},
      {"zero length is horizontal, radius 1 ends are too small", "", "Trace 50 50 50 50 3 2\n",
       {Rect(50, 49, 50, 51)}, {50, 50}},
      {"relative from the pen", "MoveTo 10 10\n", "TraceRel 5 0 3 1\n",
       {Rect(10, 9, 15, 11)}, {15, 10}},
      {"the box follows the zoom", "SetZoom 2\n", "Trace 100 100 120 100 4 1\n",
       {Rect(50, 49, 60, 51)}, {120, 100}},
  });
}

TEST(Traces, DiagonalOffsetPointsLeftOfTheTravel) {
  // Width 5, o = 2; the outline shows the corners, A-B first.
  RunCases({
      {"down right: A (102, 98) B (98, 102) C (112, 108) D (108, 112)", "",
       "Trace 100 100 110 110 5 0\n",
       {Ln(102, 98, 98, 102), Ln(102, 98, 112, 108), Ln(108, 112, 98, 102),
        Ln(108, 112, 112, 108)},
       {110, 110}},
      {"up left", "", "Trace 110 110 100 100 5 0\n",
       {Ln(108, 112, 112, 108), Ln(108, 112, 98, 102), Ln(102, 98, 112, 108),
        Ln(102, 98, 98, 102)},
       {100, 100}},
      {"up right", "", "Trace 100 110 110 100 5 0\n",
       {Ln(98, 108, 102, 112), Ln(98, 108, 108, 98), Ln(112, 102, 102, 112),
        Ln(112, 102, 108, 98)},
       {110, 100}},
      {"down left", "", "Trace 110 100 100 110 5 0\n",
       {Ln(112, 102, 108, 98), Ln(112, 102, 102, 112), Ln(98, 108, 108, 98),
        Ln(98, 108, 102, 112)},
       {100, 110}},
  });
}

TEST(Traces, DiagonalOffsetByWidth) {
  const std::vector<std::pair<int, int>> widthToOffset = {
      {1, 0}, {3, 1}, {4, 2}, {5, 2}, {7, 2}, {9, 3}, {11, 4}, {13, 4}, {15, 5}, {21, 7}, {31, 11}};
  for (auto [width, o] : widthToOffset) {
    SCOPED_TRACE(width);
    test::Emulation e;
    e.Run(std::string(test::kOpenFullScreen) + "LineRel 0 0\n");
    const Lines cmds = e.Commands("Trace 100 100 110 110 " + std::to_string(width) + " 0\n");
    ASSERT_EQ(cmds.size(), 4u);
    // A-B, from P1 + (o, -o) to P1 - (o, -o); a single point when o = 0.
    EXPECT_EQ(cmds[0], o == 0 ? Pt(100, 100) : Ln(100 + o, 100 - o, 100 - o, 100 + o));
  }
}

TEST(Traces, DiagonalFillDrawsParallelLinesFromTheSidesInwards) {
  const Lines width5 = {Ln(98, 101, 103, 106), Ln(98, 102, 102, 106), Ln(101, 98, 106, 103),
                        Ln(102, 98, 106, 102), Ln(99, 100, 104, 105), Ln(99, 101, 103, 105),
                        Ln(100, 99, 105, 104), Ln(101, 99, 105, 103), Ln(100, 100, 104, 104)};
  const std::string centre = Ln(100, 100, 104, 104);
  RunCases({
      {"width 5, style 1: the nine lines", "", "Trace 100 100 104 104 5 1\n", width5, {104, 104}},
      {"width 5, style 2: then the ends at P2 and P1", "", "Trace 100 100 104 104 5 2\n",
       Concat({width5, Disc2(104, 104), Disc2(100, 100)}), {104, 104}},
      {"up left: the same diagonals from the other end", "", "Trace 104 104 100 100 5 1\n",
       {Ln(106, 103, 101, 98), Ln(106, 102, 102, 98), Ln(103, 106, 98, 101),
        Ln(102, 106, 98, 102), Ln(105, 104, 100, 99), Ln(105, 103, 101, 99),
        Ln(104, 105, 99, 100), Ln(103, 105, 99, 101), Ln(104, 104, 100, 100)},
       {100, 100}},
      {"width 1: the body runs once, five centre lines", "", "Trace 100 100 104 104 1 1\n",
       {centre, centre, centre, centre, centre}, {104, 104}},
      {"width 3, style 2: radius 1 ends are too small", "", "Trace 100 100 104 104 3 2\n",
       {Ln(99, 100, 104, 105), Ln(99, 101, 103, 105), Ln(100, 99, 105, 104),
        Ln(101, 99, 105, 103), centre},
       {104, 104}},
  });
}

TEST(Traces, GeneralTraceGoesThroughTheSpanFill) {
  RunCases({
      {"outline: corners A (101, 98) B (99, 102) C (111, 102) D (109, 106)", "",
       "Trace 100 100 110 104 5 0\n",
       {Ln(101, 98, 99, 102), Ln(101, 98, 111, 102), Ln(109, 106, 99, 102),
        Ln(109, 106, 111, 102)},
       {110, 104}},
      {"filled: one span per row", "", "Trace 100 100 110 104 5 1\n", kGeneralSpans, {110, 104}},
      {"round ends after the spans", "", "Trace 100 100 110 104 5 2\n",
       Concat({kGeneralSpans, Disc2(110, 104), Disc2(100, 100)}), {110, 104}},
      // Corners A' (50, 49), B' (49, 51), C' (55, 51), D' (54, 53): the spans of the
      // band between them, on the screen.
      {"at zoom 2 the band is filled at the zoom", "SetZoom 2\n", "Trace 100 100 110 104 5 1\n",
       SpanRows({{49, 50, 51}, {50, 50, 53}, {51, 49, 55}, {52, 51, 55}, {53, 53, 54}}), {110, 104}},
      {"relative", "MoveTo 100 100\n", "TraceRel 10 4 5 1\n", kGeneralSpans, {110, 104}},
      {"width 0 is the stepped centre line", "", "Trace 100 100 110 104 0 1\n",
       SpanRows({{100, 100, 101}, {101, 102, 103}, {102, 104, 106}, {103, 107, 108},
                 {104, 109, 110}}),
       {110, 104}},
  });
}

// Per screen row, the leftmost and rightmost pixel of value `v`; rows without one are absent.
std::map<int, std::pair<int, int>> RowExtents(const Board& board, uint8_t v) {
  std::map<int, std::pair<int, int>> rows;
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x) {
      if (board.ScreenPixel(x, y) != v) continue;
      auto [it, fresh] = rows.try_emplace(y, x, x);
      it->second.second = x;
    }
  return rows;
}

TEST(Traces, AtEveryZoomTheBandFillsItsOutline) {
  struct Case {
    const char* name;
    std::string view;
    std::string trace;  // x1 y1 x2 y2 width
  };
  const Case cases[] = {
      {"zoom 1", "", "100 100 300 150 21"},
      {"zoom 2, shallow, origin right", "SetOrigin 512 0\nSetZoom 2\n", "100 100 300 150 21"},
      {"zoom 2, steep, falling to the left", "SetZoom 2\n", "700 100 560 700 31"},
      // At one row a pixel the table would end at row 1023: the rows count at the zoom.
      {"zoom 2, below the rows of one pixel each", "SetClipWindow 0 0 2047 2047\nSetZoom 2\n",
       "300 1500 700 1900 25"},
      {"zoom 3, window off the corner", "SetClipWindow 30 60 2000 2000\nSetOrigin 20 10\nSetZoom 3\n",
       "900 1500 1700 1200 45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The band and its outline, each drawn alone on a machine of its own.
    auto drawn = [&](const char* style) {
      auto e = std::make_unique<test::Emulation>();
      e->Run(std::string(test::kOpenFullScreen) + "SetColour 15\n" + c.view + "Trace " + c.trace + " " +
             style + "\n");
      return RowExtents(e->machine().board(), 15);
    };
    const auto band = drawn("1");
    const auto outline = drawn("0");
    ASSERT_GT(band.size(), 10u);
    EXPECT_EQ(band.begin()->first, outline.begin()->first) << "top row";
    EXPECT_EQ(band.rbegin()->first, outline.rbegin()->first) << "bottom row";
    // Where a side passes exactly half way between two pixels, the board's line
    // and the fill's stepped edge may round apart: one pixel either way.
    for (const auto& [y, span] : band) {
      SCOPED_TRACE(y);
      ASSERT_TRUE(outline.count(y));
      const auto [left, right] = outline.at(y);
      EXPECT_LE(std::abs(span.first - left), 1) << "the band's left end on its left side";
      EXPECT_LE(std::abs(span.second - right), 1) << "its right end on its right side";
    }
  }
}

TEST(Traces, LengthIteration) {
  struct Case {
    int dx, dy;
    uint16_t length;
  };
  const Case cases[] = {
      {10, 4, 11},   {3, 1, 3},   {-3, -1, 3}, {6, 3, 6},  // 7, 6, 7, ... stopped after 8 passes
      {60, 51, 79},  {75, 24, 78},                           // the same N, different starts
      {4, -10, 11},  {0, 0, 1},   {5, 0, 5},
      // Beyond 21845 the 16-bit sums would wrap; the true iteration goes on.
      {30000, 20000, 36055}, {-32768, 0, 32768}, {-32768, 32767, 46340}, {32767, 1, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    EXPECT_EQ(TraceLength(static_cast<int16_t>(c.dx), static_cast<int16_t>(c.dy)), c.length);
  }
}

TEST(Traces, RejectedTracesDrawNothingNotEvenTheEnds) {
  RunCases({
      // SpanYMax 500: the corners start at row 501; the end at P1 would reach row 500.
      {"diagonal beyond SpanYMax", "SetClipWindow 0 0 1023 500\n",
       "Trace 100 504 104 508 9 2\n", {}, {104, 508}},
      // Origin y 600: SpanYMax is 423 although the window reaches 1023.
      {"general beyond SpanYMax set by the origin", "SetOrigin 0 600\n",
       "Trace 100 430 110 434 5 0\n", {}, {110, 434}},
      {"general above yMin", "SetClipWindow 0 200 1023 1023\n", "Trace 100 100 110 104 5 1\n",
       {}, {110, 104}},
      // xMax 100: the corners start at x 101; the end at P1 would reach x 100.
      {"diagonal right of xMax", "SetClipWindow 0 0 100 1023\n", "Trace 104 50 108 54 9 2\n",
       {}, {108, 54}},
      {"smallest corner x on xMax is drawn", "SetClipWindow 0 0 100 1023\n",
       "Trace 102 50 106 54 5 0\n", {Pt(100, 52), Pt(100, 52)}, {106, 54}},
      {"horizontal traces are not tested: the end at P1 shows", "SetClipWindow 0 0 100 1023\n",
       "Trace 104 50 108 50 9 2\n", {Pt(100, 50), Pt(100, 50), Pt(100, 51), Pt(100, 49)},
       {108, 50}},
  });
}

TEST(Traces, OutOfRangeInputsAreBounded) {
  RunCases({
      // A negative width is drawn as width 0: no huge half width or round ends.
      {"negative width, horizontal", "", "Trace 100 100 120 100 -5 2\n",
       {Rect(100, 100, 120, 100)}, {120, 100}},
      {"negative width, diagonal", "", "Trace 100 100 104 104 -5 1\n",
       Lines(5, Ln(100, 100, 104, 104)), {104, 104}},
      {"negative width, general", "", "Trace 100 100 110 104 -32768 1\n",
       SpanRows({{100, 100, 101}, {101, 102, 103}, {102, 104, 106}, {103, 107, 108},
                 {104, 109, 110}}),
       {110, 104}},
  });

  // 30000 units apart: L = 36055 gives the side offset (28, -42); a wrapped
  // length would give offsets of hundreds of units.
  test::Emulation e;
  e.Run(std::string(test::kOpenFullScreen) + "LineRel 0 0\n");
  Lines cmds = e.Commands("Trace 500 500 30500 20500 101 0\n");
  ASSERT_EQ(cmds.size(), 3u);  // D-C lies wholly outside the window
  EXPECT_EQ(cmds[0], Ln(528, 458, 472, 542));
  EXPECT_EQ(e.state().pen, (Point16{30500, 20500}));

  cmds = e.Commands("Trace 500 500 30500 20500 101 1\n");
  EXPECT_GT(cmds.size(), 0u);
  EXPECT_LE(cmds.size(), 1024u);  // one span per row at most

  // Ends 40000 apart: the difference wraps to -25536, whose perpendicular offset
  // (0, 2) is that of the true direction turned round; the band is the true one.
  EXPECT_THAT(e.Commands("Trace -20000 100 20000 200 5 1\n"),
              ElementsAreArray(SpanRows({{148, 0, 200},
                                         {149, 0, 600},
                                         {150, 0, 1000},
                                         {151, 0, 1023},
                                         {152, 0, 1023},
                                         {153, 201, 1023},
                                         {154, 601, 1023},
                                         {155, 1001, 1023}})));
  EXPECT_EQ(e.state().pen, (Point16{20000, 200}));
  // The widest diagonal: 11585 passes, then round ends of radius 16383.
  e.Run("Trace 0 0 32767 32767 32767 2\n");
  EXPECT_EQ(e.state().pen, (Point16{32767, 32767}));
}

}  // namespace
}  // namespace vidi
