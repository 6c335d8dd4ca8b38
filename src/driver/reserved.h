#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace vidi {

// Slot 18: takes three words and does nothing with them.
void Reserved18(Driver& d, uint16_t, uint16_t, uint16_t);

}  // namespace vidi
