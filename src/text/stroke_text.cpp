#include "text/stroke_text.h"

// Placeholder bodies, being written.
namespace vidi {

void StrokeLabel(Driver&, FarPtr, int16_t, int16_t, int16_t) {}
void StrokeLabelRel(Driver&, FarPtr, int16_t, int16_t, int16_t) {}
void StrokeText(Driver&, int16_t, FarPtr, int16_t, int16_t, int16_t) {}
void StrokeTextRel(Driver&, int16_t, FarPtr, int16_t, int16_t, int16_t) {}

}  // namespace vidi
