// Pen moves, solid and dotted lines: clipping against the window, mapping to the
// screen, the order the ends are sent in, and where the pen is left. Every case
// runs end to end through the far-call path and compares the controller commands.
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/e2e.h"

namespace vidi {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

using test::Ln;
using test::Pt;
using test::Row;
using test::RunCases;
using test::X;

// A dotted line is three commands in a fixed order: 29 with its sixteen words, the line itself,
// then 28 65535. The ends go into the middle command exactly as given, so a caller must list them
// in the order they are expected to be sent.
std::vector<std::string> Dotted(int x1, int y1, int x2, int y2) {
  return {"29 52428 52428 13107 13107 52428 52428 13107 13107 52428 52428 13107 13107 52428 "
          "52428 13107 13107",
          Ln(x1, y1, x2, y2), "28 65535"};
}

using test::Draw;
using test::Drawn;

// Coordinates wrap at 16 bits, so moving by (1, -1) from (32767, -32768) lands on the opposite
// extreme of both axes. The last case does draw: its second line has to start at (8, 9), where the
// first one left the pen.
TEST(Lines, PenMovesSendNothing) {
  RunCases({
      {"move to", "", "MoveTo 5 -6\n", {}, {5, -6}},
      {"move relative", "MoveTo 5 6\n", "MoveRel -10 3\n", {}, {-5, 9}},
      {"move relative wraps", "MoveTo 32767 -32768\n", "MoveRel 1 -1\n", {}, {-32768, 32767}},
      {"relative lines chain from the pen", "MoveTo 5 5\n", "LineRel 3 4\nLineRel -1 2\n",
       {Ln(5, 5, 8, 9), Ln(8, 9, 7, 11)}, {7, 11}},
  });
}

// The clipped ends affect only what is sent. The pen goes to the end that was asked for: a line to
// x 10 in a window ending at 5 is sent up to 5 but leaves the pen at 10.
TEST(Lines, AxisParallelLinesAreClampedAndSorted) {
  const std::string w = "SetClipWindow 0 0 10 10\n";
  // Each edge has its own outside case for both directions, since a missing test on one side would
  // otherwise go unnoticed. In the last case the y difference is 65535, which is -1 in signed 16
  // bits, so a length taken in that width would have the wrong sign.
  RunCases({
      {"zero length inside is a point", w + "MoveTo 4 7\n", "LineRel 0 0\n", {Pt(4, 7)}, {4, 7}},
      {"zero length outside", w + "MoveTo 11 7\n", "LineRel 0 0\n", {}, {11, 7}},
      {"horizontal clipped at both ends", "SetClipWindow 0 0 5 5\n", "Line -3 2 10 2\n",
       {Ln(0, 2, 5, 2)}, {10, 2}},
      {"horizontal sent to the right", w, "Line 8 3 2 3\n", {Ln(2, 3, 8, 3)}, {2, 3}},
      {"horizontal above the window", w, "Line 0 -1 10 -1\n", {}, {10, -1}},
      {"horizontal below the window", w, "Line 0 11 10 11\n", {}, {10, 11}},
      {"horizontal left of the window", w, "Line -9 4 -1 4\n", {}, {-1, 4}},
      {"horizontal right of the window", w, "Line 11 4 20 4\n", {}, {20, 4}},
      {"vertical sent downwards", "", "Line 5 9 5 1\n", {Ln(5, 1, 5, 9)}, {5, 1}},
      {"vertical clipped at both ends", w, "Line 3 20 3 -5\n", {Ln(3, 0, 3, 10)}, {3, -5}},
      {"vertical left of the window", w, "Line -1 0 -1 5\n", {}, {-1, 5}},
      {"vertical right of the window", w, "Line 11 0 11 5\n", {}, {11, 5}},
      {"vertical above the window", w, "Line 3 -9 3 -1\n", {}, {3, -1}},
      {"vertical below the window", w, "Line 3 11 3 20\n", {}, {3, 20}},
      {"huge vertical difference", w, "Line 4 -32768 4 32767\n", {Ln(4, 0, 4, 10)}, {4, 32767}},
  });
}

// All four bounds are inclusive. The first four points are the window's corners, and each of the
// other four lies one unit beyond a different edge with its other coordinate well inside, so just
// one comparison decides it.
TEST(Lines, PointsOnTheWindowBoundsAreDrawnOneOutsideIsNot) {
  // Window (10, 20)-(30, 40) mapped with its corner at screen (0, 0).
  const std::string w = "SetClipWindow 10 20 30 40\n";
  struct P {
    int x, y;
    std::vector<std::string> expected;
  };
  const P points[] = {
      {10, 20, {Pt(0, 0)}}, {30, 40, {Pt(20, 20)}}, {10, 40, {Pt(0, 20)}}, {30, 20, {Pt(20, 0)}},
      {9, 30, {}},          {31, 30, {}},           {20, 19, {}},          {20, 41, {}},
  };
  for (const P& p : points) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    const std::string at = "MoveTo " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    // A dotted line of zero length is expected to send the same plain point as a solid one,
    // without commands 29 and 28 around it.
    for (const char* call : {"LineRel 0 0\n", "DottedLineRel 0 0\n"}) {
      const Drawn d = Draw(w + at, call);
      EXPECT_THAT(d.commands, ElementsAreArray(p.expected)) << call;
      // The pen must stay on the point even when nothing was drawn there.
      EXPECT_EQ(d.pen, std::make_pair(p.x, p.y));
    }
  }
}

