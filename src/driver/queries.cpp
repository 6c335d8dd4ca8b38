#include "driver/queries.h"

// Placeholder bodies, being written.
namespace vidi {

void GetScreenExtent(Driver&, FarPtr, FarPtr) {}
void SaveState(Driver&) {}
void RestoreState(Driver&) {}

}  // namespace vidi
