#include "geometry/grid.h"

// Placeholder bodies, being written.
namespace vidi {

void DrawGrid(Driver&, uint16_t) {}
void DrawGridOffset(Driver&, uint16_t, int16_t, int16_t) {}
void DrawDots(Driver&, int16_t, FarPtr) {}

}  // namespace vidi
