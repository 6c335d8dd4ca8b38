#include "geometry/boxes.h"

// Placeholder bodies, being written.
namespace vidi {

void EraseBox(Driver&, int16_t, int16_t, int16_t, int16_t) {}
void FillBox(Driver&, int16_t, int16_t, int16_t, int16_t) {}
void InvertBox(Driver&, int16_t, int16_t, int16_t, int16_t) {}

}  // namespace vidi
