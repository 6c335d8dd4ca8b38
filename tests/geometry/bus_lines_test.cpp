// Bus lines: the two side lines and then the centre line at zoom 1 and 2, a plain
// line at larger zooms. Checked end to end against the controller commands.
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/e2e.h"

namespace vidi {
namespace {

using ::testing::ElementsAreArray;

using test::Drawn;
using test::Ln;
using test::Pt;
using test::RunCases;

// After the full screen is opened and the attributes are sent: the given zoom
// and the pen at (100, 100), the start of every case.
std::string ZoomAndPen(int zoom) { return "SetZoom " + std::to_string(zoom) + "\nMoveTo 100 100\n"; }

std::string Zoomed(int zoom) { return test::kAttributesSent + ZoomAndPen(zoom); }

// What the script sends from that start, and the pen after it.
Drawn Draw(int zoom, const std::string& script) { return test::Draw(ZoomAndPen(zoom), script); }

TEST(BusLines, ZoomOneShiftsTheSideLinesByOneUnit) {
  RunCases({
      {"vertical down", "", "BusLineRel 0 10",
       {Ln(99, 100, 99, 110), Ln(101, 100, 101, 110), Ln(100, 100, 100, 110)}, {100, 110}},
      {"vertical up", "", "BusLineRel 0 -10",
       {Ln(99, 90, 99, 100), Ln(101, 90, 101, 100), Ln(100, 90, 100, 100)}, {100, 90}},
      {"horizontal", "", "BusLineRel 10 0",
       {Ln(100, 99, 110, 99), Ln(100, 101, 110, 101), Ln(100, 100, 110, 100)}, {110, 100}},
      {"zero vector: three points", "", "BusLineRel 0 0", {Pt(99, 100), Pt(101, 100), Pt(100, 100)},
       {100, 100}},
      {"diagonal, same signs: row 3", "", "BusLineRel 10 10",
       {Ln(100, 99, 111, 110), Ln(99, 100, 110, 111), Ln(100, 100, 110, 110)}, {110, 110}},
      {"diagonal, both negative: row 3", "", "BusLineRel -10 -10",
       {Ln(100, 99, 91, 90), Ln(99, 100, 90, 91), Ln(100, 100, 90, 90)}, {90, 90}},
      {"diagonal, opposite signs: row 2", "", "BusLineRel 10 -10",
       {Ln(99, 100, 110, 89), Ln(100, 101, 111, 90), Ln(100, 100, 110, 90)}, {110, 90}},
      {"diagonal, dx negative: row 2", "", "BusLineRel -10 10",
       {Ln(99, 100, 90, 109), Ln(100, 101, 91, 110), Ln(100, 100, 90, 110)}, {90, 110}},
      {"steep: row 0", "", "BusLineRel 3 10",
       {Ln(100, 99, 103, 109), Ln(100, 101, 103, 111), Ln(100, 100, 103, 110)}, {103, 110}},
      {"shallow: row 1", "", "BusLineRel 10 3",
       {Ln(99, 100, 109, 103), Ln(101, 100, 111, 103), Ln(100, 100, 110, 103)}, {110, 103}},
      {"shallow leftwards: row 1", "", "BusLineRel -10 3",
       {Ln(99, 100, 89, 103), Ln(101, 100, 91, 103), Ln(100, 100, 90, 103)}, {90, 103}},
      {"absolute", "", "BusLine 100 100 110 110",
       {Ln(100, 99, 111, 110), Ln(99, 100, 110, 111), Ln(100, 100, 110, 110)}, {110, 110}},
  }, Zoomed(1));
}

// Along the window's left edge a side line is lost or shortened by itself.
TEST(BusLines, EachLineIsClippedOnItsOwn) {
  const Drawn vertical = Draw(1, "MoveTo 0 100\nBusLineRel 0 10\n");
  EXPECT_THAT(vertical.commands, ElementsAreArray({Ln(1, 100, 1, 110), Ln(0, 100, 0, 110)}));
  EXPECT_EQ(vertical.pen, std::make_pair(0, 110));
  // The second side line, (-1, 100)-(10, 111), is clipped to start at (0, 101).
  const Drawn diagonal = Draw(1, "BusLine 0 100 10 110\n");
  EXPECT_THAT(diagonal.commands,
              ElementsAreArray({Ln(0, 99, 11, 110), Ln(0, 101, 10, 111), Ln(0, 100, 10, 110)}));
  EXPECT_EQ(diagonal.pen, std::make_pair(10, 110));
}

// Zoom 2: offsets of two logical units, one screen pixel (screen = logical / 2).
TEST(BusLines, ZoomTwoShiftsTheSideLinesByTwoUnits) {
  RunCases({
      {"vertical", "", "BusLineRel 0 10",
       {Ln(49, 50, 49, 55), Ln(51, 50, 51, 55), Ln(50, 50, 50, 55)}, {100, 110}},
      {"horizontal", "", "BusLineRel 10 0",
       {Ln(50, 49, 55, 49), Ln(50, 51, 55, 51), Ln(50, 50, 55, 50)}, {110, 100}},
      {"zero vector", "", "BusLineRel 0 0", {Pt(49, 50), Pt(51, 50), Pt(50, 50)}, {100, 100}},
      {"diagonal, same signs: row 7", "", "BusLineRel 10 10",
       {Ln(50, 49, 56, 55), Ln(49, 50, 55, 56), Ln(50, 50, 55, 55)}, {110, 110}},
      {"diagonal, opposite signs: row 6", "", "BusLineRel 10 -10",
       {Ln(49, 50, 55, 44), Ln(50, 51, 56, 45), Ln(50, 50, 55, 45)}, {110, 90}},
      {"steep: row 4", "", "BusLineRel 4 10",
       {Ln(50, 49, 52, 54), Ln(50, 51, 52, 56), Ln(50, 50, 52, 55)}, {104, 110}},
      {"shallow: row 5", "", "BusLineRel 10 4",
       {Ln(49, 50, 54, 52), Ln(51, 50, 56, 52), Ln(50, 50, 55, 52)}, {110, 104}},
      // From odd coordinates: an offset of 1 or 3 instead of 2 lands on the
      // pixel of 2 for one parity only, so each row is drawn from both.
      {"odd ends, diagonal, opposite signs: row 6", "", "MoveTo 101 201\nBusLineRel 128 -128",
       {Ln(49, 100, 114, 35), Ln(50, 101, 115, 36), Ln(50, 100, 114, 36)}, {229, 73}},
      {"odd ends, diagonal, same signs: row 7", "", "MoveTo 101 201\nBusLineRel 128 128",
       {Ln(50, 99, 115, 164), Ln(49, 100, 114, 165), Ln(50, 100, 114, 164)}, {229, 329}},
      {"odd ends, steep: row 4", "", "MoveTo 101 201\nBusLineRel 4 10",
       {Ln(50, 99, 52, 104), Ln(50, 101, 52, 106), Ln(50, 100, 52, 105)}, {105, 211}},
      {"odd ends, shallow: row 5", "", "MoveTo 101 201\nBusLineRel 10 4",
       {Ln(49, 100, 54, 102), Ln(51, 100, 56, 102), Ln(50, 100, 55, 102)}, {111, 205}},
  }, Zoomed(2));
}

TEST(BusLines, LargerZoomsDrawAPlainLine) {
  for (int zoom : {3, 4}) {
    for (const char* vector : {"0 10", "10 0", "0 0", "10 10", "10 -10", "3 10", "10 3"}) {
      SCOPED_TRACE(std::to_string(zoom) + ": " + vector);
      const Drawn bus = Draw(zoom, std::string("BusLineRel ") + vector);
      const Drawn line = Draw(zoom, std::string("LineRel ") + vector);
      EXPECT_EQ(bus.commands.size(), 1u);
      EXPECT_EQ(bus.commands, line.commands);
      EXPECT_EQ(bus.pen, line.pen);
    }
  }
  // From (100, 100) at zoom 3: screen (33, 33) to (36, 36).
  EXPECT_THAT(Draw(3, "BusLineRel 10 10").commands, ElementsAreArray({Ln(33, 33, 36, 36)}));
}

}  // namespace
}  // namespace vidi
