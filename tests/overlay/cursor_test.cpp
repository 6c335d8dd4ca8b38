// The cursor: the arrow drawn over saved pixels and written back, its height cut
// at the last screen row, the window sides it tests, and the cross-hair of two
// inverted boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace vidi {
namespace {

using test::Emulation;
using test::kOpenFullScreen;
using Lines = std::vector<std::string>;

// The arrow as it appears on the screen, row 0 at the hot spot: W is white (15),
// K black (0), a dot keeps the screen pixel.
constexpr const char* kArrowPicture[16] = {
    "WK......", "WWK.....", "WWWK....", "WWWWK...", "WWWWWK..", "WWWWWWK.",
    "WWWWWWWK", "WWWWKKKK", "WWKWWK..", "WKKWWK..", "K..KWWK.", "...KWWK.",
    "....KWWK", "....KWWK", "....KKKK", ".KKKKKKK"};

using test::Join;
using test::Words;

// The screen pixels of the block x..x+7, y..y+rows-1, row by row.
std::vector<int> ScreenBlock(Emulation& emu, int x, int y, int rows = 16) {
  std::vector<int> pixels;
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < 8; ++col) pixels.push_back(emu.machine().board().ScreenPixel(x + col, y + row));
  return pixels;
}

std::vector<int> WithArrow(const std::vector<int>& under) {
  std::vector<int> drawn = under;
  for (size_t k = 0; k < drawn.size(); ++k) {
    const char c = kArrowPicture[k / 8][k % 8];
    if (c == 'W') drawn[k] = 15;
    if (c == 'K') drawn[k] = 0;
  }
  return drawn;
}

// Run twice, the second time with every bit of the pixels under the arrow
// inverted, so that each bit of both masks shows in one of the runs.
TEST(CursorArrow, SavesDrawsAndWritesBackThePixelsUnderIt) {
  for (const int flip : {0, 15}) {
    SCOPED_TRACE(flip);
    const std::string c = std::to_string(5 ^ flip);  // colour 5 or 10: index and value alike
    Emulation emu;
    emu.Run(std::string(kOpenFullScreen) + "SetColour " + c + "\nFillBox 100 200 107 215\n");
    emu.machine().board().SetScreenPixel(107, 200, 12 ^ flip);  // under an and-mask of 0x0F
    emu.machine().board().SetScreenPixel(101, 210, 9 ^ flip);   // the same, inside the arrow
    emu.machine().board().SetScreenPixel(100, 215, 3 ^ flip);   // the only clear pixel of the last row
    emu.machine().board().SetScreenPixel(104, 215, 6 ^ flip);   // under the black bar
    const std::vector<int> under = ScreenBlock(emu, 100, 200);
    ASSERT_EQ(under[7], 12 ^ flip);

    EXPECT_EQ(emu.Commands("TrackCursor 1 100 200"),
              (Lines{Join("17 100 823 107 808", under), "14 0", "12 15",
                     Join("18 100 823 107 808", WithArrow(under))}));
    EXPECT_EQ(ScreenBlock(emu, 100, 200), WithArrow(under));
    EXPECT_EQ(emu.state().cursor.visible, 1);

    // Hiding writes the saved pixels back in the forced attributes, already sent;
    // the host's mode 2 and colour go out again before the next line.
    EXPECT_EQ(emu.Commands("TrackCursor 0 0 0\nLine 0 0 1 0"),
              (Lines{Join("18 100 823 107 808", under), "14 2", "12 " + c, "4 0 1023 1 1023"}));
    EXPECT_EQ(ScreenBlock(emu, 100, 200), under);
    EXPECT_EQ(emu.state().cursor.visible, 0);
  }
}

TEST(CursorArrow, MovingRemovesTheOldArrowBeforeDrawingTheNew) {
  Emulation emu;
  emu.Run(std::string(kOpenFullScreen) + "SetColour 5\nFillBox 0 0 300 300\nTrackCursor 1 100 200\n");
  const Lines moved = emu.Commands("TrackCursor 1 104 204");
  ASSERT_EQ(moved.size(), 3u);
  EXPECT_EQ(moved[0], Join("18 100 823 107 808", std::vector<int>(128, 5)));
  EXPECT_EQ(moved[1], Join("17 104 819 111 804", std::vector<int>(128, 5)));
  EXPECT_EQ(moved[2], Join("18 104 819 111 804", WithArrow(std::vector<int>(128, 5))));
  emu.Run("TrackCursor 0 0 0");
  EXPECT_EQ(ScreenBlock(emu, 100, 200, 20), std::vector<int>(160, 5));
}

