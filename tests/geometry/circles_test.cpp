// Circles and obround pads: the midpoint walk and its eight symmetric points, the
// obround's sides and shifted caps, the row order of filled circles, the window
// reject and where the pen is left. Every case runs end to end through the
// far-call path and compares the controller commands.
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/e2e.h"

namespace vidi {
namespace {

using ::testing::ElementsAreArray;
using test::Lines;
using Offsets = std::vector<std::pair<int, int>>;

using test::Concat;
using test::Ln;
using test::Pt;
using test::Rect;
using test::Row;
using test::X;

// The eight points of each octant visit (a, b) around (cx, cy), in the order they
// are sent; the right (lower) half is shifted by (sx, sy), the other half by
// (-sx, -sy).
Lines Octants(int cx, int cy, const Offsets& visits, int sx = 0, int sy = 0) {
  Lines out;
  for (auto [a, b] : visits) {
    const Offsets eight = {{a + sx, b + sy},   {b + sx, a + sy},   {b + sx, -a - sy},
                           {-b - sx, -a - sy}, {-b - sx, a + sy},  {a + sx, -b - sy},
                           {-a - sx, -b - sy}, {-a - sx, b + sy}};
    for (auto [x, y] : eight) out.push_back(Pt(cx + x, cy + y));
  }
  return out;
}

// Spans of a filled circle at zoom 1, given as (row offset, half length) in the
// order they are drawn; each is one Line from left to right.
Lines Spans(int cx, int cy, const Offsets& rows) {
  Lines out;
  for (auto [dy, half] : rows) out.push_back(Ln(cx - half, cy + dy, cx + half, cy + dy));
  return out;
}

Lines Disc4(int cx, int cy) {
  return Spans(cx, cy, {{0, 4}, {0, 4}, {1, 4}, {-1, 4}, {4, 1}, {-4, 1},
                        {2, 3}, {-2, 3}, {3, 3}, {-3, 3}});
}

using test::RunCases;

TEST(Circles, OutlinePlotsEightPointsPerOctantVisit) {
  RunCases({
      {"radius 1: the visit (0, 1), duplicates included",
       "",
       "Circle 100 100 1 1 0\n",
       {Pt(100, 101), Pt(101, 100), Pt(101, 100), Pt(99, 100), Pt(99, 100), Pt(100, 99),
        Pt(100, 99), Pt(100, 101)},
       {100, 100}},
      {"radius 2: visits (0, 2) and (1, 2)", "", "Circle 100 100 2 2 0\n",
       Octants(100, 100, {{0, 2}, {1, 2}}), {100, 100}},
      {"radius 3: the diagonal (2, 2) is visited last", "", "Circle 100 100 3 3 0\n",
       Octants(100, 100, {{0, 3}, {1, 3}, {2, 2}}), {100, 100}},
      {"radius 4", "", "Circle 100 100 4 4 0\n",
       Octants(100, 100, {{0, 4}, {1, 4}, {2, 3}, {3, 3}}), {100, 100}},
      {"only the low byte of fill counts", "", "Circle 100 100 2 2 0x0100\n",
       Octants(100, 100, {{0, 2}, {1, 2}}), {100, 100}},
      {"relative centre", "MoveTo 95 105\n", "CircleRel 5 -5 2 2 0\n",
       Octants(100, 100, {{0, 2}, {1, 2}}), {100, 100}},
      {"points are clipped one by one", "SetClipWindow 0 0 100 1023\n",
       "Circle 100 100 1 1 0\n",
       {Pt(100, 101), Pt(99, 100), Pt(99, 100), Pt(100, 99), Pt(100, 99), Pt(100, 101)},
       {100, 100}},
  });
}

TEST(Circles, OutlineChecksTheAttributesOnceBeforeItsPoints) {
  RunCases({{"first drawing after opening", "", "Circle 100 100 1 1 0\n",
             Concat({{"14 2", "12 15"}, Octants(100, 100, {{0, 1}})}),
             {100, 100}}},
           /*start=*/"");  // nothing sent before the case
}

TEST(Circles, ObroundOutlineDrawsTheSidesThenTheShiftedCaps) {
  RunCases({
      {"horizontal: lower side, upper side, caps around x -+ 6", "", "Circle 100 100 10 4 0\n",
       Concat({{Ln(94, 104, 106, 104), Ln(94, 96, 106, 96)},
               Octants(100, 100, {{0, 4}, {1, 4}, {2, 3}, {3, 3}}, 6, 0)}),
       {100, 100}},
      // Line sends vertical lines top to bottom.
      {"vertical: right side, left side, caps around y -+ 6", "", "Circle 100 100 4 10 0\n",
       Concat({{Ln(104, 94, 104, 106), Ln(96, 94, 96, 106)},
               Octants(100, 100, {{0, 4}, {1, 4}, {2, 3}, {3, 3}}, 0, 6)}),
       {100, 100}},
  });
}

TEST(Circles, FilledCircleDrawsSpanPairsInWalkOrder) {
  RunCases({
      {"radius 3: rows 0, 0, 1, -1, 3, -3, 2, -2", "", "Circle 100 100 3 3 1\n",
       Spans(100, 100, {{0, 3}, {0, 3}, {1, 3}, {-1, 3}, {3, 1}, {-3, 1}, {2, 2}, {-2, 2}}),
       {102, 98}},
      {"radius 1: the one-unit pair B goes out as points", "", "Circle 100 100 1 1 0xFF\n",
       {Ln(99, 100, 101, 100), Ln(99, 100, 101, 100), Pt(100, 101), Pt(100, 99)},
       {100, 99}},
      // The offsets are doubled before Line halves them again: the disc keeps its
      // size in pixels around the mapped centre (50, 50).
      {"zoom 2 scales the offsets", "SetZoom 2\n", "Circle 100 100 1 1 1\n",
       {Ln(49, 50, 51, 50), Ln(49, 50, 51, 50), Pt(50, 51), Pt(50, 49)},
       {100, 98}},
      {"rows are clipped by Line", "SetClipWindow 0 0 1023 100\n", "Circle 100 100 3 3 1\n",
       Spans(100, 100, {{0, 3}, {0, 3}, {-1, 3}, {-3, 1}, {-2, 2}}), {102, 98}},
  });
}

TEST(Circles, FilledObroundIsARoundEndedTrace) {
  RunCases({
      {"vertical: box between the cap centres, then P2's cap, then P1's", "",
       "Circle 100 100 4 10 1\n",
       Concat({{Rect(96, 94, 104, 106)}, Disc4(100, 106), Disc4(100, 94)}),
       {100, 106}},
      {"horizontal", "", "Circle 100 100 10 4 1\n",
       Concat({{Rect(94, 96, 106, 104)}, Disc4(106, 100), Disc4(94, 100)}),
       {106, 100}},
      {"radius 1 ends are too small for caps", "", "Circle 100 100 3 1 1\n",
       {Rect(98, 99, 102, 101)},
       {102, 100}},
  });
}

TEST(Circles, ZeroOrNegativeHalfExtentsDrawNothing) {
  // Not primed: not even the attributes go out.
  RunCases(
      {
          {"rx 0, outline", "", "Circle 100 100 0 5 0\n", {}, {100, 100}},
          {"ry 0, filled", "", "Circle 100 100 5 0 1\n", {}, {100, 100}},
          {"both 0", "", "Circle 100 100 0 0 0\n", {}, {100, 100}},
          {"relative, pen still moves", "MoveTo 10 10\n", "CircleRel 5 6 0 3 1\n", {}, {15, 16}},
          {"negative rx", "", "Circle 100 100 -3 3 0\n", {}, {100, 100}},
          {"negative ry, filled obround", "", "Circle 100 100 5 -3 1\n", {}, {100, 100}},
          {"both negative, filled", "", "Circle 100 100 -3 -3 1\n", {}, {100, 100}},
      },
      /*start=*/"");  // nothing sent before the case
}

TEST(Circles, WindowRejectTestsTheBoundingBox) {
  // Window (0, 0)-(100, 100), not primed: a circle that passes the test sends the
  // attributes even when none of its points is inside.
  const std::string w = "SetClipWindow 0 0 100 100\n";
  const Lines attrs = {"14 2", "12 15"};
  RunCases(
      {
          {"leftmost point on xMax", w, "Circle 103 50 3 3 0\n",
           Concat({attrs, {Pt(100, 50), Pt(100, 50), Pt(100, 49), Pt(100, 51)}}), {103, 50}},
          {"one unit further right", w, "Circle 104 50 3 3 0\n", {}, {104, 50}},
          {"rightmost point on xMin", w, "Circle -3 50 3 3 0\n",
           Concat({attrs, {Pt(0, 50), Pt(0, 50), Pt(0, 51), Pt(0, 49)}}), {-3, 50}},
          {"one unit further left", w, "Circle -4 50 3 3 0\n", {}, {-4, 50}},
          {"topmost point on yMax", w, "Circle 50 103 3 3 0\n",
           Concat({attrs, {Pt(50, 100), Pt(50, 100), Pt(51, 100), Pt(49, 100)}}), {50, 103}},
          {"one unit further down", w, "Circle 50 104 3 3 0\n", {}, {50, 104}},
          {"bottom point on yMin", w, "Circle 50 -3 3 3 0\n",
           Concat({attrs, {Pt(50, 0), Pt(50, 0), Pt(51, 0), Pt(49, 0)}}), {50, -3}},
          {"one unit further up", w, "Circle 50 -4 3 3 0\n", {}, {50, -4}},
          {"box corner overlaps, no point inside", w, "Circle 103 103 3 3 0\n", attrs,
           {103, 103}},
          {"obround: tested with rx, left cap reaches xMax", w, "Circle 110 50 10 4 0\n",
           Concat({attrs, {Pt(100, 50), Pt(100, 50), Pt(100, 49), Pt(100, 51)}}), {110, 50}},
          {"obround one unit further right", w, "Circle 111 50 10 4 0\n", {}, {111, 50}},
      },
      /*start=*/"");  // nothing sent before the case
}

TEST(Circles, HugeRadiiEnd) {
  // Radii far beyond the screen wrap the 16-bit decision values; the walk still
  // ends, since x rises every step and y never does.
  test::Emulation e;
  e.Run(std::string(test::kOpenFullScreen) + "LineRel 0 0\n");
  for (const char* call : {"Circle 0 0 32767 32767 0\n", "Circle 0 0 32767 16000 0\n",
                           "Circle 0 0 16000 32767 0\n"}) {
    SCOPED_TRACE(call);
    e.Run(call);
    EXPECT_EQ(e.state().pen, (Point16{0, 0}));
  }
  EXPECT_FALSE(e.Commands("Circle 0 0 32767 32767 1\n").empty());
  // A cap radius of 16384 or more makes the trace width 2r + 1 wrap negative: the
  // trace draws it as width 0.
  EXPECT_EQ(e.Commands("Circle 0 100 30000 16384 1\n"), Lines{Rect(0, 100, 1023, 100)});
  EXPECT_EQ(e.state().pen, (Point16{13616, 100}));
  // The reject test wraps too: 100 + 32767 lies left of the window.
  EXPECT_EQ(e.Commands("Circle 100 100 32767 32767 0\n"), Lines{});
}

}  // namespace
}  // namespace vidi
