#include "text/board_text.h"

// Placeholder bodies, being written.
namespace vidi {

void BoardLabel(Driver&, FarPtr, int16_t, int16_t) {}
void BoardLabelRel(Driver&, FarPtr, int16_t, int16_t) {}
void BoardText(Driver&, int16_t, FarPtr, int16_t, int16_t) {}
void BoardTextRel(Driver&, int16_t, FarPtr, int16_t, int16_t) {}
void ShowIdentification(Driver&) {}
void DrawBoardString(Driver&, FarPtr, int16_t, int16_t) {}
void DrawBoardGlyph(Driver&, uint8_t, int16_t, int16_t) {}

}  // namespace vidi
