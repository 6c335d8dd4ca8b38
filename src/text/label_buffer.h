// The LabelBuffer: one counted string in the driver's image (its address is
// LabelBufferAddress), filled from a host's NUL-terminated string for the text
// operations that take those.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace vidi {

// Copies at most limit + 1 (and at most 255) characters of the NUL-terminated
// text, up to its first 0 byte, as a counted string; returns the buffer.
FarPtr CopyToLabelBuffer(Driver& d, FarPtr text, int16_t limit);

}  // namespace vidi
