/*
 * Keeps the wanted colour and write mode in DriverState, passing a selected index through
 * colourMap before kColourTable.
 */
#include "controller/colour.h"

#include <algorithm>

#include "controller/commands.h"

namespace vidi {

namespace {
constexpr uint8_t kGhostColour = 15;
}  // namespace

uint8_t GetColour(Driver& d) { return d.state.colourIndex; }

void SetColour(Driver& d, uint8_t index) {
  if (index >= kColourCount) return;
  DriverState& s = d.state;
  s.colourIndex = s.colourMap[index];
  // Map entries are colour indices 0..15; the mask keeps a stray entry inside the table.
  s.colourValue = kColourTable[s.colourIndex & (kColourCount - 1)];
}

void SetGhostMode(Driver& d) {
  DriverState& s = d.state;
  // Entry 0 keeps its mapping. colourIndex is left alone, so GetColour still reports the earlier
  // selection.
  std::fill(s.colourMap.begin() + 1, s.colourMap.end(), kGhostColour);
  s.colourValue = kColourTable[kGhostColour];
  s.writeMode = kWriteModeXor;
}

// colourValue is untouched here, so after ghost mode it stays 15 until the next SetColour.
void SetXorMode(Driver& d) {
  d.state.writeMode = kWriteModeXor;
  d.state.colourMap = kDefaultColourMap;
}

void SetNormalMode(Driver& d) {
  d.state.writeMode = kWriteModeNormal;
  d.state.colourMap = kDefaultColourMap;
}

}  // namespace vidi