// Clipping works on the first end and swaps the ends when only the second is outside, so the end
// clipped last is sent first. In "crosses a corner" the start moves to (0, 3), then the far end to
// (3, 0), which gives (3, 0)-(0, 3). Truncation matters too: 50 / -20 is -2 and yields x 8, where
// rounding down would yield 7.
TEST(Lines, SlantedLinesAreClippedByTheOutcodeLoop) {
  const std::string w10 = "SetClipWindow 0 0 10 10\n";
  RunCases({
      {"inside, sent in the order of the call", w10, "Line 9 1 2 7\n", {Ln(9, 1, 2, 7)}, {2, 7}},
      // 10 + (0 - 10) * (15 - 20) / (0 - 20) = 10 + 50 / -20 = 8, ends swapped.
      {"end outside: swapped, quotient truncated toward zero", "SetClipWindow 0 0 20 15\n",
       "Line 0 0 10 20\n", {Ln(8, 15, 0, 0)}, {10, 20}},
      {"start outside", "SetClipWindow 0 0 20 15\n", "Line 10 20 0 0\n", {Ln(8, 15, 0, 0)},
       {0, 0}},
      // Start clipped to (0, 6); then the end, now first, to (10, 8).
      {"both ends outside", w10, "Line -10 5 20 10\n", {Ln(10, 8, 0, 6)}, {20, 10}},
      // Clipped at xMin to (0, 21), which then lies below the window like the end.
      {"clipped once then rejected", w10, "Line -10 5 5 30\n", {}, {5, 30}},
      {"both ends beyond one edge", w10, "Line -5 -5 -1 3\n", {}, {-1, 3}},
      {"passes outside a corner", w10, "Line -5 3 3 -5\n", {}, {3, -5}},
      {"crosses a corner", w10, "Line -5 8 8 -5\n", {Ln(3, 0, 0, 3)}, {8, -5}},
      {"window anchors the mapping", "SetClipWindow 100 100 200 200\nSetOrigin 10 20\n",
       "Line 100 100 150 120\n", {Ln(10, 20, 60, 40)}, {150, 120}},
  });
}

