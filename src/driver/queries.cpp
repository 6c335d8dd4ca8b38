#include "driver/queries.h"

#include "controller/colour.h"

namespace vidi {

void GetScreenExtent(Driver& d, FarPtr maxX, FarPtr maxY) {
  d.platform.memory.Write16(maxX, kScreenMaxX);
  d.platform.memory.Write16(maxY, kScreenMaxY);
}

void SaveState(Driver& d) {
  DriverState& s = d.state;
  s.savedState = SavedState{s.colourIndex, s.zoom, s.pen, s.clipWindow, s.origin};
}

// The colour index goes through the colour map in force now; the zoom comes
// back without a table rebuild, so lookups use the table SetZoom last built.
void RestoreState(Driver& d) {
  DriverState& s = d.state;
  const SavedState saved = s.savedState;
  s.colourIndex = saved.colourIndex;
  SetColour(d, saved.colourIndex);
  s.zoom = saved.zoom;
  s.pen = saved.pen;
  s.clipWindow = saved.clipWindow;
  s.origin = saved.origin;
}

}  // namespace vidi
