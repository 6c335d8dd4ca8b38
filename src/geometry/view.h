// The view transform: clip window, zoom divisor with its ZoomTable, and origin.
// Logical points inside the window are mapped to the screen here.
#pragma once

#include <cstdint>

#include "driver/driver.h"
#include "driver/state.h"

namespace vidi {

void SetClipWindow(Driver& d, int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax);
void SetOrigin(Driver& d, int16_t x, int16_t y);
uint16_t GetZoom(Driver& d);
void SetZoom(Driver& d, uint16_t z);

// Number of distinct values a table build for zoom z writes (z >= 2).
uint16_t ZoomValueCount(uint16_t z);

// Screen offset of the logical offset i at the current zoom: i itself at zoom 1,
// otherwise ZoomTable entry i. An entry outside the reserved block, or any entry
// while no block is reserved, is computed as i / zoom instead of being read from
// memory the driver does not own.
int16_t ZoomLookup(Driver& d, uint16_t i);

// Maps a logical point already inside the window to the screen.
Point16 MapToScreen(Driver& d, int16_t x, int16_t y);

// Whether a logical point lies inside the clip window (bounds inclusive).
bool InsideWindow(const DriverState& s, int16_t x, int16_t y);

// Plots Pen + (dx, dy) if it lies inside the window, with no attribute check.
void PlotRelativePoint(Driver& d, int16_t dx, int16_t dy);

}  // namespace vidi
