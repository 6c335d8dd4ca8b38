// Bus lines: three parallel solid lines, the side lines one screen pixel from the
// centre line, at zoom 1 and 2; a plain line at larger zooms.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace vidi {

void BusLine(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void BusLineRel(Driver& d, int16_t dx, int16_t dy);

}  // namespace vidi
