// The colour table and the colour / write-mode operations. None of them sends
// anything: the next checked command carries the change to the controller.
#pragma once

#include <array>
#include <cstdint>

#include "driver/driver.h"

namespace vidi {

// Colour value sent for each colour index: for 0..7 bits 0 and 2 exchanged,
// 9..15 are 8 plus that of index - 8, and 8 gives 7.
constexpr std::array<uint8_t, 16> kColourTable = {0, 4, 2, 6, 1, 5, 3, 7,
                                                  7, 12, 10, 14, 9, 13, 11, 15};

uint8_t GetColour(Driver& d);
// Selects colourMap[index]; an index above 15 changes nothing.
void SetColour(Driver& d, uint8_t index);
// Every colour but 0 becomes 15, drawn in write mode 3.
void SetGhostMode(Driver& d);
void SetXorMode(Driver& d);     // write mode 3, default colour map
void SetNormalMode(Driver& d);  // write mode 2, default colour map

}  // namespace vidi