// The arrow's block near the larger-y and right screen edges: cut at screen row
// 1023, never cut at column 1023.
TEST(CursorArrow, BlockIsCutAtTheLastRowAndNeverAtTheRightEdge) {
  struct Case {
    const char* name;
    int x, y;
    const char* block;  // operands of 17 and 18, or nullptr for no arrow
    int rows;
  };
  const Case cases[] = {
      {"16 rows at y 1008", 500, 1008, "500 15 507 0", 16},
      {"15 rows at y 1009", 500, 1009, "500 14 507 0", 15},
      {"2 rows at y 1022", 500, 1022, "500 1 507 0", 2},
      {"none at y 1023", 500, 1023, nullptr, 0},
      {"drawn at x 1016", 1016, 100, "1016 923 1023 908", 16},
      {"none at x 1017", 1017, 100, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emulation emu;
    emu.Run(std::string(kOpenFullScreen) + "SetColour 5\nFillBox 490 0 1023 1023\n");
    const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
    const Lines shown = emu.Commands("TrackCursor 1 " + at);
    const Lines hidden = emu.Commands("TrackCursor 0 " + at);
    if (c.block == nullptr) {
      EXPECT_EQ(shown, Lines{});
      EXPECT_EQ(hidden, Lines{});
      continue;
    }
    const std::vector<int> under(8 * c.rows, 5);
    std::vector<int> drawn = WithArrow(std::vector<int>(128, 5));
    drawn.resize(under.size());
    EXPECT_EQ(shown, (Lines{Join(std::string("17 ") + c.block, under), "14 0", "12 15",
                            Join(std::string("18 ") + c.block, drawn)}));
    EXPECT_EQ(hidden, (Lines{Join(std::string("18 ") + c.block, under)}));
    EXPECT_EQ(ScreenBlock(emu, c.x, c.y, c.rows), under);
  }
}

// Only the window's smaller-coordinate sides are tested; the position is mapped
// through zoom and origin; positions whose block would wrap 16 bits show nothing.
TEST(CursorArrow, WindowSidesAndMapping) {
  struct Case {
    const char* name;
    const char* setup;
    const char* at;
    const char* read;  // the 17 command's operands, or nullptr for no arrow
  };
  constexpr const char* kWindow = "OpenDisplay 4\nSetClipWindow 100 100 300 300\nSetOrigin 0 0\n";
  const Case cases[] = {
      {"on the window's corner", kWindow, "100 100", "17 0 1023 7 1008"},
      {"one left of xMin", kWindow, "99 150", nullptr},
      {"one above yMin", kWindow, "150 99", nullptr},
      {"one beyond xMax", kWindow, "301 150", "17 201 973 208 958"},
      {"one beyond yMax", kWindow, "150 301", "17 50 822 57 807"},
      {"far beyond xMax, off the screen", kWindow, "1200 150", nullptr},
      {"through the origin",
       "OpenDisplay 4\nSetClipWindow 100 100 300 300\nSetOrigin 10 20\n", "100 100",
       "17 10 1003 17 988"},
      {"through the zoom table",
       "OpenDisplay 2\nSetClipWindow 0 0 1023 1023\nSetOrigin 0 0\nSetZoom 2\n", "200 400",
       "17 100 823 107 808"},
      {"partly left of the screen",
       "OpenDisplay 4\nSetClipWindow 0 0 1023 1023\nSetOrigin -3 0\n", "0 0",
       "17 65533 1023 4 1008"},
      // The right edge is compared without wrapping: x + 7 would wrap negative.
      {"x near 32767", kOpenFullScreen, "32763 0", nullptr},
      // Controller row 1023 - y still fits 16 bits at y = -31744 ...
      {"far above the screen, row 32767",
       "OpenDisplay 4\nSetClipWindow 0 0 1023 1023\nSetOrigin 0 -31744\n", "0 0",
       "17 0 32767 7 32752"},
      // ... and would wrap negative one row higher up.
      {"far above the screen, row wrapping",
       "OpenDisplay 4\nSetClipWindow 0 0 1023 1023\nSetOrigin 0 -31745\n", "0 0", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emulation emu;
    emu.Run(c.setup);
    const Lines shown = emu.Commands(std::string("TrackCursor 1 ") + c.at);
    const Lines hidden = emu.Commands("TrackCursor 0 0 0");
    if (c.read == nullptr) {
      EXPECT_EQ(shown, Lines{});
      EXPECT_EQ(hidden, Lines{});
      EXPECT_EQ(emu.state().cursor.visible, 0);
      continue;
    }
    // Nothing since OpenDisplay was sent, so the forced mode 0 matches what the
    // controller was last told and only the colour goes out before the write.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1], "12 15");
    const std::vector<int> read = Words(c.read);
    std::vector<int> write = read;
    write[0] = 18;
    EXPECT_EQ(Words(shown[0]).size(), 5u + 128u);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), Words(shown[0]).begin()));
    EXPECT_TRUE(std::equal(write.begin(), write.end(), Words(shown[2]).begin()));
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(Words(hidden[0]).size(), 5u + 128u);
    EXPECT_TRUE(std::equal(write.begin(), write.end(), Words(hidden[0]).begin()));
    EXPECT_TRUE(emu.machine().board().DecoderIdle());
  }
}

