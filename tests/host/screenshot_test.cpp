/*
 * Checks the 16 screen colours and the PNG file made from a board. Pixels are set on a Board,
 * WriteScreenPng writes it into a temporary folder, and DecodePng reads the file back, so the
 * checks are on what a viewer of the file would get. A path that cannot be written must give false
 * and a message.
 */
#include "host/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/png_file.h"
#include "support/test_folder.h"

namespace vidi {
namespace {

using test::DecodedPng;
using test::DecodePng;
using test::kSide;

TEST(ScreenPaletteTest, BitsAreRedGreenBlueAndIntensity) {
  using Rgb = std::array<uint8_t, 3>;
  struct Case { int colour; Rgb rgb; };
  // Bits 0, 1 and 2 give 0xAA of red, green and blue, and bit 3 adds 0x55 to all three. Colour 9
  // is 8 + 1: red 0xAA + 0x55 = 0xFF, the others 0x55.
  const Case cases[] = {
      {0, {0x00, 0x00, 0x00}},  {1, {0xAA, 0x00, 0x00}},  {2, {0x00, 0xAA, 0x00}},
      {4, {0x00, 0x00, 0xAA}},  {7, {0xAA, 0xAA, 0xAA}},  {8, {0x55, 0x55, 0x55}},
      {9, {0xFF, 0x55, 0x55}},  {11, {0xFF, 0xFF, 0x55}}, {12, {0x55, 0x55, 0xFF}},
      {15, {0xFF, 0xFF, 0xFF}},
  };
  const auto palette = ScreenPalette();
  for (const Case& c : cases) EXPECT_EQ(palette[c.colour], c.rgb) << "colour " << c.colour;
}

TEST(ScreenshotTest, WritesTheScreenTopRowFirstWithThePalette) {
  Board board;
  board.SetScreenPixel(0, 0, 9);         // top left
  // Rows counted from the bottom turn over in the file: row 0 is read back below as y = 1023.
  board.SetPixelAtRow(5, 0, 11);         // controller row 0 is the bottom screen line
  board.SetScreenPixel(1023, 512, 15);
  board.SetScreenPixel(1, 0, 7);
  const test::TestFolder dir;
  const std::string path = (dir / "shot.png").string();
  std::string error;
  ASSERT_TRUE(WriteScreenPng(board, path, &error)) << error;

  const DecodedPng png = DecodePng(path);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 1024u);
  EXPECT_EQ(png.height, 1024u);
  EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
  const auto palette = ScreenPalette();
  ASSERT_EQ(png.paletteEntries, 16);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(png.palette[c], palette[c]) << "entry " << c;

  auto at = [&](int x, int y) { return png.indices[static_cast<size_t>(y) * kSide + x]; };
  EXPECT_EQ(at(0, 0), 9);
  EXPECT_EQ(at(1, 0), 7);
  EXPECT_EQ(at(5, 1023), 11);
  EXPECT_EQ(at(1023, 512), 15);
  EXPECT_EQ(at(5, 0), 0);
  EXPECT_EQ(at(0, 1023), 0);
  // Exactly the four pixels set above are lit, so nothing was mirrored, doubled or left over
  // elsewhere.
  size_t lit = 0;
  for (uint8_t v : png.indices) lit += v != 0;
  EXPECT_EQ(lit, 4u);
}

TEST(ScreenshotTest, UnwritablePathFailsWithAMessage) {
  Board board;
  const test::TestFolder dir;
  const std::string path = (dir / "no_such_dir" / "shot.png").string();
  std::string error;
  EXPECT_FALSE(WriteScreenPng(board, path, &error));
  // The message must name the path, so that a user can tell which file failed.
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(WriteScreenPng(board, path, nullptr));  // no message wanted: still safe
}

}  // namespace
}  // namespace vidi
