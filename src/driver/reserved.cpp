#include "driver/reserved.h"

namespace vidi {

// Reads no argument, changes no state and sends nothing; the calling form
// removes its six bytes.
void Reserved18(Driver&, uint16_t, uint16_t, uint16_t) {}

}  // namespace vidi
