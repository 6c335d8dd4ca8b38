// Controller-font text: cell placement, whole-character clipping, pixel words and
// overbars, the zoom rule, the NUL-terminated forms with the LabelBuffer copy,
// and the identification line. Every case runs end to end through the far-call
// path and compares the controller commands.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver/native_image.h"
#include "support/e2e.h"
#include "text/controller_font.h"

namespace vidi {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using test::Row;
using test::RunCases;

// Command 18 for the cell of character c at the screen reference point (x, y):
// the top-left and bottom-right corners, then the glyph's 64 pixels masked by the
// colour value.
std::string Block(int x, int y, char c, uint8_t colour = 15) {
  std::string s = "18 " + std::to_string(x) + " " + Row(y - 7) + " " + std::to_string(x + 7) +
                  " " + Row(y);
  const GlyphRows& cell = kControllerFont[static_cast<uint8_t>(c) - kControllerFontFirst];
  for (int p = 0; p < kGlyphPixels; ++p) s += " " + std::to_string(GlyphPixel(cell, p) & colour);
  return s;
}

// The overbar over the cell at (x, y): two rows above the cell's top row.
std::string Overbar(int x, int y) {
  return "4 " + std::to_string(x) + " " + Row(y - 9) + " " + std::to_string(x + 7) + " " +
         Row(y - 9);
}

using test::Draw;
using test::Drawn;

FarPtr LabelBufferIn(test::Emulation& e) { return e.machine().LabelBuffer(); }

TEST(BoardText, CellsAreSentAtTheirScreenRows) {
  RunCases({
      {"two letters", "", "BoardLabel \"AB\" 100 200\n",
       {Block(100, 200, 'A'), Block(108, 200, 'B')}, {100, 200}},
      {"the lowest row that keeps the cell on screen", "", "BoardLabel \"AB\" 100 1023\n",
       {Block(100, 1023, 'A'), Block(108, 1023, 'B')}, {100, 1023}},
      {"the top row of the cell on row 0", "", "BoardLabel \"AB\" 100 7\n",
       {Block(100, 7, 'A'), Block(108, 7, 'B')}, {100, 7}},
      {"window corner and origin move the cells", "SetClipWindow 50 100 600 700\nSetOrigin 7 20\n",
       "BoardLabel \"A\" 100 200\n", {Block(57, 120, 'A')}, {100, 200}},
      {"relative form moves the pen first", "MoveTo 90 210\n", "BoardLabelRel \"A\" 10 -10\n",
       {Block(100, 200, 'A')}, {100, 200}},
      {"glyph pixels carry the colour value", "SetColour 1\n", "BoardLabel \"B\" 100 200\n",
       {"12 4", Block(100, 200, 'B', 4)}, {100, 200}},
  });
}

TEST(BoardText, TheLetterAIsSentPixelByPixel) {
  // Ink pixels carry the colour value (index 1 sends 4), background pixels 0.
  constexpr std::string_view kA =
      "..XXX..."
      ".X...X.."
      "X.....X."
      "X.....X."
      "XXXXXXX."
      "X.....X."
      "X.....X."
      "........";
  std::string expected = "18 100 830 107 823";
  for (char p : kA) expected += p == 'X' ? " 4" : " 0";
  const Drawn d = Draw("SetColour 1\n", "BoardLabel \"A\" 100 200\n");
  EXPECT_THAT(d.commands, ElementsAreArray({std::string("12 4"), expected}));
}

TEST(BoardText, WholeCharactersAreClipped) {
  RunCases({
      {"cell would need row -1", "", "BoardLabel \"AB\" 100 6\n", {}, {100, 6}},
      {"below the window", "", "BoardLabel \"AB\" 100 1024\n", {}, {100, 1024}},
      {"right of the window", "SetClipWindow 0 0 99 1023\n", "BoardLabel \"AB\" 100 200\n", {},
       {100, 200}},
      {"a letter needs one column beyond its cell", "SetClipWindow 0 0 115 1023\n",
       "BoardLabel \"AB\" 100 200\n", {Block(100, 200, 'A')}, {100, 200}},
      {"with that column both fit", "SetClipWindow 0 0 116 1023\n",
       "BoardLabel \"AB\" 100 200\n", {Block(100, 200, 'A'), Block(108, 200, 'B')}, {100, 200}},
      {"the first misfit at the right ends the text", "SetClipWindow 0 0 116 1023\n",
       "BoardLabel \"ABA\" 100 200\n", {Block(100, 200, 'A'), Block(108, 200, 'B')}, {100, 200}},
      {"letters left of the window are skipped one by one", "SetClipWindow 105 0 1023 1023\n",
       "BoardLabel \"AB\" 100 200\n", {Block(3, 200, 'B')}, {100, 200}},
      {"skipped letters keep the origin offset", "SetClipWindow 105 0 1023 1023\nSetOrigin 40 0\n",
       "BoardLabel \"AB\" 100 200\n", {Block(43, 200, 'B')}, {100, 200}},
      {"text wholly left of the window", "SetClipWindow 117 0 1023 1023\n",
       "BoardLabel \"AB\" 100 200\n", {}, {100, 200}},
      {"empty text", "", "BoardLabel \"\" 100 200\n", {}, {100, 200}},
  });
}

TEST(BoardText, OverbarsAndCodesWithoutGlyphs) {
  RunCases({
      {"overbar after its letter", "", "BoardLabel \"\\xC1\" 100 200\n",
       {Block(100, 200, 'A'), Overbar(100, 200)}, {100, 200}},
      {"a space under an overbar sends only the bar", "", "BoardLabel \"\\xA0\" 100 200\n",
       {Overbar(100, 200)}, {100, 200}},
      {"control codes send nothing but take their cell", "",
       "BoardLabel \"\\x05\\x85A\\x1F\\x9FB\" 100 200\n",
       {Block(116, 200, 'A'), Block(140, 200, 'B')}, {100, 200}},
      {"only the attribute check runs for a control code", "SetColour 1\n",
       "BoardLabel \"\\x85\" 100 200\n", {"12 4"}, {100, 200}},
      {"the overbar is sent after a second attribute check", "SetColour 1\n",
       "BoardLabel \"\\xFF\" 100 200\n", {"12 4", Block(100, 200, 0x7F, 4), Overbar(100, 200)},
       {100, 200}},
      {"the overbar is not clipped", "SetClipWindow 0 193 1023 1023\n",
       "BoardLabel \"\\xC1\" 100 200\n", {Block(100, 7, 'A'), Overbar(100, 7)}, {100, 200}},
  });
}

TEST(BoardText, OnlyZoomOneDraws) {
  RunCases({
      {"counted text at zoom 2", "SetZoom 2\n", "BoardLabel \"AB\" 100 200\n", {}, {100, 200}},
      {"relative text at zoom 2", "SetZoom 2\nMoveTo 1 2\n", "BoardLabelRel \"AB\" 10 20\n", {},
       {11, 22}},
      {"back at zoom 1", "SetZoom 2\nSetZoom 1\n", "BoardLabel \"A\" 100 200\n",
       {Block(100, 200, 'A')}, {100, 200}},
  });
}

TEST(BoardText, NulTerminatedTextsGoThroughTheLabelBuffer) {
  RunCases({
      {"whole text", "", "BoardText 10 \"AB\" 100 200\n",
       {Block(100, 200, 'A'), Block(108, 200, 'B')}, {100, 200}},
      {"limit 0 keeps one character", "", "BoardText 0 \"AB\" 100 200\n", {Block(100, 200, 'A')},
       {100, 200}},
      {"relative form", "MoveTo 90 190\n", "BoardTextRel 10 \"BA\" 10 10\n",
       {Block(100, 200, 'B'), Block(108, 200, 'A')}, {100, 200}},
      {"empty text", "", "BoardText 10 \"\" 100 200\n", {}, {100, 200}},
  });
}

TEST(BoardText, ZoomOtherThanOneCopiesNothing) {
  test::Emulation e;
  e.Run(std::string(test::kOpenFullScreen) + "LineRel 0 0\n");
  HostMemory& m = e.machine().memory();
  const FarPtr buffer = LabelBufferIn(e);

  // At zoom 1 the text is copied, so the check below is not vacuous.
  EXPECT_THAT(e.Commands("BoardText 10 \"AB\" 100 200\n"), testing::SizeIs(2));
  EXPECT_EQ(m.Read8(buffer), 2);
  EXPECT_EQ(m.Read8(Advance(buffer, 1)), 'A');

  const std::vector<uint8_t> before = m.Bytes();
  EXPECT_THAT(e.Commands("SetZoom 2\nBoardText 10 \"XYZ\" 30 40\nBoardTextRel 10 \"XYZ\" 1 2\n"),
              IsEmpty());
  EXPECT_EQ(e.state().pen, (Point16{31, 42}));
  for (uint16_t k = 0; k < kLabelBufferBytes; ++k)
    EXPECT_EQ(m.Read8(Advance(buffer, k)), before[Linear(Advance(buffer, k))]) << k;
}

TEST(BoardText, ShowIdentificationWritesBothTextsAtRow28) {
  // Window, origin and zoom play no part; every character that is not a space
  // or a control code is one block, each cell 8 columns on.
  const std::string text =
      "ZIREREZ VIDI Graphics Controller  1024x1024  16 Color  PC Version"
      "   V4.02   12-FEB-91\r\n";
  ASSERT_EQ(text.size(), 87u);
  std::vector<std::string> expected;
  for (size_t k = 0; k < text.size(); ++k)
    if (text[k] > ' ') expected.push_back(Block(static_cast<int>(8 * k), 28, text[k]));
  ASSERT_EQ(expected.size(), 68u);
  ASSERT_EQ(expected.front().rfind("18 0 1002 7 995 ", 0), 0u);

  const Drawn d = Draw("SetZoom 2\nSetClipWindow 500 500 600 600\nSetOrigin 7 9\nMoveTo 33 44\n",
                       "ShowIdentification\n");
  EXPECT_THAT(d.commands, ElementsAreArray(expected));
  EXPECT_EQ(d.pen, std::make_pair(33, 44));
}

TEST(BoardText, ShowIdentificationUsesTheAttributesAsTheyStand) {
  const Drawn d = Draw("SetColour 1\n", "ShowIdentification\n");
  ASSERT_EQ(d.commands.size(), 69u);
  EXPECT_EQ(d.commands[0], "12 4");
  EXPECT_EQ(d.commands[1], Block(0, 28, 'Z', 4));
}

// Copies into the LabelBuffer: counts for the limits, and a negative limit gives
// an empty text that reads and writes nothing outside the buffer.
TEST(LabelBuffer, CountFollowsTheLimit) {
  const std::string five = "ABCDE";
  const std::string many(300, 'A');
  struct Copy {
    const char* name;
    int limit;
    std::string text;
    int count;
  };
  const std::vector<Copy> copies = {
      {"limit 2 keeps three", 2, five, 3},
      {"limit 0 keeps one", 0, five, 1},
      {"the terminator ends the text", 1000, five, 5},
      {"at most 255", 1000, many, 255},
      {"limit 254 gives 255", 254, many, 255},
      {"the largest limit", 32767, many, 255},
      {"empty text", 10, "", 0},
      {"limit -1", -1, five, 0},
      {"limit -2", -2, five, 0},
      {"the most negative limit", -32768, many, 0},
  };
  for (const Copy& c : copies) {
    SCOPED_TRACE(c.name);
    test::Emulation e;
    e.Run(std::string(test::kOpenFullScreen) + "LineRel 0 0\n");
    HostMemory& m = e.machine().memory();
    const FarPtr buffer = LabelBufferIn(e);
    const uint32_t imageStart = e.machine().ImageStart();
    const std::vector<uint8_t> before = m.Bytes();

    // Far left, so that at most one block fits per 8 columns: the commands
    // show how many characters the operation got.
    const std::vector<std::string> commands =
        e.Commands("BoardText " + std::to_string(c.limit) + " \"" + c.text + "\" 0 200\n");
    EXPECT_EQ(commands.size(), static_cast<size_t>(c.count < 127 ? c.count : 127));
    EXPECT_EQ(m.Read8(buffer), c.count);
    for (int k = 0; k < c.count; ++k)
      EXPECT_EQ(m.Read8(Advance(buffer, static_cast<uint16_t>(1 + k))),
                static_cast<uint8_t>(c.text[k]));
    EXPECT_EQ(e.state().pen, (Point16{0, 200}));

    // Nothing of the image changed but the count byte and the copied characters
    // (in the DOS image, whose variables and stack lie in its data part, nothing
    // of the code part).
    const uint32_t first = Linear(buffer);
    const uint32_t last = first + static_cast<uint32_t>(c.count);
    const uint32_t checked = test::OnX86() ? e.machine().CodeBytes() : e.machine().ImageBytes();
    for (uint32_t a = imageStart; a < imageStart + checked; ++a)
      if (a < first || a > last) {
        ASSERT_EQ(m.Bytes()[a], before[a]) << "image byte " << a - imageStart;
      }
  }
}

}  // namespace
}  // namespace vidi

namespace vidi {
namespace {

// A cell at the ends of the 16-bit range would name a block of some 65536
// columns or rows while only 64 pixel words follow: it is not sent, and the
// controller stays in step.
TEST(BoardText, CellsWhoseCornersWrapAreNotSent) {
  struct Case {
    const char* window;
    const char* text;
  };
  const Case cases[] = {
      {"SetClipWindow -32767 -91 16 100\n", "BoardLabel \"A\" 0 0\n"},       // screen x 32767
      {"SetClipWindow 0 0 1023 1023\nSetOrigin 0 -31758\n", "BoardLabel \"A\" 10 20\n"},  // row 32761
  };
  for (const Case& c : cases) {
    test::Emulation emu;
    emu.Run(std::string("OpenDisplay 1\n") + c.window);
    std::vector<std::string> commands = emu.Commands(c.text);
    for (const std::string& line : commands) EXPECT_NE(line.rfind("18 ", 0), 0u) << line;
    EXPECT_TRUE(emu.machine().board().DecoderIdle()) << c.window;
  }
}

}  // namespace
}  // namespace vidi