TEST(CursorCrossHair, InvertsTwoArmsAndInvertsThemBack) {
  constexpr const char* kArms = "InvertBox 500 490 500 510\nInvertBox 490 500 510 500\n";
  Emulation reference;
  reference.Run(kOpenFullScreen);
  const Lines armsFirst = reference.Commands(kArms);
  const Lines armsAgain = reference.Commands(kArms);
  ASSERT_EQ(armsFirst, (Lines{"14 3", "12 15", "7 500 533 500 513", "7 490 523 510 523"}));

  Emulation emu;
  emu.Run(std::string(kOpenFullScreen) + "SetCursorStyle 1 10\nSetColour 5\nFillBox 480 480 520 520\n");
  const std::vector<int> before = ScreenBlock(emu, 496, 492);
  EXPECT_EQ(emu.Commands("TrackCursor 1 500 500"), armsFirst);
  EXPECT_EQ(emu.machine().board().ScreenPixel(500, 490), 5 ^ 15);
  EXPECT_EQ(emu.machine().board().ScreenPixel(510, 500), 5 ^ 15);
  EXPECT_EQ(emu.machine().board().ScreenPixel(500, 500), 5);  // inverted by both arms
  EXPECT_EQ(emu.Commands("TrackCursor 0 0 0"), armsAgain);
  EXPECT_EQ(ScreenBlock(emu, 496, 492), before);

  // Moving a shown cross-hair removes it where it was first.
  emu.Run("TrackCursor 1 500 500");
  EXPECT_EQ(emu.Commands("TrackCursor 1 600 700"),
            (Lines{"7 500 533 500 513", "7 490 523 510 523", "7 600 333 600 313",
                   "7 590 323 610 323"}));
  EXPECT_EQ(emu.state().cursor, (CursorState{600, 700, 1, 1, 10}));
}

TEST(CursorCrossHair, ZeroOrNegativeSizeDrawsNothingButCountsAsShown) {
  for (const char* size : {"0", "-5"}) {
    SCOPED_TRACE(size);
    Emulation emu;
    emu.Run(std::string(kOpenFullScreen) + "SetCursorStyle 1 " + size + "\n");
    EXPECT_EQ(emu.Commands("TrackCursor 1 500 500"), Lines{});
    EXPECT_EQ(emu.state().cursor.visible, 1);
    EXPECT_EQ(emu.Commands("TrackCursor 0 0 0"), Lines{});
    EXPECT_EQ(emu.state().cursor.visible, 0);
  }
}

TEST(CursorStyle, ChangingStyleRemovesTheOldCursorFirst) {
  Emulation emu;
  emu.Run(std::string(kOpenFullScreen) + "TrackCursor 1 100 200\n");
  EXPECT_EQ(emu.Commands("SetCursorStyle 1 20"),
            (Lines{Join("18 100 823 107 808", std::vector<int>(128, 0))}));
  EXPECT_EQ(emu.state().cursor.visible, 0);
  // The arrow left mode 0 and colour 15 sent, so only the xor mode goes out.
  EXPECT_EQ(emu.Commands("TrackCursor 1 500 500"),
            (Lines{"14 3", "7 500 543 500 503", "7 480 523 520 523"}));
  // Back to the arrow: the cross-hair is inverted back with its arms of 20.
  EXPECT_EQ(emu.Commands("SetCursorStyle 0 10"), (Lines{"7 500 543 500 503", "7 480 523 520 523"}));
  for (int y = 475; y <= 525; ++y)
    for (int x = 475; x <= 525; ++x) EXPECT_EQ(emu.machine().board().ScreenPixel(x, y), 0);
  const Lines arrow = emu.Commands("TrackCursor 1 100 200");
  ASSERT_EQ(arrow.size(), 3u);
  EXPECT_EQ(arrow[0], Join("17 100 823 107 808", std::vector<int>(128, 0)));
  EXPECT_EQ(arrow[1], "14 0");
}

TEST(CursorStyle, HidingAHiddenCursorSendsNothing) {
  for (const char* style : {"0", "1"}) {
    SCOPED_TRACE(style);
    Emulation emu;
    emu.Run(std::string(kOpenFullScreen) + "SetCursorStyle " + style + " 10\n");
    EXPECT_EQ(emu.Commands("TrackCursor 0 100 200"), Lines{});
    emu.Run("TrackCursor 1 100 200\nTrackCursor 0 0 0\n");
    EXPECT_EQ(emu.Commands("TrackCursor 0 100 200\nSetCursorStyle 1 5"), Lines{});
  }
}

}  // namespace
}  // namespace vidi
