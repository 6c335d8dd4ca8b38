#include "overlay/screen_block.h"

// Placeholder bodies, being written.
namespace vidi {

void SaveScreenBlock(Driver&, int16_t, int16_t, int16_t, int16_t) {}
void RestoreScreenBlock(Driver&) {}

}  // namespace vidi
