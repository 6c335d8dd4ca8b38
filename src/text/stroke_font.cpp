#include "text/stroke_font.h"

// Placeholder bodies, being written.
namespace vidi {

const uint16_t kEmptyGlyph[] = {0x0008, 0x0000};
const std::array<const uint16_t*, 128> kStrokeGlyphTable = {};
const std::array<const uint16_t*, 32> kAlternateGlyphTable = {};
const uint16_t* LookupGlyph(uint8_t, bool) { return kEmptyGlyph; }

}  // namespace vidi
