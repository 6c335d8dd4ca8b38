#include "text/label_buffer.h"

// Placeholder bodies, being written.
namespace vidi {

FarPtr LabelBuffer(const Driver& d) { return FarPtr{d.codeSegment, 0}; }
FarPtr CopyToLabelBuffer(Driver& d, FarPtr, int16_t) { return LabelBuffer(d); }

}  // namespace vidi
