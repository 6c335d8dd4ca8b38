#include "geometry/lines.h"

// Placeholder bodies, being written.
namespace vidi {

void MoveTo(Driver&, int16_t, int16_t) {}
void MoveRel(Driver&, int16_t, int16_t) {}
void Line(Driver&, int16_t, int16_t, int16_t, int16_t) {}
void LineRel(Driver&, int16_t, int16_t) {}
void DottedLine(Driver&, int16_t, int16_t, int16_t, int16_t) {}
void DottedLineRel(Driver&, int16_t, int16_t) {}

}  // namespace vidi
