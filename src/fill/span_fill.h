// The span fill: a convex shape recorded row by row in the SpanTable at the start
// of the WorkBuffer (4 bytes a row: xmin, xmax, little-endian, logical x), then
// drawn as one horizontal line per non-empty row.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace vidi {

constexpr int kSpanRowBytes = 4;
constexpr int kMaxSpanRows = 8192;  // the WorkBuffer's 32768 bytes

// The last logical row the table covers: the window's yMax, lowered so that no
// row lies beyond screen row 1023 counting one row per pixel from originY.
int16_t ComputeSpanYMax(const ClipWindow& w, int16_t originY);

// Sets spanYMax from the window and origin, then marks every row empty.
void ResetSpanTable(Driver& d);
// Records the point (x, y) in its row.
void WidenSpan(Driver& d, int16_t x, int16_t y);
// Records every point of the stepped line between the two ends, both included.
void WalkEdgeStepped(Driver& d, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
// Records one point per row (or per column for shallow edges) of the rounded
// line between the two ends given relative to (ax, ay), each moved by it.
void WalkEdgeRounded(Driver& d, int16_t ax, int16_t ay, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
// Draws every non-empty row through Line (clipped, zoomed, moves the pen).
void EmitSpansClipped(Driver& d);
// Draws every non-empty row as a controller line at one logical unit per pixel.
void EmitSpansDirect(Driver& d);

}  // namespace vidi