// Direction is judged after the division by the zoom. From (2, 7) to (1, 0) is slanted in logical
// units, but at zoom 4 both x values become 0, so the solid line counts as vertical and is sorted
// downwards, while the dotted one stays (0, 1)-(0, 0).
TEST(Lines, ZoomedLinesOrderedOnTheScreen) {
  const std::string zoom4 = "SetZoom 4\n";
  RunCases({
      {"both ends on one pixel", zoom4, "Line 0 0 3 3\n", {Pt(0, 0)}, {3, 3}},
      {"vertical on the screen goes down", zoom4, "Line 2 7 1 0\n", {Ln(0, 0, 0, 1)}, {1, 0}},
      {"horizontal on the screen goes right", zoom4, "Line 7 2 0 1\n", {Ln(0, 0, 1, 0)},
       {0, 1}},
      {"slanted keeps its order", zoom4, "Line 8 0 0 4\n", {Ln(2, 0, 0, 1)}, {0, 4}},
      {"dotted on one pixel", zoom4, "DottedLine 0 0 3 3\n", {Pt(0, 0)}, {3, 3}},
      {"dotted vertical keeps its order", zoom4, "DottedLine 2 7 1 0\n", Dotted(0, 1, 0, 0),
       {1, 0}},
  });
}

// Only the swap made while clipping can turn a dotted line round. Axis-parallel ones are subject
// to it too: (2, 3)-(2, 20) goes out as (2, 10)-(2, 3), whereas a solid vertical line would be
// sorted. A rejected line sends none of its three commands.
TEST(Lines, DottedLinesAreClippedButNeverReordered) {
  const std::string w = "SetClipWindow 0 0 10 10\n";
  RunCases({
      {"inside", "", "DottedLine 0 0 10 5\n", Dotted(0, 0, 10, 5), {10, 5}},
      {"vertical upwards", "", "DottedLine 5 9 5 1\n", Dotted(5, 9, 5, 1), {5, 1}},
      {"horizontal to the left", "", "DottedLine 8 3 2 3\n", Dotted(8, 3, 2, 3), {2, 3}},
      {"start outside: from the clipped start", w, "DottedLine 2 20 2 3\n",
       Dotted(2, 10, 2, 3), {2, 3}},
      {"end outside: from the clipped end back", w, "DottedLine 2 3 2 20\n",
       Dotted(2, 10, 2, 3), {2, 20}},
      {"slanted, end outside", "SetClipWindow 0 0 20 15\n", "DottedLine 0 0 10 20\n",
       Dotted(8, 15, 0, 0), {10, 20}},
      {"zero length is a point", w + "MoveTo 4 4\n", "DottedLineRel 0 0\n", {Pt(4, 4)}, {4, 4}},
      {"axis-parallel outside", w, "DottedLine 11 0 11 5\n", {}, {11, 5}},
      {"clipped once then rejected", w, "DottedLine -10 5 5 30\n", {}, {5, 30}},
  });
}

TEST(Lines, AttributesAreCheckedBeforeEachCommand) {
  // A fresh emulation is used because the first drawing must still have its attributes to send.
  test::Emulation e;
  // Setting the colour sends nothing by itself; the new value goes out just before the next
  // drawing command. The write mode has not changed, so 14 is not repeated, and the dotted line
  // finds both values already sent.
  EXPECT_THAT(e.Commands(std::string(test::kOpenFullScreen) +
                         "Line 1 2 3 4\nSetColour 3\nLine 5 5 5 5\nDottedLine 0 0 1 0\n"),
              ElementsAre("0", "14 2", "12 15", Ln(1, 2, 3, 4), StartsWith("12 "), Pt(5, 5),
                          Dotted(0, 0, 1, 0)[0], Ln(0, 0, 1, 0), "28 65535"));
}

