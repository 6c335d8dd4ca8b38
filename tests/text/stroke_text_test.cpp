// Stroke text: glyph records scaled and drawn as lines, vertical stacking,
// overbars, the alternate-set escape, the hand-off to the controller font at
// size 1 and zoom 1, and the NUL-terminated forms. Most cases compare the
// commands of a text with those of the lines or the controller-font label it must
// amount to, run on a second machine with the same setup.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver/native_image.h"
#include "support/e2e.h"
#include "text/stroke_font.h"

namespace vidi {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

using Steps = std::vector<StrokeStep>;

// Records whose strokes are fixed.
const Steps kA = {{0, -6, true}, {1, -1, true}, {2, 0, true},   {1, 1, true},
                  {0, 6, true},  {0, -3, false}, {-4, 0, true}, {8, 3, false}};
const Steps kOne = {{1, 0, false}, {2, 0, true}, {-1, 0, false},
                    {0, -7, true}, {-1, 1, true}, {7, 6, false}};
const Steps kArrowLine = {{10, 0, true}, {-4, -2, true}, {0, 4, true}, {4, -2, true}};  // 20

// The steps of the font's own record, for glyphs whose shape is not fixed here.
Steps Record(uint8_t c, bool alternate) {
  Steps steps;
  for (const uint16_t* w = LookupGlyph(c, alternate); *w != 0; ++w)
    steps.push_back(DecodeStrokeWord(*w));
  return steps;
}

// The pen steps of a record at scale s as script calls.
std::string Strokes(const Steps& steps, int s) {
  std::string script;
  for (const StrokeStep& st : steps)
    script += std::string(st.draw ? "LineRel " : "MoveRel ") + std::to_string(st.dx * s) + " " +
              std::to_string(st.dy * s) + "\n";
  return script;
}

std::string At(int x, int y) { return "MoveTo " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int k = 0; k < n; ++k) r += s;
  return r;
}

const std::string kEscape = "StrokeLabel x\"00 FF\" 3 4 1\n";

FarPtr LabelBufferIn(test::Emulation& e) { return e.machine().LabelBuffer(); }

// A fresh machine with the full screen open and the attributes sent once.
void Open(test::Emulation& e, const std::string& setup) {
  e.Run(std::string(test::kOpenFullScreen) + test::kAttributesSent + setup);
}

// A case of text calls checked against the calls they must amount to.
struct TextCase {
  const char* name;
  std::string setup;      // run after the display is open and the attributes are sent
  std::string script;     // the text calls under test
  std::string reference;  // calls that must send the same commands
  std::pair<int, int> pen;
  int pending = 0;        // altSetPending afterwards
  int labelCount = -1;    // count byte of the LabelBuffer afterwards, -1 unchecked
};

// The reference runs on a second machine with the same start.
void Check(test::Emulation& e, const TextCase& c) {
  const std::vector<std::string> got = e.Commands(c.script);
  test::Emulation ref;
  Open(ref, c.setup);
  EXPECT_THAT(got, ElementsAreArray(ref.Commands(c.reference)));
  EXPECT_EQ(test::PenOf(e), c.pen);
  EXPECT_EQ(e.state().altSetPending, c.pending);
  if (c.labelCount >= 0) {
    EXPECT_EQ(e.machine().memory().Read8(LabelBufferIn(e)), c.labelCount);
  }
}

void RunCases(const std::vector<TextCase>& cases) { test::RunCasesOf(cases); }

TEST(StrokeText, OverbarAndLetterAtSizeThree) {
  test::Emulation e;
  Open(e, "");
  EXPECT_THAT(e.Commands("StrokeLabel \"\\xC1\" 0 100 3\n"),
              ElementsAre("4 0 947 24 947",                     // overbar on y 76
                          "4 0 941 0 923", "4 0 941 3 944",     // left side, shoulder
                          "4 3 944 9 944", "4 9 944 12 941",    // top, shoulder
                          "4 12 941 12 923", "4 0 932 12 932"));  // right side, bar
  EXPECT_EQ(e.state().pen, (Point16{0, 100}));
}

