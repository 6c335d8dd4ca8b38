// Traces: thick lines as outlines, or filled with square or round ends.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace vidi {

void Trace(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width, uint8_t style);
void TraceRel(Driver& d, int16_t dx, int16_t dy, int16_t width, uint8_t style);

// Length of (dx, dy) by the capped Newton iteration of the general-angle trace.
uint16_t TraceLength(int16_t dx, int16_t dy);

}  // namespace vidi
