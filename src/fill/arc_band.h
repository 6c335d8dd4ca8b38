// Filled arc bands: the part of a ring between two rays on one side of the
// vertical line through the centre.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace vidi {

void FillArcBand(Driver& d, int16_t cx, int16_t cy, int16_t px, int16_t py, int16_t qx, int16_t qy, int16_t r,
                 int16_t width);

}  // namespace vidi
