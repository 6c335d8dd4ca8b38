// The controller font: 8 x 8 pixel cells for codes 0x20..0x7F. A cell is eight
// row bytes, top row first; bit 7 of a row is its leftmost pixel, a set bit ink.
#pragma once

#include <array>
#include <cstdint>

namespace vidi {

constexpr int kControllerFontFirst = 0x20;
constexpr int kControllerFontCells = 96;
constexpr int kGlyphPixels = 64;
constexpr uint8_t kGlyphInk = 0x0F;  // pixel value of ink; background is 0x00

using GlyphRows = std::array<uint8_t, 8>;

extern const std::array<GlyphRows, kControllerFontCells> kControllerFont;

// The value of pixel p (row * 8 + column) of a cell: kGlyphInk or 0.
constexpr uint8_t GlyphPixel(const GlyphRows& cell, int p) {
  return ((cell[p / 8] >> (7 - p % 8)) & 1) != 0 ? kGlyphInk : 0;
}

}  // namespace vidi
