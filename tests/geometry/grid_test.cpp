// Grids over the clip window and dot lists: which point commands they send, in
// which order, and that the pen is left alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/e2e.h"

namespace vidi {
namespace {

using test::Emulation;
using test::kOpenFullScreen;
using Lines = std::vector<std::string>;

const Lines kAttributes = {"14 2", "12 15"};

// Point commands for the screen points (x, y), rows ys outer and xs inner, after
// the attributes sent once before them.
Lines Dots(const std::vector<int>& xs, const std::vector<int>& ys) {
  Lines lines = kAttributes;
  for (int y : ys)
    for (int x : xs)
      lines.push_back("3 " + std::to_string(static_cast<uint16_t>(x)) + " " +
                      std::to_string(static_cast<uint16_t>(1023 - y)));
  return lines;
}

std::vector<int> Steps(int from, int to, int step) {
  std::vector<int> v;
  for (int i = from; i <= to; i += step) v.push_back(i);
  return v;
}

// Every case starts with the pen at (3, 4), where it must stay: no grid or dot
// list moves it.
const std::string kPenAt = "MoveTo 3 4\n";
constexpr std::pair<int, int> kPen = {3, 4};

void RunCases(const std::vector<test::Case>& cases) { test::RunCases(cases, kPenAt); }

TEST(Grid, CoversTheWindowRowByRow) {
  RunCases({
      {"width a multiple of the step: dots on both bounds", "SetClipWindow 0 0 100 50\n", "DrawGrid 10",
       Dots(Steps(0, 100, 10), Steps(0, 50, 10)), kPen},
      {"offset (5, 5)", "SetClipWindow 0 0 100 50\n", "DrawGridOffset 10 5 5",
       Dots(Steps(5, 95, 10), Steps(5, 45, 10)), kPen},
      {"offset onto the far corner", "SetClipWindow 0 0 100 50\n", "DrawGridOffset 10 100 50",
       Dots({100}, {50}), kPen},
      {"width not a multiple", "SetClipWindow 0 0 25 19\n", "DrawGrid 10", Dots({0, 10, 20}, {0, 10}), kPen},
      {"window and origin away from zero", "SetClipWindow 100 200 120 210\nSetOrigin 10 20\n", "DrawGrid 10",
       Dots({10, 20, 30}, {20, 30}), kPen},
      {"zoom 3: screen step 3", "SetClipWindow 0 0 100 0\nSetZoom 3\n", "DrawGrid 10",
       Dots(Steps(0, 30, 3), {0}), kPen},
      // Screen step 3 / 4 = 0; the first dot at (8 / 4, 4 / 4) + origin.
      {"zoom 4, step 3: every dot on the first", "SetClipWindow 0 0 17 7\nSetOrigin 7 8\nSetZoom 4\n",
       "DrawGridOffset 3 8 4", Dots({9, 9, 9, 9}, {9, 9}), kPen},
      // -6 is 65530 for the division: 32765, then 32765 + 5 wraps.
      {"negative offset divided unsigned", "SetClipWindow 0 0 10 0\nSetZoom 2\n", "DrawGridOffset 10 -6 0",
       Dots({32765, 32770}, {0}), kPen},
  });
}

TEST(Grid, DrawsNothingWithoutRoomOrStep) {
  RunCases({
      {"step 0", "SetClipWindow 0 0 100 50\n", "DrawGrid 0", {}, kPen},
      {"step 0 with offsets", "SetClipWindow 0 0 100 50\n", "DrawGridOffset 0 5 5", {}, kPen},
      {"offset x beyond the width", "SetClipWindow 0 0 100 50\n", "DrawGridOffset 10 101 0", {}, kPen},
      {"offset y beyond the height", "SetClipWindow 0 0 100 50\n", "DrawGridOffset 10 0 51", {}, kPen},
      {"window wrapped round", "SetClipWindow 10 10 0 0\n", "DrawGrid 1", {}, kPen},
      // xMax - xMin is 65535, -1 in 16 bits.
      {"window spanning all 16-bit values", "SetClipWindow -32768 -32768 32767 32767\n", "DrawGrid 1", {}, kPen},
  });
}

// The widest window whose width stays positive in 16 bits: 32768 dots in a row.
TEST(Grid, WidestRowCountsInSixteenBits) {
  Emulation emu;
  emu.Run(std::string(kOpenFullScreen) + "SetClipWindow -16384 0 16383 0\n");
  const Lines lines = emu.Commands("DrawGrid 1");
  ASSERT_EQ(lines.size(), kAttributes.size() + 32768);
  EXPECT_EQ(lines[2], "3 0 1023");
  EXPECT_EQ(lines.back(), "3 32767 1023");
}

TEST(Dots, PlotTheBaseAndItsOffsetsUpToCountOrZeroPair) {
  auto point = [](int x, int y) { return Dots({x}, {y}); };
  auto join = [](std::vector<Lines> parts) {
    Lines all = kAttributes;
    for (Lines& p : parts) all.insert(all.end(), p.begin() + 2, p.end());
    return all;
  };
  RunCases({
      {"count 0: base only", "", "DrawDots 0 (10,10) (1,0)", point(10, 10), kPen},
      {"count 1: base only", "", "DrawDots 1 (10,10) (1,0)", point(10, 10), kPen},
      {"negative count: base only", "", "DrawDots -1 (10,10) (1,0)", point(10, 10), kPen},
      {"offsets from the base, not the previous dot", "", "DrawDots 3 (10,10) (2,0) (0,2)",
       join({point(10, 10), point(12, 10), point(10, 12)}), kPen},
      {"negative offsets", "", "DrawDots 2 (10,10) (-3,-4)", join({point(10, 10), point(7, 6)}), kPen},
      {"(0,0) ends the list", "", "DrawDots 5 (10,10) (1,0) (0,0) (2,2) (3,3)",
       join({point(10, 10), point(11, 10)}), kPen},
      {"pairs at or beyond count unread", "", "DrawDots 2 (10,10) (1,0) (2,0)",
       join({point(10, 10), point(11, 10)}), kPen},
      {"base outside, offsets inside plotted", "SetClipWindow 0 0 20 20\n", "DrawDots 3 (-5,5) (10,0) (1,0)",
       point(5, 5), kPen},
      {"all outside: attributes only", "SetClipWindow 0 0 20 20\n", "DrawDots 2 (30,30) (0,-9)", kAttributes, kPen},
      {"each dot mapped through the zoom", "SetClipWindow 100 100 1000 1000\nSetZoom 2\n",
       "DrawDots 2 (105,107) (2,2)", join({point(2, 3), point(3, 4)}), kPen},
  });
}

}  // namespace
}  // namespace vidi
