// One-bit bitmaps in eight orientations, and the raster-row band.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace vidi {

void PutBitmap(Driver& d, FarPtr bits, int16_t rows, int16_t rowBytes, int16_t dx, int16_t dy, int16_t widthMinus1,
               int16_t heightMinus1, uint8_t orientation);
void PrepareRasterRows(Driver& d, int16_t firstRow, int16_t rowCount, FarPtr record);

}  // namespace vidi
