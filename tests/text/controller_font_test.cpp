// The controller font's cells: pixel values, the fixed cells, the box each class
// of character keeps to, and that every printable character is drawn and unique.
#include "text/controller_font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vidi {
namespace {

constexpr int kRows = 8;
constexpr int kColumns = 8;
constexpr uint8_t kInk = 0x0F;
constexpr int kSolidBlock = 0x7F;

// Character classes that decide where a cell may have ink.
constexpr std::string_view kDescenders = ",;gjpqy";  // reach row 7
constexpr std::string_view kXHeightOnly = "acemnorsuvwxzgpqy";  // rows 0..1 empty
constexpr std::string_view kRisers = "bdfhkltij";  // lower case above row 2
constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDigits = "0123456789";

bool In(std::string_view set, int code) {
  return code < 0x80 && set.find(static_cast<char>(code)) != std::string_view::npos;
}

uint8_t Pixel(int code, int row, int column) {
  return GlyphPixel(kControllerFont[code - kControllerFontFirst], row * kColumns + column);
}

bool RowHasInk(int code, int row) {
  for (int c = 0; c < kColumns; ++c)
    if (Pixel(code, row, c) != 0) return true;
  return false;
}

// The cell as text art, one line per row, 'X' for ink and '.' for background.
std::string Art(int code) {
  std::string s;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) s += Pixel(code, r, c) ? 'X' : '.';
    s += '\n';
  }
  return s;
}

std::string Name(int code) {
  char buf[16];
  if (code > 0x20 && code < 0x7F)
    std::snprintf(buf, sizeof buf, "0x%02X '%c'", code, code);
  else
    std::snprintf(buf, sizeof buf, "0x%02X", code);
  return buf;
}

// The rows and columns a character may put ink on.
struct Box {
  int top, bottom, left, right;
};

Box AllowedBox(int code) {
  if (code == '_' || code == kSolidBlock) return {0, 7, 0, 7};
  const int top = In(kXHeightOnly, code) ? 2 : 0;
  const int bottom = In(kDescenders, code) ? 7 : 6;
  return {top, bottom, 0, 6};
}

TEST(ControllerFont, SpaceIsEmptyAndEveryOtherCharacterHasInk) {
  std::string empty;
  for (int r = 0; r < kRows; ++r) empty += "........\n";
  EXPECT_EQ(Art(' '), empty);
  for (int code = 0x21; code <= kSolidBlock; ++code) {
    bool ink = false;
    for (int r = 0; r < kRows; ++r) ink = ink || RowHasInk(code, r);
    EXPECT_TRUE(ink) << Name(code) << " has no ink";
  }
}

TEST(ControllerFont, LetterAIsExact) {
  EXPECT_EQ(Art('A'),
            "..XXX...\n"
            ".X...X..\n"
            "X.....X.\n"
            "X.....X.\n"
            "XXXXXXX.\n"
            "X.....X.\n"
            "X.....X.\n"
            "........\n");
}

// 0x7F fills the whole cell width on rows 0..6; "_" fills row 7, so runs of
// either join their neighbours.
TEST(ControllerFont, SolidBlockAndLowLineSpanTheCellWidth) {
  EXPECT_EQ(Art(kSolidBlock),
            "XXXXXXXX\n"
            "XXXXXXXX\n"
            "XXXXXXXX\n"
            "XXXXXXXX\n"
            "XXXXXXXX\n"
            "XXXXXXXX\n"
            "XXXXXXXX\n"
            "........\n");
  for (int c = 0; c < kColumns; ++c) EXPECT_EQ(Pixel('_', 7, c), kInk) << "column " << c;
}

// One pass over every cell: no ink outside the box of its class. This keeps
// column 7 to "_" and 0x7F, row 7 to the descenders and "_", letters and digits
// to rows 0..6 and columns 0..6, and short lower case below row 2.
TEST(ControllerFont, InkStaysInsideTheBoxOfItsClass) {
  for (int code = kControllerFontFirst; code <= kSolidBlock; ++code) {
    const Box box = AllowedBox(code);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        if (Pixel(code, r, c) == 0) continue;
        EXPECT_TRUE(r >= box.top && r <= box.bottom && c >= box.left && c <= box.right)
            << Name(code) << " has ink at row " << r << " column " << c << "\n"
            << Art(code);
      }
  }
}

// The vertical extent that makes the letters line up in a row of text.
TEST(ControllerFont, LettersAndDigitsSitOnTheBaseline) {
  struct Case {
    std::string_view chars;
    int top;  // first row with ink
  };
  const Case cases[] = {{kUpper, 0}, {kDigits, 0}, {kXHeightOnly, 2}};
  for (const Case& k : cases)
    for (char ch : k.chars) {
      const int code = static_cast<unsigned char>(ch);
      int top = 0;
      while (top < kRows && !RowHasInk(code, top)) ++top;
      EXPECT_EQ(top, k.top) << Name(code) << "\n" << Art(code);
    }
  for (std::string_view set : {kUpper, kLower, kDigits})
    for (char ch : set)
      EXPECT_TRUE(RowHasInk(ch, 6)) << Name(ch) << " misses the baseline\n" << Art(ch);
  for (char ch : kRisers)
    EXPECT_TRUE(RowHasInk(ch, 0) || RowHasInk(ch, 1))
        << Name(ch) << " does not rise above the x-height\n" << Art(ch);
  for (char ch : kDescenders)
    EXPECT_TRUE(RowHasInk(ch, 7)) << Name(ch) << " has no descender\n" << Art(ch);
}

TEST(ControllerFont, NoTwoCellsAreAlike) {
  for (int i = 0; i < kControllerFontCells; ++i)
    for (int j = i + 1; j < kControllerFontCells; ++j)
      EXPECT_FALSE(kControllerFont[i] == kControllerFont[j])
          << Name(kControllerFontFirst + i) << " and " << Name(kControllerFontFirst + j)
          << " share the glyph\n"
          << Art(kControllerFontFirst + i);
}

}  // namespace
}  // namespace vidi
