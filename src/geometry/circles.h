// Circles and obround pads, outlined or filled.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace vidi {

void Circle(Driver& d, int16_t cx, int16_t cy, int16_t rx, int16_t ry, uint8_t fill);
void CircleRel(Driver& d, int16_t dx, int16_t dy, int16_t rx, int16_t ry, uint8_t fill);

}  // namespace vidi
