// Pen moves and straight lines, solid and dotted, clipped against the window.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace vidi {

void MoveTo(Driver& d, int16_t x, int16_t y);
void MoveRel(Driver& d, int16_t dx, int16_t dy);
void Line(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void LineRel(Driver& d, int16_t dx, int16_t dy);
void DottedLine(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DottedLineRel(Driver& d, int16_t dx, int16_t dy);

}  // namespace vidi