TEST(StrokeText, GlyphsAreScaledAndChained) {
  RunCases({
      {"two glyphs side by side", "", "StrokeLabel \"A1\" 100 200 2\n",
       At(100, 200) + Strokes(kA, 2) + Strokes(kOne, 2), {100, 200}},
      {"a symbol leaves the pen at its own end point", "", "StrokeLabel x\"02 14 41\" 100 200 3\n",
       At(100, 200) + Strokes(kArrowLine, 3) + Strokes(kA, 3), {100, 200}},
      {"descender", "", "StrokeLabel \"g\" 100 200 2\n", At(100, 200) + Strokes(Record('g', false), 2),
       {100, 200}},
      {"relative form starts at the moved pen", "MoveTo 90 190\n", "StrokeLabelRel \"A\" 10 10 2\n",
       At(100, 200) + Strokes(kA, 2), {100, 200}},
      {"strokes are clipped like lines", "SetClipWindow 0 0 105 195\n",
       "StrokeLabel \"A\" 100 200 2\n", At(100, 200) + Strokes(kA, 2), {100, 200}},
      {"text outside the window still sets the pen", "SetClipWindow 0 0 50 50\n",
       "StrokeLabel \"A\" 100 200 2\n", "", {100, 200}},
      {"strokes follow the zoom", "SetZoom 3\nSetOrigin 5 6\n", "StrokeLabel \"A\" 100 200 4\n",
       At(100, 200) + Strokes(kA, 4), {100, 200}},
      {"size 0 draws nothing", "MoveTo 1 2\n", "StrokeLabel \"AB\" 100 200 0\n", "", {100, 200}},
      {"empty text draws nothing", "MoveTo 1 2\n", "StrokeLabel \"\" 100 200 2\n", "", {100, 200}},
  });
}

TEST(StrokeText, NegativeSizesStackCharactersDownwards) {
  RunCases({
      {"each character 20 units below the previous", "", "StrokeLabel \"AB\" 100 50 -2\n",
       At(100, 50) + Strokes(kA, 2) + At(100, 70) + Strokes(Record('B', false), 2), {100, 50}},
      {"after a symbol: its end point plus (-8, 10) units", "", "StrokeLabel x\"02 14 41\" 100 200 -1\n",
       At(100, 200) + Strokes(kArrowLine, 1) + At(102, 210) + Strokes(kA, 1), {100, 200}},
      {"overbars come before each character", "", "StrokeLabel x\"02 C1 B1\" 100 50 -2\n",
       At(100, 34) + "LineRel 16 0\n" + At(100, 50) + Strokes(kA, 2) + At(100, 54) +
           "LineRel 16 0\n" + At(100, 70) + Strokes(kOne, 2),
       {100, 50}},
  });
}

TEST(StrokeText, EscapeSelectsTheAlternateSetForOneCharacter) {
  const std::string arrow = "StrokeLabel x\"01 04\" 200 300 2\n";
  const std::string mainArrow = At(200, 300) + Strokes(Record(4, false), 2);
  RunCases({
      {"the escape alone draws nothing and keeps the pen", "MoveTo 7 8\n", kEscape, "", {7, 8}, 1},
      {"the large arrow at twice its size", "MoveTo 7 8\n", kEscape + arrow,
       At(200, 300) + Strokes(Record(4, true), 2), {200, 300}},
      {"the escaped character may come as a NUL-terminated text", "", kEscape +
       "StrokeText 5 \"\\x04\" 200 300 2\n", At(200, 300) + Strokes(Record(4, true), 2), {200, 300}},
      {"a letter consumes the escape", "", kEscape + "StrokeLabel x\"02 41 04\" 200 300 2\n",
       At(200, 300) + Strokes(kA, 2) + Strokes(Record(4, false), 2), {200, 300}},
      {"the hand-off drops the escape", "",
       kEscape + "StrokeLabel \"AB\" 100 200 1\n" + arrow, "BoardLabel \"AB\" 100 200\n" + mainArrow,
       {200, 300}},
      {"size 0 drops the escape", "", kEscape + "StrokeLabel \"A\" 1 2 0\n" + arrow, mainArrow,
       {200, 300}},
      {"the escape bytes are an empty text for the relative form", "MoveTo 10 20\n" + kEscape,
       "StrokeLabelRel x\"00 FF\" 5 6 2\n", "", {15, 26}},
      {"which clears a pending escape", "MoveTo 10 20\n" + kEscape,
       "StrokeLabelRel x\"00 FF\" 5 6 2\n" + arrow, mainArrow, {200, 300}},
      // The LabelBuffer holds 01 FF before the empty text is copied into it.
      {"an empty NUL-terminated text is never the escape", "StrokeText 5 \"\\xFF\" 0 100 2\n",
       "StrokeText 5 \"\" 5 6 2\n", "", {5, 6}, 0, 0},
  });
}