// Differences beyond signed 16 bits: the intersection is computed from the true
// differences, so the clipped ends stay on the segment and inside the window.
TEST(Lines, HugeDifferencesClipToTheTrueSegment) {
  const std::string w = "SetClipWindow 0 0 100 100\n";
  // In "steep" the start is clipped first: 50 + 10 * 32768 / 65535 = 55 at y 0. The far end is
  // then measured against that clipped start, 60 + (-5 * -32667) / -32767 = 60 - 4 = 56 at y 100.
  // Both quotients are truncated toward zero, so the result depends on the order of the clips. The
  // line beside the window reaches y 0 only near x 508, well past xMax.
  RunCases({
      {"diagonal through the window", w, "Line -30000 -30000 30000 30000\n",
       {Ln(100, 100, 0, 0)}, {30000, 30000}},
      {"diagonal over the full range", w, "Line -32768 -32768 32767 32767\n",
       {Ln(100, 100, 0, 0)}, {32767, 32767}},
      {"passes beside the window", w, "Line -30000 -30000 30000 29000\n", {}, {30000, 29000}},
      {"steep", w, "Line 50 -32768 60 32767\n", {Ln(56, 100, 55, 0)}, {60, 32767}},
      // The end point wraps to x -25536; the segment runs back across the window.
      {"relative end wraps", w + "MoveTo 30000 50\n", "LineRel 10000 10\n",
       {Ln(0, 56, 100, 55)}, {-25536, 60}},
      {"dotted", w, "DottedLine -30000 -30000 30000 30000\n", Dotted(100, 100, 0, 0),
       {30000, 30000}},
      // xMin > xMax: no point is inside. Clipping (-5, 50) at xMin would need
      // 50 + (-30050) * 15 / 10, a quotient beyond 16 bits.
      {"inverted window shows nothing", "SetClipWindow 10 10 0 100\n",
       "Line -5 50 5 -30000\nDottedLine 20 -32768 -32768 32767\nDottedLineRel 0 0\n", {},
       {-32768, 32767}},
  });
}

// Every line between extreme and ordinary coordinates ends, and whatever it
// sends lies inside the window's screen rectangle.
TEST(Lines, NothingOutsideTheWindowForAnyCoordinates) {
  // The values cover the 16-bit extremes, points beyond the window, both bounds and the middle.
  // Using them for all four coordinates gives 9^4 = 6561 lines, among them zero-length and
  // axis-parallel ones, each drawn solid and dotted.
  const int values[] = {-32768, -30000, -101, 0, 50, 100, 101, 29000, 32767};
  std::string script;
  for (int x1 : values)
    for (int y1 : values)
      for (int x2 : values)
        for (int y2 : values) {
          const std::string args = " " + std::to_string(x1) + " " + std::to_string(y1) + " " +
                                   std::to_string(x2) + " " + std::to_string(y2) + "\n";
          script += "Line" + args + "DottedLine" + args;
        }
  // Window (0, 0)-(100, 100) at screen (300, 400): x 300..400, rows 523..623.
  const std::vector<std::string> commands =
      Draw("SetClipWindow 0 0 100 100\nSetOrigin 300 400\n", script).commands;
  // Without this check the loop below would pass if nothing were drawn at all.
  EXPECT_FALSE(commands.empty());
  for (const std::string& line : commands) {
    std::vector<int> words;
    size_t pos = 0;
    while (pos < line.size()) {
      size_t end = line.find(' ', pos);
      // The last word has no space after it; ending it at the line's length puts pos past the end
      // and stops the loop.
      if (end == std::string::npos) end = line.size();
      words.push_back(std::stoi(line.substr(pos, end - pos)));
      pos = end + 1;
    }
    // Only commands 3 and 4 are checked, as x and row pairs after the command number. The others
    // must be skipped, because words such as 52428 in command 29 are not positions and would fail
    // the range test.
    if (words[0] != 3 && words[0] != 4) continue;
    for (size_t i = 1; i < words.size(); i += 2) {
      // Rows count from the bottom, as 1023 - y: screen y 400 to 500 becomes 623 down to 523. The
      // offending command is printed with the failure, and the loop goes on to report further
      // ones.
      EXPECT_TRUE(words[i] >= 300 && words[i] <= 400 && words[i + 1] >= 523 &&
                  words[i + 1] <= 623)
          << line;
    }
  }
}

}  // namespace
}  // namespace vidi
