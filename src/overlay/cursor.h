// The host's cursor: an 8 x 16 arrow drawn over saved pixels, or a cross-hair of
// two inverted boxes.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace vidi {

void TrackCursor(Driver& d, uint8_t show, int16_t x, int16_t y);
void SetCursorStyle(Driver& d, uint8_t style, int16_t size);

}  // namespace vidi
