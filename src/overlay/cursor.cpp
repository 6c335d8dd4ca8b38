#include "overlay/cursor.h"

// Placeholder bodies, being written.
namespace vidi {

void TrackCursor(Driver&, uint8_t, int16_t, int16_t) {}
void SetCursorStyle(Driver&, uint8_t, int16_t) {}

}  // namespace vidi
