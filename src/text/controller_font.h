// The controller font: 8 x 8 pixel cells for codes 0x20..0x7F, one byte per pixel
// (0x00 background, 0x0F ink), rows top first, pixels left first.
#pragma once

#include <array>
#include <cstdint>

namespace vidi {

constexpr int kControllerFontFirst = 0x20;
constexpr int kControllerFontCells = 96;
constexpr int kGlyphPixels = 64;

extern const std::array<std::array<uint8_t, kGlyphPixels>, kControllerFontCells> kControllerFont;

}  // namespace vidi
