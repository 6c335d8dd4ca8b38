// The stroke font: glyph records of relative pen steps, one StrokeWord each,
// ended by the word 0, for codes 0..127 and an alternate set for codes 0..31.
#pragma once

#include <array>
#include <cstdint>

namespace vidi {

// StrokeWord: bits 0-7 dx (signed 8-bit), bits 8-14 dy (signed 7-bit), bit 15
// draw (1) or move (0).
struct StrokeStep {
  int16_t dx;
  int16_t dy;
  bool draw;
};

constexpr StrokeStep DecodeStrokeWord(uint16_t w) {
  const int16_t dx = static_cast<int8_t>(w & 0xFF);
  const int v = (w >> 8) & 0x7F;
  const int16_t dy = static_cast<int16_t>(v >= 64 ? v - 128 : v);
  return StrokeStep{dx, dy, (w & 0x8000) != 0};
}

extern const std::array<const uint16_t*, 128> kStrokeGlyphTable;
extern const std::array<const uint16_t*, 32> kAlternateGlyphTable;
extern const uint16_t kEmptyGlyph[];

// The record of character byte c: bits 0-6 select the glyph; the alternate table
// applies when asked and the code is below 32. Bit 7 never selects a glyph.
const uint16_t* LookupGlyph(uint8_t c, bool alternate);

}  // namespace vidi
