// The stroke font: one record of relative pen steps per glyph, each word
// shown with the step it encodes. Glyphs are drawn from the left end of the
// baseline, y growing downwards. Capitals and digits span x 0..4 and y -7..0,
// the x-height is -4, descenders reach +2, and a printable glyph leaves the
// pen at (8, 0) ("," and ";" at (9, 0)). The symbols of codes 0..21 and the
// alternate set leave the pen where their last step ends.
#include "text/stroke_font.h"

namespace vidi {

// Codes 22..32 and alternate 27..31: nothing drawn, one cell of advance.
const uint16_t kEmptyGlyph[] = {
    0x0008,  // move (8, 0)
    0x0000,
};

namespace {

// ---- Symbols, codes 0..21 ----

// Symbol 0: right-angled wedge, base along the baseline, vertical leg at the left
constexpr uint16_t kSymbol00[] = {
    0x8008,  // draw (8, 0)
    0xFDF8,  // draw (-8, -3)
    0x8300,  // draw (0, 3)
    0x0000,  // end
};

// Symbol 1: right-angled wedge, base along the baseline, vertical leg at the right
constexpr uint16_t kSymbol01[] = {
    0x8008,  // draw (8, 0)
    0xFD00,  // draw (0, -3)
    0x83F8,  // draw (-8, 3)
    0x0000,  // end
};

// Symbol 2: arrow pointing right: shaft along the middle, chevron at the tip
constexpr uint16_t kSymbol02[] = {
    0x7D00,  // move (0, -3)
    0x8008,  // draw (8, 0)
    0xFDFD,  // draw (-3, -3)
    0x0600,  // move (0, 6)
    0xFD03,  // draw (3, -3)
    0x0000,  // end
};

// Symbol 3: arrow pointing left: shaft along the middle, chevron at the tip
constexpr uint16_t kSymbol03[] = {
    0x7D08,  // move (8, -3)
    0x80F8,  // draw (-8, 0)
    0xFD03,  // draw (3, -3)
    0x0600,  // move (0, 6)
    0xFDFD,  // draw (-3, -3)
    0x0000,  // end
};

// Symbol 4: double-headed arrow: both heads, then the shaft back to the left tip
constexpr uint16_t kSymbol04[] = {
    0x0003,  // move (3, 0)
    0xFDFD,  // draw (-3, -3)
    0xFD03,  // draw (3, -3)
    0x000C,  // move (12, 0)
    0x8303,  // draw (3, 3)
    0x83FD,  // draw (-3, 3)
    0x7D03,  // move (3, -3)
    0x80EE,  // draw (-18, 0)
    0x0000,  // end
};

// Symbol 5: open chevron pointing right, from the baseline to the top
constexpr uint16_t kSymbol05[] = {
    0xFD08,  // draw (8, -3)
    0xFDF8,  // draw (-8, -3)
    0x0000,  // end
};

// Symbol 6: open chevron pointing left, from the baseline to the top
constexpr uint16_t kSymbol06[] = {
    0x0008,  // move (8, 0)
    0xFDF8,  // draw (-8, -3)
    0xFD08,  // draw (8, -3)
    0x0000,  // end
};

// Symbol 7: diagonal cross
constexpr uint16_t kSymbol07[] = {
    0xFA06,  // draw (6, -6)
    0x00FA,  // move (-6, 0)
    0x8606,  // draw (6, 6)
    0x0000,  // end
};

// Symbol 8: arch (inverted U), left leg up, right leg down
constexpr uint16_t kSymbol08[] = {
    0xFB00,  // draw (0, -5)
    0xFF01,  // draw (1, -1)
    0x8002,  // draw (2, 0)
    0x8101,  // draw (1, 1)
    0x8500,  // draw (0, 5)
    0x0000,  // end
};

// Symbol 9: triangle pointing down: top side, apex on the baseline
constexpr uint16_t kSymbol09[] = {
    0x7A00,  // move (0, -6)
    0x8006,  // draw (6, 0)
    0x86FD,  // draw (-3, 6)
    0xFAFD,  // draw (-3, -6)
    0x0000,  // end
};

// Symbol 10: triangle pointing right: left side, apex in the middle
constexpr uint16_t kSymbol10[] = {
    0xFA00,  // draw (0, -6)
    0x8306,  // draw (6, 3)
    0x83FA,  // draw (-6, 3)
    0x0000,  // end
};

// Symbol 11: triangle pointing left: from the apex, right side
constexpr uint16_t kSymbol11[] = {
    0x7D00,  // move (0, -3)
    0xFD06,  // draw (6, -3)
    0x8600,  // draw (0, 6)
    0xFDFA,  // draw (-6, -3)
    0x0000,  // end
};

// Symbol 12: diamond with a bar along the baseline and a line through its middle
constexpr uint16_t kSymbol12[] = {
    0x8006,  // draw (6, 0)
    0x7DFA,  // move (-6, -3)
    0x8303,  // draw (3, 3)
    0xFD03,  // draw (3, -3)
    0xFDFD,  // draw (-3, -3)
    0x83FD,  // draw (-3, 3)
    0x8006,  // draw (6, 0)
    0x0000,  // end
};

// Symbol 13: diamond with a bar along its top and a line through its middle
constexpr uint16_t kSymbol13[] = {
    0x7A00,  // move (0, -6)
    0x8006,  // draw (6, 0)
    0x03FA,  // move (-6, 3)
    0x8303,  // draw (3, 3)
    0xFD03,  // draw (3, -3)
    0xFDFD,  // draw (-3, -3)
    0x83FD,  // draw (-3, 3)
    0x8006,  // draw (6, 0)
    0x0000,  // end
};

// Symbol 14: diamond, from its bottom corner round to it
constexpr uint16_t kSymbol14[] = {
    0x0003,  // move (3, 0)
    0xFD03,  // draw (3, -3)
    0xFDFD,  // draw (-3, -3)
    0x83FD,  // draw (-3, 3)
    0x8303,  // draw (3, 3)
    0x0000,  // end
};

// Symbol 15: diamond with a bar along its top
constexpr uint16_t kSymbol15[] = {
    0x7A00,  // move (0, -6)
    0x8006,  // draw (6, 0)
    0x06FD,  // move (-3, 6)
    0xFD03,  // draw (3, -3)
    0xFDFD,  // draw (-3, -3)
    0x83FD,  // draw (-3, 3)
    0x8303,  // draw (3, 3)
    0x0000,  // end
};

// Symbol 16: diamond with a bar along the baseline
constexpr uint16_t kSymbol16[] = {
    0x8006,  // draw (6, 0)
    0x00FD,  // move (-3, 0)
    0xFD03,  // draw (3, -3)
    0xFDFD,  // draw (-3, -3)
    0x83FD,  // draw (-3, 3)
    0x8303,  // draw (3, 3)
    0x0000,  // end
};

// Symbol 17: bar along the top with a right side down to the baseline
constexpr uint16_t kSymbol17[] = {
    0x7A00,  // move (0, -6)
    0x8006,  // draw (6, 0)
    0x8600,  // draw (0, 6)
    0x0000,  // end
};

// Symbol 18: step: baseline bar and its rising edge, then the shifted edge and top bar
constexpr uint16_t kSymbol18[] = {
    0x8008,  // draw (8, 0)
    0xFA00,  // draw (0, -6)
    0x06FA,  // move (-6, 6)
    0xFA00,  // draw (0, -6)
    0x8008,  // draw (8, 0)
    0x0000,  // end
};

// Symbol 19: pulse: low, rise, high, fall, low
constexpr uint16_t kSymbol19[] = {
    0x8006,  // draw (6, 0)
    0xFA00,  // draw (0, -6)
    0x8006,  // draw (6, 0)
    0x8600,  // draw (0, 6)
    0x8006,  // draw (6, 0)
    0x0000,  // end
};

// Symbol 20: line with a closed arrow head at its right end
constexpr uint16_t kSymbol20[] = {
    0x800A,  // draw (10, 0)
    0xFEFC,  // draw (-4, -2)
    0x8400,  // draw (0, 4)
    0xFE04,  // draw (4, -2)
    0x0000,  // end
};

// Symbol 21: line with a closed arrow head at its left end
constexpr uint16_t kSymbol21[] = {
    0x000A,  // move (10, 0)
    0x80F6,  // draw (-10, 0)
    0xFE04,  // draw (4, -2)
    0x8400,  // draw (0, 4)
    0xFEFC,  // draw (-4, -2)
    0x0000,  // end
};

// ---- Printable characters, codes 33..127 ----

// Code 33: '!'
constexpr uint16_t kCode033[] = {
    0x7902,  // move (2, -7)
    0x8400,  // draw (0, 4)
    0x0200,  // move (0, 2)
    0x8100,  // draw (0, 1)
    0x0006,  // move (6, 0)
    0x0000,  // end
};

// Code 34: '"'
constexpr uint16_t kCode034[] = {
    0x7901,  // move (1, -7)
    0x8200,  // draw (0, 2)
    0x7E02,  // move (2, -2)
    0x8200,  // draw (0, 2)
    0x0505,  // move (5, 5)
    0x0000,  // end
};

// Code 35: '#'
constexpr uint16_t kCode035[] = {
    0x7901,  // move (1, -7)
    0x8700,  // draw (0, 7)
    0x0002,  // move (2, 0)
    0xF900,  // draw (0, -7)
    0x0201,  // move (1, 2)
    0x80FC,  // draw (-4, 0)
    0x0300,  // move (0, 3)
    0x8004,  // draw (4, 0)
    0x0204,  // move (4, 2)
    0x0000,  // end
};

// Code 36: '$'
constexpr uint16_t kCode036[] = {
    0x7B04,  // move (4, -5)
    0x80FD,  // draw (-3, 0)
    0x81FF,  // draw (-1, 1)
    0x8101,  // draw (1, 1)
    0x8002,  // draw (2, 0)
    0x8101,  // draw (1, 1)
    0x81FF,  // draw (-1, 1)
    0x80FD,  // draw (-3, 0)
    0x7B02,  // move (2, -5)
    0x8600,  // draw (0, 6)
    0x0006,  // move (6, 0)
    0x0000,  // end
};

// Code 37: '%'
constexpr uint16_t kCode037[] = {
    0x7900,  // move (0, -7)
    0x8001,  // draw (1, 0)
    0x8100,  // draw (0, 1)
    0x80FF,  // draw (-1, 0)
    0xFF00,  // draw (0, -1)
    0x0700,  // move (0, 7)
    0xF904,  // draw (4, -7)
    0x06FF,  // move (-1, 6)
    0x8001,  // draw (1, 0)
    0x8100,  // draw (0, 1)
    0x80FF,  // draw (-1, 0)
    0xFF00,  // draw (0, -1)
    0x0105,  // move (5, 1)
    0x0000,  // end
};

// Code 38: '&'
constexpr uint16_t kCode038[] = {
    0x0004,  // move (4, 0)
    0xFCFD,  // draw (-3, -4)
    0xFE00,  // draw (0, -2)
    0xFF01,  // draw (1, -1)
    0x8101,  // draw (1, 1)
    0x8100,  // draw (0, 1)
    0x83FD,  // draw (-3, 3)
    0x8100,  // draw (0, 1)
    0x8101,  // draw (1, 1)
    0x8001,  // draw (1, 0)
    0xFE02,  // draw (2, -2)
    0x0204,  // move (4, 2)
    0x0000,  // end
};

// Code 39: apostrophe
constexpr uint16_t kCode039[] = {
    0x7902,  // move (2, -7)
    0x8200,  // draw (0, 2)
    0x0506,  // move (6, 5)
    0x0000,  // end
};

// Code 40: '('
constexpr uint16_t kCode040[] = {
    0x7903,  // move (3, -7)
    0x82FE,  // draw (-2, 2)
    0x8300,  // draw (0, 3)
    0x8202,  // draw (2, 2)
    0x0005,  // move (5, 0)
    0x0000,  // end
};

// Code 41: ')'
constexpr uint16_t kCode041[] = {
    0x7901,  // move (1, -7)
    0x8202,  // draw (2, 2)
    0x8300,  // draw (0, 3)
    0x82FE,  // draw (-2, 2)
    0x0007,  // move (7, 0)
    0x0000,  // end
};

// Code 42: '*'
constexpr uint16_t kCode042[] = {
    0x7A02,  // move (2, -6)
    0x8400,  // draw (0, 4)
    0x7FFE,  // move (-2, -1)
    0xFE04,  // draw (4, -2)
    0x00FC,  // move (-4, 0)
    0x8204,  // draw (4, 2)
    0x0304,  // move (4, 3)
    0x0000,  // end
};

// Code 43: '+'
constexpr uint16_t kCode043[] = {
    0x7B02,  // move (2, -5)
    0x8400,  // draw (0, 4)
    0x7EFE,  // move (-2, -2)
    0x8004,  // draw (4, 0)
    0x0304,  // move (4, 3)
    0x0000,  // end
};

// Code 44: ','
constexpr uint16_t kCode044[] = {
    0x7F02,  // move (2, -1)
    0x8100,  // draw (0, 1)
    0x81FF,  // draw (-1, 1)
    0x7F08,  // move (8, -1)
    0x0000,  // end
};

// Code 45: '-'
constexpr uint16_t kCode045[] = {
    0x7D00,  // move (0, -3)
    0x8004,  // draw (4, 0)
    0x0304,  // move (4, 3)
    0x0000,  // end
};

// Code 46: '.'
constexpr uint16_t kCode046[] = {
    0x7F02,  // move (2, -1)
    0x8100,  // draw (0, 1)
    0x0006,  // move (6, 0)
    0x0000,  // end
};

// Code 47: '/'
constexpr uint16_t kCode047[] = {
    0xF904,  // draw (4, -7)
    0x0704,  // move (4, 7)
    0x0000,  // end
};

// Code 48: '0'
constexpr uint16_t kCode048[] = {
    0x0001,  // move (1, 0)
    0x8002,  // draw (2, 0)
    0xFF01,  // draw (1, -1)
    0xFB00,  // draw (0, -5)
    0xFFFF,  // draw (-1, -1)
    0x80FE,  // draw (-2, 0)
    0x81FF,  // draw (-1, 1)
    0x8500,  // draw (0, 5)
    0x8101,  // draw (1, 1)
    0x7FFF,  // move (-1, -1)
    0xFB04,  // draw (4, -5)
    0x0604,  // move (4, 6)
    0x0000,  // end
};

// Code 49: '1'
constexpr uint16_t kCode049[] = {
    0x0001,  // move (1, 0)
    0x8002,  // draw (2, 0)
    0x00FF,  // move (-1, 0)
    0xF900,  // draw (0, -7)
    0x81FF,  // draw (-1, 1)
    0x0607,  // move (7, 6)
    0x0000,  // end
};

// Code 50: '2'
constexpr uint16_t kCode050[] = {
    0x7A00,  // move (0, -6)
    0xFF01,  // draw (1, -1)
    0x8002,  // draw (2, 0)
    0x8101,  // draw (1, 1)
    0x8200,  // draw (0, 2)
    0x84FC,  // draw (-4, 4)
    0x8004,  // draw (4, 0)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 51: '3'
constexpr uint16_t kCode051[] = {
    0x7A00,  // move (0, -6)
    0xFF01,  // draw (1, -1)
    0x8002,  // draw (2, 0)
    0x8101,  // draw (1, 1)
    0x8100,  // draw (0, 1)
    0x81FF,  // draw (-1, 1)
    0x8101,  // draw (1, 1)
    0x8200,  // draw (0, 2)
    0x81FF,  // draw (-1, 1)
    0x80FE,  // draw (-2, 0)
    0xFFFF,  // draw (-1, -1)
    0x7D01,  // move (1, -3)
    0x8002,  // draw (2, 0)
    0x0405,  // move (5, 4)
    0x0000,  // end
};

// Code 52: '4'
constexpr uint16_t kCode052[] = {
    0x0003,  // move (3, 0)
    0xF900,  // draw (0, -7)
    0x83FD,  // draw (-3, 3)
    0x8200,  // draw (0, 2)
    0x8004,  // draw (4, 0)
    0x0204,  // move (4, 2)
    0x0000,  // end
};

// Code 53: '5'
constexpr uint16_t kCode053[] = {
    0x7904,  // move (4, -7)
    0x80FC,  // draw (-4, 0)
    0x8300,  // draw (0, 3)
    0x8003,  // draw (3, 0)
    0x8101,  // draw (1, 1)
    0x8200,  // draw (0, 2)
    0x81FF,  // draw (-1, 1)
    0x80FE,  // draw (-2, 0)
    0xFFFF,  // draw (-1, -1)
    0x0108,  // move (8, 1)
    0x0000,  // end
};

// Code 54: '6'
constexpr uint16_t kCode054[] = {
    0x7A04,  // move (4, -6)
    0xFFFF,  // draw (-1, -1)
    0x80FE,  // draw (-2, 0)
    0x81FF,  // draw (-1, 1)
    0x8500,  // draw (0, 5)
    0x8101,  // draw (1, 1)
    0x8002,  // draw (2, 0)
    0xFF01,  // draw (1, -1)
    0xFE00,  // draw (0, -2)
    0xFFFF,  // draw (-1, -1)
    0x80FD,  // draw (-3, 0)
    0x0408,  // move (8, 4)
    0x0000,  // end
};

// Code 55: '7'
constexpr uint16_t kCode055[] = {
    0x7900,  // move (0, -7)
    0x8004,  // draw (4, 0)
    0x8100,  // draw (0, 1)
    0x83FD,  // draw (-3, 3)
    0x8300,  // draw (0, 3)
    0x0007,  // move (7, 0)
    0x0000,  // end
};

// Code 56: '8'
constexpr uint16_t kCode056[] = {
    0x7C01,  // move (1, -4)
    0xFFFF,  // draw (-1, -1)
    0xFF00,  // draw (0, -1)
    0xFF01,  // draw (1, -1)
    0x8002,  // draw (2, 0)
    0x8101,  // draw (1, 1)
    0x8100,  // draw (0, 1)
    0x81FF,  // draw (-1, 1)
    0x80FE,  // draw (-2, 0)
    0x81FF,  // draw (-1, 1)
    0x8200,  // draw (0, 2)
    0x8101,  // draw (1, 1)
    0x8002,  // draw (2, 0)
    0xFF01,  // draw (1, -1)
    0xFE00,  // draw (0, -2)
    0xFFFF,  // draw (-1, -1)
    0x0405,  // move (5, 4)
    0x0000,  // end
};

// Code 57: '9'
constexpr uint16_t kCode057[] = {
    0x7F00,  // move (0, -1)
    0x8101,  // draw (1, 1)
    0x8002,  // draw (2, 0)
    0xFF01,  // draw (1, -1)
    0xFB00,  // draw (0, -5)
    0xFFFF,  // draw (-1, -1)
    0x80FE,  // draw (-2, 0)
    0x81FF,  // draw (-1, 1)
    0x8200,  // draw (0, 2)
    0x8101,  // draw (1, 1)
    0x8003,  // draw (3, 0)
    0x0304,  // move (4, 3)
    0x0000,  // end
};

// Code 58: ':'
constexpr uint16_t kCode058[] = {
    0x7C02,  // move (2, -4)
    0x8100,  // draw (0, 1)
    0x0200,  // move (0, 2)
    0x8100,  // draw (0, 1)
    0x0006,  // move (6, 0)
    0x0000,  // end
};

// Code 59: ';'
constexpr uint16_t kCode059[] = {
    0x7C02,  // move (2, -4)
    0x8100,  // draw (0, 1)
    0x0200,  // move (0, 2)
    0x8100,  // draw (0, 1)
    0x81FF,  // draw (-1, 1)
    0x7F08,  // move (8, -1)
    0x0000,  // end
};

// Code 60: '<'
constexpr uint16_t kCode060[] = {
    0x7A04,  // move (4, -6)
    0x83FC,  // draw (-4, 3)
    0x8304,  // draw (4, 3)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 61: '='
constexpr uint16_t kCode061[] = {
    0x7C00,  // move (0, -4)
    0x8004,  // draw (4, 0)
    0x0200,  // move (0, 2)
    0x80FC,  // draw (-4, 0)
    0x0208,  // move (8, 2)
    0x0000,  // end
};

// Code 62: '>'
constexpr uint16_t kCode062[] = {
    0x7A00,  // move (0, -6)
    0x8304,  // draw (4, 3)
    0x83FC,  // draw (-4, 3)
    0x0008,  // move (8, 0)
    0x0000,  // end
};

// Code 63: '?'
constexpr uint16_t kCode063[] = {
    0x7A00,  // move (0, -6)
    0xFF01,  // draw (1, -1)
    0x8002,  // draw (2, 0)
    0x8101,  // draw (1, 1)
    0x8100,  // draw (0, 1)
    0x81FF,  // draw (-1, 1)
    0x80FF,  // draw (-1, 0)
    0x8100,  // draw (0, 1)
    0x0200,  // move (0, 2)
    0x8100,  // draw (0, 1)
    0x0006,  // move (6, 0)
    0x0000,  // end
};

// Code 64: '@'
constexpr uint16_t kCode064[] = {
    0x7E03,  // move (3, -2)
    0xFD00,  // draw (0, -3)
    0x80FF,  // draw (-1, 0)
    0x81FF,  // draw (-1, 1)
    0x8100,  // draw (0, 1)
    0x8101,  // draw (1, 1)
    0x8002,  // draw (2, 0)
    0xFC00,  // draw (0, -4)
    0xFFFF,  // draw (-1, -1)
    0x80FE,  // draw (-2, 0)
    0x81FF,  // draw (-1, 1)
    0x8500,  // draw (0, 5)
    0x8101,  // draw (1, 1)
    0x8003,  // draw (3, 0)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 65: 'A'
constexpr uint16_t kCode065[] = {
    0xFA00,  // draw (0, -6)
    0xFF01,  // draw (1, -1)
    0x8002,  // draw (2, 0)
    0x8101,  // draw (1, 1)
    0x8600,  // draw (0, 6)
    0x7D00,  // move (0, -3)
    0x80FC,  // draw (-4, 0)
    0x0308,  // move (8, 3)
    0x0000,  // end
};

// Code 66: 'B'
constexpr uint16_t kCode066[] = {
    0xF900,  // draw (0, -7)
    0x8003,  // draw (3, 0)
    0x8101,  // draw (1, 1)
    0x8100,  // draw (0, 1)
    0x81FF,  // draw (-1, 1)
    0x8101,  // draw (1, 1)
    0x8200,  // draw (0, 2)
    0x81FF,  // draw (-1, 1)
    0x80FD,  // draw (-3, 0)
    0x7C00,  // move (0, -4)
    0x8003,  // draw (3, 0)
    0x0405,  // move (5, 4)
    0x0000,  // end
};

// Code 67: 'C'
constexpr uint16_t kCode067[] = {
    0x7A04,  // move (4, -6)
    0xFFFF,  // draw (-1, -1)
    0x80FE,  // draw (-2, 0)
    0x81FF,  // draw (-1, 1)
    0x8500,  // draw (0, 5)
    0x8101,  // draw (1, 1)
    0x8002,  // draw (2, 0)
    0xFF01,  // draw (1, -1)
    0x0104,  // move (4, 1)
    0x0000,  // end
};

// Code 68: 'D'
constexpr uint16_t kCode068[] = {
    0xF900,  // draw (0, -7)
    0x8003,  // draw (3, 0)
    0x8101,  // draw (1, 1)
    0x8500,  // draw (0, 5)
    0x81FF,  // draw (-1, 1)
    0x80FD,  // draw (-3, 0)
    0x0008,  // move (8, 0)
    0x0000,  // end
};

// Code 69: 'E'
constexpr uint16_t kCode069[] = {
    0x0004,  // move (4, 0)
    0x80FC,  // draw (-4, 0)
    0xF900,  // draw (0, -7)
    0x8004,  // draw (4, 0)
    0x03FC,  // move (-4, 3)
    0x8003,  // draw (3, 0)
    0x0405,  // move (5, 4)
    0x0000,  // end
};

// Code 70: 'F'
constexpr uint16_t kCode070[] = {
    0xF900,  // draw (0, -7)
    0x8004,  // draw (4, 0)
    0x03FC,  // move (-4, 3)
    0x8003,  // draw (3, 0)
    0x0405,  // move (5, 4)
    0x0000,  // end
};

// Code 71: 'G'
constexpr uint16_t kCode071[] = {
    0x7A04,  // move (4, -6)
    0xFFFF,  // draw (-1, -1)
    0x80FE,  // draw (-2, 0)
    0x81FF,  // draw (-1, 1)
    0x8500,  // draw (0, 5)
    0x8101,  // draw (1, 1)
    0x8002,  // draw (2, 0)
    0xFF01,  // draw (1, -1)
    0xFE00,  // draw (0, -2)
    0x80FE,  // draw (-2, 0)
    0x0306,  // move (6, 3)
    0x0000,  // end
};

// Code 72: 'H'
constexpr uint16_t kCode072[] = {
    0xF900,  // draw (0, -7)
    0x0300,  // move (0, 3)
    0x8004,  // draw (4, 0)
    0x7D00,  // move (0, -3)
    0x8700,  // draw (0, 7)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 73: 'I'
constexpr uint16_t kCode073[] = {
    0x0001,  // move (1, 0)
    0x8002,  // draw (2, 0)
    0x00FF,  // move (-1, 0)
    0xF900,  // draw (0, -7)
    0x00FF,  // move (-1, 0)
    0x8002,  // draw (2, 0)
    0x0705,  // move (5, 7)
    0x0000,  // end
};

// Code 74: 'J'
constexpr uint16_t kCode074[] = {
    0x7E00,  // move (0, -2)
    0x8100,  // draw (0, 1)
    0x8101,  // draw (1, 1)
    0x8002,  // draw (2, 0)
    0xFF01,  // draw (1, -1)
    0xFA00,  // draw (0, -6)
    0x80FE,  // draw (-2, 0)
    0x0706,  // move (6, 7)
    0x0000,  // end
};

// Code 75: 'K'
constexpr uint16_t kCode075[] = {
    0xF900,  // draw (0, -7)
    0x0004,  // move (4, 0)
    0x84FC,  // draw (-4, 4)
    0x7F01,  // move (1, -1)
    0x8403,  // draw (3, 4)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 76: 'L'
constexpr uint16_t kCode076[] = {
    0x7900,  // move (0, -7)
    0x8700,  // draw (0, 7)
    0x8004,  // draw (4, 0)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 77: 'M'
constexpr uint16_t kCode077[] = {
    0xF900,  // draw (0, -7)
    0x8302,  // draw (2, 3)
    0xFD02,  // draw (2, -3)
    0x8700,  // draw (0, 7)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 78: 'N'
constexpr uint16_t kCode078[] = {
    0xF900,  // draw (0, -7)
    0x8704,  // draw (4, 7)
    0xF900,  // draw (0, -7)
    0x0704,  // move (4, 7)
    0x0000,  // end
};

// Code 79: 'O'
constexpr uint16_t kCode079[] = {
    0x0001,  // move (1, 0)
    0x8002,  // draw (2, 0)
    0xFF01,  // draw (1, -1)
    0xFB00,  // draw (0, -5)
    0xFFFF,  // draw (-1, -1)
    0x80FE,  // draw (-2, 0)
    0x81FF,  // draw (-1, 1)
    0x8500,  // draw (0, 5)
    0x8101,  // draw (1, 1)
    0x0007,  // move (7, 0)
    0x0000,  // end
};

// Code 80: 'P'
constexpr uint16_t kCode080[] = {
    0xF900,  // draw (0, -7)
    0x8003,  // draw (3, 0)
    0x8101,  // draw (1, 1)
    0x8200,  // draw (0, 2)
    0x81FF,  // draw (-1, 1)
    0x80FD,  // draw (-3, 0)
    0x0308,  // move (8, 3)
    0x0000,  // end
};

// Code 81: 'Q'
constexpr uint16_t kCode081[] = {
    0x0001,  // move (1, 0)
    0x8002,  // draw (2, 0)
    0xFF01,  // draw (1, -1)
    0xFB00,  // draw (0, -5)
    0xFFFF,  // draw (-1, -1)
    0x80FE,  // draw (-2, 0)
    0x81FF,  // draw (-1, 1)
    0x8500,  // draw (0, 5)
    0x8101,  // draw (1, 1)
    0x7E01,  // move (1, -2)
    0x8202,  // draw (2, 2)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 82: 'R'
constexpr uint16_t kCode082[] = {
    0xF900,  // draw (0, -7)
    0x8003,  // draw (3, 0)
    0x8101,  // draw (1, 1)
    0x8200,  // draw (0, 2)
    0x81FF,  // draw (-1, 1)
    0x80FD,  // draw (-3, 0)
    0x0001,  // move (1, 0)
    0x8303,  // draw (3, 3)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 83: 'S'
constexpr uint16_t kCode083[] = {
    0x7A04,  // move (4, -6)
    0xFFFF,  // draw (-1, -1)
    0x80FE,  // draw (-2, 0)
    0x81FF,  // draw (-1, 1)
    0x8100,  // draw (0, 1)
    0x8101,  // draw (1, 1)
    0x8002,  // draw (2, 0)
    0x8101,  // draw (1, 1)
    0x8200,  // draw (0, 2)
    0x81FF,  // draw (-1, 1)
    0x80FE,  // draw (-2, 0)
    0xFFFF,  // draw (-1, -1)
    0x0108,  // move (8, 1)
    0x0000,  // end
};

// Code 84: 'T'
constexpr uint16_t kCode084[] = {
    0x7900,  // move (0, -7)
    0x8004,  // draw (4, 0)
    0x00FE,  // move (-2, 0)
    0x8700,  // draw (0, 7)
    0x0006,  // move (6, 0)
    0x0000,  // end
};

// Code 85: 'U'
constexpr uint16_t kCode085[] = {
    0x7900,  // move (0, -7)
    0x8600,  // draw (0, 6)
    0x8101,  // draw (1, 1)
    0x8002,  // draw (2, 0)
    0xFF01,  // draw (1, -1)
    0xFA00,  // draw (0, -6)
    0x0704,  // move (4, 7)
    0x0000,  // end
};

// Code 86: 'V'
constexpr uint16_t kCode086[] = {
    0x7900,  // move (0, -7)
    0x8500,  // draw (0, 5)
    0x8202,  // draw (2, 2)
    0xFE02,  // draw (2, -2)
    0xFB00,  // draw (0, -5)
    0x0704,  // move (4, 7)
    0x0000,  // end
};

// Code 87: 'W'
constexpr uint16_t kCode087[] = {
    0x7900,  // move (0, -7)
    0x8700,  // draw (0, 7)
    0xFD02,  // draw (2, -3)
    0x8302,  // draw (2, 3)
    0xF900,  // draw (0, -7)
    0x0704,  // move (4, 7)
    0x0000,  // end
};

// Code 88: 'X'
constexpr uint16_t kCode088[] = {
    0x7900,  // move (0, -7)
    0x8704,  // draw (4, 7)
    0x7900,  // move (0, -7)
    0x87FC,  // draw (-4, 7)
    0x0008,  // move (8, 0)
    0x0000,  // end
};

// Code 89: 'Y'
constexpr uint16_t kCode089[] = {
    0x7900,  // move (0, -7)
    0x8100,  // draw (0, 1)
    0x8202,  // draw (2, 2)
    0xFE02,  // draw (2, -2)
    0xFF00,  // draw (0, -1)
    0x03FE,  // move (-2, 3)
    0x8400,  // draw (0, 4)
    0x0006,  // move (6, 0)
    0x0000,  // end
};

// Code 90: 'Z'
constexpr uint16_t kCode090[] = {
    0x7900,  // move (0, -7)
    0x8004,  // draw (4, 0)
    0x87FC,  // draw (-4, 7)
    0x8004,  // draw (4, 0)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 91: '['
constexpr uint16_t kCode091[] = {
    0x7903,  // move (3, -7)
    0x80FE,  // draw (-2, 0)
    0x8700,  // draw (0, 7)
    0x8002,  // draw (2, 0)
    0x0005,  // move (5, 0)
    0x0000,  // end
};

// Code 92: backslash
constexpr uint16_t kCode092[] = {
    0x7900,  // move (0, -7)
    0x8704,  // draw (4, 7)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 93: ']'
constexpr uint16_t kCode093[] = {
    0x7901,  // move (1, -7)
    0x8002,  // draw (2, 0)
    0x8700,  // draw (0, 7)
    0x80FE,  // draw (-2, 0)
    0x0007,  // move (7, 0)
    0x0000,  // end
};

// Code 94: '^'
constexpr uint16_t kCode094[] = {
    0x7B00,  // move (0, -5)
    0xFE02,  // draw (2, -2)
    0x8202,  // draw (2, 2)
    0x0504,  // move (4, 5)
    0x0000,  // end
};

// Code 95: '_'
constexpr uint16_t kCode095[] = {
    0x8008,  // draw (8, 0)
    0x0000,  // end
};

// Code 96: '`'
constexpr uint16_t kCode096[] = {
    0x7901,  // move (1, -7)
    0x8202,  // draw (2, 2)
    0x0505,  // move (5, 5)
    0x0000,  // end
};

// Code 97: 'a'
constexpr uint16_t kCode097[] = {
    0x7C01,  // move (1, -4)
    0x8002,  // draw (2, 0)
    0x8101,  // draw (1, 1)
    0x8300,  // draw (0, 3)
    0x80FD,  // draw (-3, 0)
    0xFFFF,  // draw (-1, -1)
    0xFF01,  // draw (1, -1)
    0x8003,  // draw (3, 0)
    0x0204,  // move (4, 2)
    0x0000,  // end
};

// Code 98: 'b'
constexpr uint16_t kCode098[] = {
    0x7900,  // move (0, -7)
    0x8700,  // draw (0, 7)
    0x8003,  // draw (3, 0)
    0xFF01,  // draw (1, -1)
    0xFE00,  // draw (0, -2)
    0xFFFF,  // draw (-1, -1)
    0x80FD,  // draw (-3, 0)
    0x0408,  // move (8, 4)
    0x0000,  // end
};

// Code 99: 'c'
constexpr uint16_t kCode099[] = {
    0x7C04,  // move (4, -4)
    0x80FD,  // draw (-3, 0)
    0x81FF,  // draw (-1, 1)
    0x8200,  // draw (0, 2)
    0x8101,  // draw (1, 1)
    0x8003,  // draw (3, 0)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 100: 'd'
constexpr uint16_t kCode100[] = {
    0x7904,  // move (4, -7)
    0x8700,  // draw (0, 7)
    0x80FD,  // draw (-3, 0)
    0xFFFF,  // draw (-1, -1)
    0xFE00,  // draw (0, -2)
    0xFF01,  // draw (1, -1)
    0x8003,  // draw (3, 0)
    0x0404,  // move (4, 4)
    0x0000,  // end
};

// Code 101: 'e'
constexpr uint16_t kCode101[] = {
    0x7E00,  // move (0, -2)
    0x8004,  // draw (4, 0)
    0xFF00,  // draw (0, -1)
    0xFFFF,  // draw (-1, -1)
    0x80FE,  // draw (-2, 0)
    0x81FF,  // draw (-1, 1)
    0x8200,  // draw (0, 2)
    0x8101,  // draw (1, 1)
    0x8003,  // draw (3, 0)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 102: 'f'
constexpr uint16_t kCode102[] = {
    0x0001,  // move (1, 0)
    0xFA00,  // draw (0, -6)
    0xFF01,  // draw (1, -1)
    0x8001,  // draw (1, 0)
    0x8101,  // draw (1, 1)
    0x02FC,  // move (-4, 2)
    0x8003,  // draw (3, 0)
    0x0405,  // move (5, 4)
    0x0000,  // end
};

// Code 103: 'g'
constexpr uint16_t kCode103[] = {
    0x0201,  // move (1, 2)
    0x8002,  // draw (2, 0)
    0xFF01,  // draw (1, -1)
    0xFB00,  // draw (0, -5)
    0x80FD,  // draw (-3, 0)
    0x81FF,  // draw (-1, 1)
    0x8200,  // draw (0, 2)
    0x8101,  // draw (1, 1)
    0x8003,  // draw (3, 0)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 104: 'h'
constexpr uint16_t kCode104[] = {
    0x7900,  // move (0, -7)
    0x8700,  // draw (0, 7)
    0x7D00,  // move (0, -3)
    0xFF01,  // draw (1, -1)
    0x8002,  // draw (2, 0)
    0x8101,  // draw (1, 1)
    0x8300,  // draw (0, 3)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 105: 'i'
constexpr uint16_t kCode105[] = {
    0x7C01,  // move (1, -4)
    0x8001,  // draw (1, 0)
    0x8400,  // draw (0, 4)
    0x00FF,  // move (-1, 0)
    0x8002,  // draw (2, 0)
    0x7AFF,  // move (-1, -6)
    0x8001,  // draw (1, 0)
    0x0605,  // move (5, 6)
    0x0000,  // end
};

// Code 106: 'j'
constexpr uint16_t kCode106[] = {
    0x7C02,  // move (2, -4)
    0x8001,  // draw (1, 0)
    0x8500,  // draw (0, 5)
    0x81FF,  // draw (-1, 1)
    0x80FF,  // draw (-1, 0)
    0xFFFF,  // draw (-1, -1)
    0x7903,  // move (3, -7)
    0x8001,  // draw (1, 0)
    0x0604,  // move (4, 6)
    0x0000,  // end
};

// Code 107: 'k'
constexpr uint16_t kCode107[] = {
    0x7900,  // move (0, -7)
    0x8700,  // draw (0, 7)
    0x7C04,  // move (4, -4)
    0x82FE,  // draw (-2, 2)
    0x8202,  // draw (2, 2)
    0x7EFC,  // move (-4, -2)
    0x8002,  // draw (2, 0)
    0x0206,  // move (6, 2)
    0x0000,  // end
};

// Code 108: 'l'
constexpr uint16_t kCode108[] = {
    0x7901,  // move (1, -7)
    0x8001,  // draw (1, 0)
    0x8700,  // draw (0, 7)
    0x00FF,  // move (-1, 0)
    0x8002,  // draw (2, 0)
    0x0005,  // move (5, 0)
    0x0000,  // end
};

// Code 109: 'm'
constexpr uint16_t kCode109[] = {
    0x7C00,  // move (0, -4)
    0x8400,  // draw (0, 4)
    0x7D00,  // move (0, -3)
    0xFF01,  // draw (1, -1)
    0x8101,  // draw (1, 1)
    0x8300,  // draw (0, 3)
    0x7D00,  // move (0, -3)
    0xFF01,  // draw (1, -1)
    0x8101,  // draw (1, 1)
    0x8300,  // draw (0, 3)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 110: 'n'
constexpr uint16_t kCode110[] = {
    0x7C00,  // move (0, -4)
    0x8400,  // draw (0, 4)
    0x7D00,  // move (0, -3)
    0xFF01,  // draw (1, -1)
    0x8002,  // draw (2, 0)
    0x8101,  // draw (1, 1)
    0x8300,  // draw (0, 3)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 111: 'o'
constexpr uint16_t kCode111[] = {
    0x0001,  // move (1, 0)
    0x8002,  // draw (2, 0)
    0xFF01,  // draw (1, -1)
    0xFE00,  // draw (0, -2)
    0xFFFF,  // draw (-1, -1)
    0x80FE,  // draw (-2, 0)
    0x81FF,  // draw (-1, 1)
    0x8200,  // draw (0, 2)
    0x8101,  // draw (1, 1)
    0x0007,  // move (7, 0)
    0x0000,  // end
};

// Code 112: 'p'
constexpr uint16_t kCode112[] = {
    0x0200,  // move (0, 2)
    0xFA00,  // draw (0, -6)
    0x8003,  // draw (3, 0)
    0x8101,  // draw (1, 1)
    0x8200,  // draw (0, 2)
    0x81FF,  // draw (-1, 1)
    0x80FD,  // draw (-3, 0)
    0x0008,  // move (8, 0)
    0x0000,  // end
};

// Code 113: 'q'
constexpr uint16_t kCode113[] = {
    0x0204,  // move (4, 2)
    0xFA00,  // draw (0, -6)
    0x80FD,  // draw (-3, 0)
    0x81FF,  // draw (-1, 1)
    0x8200,  // draw (0, 2)
    0x8101,  // draw (1, 1)
    0x8003,  // draw (3, 0)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 114: 'r'
constexpr uint16_t kCode114[] = {
    0x7C00,  // move (0, -4)
    0x8400,  // draw (0, 4)
    0x7D00,  // move (0, -3)
    0xFF01,  // draw (1, -1)
    0x8002,  // draw (2, 0)
    0x8101,  // draw (1, 1)
    0x0304,  // move (4, 3)
    0x0000,  // end
};

// Code 115: 's'
constexpr uint16_t kCode115[] = {
    0x7C04,  // move (4, -4)
    0x80FD,  // draw (-3, 0)
    0x81FF,  // draw (-1, 1)
    0x8101,  // draw (1, 1)
    0x8002,  // draw (2, 0)
    0x8101,  // draw (1, 1)
    0x81FF,  // draw (-1, 1)
    0x80FD,  // draw (-3, 0)
    0x0008,  // move (8, 0)
    0x0000,  // end
};

// Code 116: 't'
constexpr uint16_t kCode116[] = {
    0x7A01,  // move (1, -6)
    0x8500,  // draw (0, 5)
    0x8101,  // draw (1, 1)
    0x8001,  // draw (1, 0)
    0xFF01,  // draw (1, -1)
    0x7DFC,  // move (-4, -3)
    0x8003,  // draw (3, 0)
    0x0405,  // move (5, 4)
    0x0000,  // end
};

// Code 117: 'u'
constexpr uint16_t kCode117[] = {
    0x7C00,  // move (0, -4)
    0x8300,  // draw (0, 3)
    0x8101,  // draw (1, 1)
    0x8002,  // draw (2, 0)
    0xFF01,  // draw (1, -1)
    0x7D00,  // move (0, -3)
    0x8400,  // draw (0, 4)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 118: 'v'
constexpr uint16_t kCode118[] = {
    0x7C00,  // move (0, -4)
    0x8200,  // draw (0, 2)
    0x8202,  // draw (2, 2)
    0xFE02,  // draw (2, -2)
    0xFE00,  // draw (0, -2)
    0x0404,  // move (4, 4)
    0x0000,  // end
};

// Code 119: 'w'
constexpr uint16_t kCode119[] = {
    0x7C00,  // move (0, -4)
    0x8400,  // draw (0, 4)
    0xFE02,  // draw (2, -2)
    0x8202,  // draw (2, 2)
    0xFC00,  // draw (0, -4)
    0x0404,  // move (4, 4)
    0x0000,  // end
};

// Code 120: 'x'
constexpr uint16_t kCode120[] = {
    0x7C00,  // move (0, -4)
    0x8404,  // draw (4, 4)
    0x7C00,  // move (0, -4)
    0x84FC,  // draw (-4, 4)
    0x0008,  // move (8, 0)
    0x0000,  // end
};

// Code 121: 'y'
constexpr uint16_t kCode121[] = {
    0x7C00,  // move (0, -4)
    0x8300,  // draw (0, 3)
    0x8101,  // draw (1, 1)
    0x8003,  // draw (3, 0)
    0x7C00,  // move (0, -4)
    0x8500,  // draw (0, 5)
    0x81FF,  // draw (-1, 1)
    0x80FD,  // draw (-3, 0)
    0x7E08,  // move (8, -2)
    0x0000,  // end
};

// Code 122: 'z'
constexpr uint16_t kCode122[] = {
    0x7C00,  // move (0, -4)
    0x8004,  // draw (4, 0)
    0x84FC,  // draw (-4, 4)
    0x8004,  // draw (4, 0)
    0x0004,  // move (4, 0)
    0x0000,  // end
};

// Code 123: '{'
constexpr uint16_t kCode123[] = {
    0x7903,  // move (3, -7)
    0x81FF,  // draw (-1, 1)
    0x8100,  // draw (0, 1)
    0x81FF,  // draw (-1, 1)
    0x8101,  // draw (1, 1)
    0x8200,  // draw (0, 2)
    0x8101,  // draw (1, 1)
    0x0005,  // move (5, 0)
    0x0000,  // end
};

// Code 124: '|'
constexpr uint16_t kCode124[] = {
    0x7902,  // move (2, -7)
    0x8700,  // draw (0, 7)
    0x0006,  // move (6, 0)
    0x0000,  // end
};

// Code 125: '}'
constexpr uint16_t kCode125[] = {
    0x7901,  // move (1, -7)
    0x8101,  // draw (1, 1)
    0x8100,  // draw (0, 1)
    0x8101,  // draw (1, 1)
    0x81FF,  // draw (-1, 1)
    0x8200,  // draw (0, 2)
    0x81FF,  // draw (-1, 1)
    0x0007,  // move (7, 0)
    0x0000,  // end
};

// Code 126: '~'
constexpr uint16_t kCode126[] = {
    0x7D00,  // move (0, -3)
    0xFF01,  // draw (1, -1)
    0x8101,  // draw (1, 1)
    0x8101,  // draw (1, 1)
    0xFF01,  // draw (1, -1)
    0x0304,  // move (4, 3)
    0x0000,  // end
};

// Code 127: rectangular spiral, winding inwards
constexpr uint16_t kCode127[] = {
    0xF900,  // draw (0, -7)
    0x8006,  // draw (6, 0)
    0x8700,  // draw (0, 7)
    0x80FC,  // draw (-4, 0)
    0xFB00,  // draw (0, -5)
    0x8002,  // draw (2, 0)
    0x8300,  // draw (0, 3)
    0x0204,  // move (4, 2)
    0x0000,  // end
};

// ---- Alternate set: the symbols larger, then mathematical signs ----

// Alternate 0: symbol 0 drawn larger
constexpr uint16_t kAlternate00[] = {
    0x800C,  // draw (12, 0)
    0xFAF4,  // draw (-12, -6)
    0x8600,  // draw (0, 6)
    0x0000,  // end
};

// Alternate 1: symbol 1 drawn larger
constexpr uint16_t kAlternate01[] = {
    0x800C,  // draw (12, 0)
    0xFA00,  // draw (0, -6)
    0x86F4,  // draw (-12, 6)
    0x0000,  // end
};

// Alternate 2: symbol 2 drawn larger
constexpr uint16_t kAlternate02[] = {
    0x7C00,  // move (0, -4)
    0x800C,  // draw (12, 0)
    0xFCFC,  // draw (-4, -4)
    0x0800,  // move (0, 8)
    0xFC04,  // draw (4, -4)
    0x0000,  // end
};

// Alternate 3: symbol 3 drawn larger
constexpr uint16_t kAlternate03[] = {
    0x7C0C,  // move (12, -4)
    0x80F4,  // draw (-12, 0)
    0xFC04,  // draw (4, -4)
    0x0800,  // move (0, 8)
    0xFCFC,  // draw (-4, -4)
    0x0000,  // end
};

// Alternate 4: symbol 4 drawn larger
constexpr uint16_t kAlternate04[] = {
    0x0004,  // move (4, 0)
    0xFCFC,  // draw (-4, -4)
    0xFC04,  // draw (4, -4)
    0x0012,  // move (18, 0)
    0x8404,  // draw (4, 4)
    0x84FC,  // draw (-4, 4)
    0x7C04,  // move (4, -4)
    0x80E6,  // draw (-26, 0)
    0x0000,  // end
};

// Alternate 5: symbol 5 drawn larger
constexpr uint16_t kAlternate05[] = {
    0xFC0C,  // draw (12, -4)
    0xFCF4,  // draw (-12, -4)
    0x0000,  // end
};

// Alternate 6: symbol 6 drawn larger
constexpr uint16_t kAlternate06[] = {
    0x000C,  // move (12, 0)
    0xFCF4,  // draw (-12, -4)
    0xFC0C,  // draw (12, -4)
    0x0000,  // end
};

// Alternate 7: symbol 7 drawn larger
constexpr uint16_t kAlternate07[] = {
    0xF808,  // draw (8, -8)
    0x00F8,  // move (-8, 0)
    0x8808,  // draw (8, 8)
    0x0000,  // end
};

// Alternate 8: symbol 8 drawn larger
constexpr uint16_t kAlternate08[] = {
    0xFA00,  // draw (0, -6)
    0xFE02,  // draw (2, -2)
    0x8002,  // draw (2, 0)
    0x8202,  // draw (2, 2)
    0x8600,  // draw (0, 6)
    0x0000,  // end
};

// Alternate 9: symbol 9 drawn larger
constexpr uint16_t kAlternate09[] = {
    0x7800,  // move (0, -8)
    0x8008,  // draw (8, 0)
    0x88FC,  // draw (-4, 8)
    0xF8FC,  // draw (-4, -8)
    0x0000,  // end
};

// Alternate 10: symbol 10 drawn larger
constexpr uint16_t kAlternate10[] = {
    0xF800,  // draw (0, -8)
    0x8408,  // draw (8, 4)
    0x84F8,  // draw (-8, 4)
    0x0000,  // end
};

// Alternate 11: symbol 11 drawn larger
constexpr uint16_t kAlternate11[] = {
    0x7C00,  // move (0, -4)
    0xFC08,  // draw (8, -4)
    0x8800,  // draw (0, 8)
    0xFCF8,  // draw (-8, -4)
    0x0000,  // end
};

// Alternate 12: symbol 12 drawn larger
constexpr uint16_t kAlternate12[] = {
    0x8008,  // draw (8, 0)
    0x7CF8,  // move (-8, -4)
    0x8404,  // draw (4, 4)
    0xFC04,  // draw (4, -4)
    0xFCFC,  // draw (-4, -4)
    0x84FC,  // draw (-4, 4)
    0x8008,  // draw (8, 0)
    0x0000,  // end
};

// Alternate 13: symbol 13 drawn larger
constexpr uint16_t kAlternate13[] = {
    0x7800,  // move (0, -8)
    0x8008,  // draw (8, 0)
    0x04F8,  // move (-8, 4)
    0x8404,  // draw (4, 4)
    0xFC04,  // draw (4, -4)
    0xFCFC,  // draw (-4, -4)
    0x84FC,  // draw (-4, 4)
    0x8008,  // draw (8, 0)
    0x0000,  // end
};

// Alternate 14: symbol 14 drawn larger
constexpr uint16_t kAlternate14[] = {
    0x0004,  // move (4, 0)
    0xFC04,  // draw (4, -4)
    0xFCFC,  // draw (-4, -4)
    0x84FC,  // draw (-4, 4)
    0x8404,  // draw (4, 4)
    0x0000,  // end
};

// Alternate 15: symbol 15 drawn larger
constexpr uint16_t kAlternate15[] = {
    0x7800,  // move (0, -8)
    0x8008,  // draw (8, 0)
    0x08FC,  // move (-4, 8)
    0xFC04,  // draw (4, -4)
    0xFCFC,  // draw (-4, -4)
    0x84FC,  // draw (-4, 4)
    0x8404,  // draw (4, 4)
    0x0000,  // end
};

// Alternate 16: symbol 16 drawn larger
constexpr uint16_t kAlternate16[] = {
    0x8008,  // draw (8, 0)
    0x00FC,  // move (-4, 0)
    0xFC04,  // draw (4, -4)
    0xFCFC,  // draw (-4, -4)
    0x84FC,  // draw (-4, 4)
    0x8404,  // draw (4, 4)
    0x0000,  // end
};

// Alternate 17: symbol 17 drawn larger
constexpr uint16_t kAlternate17[] = {
    0x7800,  // move (0, -8)
    0x8008,  // draw (8, 0)
    0x8800,  // draw (0, 8)
    0x0000,  // end
};

// Alternate 18: symbol 18 drawn larger
constexpr uint16_t kAlternate18[] = {
    0x800C,  // draw (12, 0)
    0xF800,  // draw (0, -8)
    0x08F8,  // move (-8, 8)
    0xF800,  // draw (0, -8)
    0x800C,  // draw (12, 0)
    0x0000,  // end
};

// Alternate 19: symbol 19 drawn larger
constexpr uint16_t kAlternate19[] = {
    0x8008,  // draw (8, 0)
    0xF800,  // draw (0, -8)
    0x8008,  // draw (8, 0)
    0x8800,  // draw (0, 8)
    0x8008,  // draw (8, 0)
    0x0000,  // end
};

// Alternate 20: symbol 20 drawn larger
constexpr uint16_t kAlternate20[] = {
    0x800C,  // draw (12, 0)
    0xFEFC,  // draw (-4, -2)
    0x8400,  // draw (0, 4)
    0xFE04,  // draw (4, -2)
    0x0000,  // end
};

// Alternate 21: symbol 21 drawn larger
constexpr uint16_t kAlternate21[] = {
    0x000C,  // move (12, 0)
    0x80F4,  // draw (-12, 0)
    0xFE04,  // draw (4, -2)
    0x8400,  // draw (0, 4)
    0xFEFC,  // draw (-4, -2)
    0x0000,  // end
};

// Alternate 22: less than or equal: bar at y -1, then the chevron pointing left
constexpr uint16_t kAlternate22[] = {
    0x7F00,  // move (0, -1)
    0x8004,  // draw (4, 0)
    0x7F00,  // move (0, -1)
    0xFEFC,  // draw (-4, -2)
    0xFE04,  // draw (4, -2)
    0x0000,  // end
};

// Alternate 23: greater than or equal: bar at y -1, then the chevron pointing right
constexpr uint16_t kAlternate23[] = {
    0x7F04,  // move (4, -1)
    0x80FC,  // draw (-4, 0)
    0x7F00,  // move (0, -1)
    0xFE04,  // draw (4, -2)
    0xFEFC,  // draw (-4, -2)
    0x0000,  // end
};

// Alternate 24: not equal: bars at y -2 and -4, then the slash
constexpr uint16_t kAlternate24[] = {
    0x7E00,  // move (0, -2)
    0x8006,  // draw (6, 0)
    0x7EFA,  // move (-6, -2)
    0x8006,  // draw (6, 0)
    0x7EFF,  // move (-1, -2)
    0x86FC,  // draw (-4, 6)
    0x0000,  // end
};

// Alternate 25: capital sigma: from the serif of the base round to the serif of the top
constexpr uint16_t kAlternate25[] = {
    0x7F07,  // move (7, -1)
    0x8100,  // draw (0, 1)
    0x80F9,  // draw (-7, 0)
    0xFD03,  // draw (3, -3)
    0xFDFD,  // draw (-3, -3)
    0x8007,  // draw (7, 0)
    0x8100,  // draw (0, 1)
    0x0000,  // end
};

// Alternate 26: pi: top bar, legs at x 2 and x 5
constexpr uint16_t kAlternate26[] = {
    0x7A00,  // move (0, -6)
    0x8007,  // draw (7, 0)
    0x00FB,  // move (-5, 0)
    0x8600,  // draw (0, 6)
    0x7A03,  // move (3, -6)
    0x8600,  // draw (0, 6)
    0x0000,  // end
};

}  // namespace

const std::array<const uint16_t*, 128> kStrokeGlyphTable = {
    kSymbol00,
    kSymbol01,
    kSymbol02,
    kSymbol03,
    kSymbol04,
    kSymbol05,
    kSymbol06,
    kSymbol07,
    kSymbol08,
    kSymbol09,
    kSymbol10,
    kSymbol11,
    kSymbol12,
    kSymbol13,
    kSymbol14,
    kSymbol15,
    kSymbol16,
    kSymbol17,
    kSymbol18,
    kSymbol19,
    kSymbol20,
    kSymbol21,
    kEmptyGlyph,  // 22
    kEmptyGlyph,  // 23
    kEmptyGlyph,  // 24
    kEmptyGlyph,  // 25
    kEmptyGlyph,  // 26
    kEmptyGlyph,  // 27
    kEmptyGlyph,  // 28
    kEmptyGlyph,  // 29
    kEmptyGlyph,  // 30
    kEmptyGlyph,  // 31
    kEmptyGlyph,  // 32 space
    kCode033,  // 33 '!'
    kCode034,  // 34 '"'
    kCode035,  // 35 '#'
    kCode036,  // 36 '$'
    kCode037,  // 37 '%'
    kCode038,  // 38 '&'
    kCode039,  // 39 apostrophe
    kCode040,  // 40 '('
    kCode041,  // 41 ')'
    kCode042,  // 42 '*'
    kCode043,  // 43 '+'
    kCode044,  // 44 ','
    kCode045,  // 45 '-'
    kCode046,  // 46 '.'
    kCode047,  // 47 '/'
    kCode048,  // 48 '0'
    kCode049,  // 49 '1'
    kCode050,  // 50 '2'
    kCode051,  // 51 '3'
    kCode052,  // 52 '4'
    kCode053,  // 53 '5'
    kCode054,  // 54 '6'
    kCode055,  // 55 '7'
    kCode056,  // 56 '8'
    kCode057,  // 57 '9'
    kCode058,  // 58 ':'
    kCode059,  // 59 ';'
    kCode060,  // 60 '<'
    kCode061,  // 61 '='
    kCode062,  // 62 '>'
    kCode063,  // 63 '?'
    kCode064,  // 64 '@'
    kCode065,  // 65 'A'
    kCode066,  // 66 'B'
    kCode067,  // 67 'C'
    kCode068,  // 68 'D'
    kCode069,  // 69 'E'
    kCode070,  // 70 'F'
    kCode071,  // 71 'G'
    kCode072,  // 72 'H'
    kCode073,  // 73 'I'
    kCode074,  // 74 'J'
    kCode075,  // 75 'K'
    kCode076,  // 76 'L'
    kCode077,  // 77 'M'
    kCode078,  // 78 'N'
    kCode079,  // 79 'O'
    kCode080,  // 80 'P'
    kCode081,  // 81 'Q'
    kCode082,  // 82 'R'
    kCode083,  // 83 'S'
    kCode084,  // 84 'T'
    kCode085,  // 85 'U'
    kCode086,  // 86 'V'
    kCode087,  // 87 'W'
    kCode088,  // 88 'X'
    kCode089,  // 89 'Y'
    kCode090,  // 90 'Z'
    kCode091,  // 91 '['
    kCode092,  // 92 backslash
    kCode093,  // 93 ']'
    kCode094,  // 94 '^'
    kCode095,  // 95 '_'
    kCode096,  // 96 '`'
    kCode097,  // 97 'a'
    kCode098,  // 98 'b'
    kCode099,  // 99 'c'
    kCode100,  // 100 'd'
    kCode101,  // 101 'e'
    kCode102,  // 102 'f'
    kCode103,  // 103 'g'
    kCode104,  // 104 'h'
    kCode105,  // 105 'i'
    kCode106,  // 106 'j'
    kCode107,  // 107 'k'
    kCode108,  // 108 'l'
    kCode109,  // 109 'm'
    kCode110,  // 110 'n'
    kCode111,  // 111 'o'
    kCode112,  // 112 'p'
    kCode113,  // 113 'q'
    kCode114,  // 114 'r'
    kCode115,  // 115 's'
    kCode116,  // 116 't'
    kCode117,  // 117 'u'
    kCode118,  // 118 'v'
    kCode119,  // 119 'w'
    kCode120,  // 120 'x'
    kCode121,  // 121 'y'
    kCode122,  // 122 'z'
    kCode123,  // 123 '{'
    kCode124,  // 124 '|'
    kCode125,  // 125 '}'
    kCode126,  // 126 '~'
    kCode127,  // 127 rectangular spiral, winding inwards
};

const std::array<const uint16_t*, 32> kAlternateGlyphTable = {
    kAlternate00,
    kAlternate01,
    kAlternate02,
    kAlternate03,
    kAlternate04,
    kAlternate05,
    kAlternate06,
    kAlternate07,
    kAlternate08,
    kAlternate09,
    kAlternate10,
    kAlternate11,
    kAlternate12,
    kAlternate13,
    kAlternate14,
    kAlternate15,
    kAlternate16,
    kAlternate17,
    kAlternate18,
    kAlternate19,
    kAlternate20,
    kAlternate21,
    kAlternate22,
    kAlternate23,
    kAlternate24,
    kAlternate25,
    kAlternate26,
    kEmptyGlyph,  // 27
    kEmptyGlyph,  // 28
    kEmptyGlyph,  // 29
    kEmptyGlyph,  // 30
    kEmptyGlyph,  // 31
};

const uint16_t* LookupGlyph(uint8_t c, bool alternate) {
  const unsigned i = c & 0x7Fu;
  return alternate && i < 32 ? kAlternateGlyphTable[i] : kStrokeGlyphTable[i];
}

}  // namespace vidi
