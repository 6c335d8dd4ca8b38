// Axis-parallel boxes: one clipping body, three fillers.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace vidi {

void EraseBox(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void FillBox(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void InvertBox(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

}  // namespace vidi
