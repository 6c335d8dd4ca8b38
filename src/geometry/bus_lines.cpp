#include "geometry/bus_lines.h"

// Placeholder bodies, being written.
namespace vidi {

void BusLine(Driver&, int16_t, int16_t, int16_t, int16_t) {}
void BusLineRel(Driver&, int16_t, int16_t) {}

}  // namespace vidi
