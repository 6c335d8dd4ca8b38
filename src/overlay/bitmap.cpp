#include "overlay/bitmap.h"

// Placeholder bodies, being written.
namespace vidi {

void PutBitmap(Driver&, FarPtr, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, uint8_t) {}
void PrepareRasterRows(Driver&, int16_t, int16_t, FarPtr) {}

}  // namespace vidi
