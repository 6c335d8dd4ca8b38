// The screen-extent query and the one-slot save of the drawing state.
#pragma once

#include "driver/driver.h"

namespace vidi {

void GetScreenExtent(Driver& d, FarPtr maxX, FarPtr maxY);
void SaveState(Driver& d);
void RestoreState(Driver& d);

}  // namespace vidi
