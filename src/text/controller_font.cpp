#include "text/controller_font.h"

// Placeholder bodies, being written.
namespace vidi {

const std::array<std::array<uint8_t, kGlyphPixels>, kControllerFontCells> kControllerFont = {};

}  // namespace vidi
