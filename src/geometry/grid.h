// Dots in bulk: a grid over the clip window, and lists of dots.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace vidi {

void DrawGrid(Driver& d, uint16_t step);
void DrawGridOffset(Driver& d, uint16_t step, int16_t offsetX, int16_t offsetY);
void DrawDots(Driver& d, int16_t count, FarPtr list);

}  // namespace vidi