TEST(StrokeText, TheAlternateArrowIsNotTheMainOne) {
  test::Emulation e;
  Open(e, "");
  const std::vector<std::string> alternate =
      e.Commands(kEscape + "StrokeLabel x\"01 04\" 200 300 2\n");
  const std::vector<std::string> main = e.Commands("StrokeLabel x\"01 04\" 200 300 2\n");
  EXPECT_THAT(alternate, Not(IsEmpty()));
  EXPECT_THAT(main, Not(IsEmpty()));
  EXPECT_NE(alternate, main);
  for (const std::string& c : alternate) EXPECT_THAT(c, StartsWith("4 "));
}

TEST(StrokeText, SizeOneAtZoomOneUsesTheControllerFont) {
  RunCases({
      {"two letters", "", "StrokeLabel \"AB\" 100 200 1\n", "BoardLabel \"AB\" 100 200\n", {100, 200}},
      {"a letter under an overbar", "", "StrokeLabel \"\\xC1\" 100 200 1\n",
       "BoardLabel \"\\xC1\" 100 200\n", {100, 200}},
      {"relative form", "MoveTo 90 190\n", "StrokeLabelRel \"AB\" 10 10 1\n",
       "BoardLabel \"AB\" 100 200\n", {100, 200}},
      {"NUL-terminated text", "", "StrokeText 10 \"AB\" 100 200 1\n", "BoardLabel \"AB\" 100 200\n",
       {100, 200}, 0, 2},
      {"relative NUL-terminated text", "MoveTo 90 190\n", "StrokeTextRel 10 \"AB\" 10 10 1\n",
       "BoardLabel \"AB\" 100 200\n", {100, 200}, 0, 2},
      {"two control characters: only the attribute check", "SetColour 1\n",
       "StrokeLabel x\"02 04 04\" 100 200 1\n", "BoardLabel x\"02 04 04\" 100 200\n", {100, 200}},
      {"an empty text", "MoveTo 1 2\n", "StrokeLabel \"\" 100 200 1\n", "", {100, 200}},
      {"a single control character stays with the stroke font", "",
       "StrokeLabel x\"01 04\" 100 200 1\n", At(100, 200) + Strokes(Record(4, false), 1), {100, 200}},
      {"so does a single relative one", "MoveTo 90 190\n", "StrokeLabelRel x\"01 14\" 10 10 1\n",
       At(100, 200) + Strokes(kArrowLine, 1), {100, 200}},
      // The controller font would run the attribute check for it.
      {"a single space draws nothing", "SetColour 1\n", "StrokeLabel \" \" 100 200 1\n", "",
       {100, 200}},
      {"size 1 at zoom 2", "SetZoom 2\n", "StrokeLabel \"A\" 100 200 1\n",
       At(100, 200) + Strokes(kA, 1), {100, 200}},
      {"size -1 at zoom 1", "", "StrokeLabel \"AA\" 100 200 -1\n",
       At(100, 200) + Strokes(kA, 1) + At(100, 210) + Strokes(kA, 1), {100, 200}},
  });
}

TEST(StrokeText, ControlCharactersReachTheControllerFontAsNoBlocks) {
  test::Emulation e;
  Open(e, "SetColour 1\n");
  EXPECT_THAT(e.Commands("StrokeLabel x\"02 04 04\" 100 200 1\n"), ElementsAre("12 4"));
  EXPECT_THAT(e.Commands("StrokeLabel \"A\" 100 200 1\n"),
              ElementsAre(StartsWith("18 100 830 107 823 ")));
}

TEST(StrokeText, NulTerminatedTextsAreCutToTheLimit) {
  const std::string many(300, 'A');
  RunCases({
      {"limit 2 draws three letters", "", "StrokeText 2 \"AAAAA\" 0 100 2\n",
       At(0, 100) + Repeat(Strokes(kA, 2), 3), {0, 100}, 0, 3},
      // At zoom 4 all 300 letters would fit on the screen.
      {"at most 255 letters", "SetZoom 4\n", "StrokeText 1000 \"" + many + "\" 0 100 1\n",
       At(0, 100) + Repeat(Strokes(kA, 1), 255), {0, 100}, 0, 255},
      {"relative form at the moved pen", "MoveTo 90 190\n", "StrokeTextRel 0 \"A1\" 10 10 2\n",
       At(100, 200) + Strokes(kA, 2), {100, 200}, 0, 1},
      {"a negative limit gives an empty text", "MoveTo 1 2\n" + kEscape,
       "StrokeText -32768 \"" + many + "\" 0 100 2\n", "", {0, 100}, 0, 0},
      {"also for the relative form", "MoveTo 1 2\n", "StrokeTextRel -2 \"AB\" 10 10 2\n", "",
       {11, 12}, 0, 0},
  });
}

}  // namespace
}  // namespace vidi
