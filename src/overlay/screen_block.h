// One saved screen rectangle, kept one byte per pixel at the start of the WorkBuffer.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace vidi {

void SaveScreenBlock(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void RestoreScreenBlock(Driver& d);

}  // namespace vidi
