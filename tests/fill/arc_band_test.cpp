// Filled arc bands end to end: the rows each band sends, the side it is drawn
// on, the calls that draw nothing, and where the pen is left.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/e2e.h"

namespace vidi {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

struct Span {
  int y, x1, x2;  // logical row and its extent
};

// The commands of rows drawn at zoom 1 and origin (0, 0): a point for a
// one-pixel row, otherwise a line from left to right.
std::vector<std::string> RowCommands(const std::vector<Span>& rows) {
  std::vector<std::string> out;
  for (const Span& s : rows) {
    const std::string r = std::to_string(static_cast<uint16_t>(1023 - s.y));
    out.push_back(s.x1 == s.x2 ? "3 " + std::to_string(s.x1) + " " + r
                               : "4 " + std::to_string(s.x1) + " " + r + " " + std::to_string(s.x2) + " " + r);
  }
  return out;
}

using test::Drawn;

// As test::Draw, with the pen moved to (7, 9) before `setup`.
Drawn Draw(const std::string& setup, const std::string& script) {
  return test::Draw("MoveTo 7 9\n" + setup, script);
}

const std::vector<Span> kQuarterDown = {
    {100, 110, 114}, {101, 110, 114}, {102, 110, 114}, {103, 110, 114}, {104, 109, 113},
    {105, 109, 113}, {106, 108, 113}, {107, 107, 112}, {108, 106, 112}, {109, 104, 111},
    {110, 101, 110}, {111, 101, 109}, {112, 101, 107}, {113, 101, 105}, {114, 101, 101}};

// The rows with their right or their left end moved to x.
std::vector<Span> RunningTo(std::vector<Span> rows, int x) {
  for (Span& s : rows) s.x2 = x;
  return rows;
}
std::vector<Span> RunningFrom(std::vector<Span> rows, int x) {
  for (Span& s : rows) s.x1 = x;
  return rows;
}

TEST(ArcBand, BandsAreDrawnRowByRow) {
  const struct {
    const char* name;
    const char* setup;
    const char* script;
    std::vector<Span> rows;
  } cases[] = {
      {"quarter towards larger y", "", "FillArcBand 100 100 200 100 100 200 10 5\n", kQuarterDown},
      {"quarter towards smaller y", "", "FillArcBand 100 100 200 100 100 0 10 5\n",
       {{86, 101, 101}, {87, 101, 105}, {88, 101, 107}, {89, 101, 109}, {90, 101, 110},
        {91, 104, 111}, {92, 106, 112}, {93, 107, 112}, {94, 108, 113}, {95, 109, 113},
        {96, 109, 113}, {97, 110, 114}, {98, 110, 114}, {99, 110, 114}, {100, 110, 114}}},
      {"right half", "", "FillArcBand 100 100 100 0 100 200 3 2\n",
       {{95, 101, 101}, {96, 101, 103}, {97, 101, 104}, {98, 102, 105}, {99, 103, 105}, {100, 103, 105},
        {101, 103, 105}, {102, 102, 105}, {103, 101, 104}, {104, 101, 103}, {105, 101, 101}}},
      {"left half", "", "FillArcBand 100 100 100 200 100 0 3 2\n",
       {{95, 99, 99}, {96, 97, 99}, {97, 96, 99}, {98, 95, 98}, {99, 95, 97}, {100, 95, 97},
        {101, 95, 97}, {102, 95, 98}, {103, 96, 99}, {104, 97, 99}, {105, 99, 99}}},
      {"one ring, width 0", "", "FillArcBand 100 100 200 100 100 200 3 0\n",
       {{100, 103, 103}, {101, 103, 103}, {102, 102, 102}, {103, 101, 101}}},
      {"one ring, width 1", "", "FillArcBand 100 100 200 100 100 200 3 1\n",
       {{100, 103, 103}, {101, 103, 103}, {102, 102, 102}, {103, 101, 101}}},
      {"narrow sector on the left", "", "FillArcBand 50 50 0 40 50 0 6 1\n",
       {{44, 49, 49}, {45, 47, 47}, {46, 45, 45}, {47, 45, 45}, {48, 44, 44}, {49, 44, 44}}},
      // A negative width puts the outer radius inside: the ring from 4 to 10.
      {"negative width", "", "FillArcBand 100 100 200 100 100 200 10 -5\n",
       {{100, 104, 110}, {101, 104, 110}, {102, 104, 110}, {103, 103, 110}, {104, 101, 109},
        {105, 101, 109}, {106, 101, 108}, {107, 101, 107}, {108, 101, 106}, {109, 101, 104},
        {110, 101, 101}}},
      {"clipped by the window", "SetClipWindow 0 0 111 107\n", "FillArcBand 100 100 200 100 100 200 10 5\n",
       {{100, 110, 111}, {101, 110, 111}, {102, 110, 111}, {103, 110, 111}, {104, 109, 111},
        {105, 109, 111}, {106, 108, 111}, {107, 107, 111}}},
      // A window at an end of the 16-bit range: one empty-row marker wraps to
      // the far end and no x passes it, so every recorded row keeps it and is
      // drawn out to that side of the window.
      {"window from -32767: rows run on to xMax", "SetClipWindow -32767 0 1023 1023\nSetOrigin -32767 0\n",
       "FillArcBand 100 100 200 100 100 200 10 5\n", RunningTo(kQuarterDown, 1023)},
      {"window up to 32767: rows start at xMin", "SetClipWindow 0 0 32767 1023\n",
       "FillArcBand 100 100 200 100 100 200 10 5\n", RunningFrom(kQuarterDown, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Drawn d = Draw(c.setup, c.script);
    EXPECT_THAT(d.commands, ElementsAreArray(RowCommands(c.rows)));
    // Line leaves the pen at the unclipped right end of the last row drawn.
    if (std::string(c.setup).empty()) {
      EXPECT_EQ(d.pen, std::make_pair(c.rows.back().x2, c.rows.back().y));
    }
  }
}

TEST(ArcBand, SideFollowsTheRays) {
  const struct {
    const char* script;
    bool right;
  } cases[] = {
      {"FillArcBand 100 100 200 100 100 200 10 5\n", true},   // u.x > 0, v.x = 0
      {"FillArcBand 100 100 200 150 300 50 10 5\n", true},    // both > 0
      {"FillArcBand 100 100 100 0 150 200 10 5\n", true},     // u.x = 0, v.x > 0
      {"FillArcBand 100 100 100 0 50 200 10 5\n", false},     // u.x = 0, v.x < 0
      {"FillArcBand 100 100 100 0 100 200 10 5\n", true},     // both 0, u.y < v.y
      {"FillArcBand 100 100 100 200 100 0 10 5\n", false},    // both 0, u.y > v.y
      {"FillArcBand 100 100 0 100 100 200 10 5\n", false},    // u.x < 0, v.x = 0
      {"FillArcBand 100 100 0 150 20 30 10 5\n", false},      // both < 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const Drawn d = Draw("", c.script);
    ASSERT_FALSE(d.commands.empty());
    for (const std::string& cmd : d.commands) {
      int op = 0, x1 = 0, r1 = 0, x2 = 0, r2 = 0;
      const int n = std::sscanf(cmd.c_str(), "%d %d %d %d %d", &op, &x1, &r1, &x2, &r2);
      if (n == 3) x2 = x1;
      if (c.right) {
        EXPECT_GE(x1, 101) << cmd;
      } else {
        EXPECT_LE(x2, 99) << cmd;
      }
    }
  }
}

// Bands that draw nothing leave the pen at (7, 9).
TEST(ArcBand, RejectedBandsDrawNothing) {
  const struct {
    const char* name;
    const char* setup;
    const char* script;
  } cases[] = {
      {"first ray right, second left", "", "FillArcBand 100 100 200 100 0 200 10 5\n"},
      {"first ray left, second right", "", "FillArcBand 100 100 0 100 200 200 10 5\n"},
      {"inner radius 0", "", "FillArcBand 100 100 200 100 100 200 0 5\n"},
      {"negative inner radius", "", "FillArcBand 100 100 200 100 100 200 -3 9\n"},
      {"outer radius not positive", "", "FillArcBand 100 100 200 100 100 200 5 -11\n"},
      {"outer radius wraps", "", "FillArcBand 100 100 200 100 100 200 30000 5001\n"},
      {"square right of the window", "SetClipWindow 0 0 85 1023\n", "FillArcBand 100 100 0 100 100 0 10 5\n"},
      {"square left of the window", "SetClipWindow 115 0 1023 1023\n", "FillArcBand 100 100 200 100 100 0 10 5\n"},
      {"square below the window", "SetClipWindow 0 0 1023 85\n", "FillArcBand 100 100 200 100 100 0 10 5\n"},
      {"square above the window", "SetClipWindow 0 115 1023 1023\n", "FillArcBand 100 100 200 100 100 200 10 5\n"},
      {"no work buffer", "CloseDisplay\n", "FillArcBand 100 100 200 100 100 200 10 5\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Drawn d = Draw(c.setup, c.script);
    EXPECT_THAT(d.commands, IsEmpty());
    EXPECT_EQ(d.pen, std::make_pair(7, 9));
  }
}

// A band whose outer square (86 .. 114 both ways) misses the window on any side
// returns before the table is reset; one that touches the window records its
// rows, though Line then clips them all away. The band lies towards larger x and
// y, or, mirrored, towards smaller x and y, away from the side touched.
TEST(ArcBand, OuterSquareTestComesBeforeTheTable) {
  const char* towardsLarger = "FillArcBand 100 100 200 100 100 200 10 5\n";
  const char* towardsSmaller = "FillArcBand 100 100 0 100 100 0 10 5\n";
  const struct {
    const char* window;
    const char* band;
    bool touched;
  } cases[] = {
      {"SetClipWindow 0 0 85 1023\n", towardsLarger, false},
      {"SetClipWindow 0 0 86 1023\n", towardsLarger, true},
      {"SetClipWindow 0 0 1023 85\n", towardsLarger, false},
      {"SetClipWindow 0 0 1023 86\n", towardsLarger, true},
      {"SetClipWindow 115 0 1023 1023\n", towardsSmaller, false},
      {"SetClipWindow 114 0 1023 1023\n", towardsSmaller, true},
      {"SetClipWindow 0 115 1023 1023\n", towardsSmaller, false},
      {"SetClipWindow 0 114 1023 1023\n", towardsSmaller, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    test::Emulation e;
    e.Run(std::string(test::kOpenFullScreen) + "LineRel 0 0\n" + c.window);
    const uint32_t start = Linear(e.state().workBuffer);
    for (uint32_t i = 0; i < 32768; ++i) e.machine().memory().At(start + i) = 0xA5;
    EXPECT_THAT(e.Commands(c.band), IsEmpty());
    EXPECT_EQ(e.machine().memory().At(start) != 0xA5, c.touched);
  }
}

// The rows recorded stop at SpanYMax, one row per pixel from the window's yMin:
// with origin y 1000 the last row kept is 23, the band's rows 24 and 25 are lost.
TEST(ArcBand, RowsStopAtSpanYMax) {
  const Drawn d = Draw("SetOrigin 0 1000\n", "FillArcBand 100 20 200 20 100 120 3 3\n");
  EXPECT_THAT(d.commands, ElementsAreArray({"4 103 3 105 3", "4 103 2 105 2", "4 102 1 105 1", "4 101 0 104 0"}));
  EXPECT_EQ(d.pen, std::make_pair(104, 23));
}

// Each row goes through Line, which maps it through the zoom: rows 100 .. 114 at
// zoom 2 land on screen rows 50 .. 57, two logical rows a screen row.
TEST(ArcBand, RowsAreZoomedByLine) {
  const Drawn d = Draw("SetZoom 2\n", "FillArcBand 100 100 200 100 100 200 10 5\n");
  std::vector<std::string> expected;
  for (const Span& s : kQuarterDown) {
    const std::string r = std::to_string(1023 - s.y / 2);
    expected.push_back(s.x1 / 2 == s.x2 / 2 ? "3 " + std::to_string(s.x1 / 2) + " " + r
                                            : "4 " + std::to_string(s.x1 / 2) + " " + r + " " +
                                                  std::to_string(s.x2 / 2) + " " + r);
  }
  EXPECT_THAT(d.commands, ElementsAreArray(expected));
}

}  // namespace
}  // namespace vidi
