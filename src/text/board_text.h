// Controller-font text: each character one 8 x 8 pixel block, whole characters
// clipped, drawn only at zoom 1.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace vidi {

void BoardLabel(Driver& d, FarPtr text, int16_t x, int16_t y);
void BoardLabelRel(Driver& d, FarPtr text, int16_t dx, int16_t dy);
void BoardText(Driver& d, int16_t limit, FarPtr text, int16_t x, int16_t y);
void BoardTextRel(Driver& d, int16_t limit, FarPtr text, int16_t dx, int16_t dy);
void ShowIdentification(Driver& d);

// Draws a counted string from the logical reference point (x, y).
void DrawBoardString(Driver& d, FarPtr text, int16_t x, int16_t y);
// Sends character byte c at the screen reference point (sx, sy), unclipped.
void DrawBoardGlyph(Driver& d, uint8_t c, int16_t sx, int16_t sy);

}  // namespace vidi
