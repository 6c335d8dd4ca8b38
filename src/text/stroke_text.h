// Stroke text: glyph records scaled by size and drawn as clipped lines; size 1 at
// zoom 1 is handed to the controller font.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace vidi {

void StrokeLabel(Driver& d, FarPtr text, int16_t x, int16_t y, int16_t size);
void StrokeLabelRel(Driver& d, FarPtr text, int16_t dx, int16_t dy, int16_t size);
void StrokeText(Driver& d, int16_t limit, FarPtr text, int16_t x, int16_t y, int16_t size);
void StrokeTextRel(Driver& d, int16_t limit, FarPtr text, int16_t dx, int16_t dy, int16_t size);

}  // namespace vidi
