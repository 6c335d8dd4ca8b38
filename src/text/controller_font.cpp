// The controller font. Each cell is written as eight rows of eight pixels, top
// row first: 'X' is ink, '.' is background. The rows are turned into bytes of
// bits at compile time; a row of the wrong length, a stray character or a cell
// out of code order stops the build.
#include "text/controller_font.h"

#include <string_view>

namespace vidi {

// Not constexpr: reaching one of these while the font is built at compile time
// stops the build with the function's name as the message.
void AGlyphRowNeedsEightPixelsEachXOrDot();
// BuildFont calls this when a cell's code does not match its place in the table. A declaration is
// enough: the call sits on a path that a successful build does not evaluate, and a consteval
// function leaves no run-time code that could reach it. It stands outside the unnamed namespace
// below to have external linkage, since compilers complain about a function with internal linkage
// that is used but not defined. The name is what the person editing the font reads when the build
// stops, so keep it descriptive if you rename it.
void GlyphCellsAreOutOfCodeOrder();

namespace {

using Font = std::array<GlyphRows, kControllerFontCells>;

// Rows per cell, and also the number of strings Glyph takes. It must equal the size of GlyphRows,
// which the header sets separately as 8: with a larger value here the write to def.rows[r] would
// run past that array, which is an error during constant evaluation.
constexpr int kRows = 8;
// Pixels per row, tied to the eight bits of a uint8_t. Column c is stored as 0x80 >> c, so columns
// 0..7 use up the byte exactly; a ninth column would give 0x80 >> 8, which is 0, and its ink would
// vanish without an error. GlyphPixel in the header reads with the same width of 8, so a change
// here needs one there and a wider row type.
constexpr int kColumns = 8;

// A cell on its way from the drawn rows to the finished table. Glyph makes one from the pixel
// strings, and BuildFont takes them as an array, compares each code with the position and keeps
// just the rows. The code travels along for that comparison alone, because the finished table has
// no room for it: there a cell is identified by its index, which is its character code minus
// kControllerFontFirst.
struct GlyphDef {
  // The character code the cell claims to be, from 0x20 to 0x7F in a table that builds. Most
  // entries pass a character literal, which converts to int; the solid block passes the number
  // 0x7F. As an int it compares with kControllerFontFirst + i without a cast. An entry left out at
  // the end of the table has 0 here, which matches no position.
  int code;
  // The packed pixels, in the same type that the finished table holds, so BuildFont can copy them
  // whole. For example, the top row of the percent sign, "XX....X.", has ink in columns 0, 1 and 6
  // and is held as 0x80 + 0x40 + 0x02 = 0xC2.
  GlyphRows rows;
};

// One cell from its character code and its eight rows of pixels.
consteval GlyphDef Glyph(int code, const std::array<std::string_view, kRows>& rows) {
  // The empty braces set all eight row bytes to 0, meaning all background. The loops below rely on
  // this: they only add ink bits with OR and do nothing for a '.', so a row byte with no starting
  // value would be read before it was written, which constant evaluation rejects.
  GlyphDef def{code, {}};
  // Row r of the drawing goes to byte r unchanged, so the source text shows the glyph upright. If
  // an entry gives fewer than eight strings, std::array fills the rest with empty views, and these
  // fail the length test just below rather than passing as blank rows. A blank row therefore has
  // to be written out as eight dots.
  for (int r = 0; r < kRows; ++r) {
    // This has to come before the column loop, which indexes the row up to column 7 without a test
    // of its own. A row of seven characters would otherwise be read past its end, and one of nine
    // would lose its last pixel unnoticed. The size of a string_view made from a literal leaves
    // out the closing 0 byte, so "..XX...." counts as 8.
    if (rows[r].size() != kColumns) AGlyphRowNeedsEightPixelsEachXOrDot();
    // All eight columns are visited, even though column 7 is blank in nearly all glyphs, so that a
    // typing slip in the right-hand padding is found as well as one in the drawn part.
    for (int c = 0; c < kColumns; ++c) {
      // Each pixel has three outcomes: 'X' sets a bit, '.' leaves the bit at 0, and anything else
      // stops the build. There is no fallback that treats an unknown character as background,
      // because a mistyped pixel would then become a hole in the glyph that nobody is told about.
      const char p = rows[r][c];
      // The test is for the capital letter only. A lower-case 'x' is not taken as ink; it goes on
      // to the other branch and is rejected there.
      if (p == 'X') {
        // The mask moves one bit to the right for each column, so the leftmost pixel lands in the
        // highest bit, the order GlyphPixel expects when it shifts by 7 - column. The top row of
        // 'A', "..XXX...", sets 0x20, 0x10 and 0x08 at columns 2, 3 and 4 and ends as 0x38. OR
        // keeps the bits of earlier columns. Both operands are promoted to int, hence the cast
        // back to uint8_t; it loses nothing, since the masks stay within 0x80..0x01.
        def.rows[r] = static_cast<uint8_t>(def.rows[r] | (0x80 >> c));
      } else if (p != '.') {
        // Reached for a row of the right length that holds something other than the two pixel
        // characters, such as a space or a letter O. The length test above calls the same
        // function, so its name alone does not tell which of the two rules the row broke; check
        // both when the build stops here.
        AGlyphRowNeedsEightPixelsEachXOrDot();
      }
    }
  }
  // At this point all 64 pixels have been checked and packed. The exclamation mark, for instance,
  // comes back as five rows of 0x10, then 0x00, 0x10 and 0x00. The code is passed on untested,
  // because a single cell cannot know its place in the table; BuildFont makes that check.
  return def;
}

// The font table from its cells, which must come in code order.
consteval Font BuildFont(const GlyphDef (&defs)[kControllerFontCells]) {
  // Starts with all cells blank, so the table has a definite value from the outset. No blank cell
  // is left over by accident: the loop below either replaces each of the 96 entries or stops the
  // build.
  Font font{};
  // The parameter is a reference to an array of exactly kControllerFontCells entries. A list with
  // more cells than that does not compile. A shorter list does bind, with the remaining entries
  // filled with zeros, so their code is 0 and the order test below catches them. To extend the
  // font, raise the constant in the header and add the new cells at the end of the list.
  for (int i = 0; i < kControllerFontCells; ++i) {
    // Position i must hold code 0x20 + i: the space at 0, 'A' (0x41) at 33 and the solid block
    // (0x7F) at 95. This one comparison finds missing, repeated and swapped cells alike. If the
    // entry for 'B' were deleted, 'C' (0x43) would arrive at position 34, where 0x42 is due.
    // Without the test, that cell and the ones after it would sit one place too early, and text
    // would show wrong characters with nothing to report it.
    if (defs[i].code != kControllerFontFirst + i) GlyphCellsAreOutOfCodeOrder();
    // Copies the eight row bytes and drops the code, which the test above has just proved equal to
    // the position. From here on the index is the only link between a cell and its character, so
    // whoever reads the table must subtract kControllerFontFirst from the code and keep the result
    // within 0..95.
    font[i] = defs[i].rows;
  }
  // Because this function is consteval, the result is a constant that initializes kControllerFont
  // directly. No code runs at program start to build the table, so static initializers in other
  // source files can read it whatever order they run in. The pixel strings serve only while the
  // table is being built; at run time the glyphs exist as their row bytes, eight for each of the
  // 96 cells, or 768 in all.
  return font;
}

}  // namespace

// Letters and digits keep to columns 0..6 and rows 0..6, row 6 the baseline;
// lower case starts at row 2. Only the descenders of , ; g j p q y reach row 7,
// and only "_" and the solid block 0x7F reach column 7, so that neighbouring
// cells keep a blank column and row between them.
constexpr Font kControllerFont = BuildFont({
    // 0x20 space
    Glyph(' ', {"........",
                "........",
                "........",
                "........",
                "........",
                "........",
                "........",
                "........"}),

    // 0x21 ! exclamation mark
    Glyph('!', {"...X....",
                "...X....",
                "...X....",
                "...X....",
                "...X....",
                "........",
                "...X....",
                "........"}),

    // 0x22 " quotation mark
    Glyph('"', {"..X.X...",
                "..X.X...",
                "........",
                "........",
                "........",
                "........",
                "........",
                "........"}),

    // 0x23 # number sign
    Glyph('#', {"..X.X...",
                "..X.X...",
                "XXXXXXX.",
                "..X.X...",
                "XXXXXXX.",
                "..X.X...",
                "..X.X...",
                "........"}),

    // 0x24 $ dollar sign
    Glyph('$', {"...X....",
                ".XXXXXX.",
                "X..X....",
                ".XXXXX..",
                "...X..X.",
                "XXXXXX..",
                "...X....",
                "........"}),

    // 0x25 % percent sign
    Glyph('%', {"XX....X.",
                "XX...X..",
                "....X...",
                "...X....",
                "..X.....",
                ".X...XX.",
                "X....XX.",
                "........"}),

    // 0x26 & ampersand
    Glyph('&', {"..XX....",
                ".X..X...",
                ".X..X...",
                "..XX....",
                ".X..X.X.",
                "X....X..",
                ".XXXX.X.",
                "........"}),

    // 0x27 ' apostrophe
    Glyph('\'', {"...X....",
                 "...X....",
                 "..X.....",
                 "........",
                 "........",
                 "........",
                 "........",
                 "........"}),

    // 0x28 ( left parenthesis
    Glyph('(', {"....X...",
                "...X....",
                "..X.....",
                "..X.....",
                "..X.....",
                "...X....",
                "....X...",
                "........"}),

    // 0x29 ) right parenthesis
    Glyph(')', {"..X.....",
                "...X....",
                "....X...",
                "....X...",
                "....X...",
                "...X....",
                "..X.....",
                "........"}),

    // 0x2A * asterisk
    Glyph('*', {"........",
                "...X....",
                ".X.X.X..",
                "..XXX...",
                ".X.X.X..",
                "...X....",
                "........",
                "........"}),

    // 0x2B + plus sign
    Glyph('+', {"........",
                "...X....",
                "...X....",
                ".XXXXX..",
                "...X....",
                "...X....",
                "........",
                "........"}),

    // 0x2C , comma
    Glyph(',', {"........",
                "........",
                "........",
                "........",
                "........",
                "..XX....",
                "..XX....",
                ".X......"}),

    // 0x2D - hyphen-minus
    Glyph('-', {"........",
                "........",
                "........",
                ".XXXXX..",
                "........",
                "........",
                "........",
                "........"}),

    // 0x2E . full stop
    Glyph('.', {"........",
                "........",
                "........",
                "........",
                "........",
                "..XX....",
                "..XX....",
                "........"}),

    // 0x2F / solidus
    Glyph('/', {"......X.",
                ".....X..",
                "....X...",
                "...X....",
                "..X.....",
                ".X......",
                "X.......",
                "........"}),

    // 0x30 0
    Glyph('0', {"..XXX...",
                ".X...X..",
                "X...X.X.",
                "X..X..X.",
                "X.X...X.",
                ".X...X..",
                "..XXX...",
                "........"}),

    // 0x31 1
    Glyph('1', {"...X....",
                "..XX....",
                ".X.X....",
                "...X....",
                "...X....",
                "...X....",
                ".XXXXX..",
                "........"}),

    // 0x32 2
    Glyph('2', {".XXXXX..",
                "X.....X.",
                "......X.",
                "....XX..",
                "..XX....",
                ".X......",
                "XXXXXXX.",
                "........"}),

    // 0x33 3
    Glyph('3', {".XXXXX..",
                "X.....X.",
                "......X.",
                "..XXXX..",
                "......X.",
                "X.....X.",
                ".XXXXX..",
                "........"}),

    // 0x34 4
    Glyph('4', {"....XX..",
                "...X.X..",
                "..X..X..",
                ".X...X..",
                "XXXXXXX.",
                ".....X..",
                ".....X..",
                "........"}),

    // 0x35 5
    Glyph('5', {"XXXXXXX.",
                "X.......",
                "XXXXXX..",
                "......X.",
                "......X.",
                "X.....X.",
                ".XXXXX..",
                "........"}),

    // 0x36 6
    Glyph('6', {"..XXXX..",
                ".X......",
                "X.......",
                "XXXXXX..",
                "X.....X.",
                "X.....X.",
                ".XXXXX..",
                "........"}),

    // 0x37 7
    Glyph('7', {"XXXXXXX.",
                "......X.",
                ".....X..",
                "....X...",
                "...X....",
                "...X....",
                "...X....",
                "........"}),

    // 0x38 8
    Glyph('8', {".XXXXX..",
                "X.....X.",
                "X.....X.",
                ".XXXXX..",
                "X.....X.",
                "X.....X.",
                ".XXXXX..",
                "........"}),

    // 0x39 9
    Glyph('9', {".XXXXX..",
                "X.....X.",
                "X.....X.",
                ".XXXXXX.",
                "......X.",
                ".....X..",
                ".XXXX...",
                "........"}),

    // 0x3A : colon
    Glyph(':', {"........",
                "........",
                "..XX....",
                "..XX....",
                "........",
                "..XX....",
                "..XX....",
                "........"}),

    // 0x3B ; semicolon
    Glyph(';', {"........",
                "........",
                "..XX....",
                "..XX....",
                "........",
                "..XX....",
                "..XX....",
                ".X......"}),

    // 0x3C < less-than sign
    Glyph('<', {".....X..",
                "....X...",
                "...X....",
                "..X.....",
                "...X....",
                "....X...",
                ".....X..",
                "........"}),

    // 0x3D = equals sign
    Glyph('=', {"........",
                "........",
                ".XXXXX..",
                "........",
                ".XXXXX..",
                "........",
                "........",
                "........"}),

    // 0x3E > greater-than sign
    Glyph('>', {".X......",
                "..X.....",
                "...X....",
                "....X...",
                "...X....",
                "..X.....",
                ".X......",
                "........"}),

    // 0x3F ? question mark
    Glyph('?', {".XXXXX..",
                "X.....X.",
                "......X.",
                "....XX..",
                "...X....",
                "........",
                "...X....",
                "........"}),

    // 0x40 @ commercial at
    Glyph('@', {".XXXXX..",
                "X.....X.",
                "X.XXX.X.",
                "X.X.X.X.",
                "X.XXXX..",
                "X.......",
                ".XXXXXX.",
                "........"}),

    // 0x41 A
    Glyph('A', {"..XXX...",
                ".X...X..",
                "X.....X.",
                "X.....X.",
                "XXXXXXX.",
                "X.....X.",
                "X.....X.",
                "........"}),

    // 0x42 B
    Glyph('B', {"XXXXXX..",
                "X.....X.",
                "X.....X.",
                "XXXXXX..",
                "X.....X.",
                "X.....X.",
                "XXXXXX..",
                "........"}),

    // 0x43 C
    Glyph('C', {"..XXXX..",
                ".X....X.",
                "X.......",
                "X.......",
                "X.......",
                ".X....X.",
                "..XXXX..",
                "........"}),

    // 0x44 D
    Glyph('D', {"XXXXX...",
                "X....X..",
                "X.....X.",
                "X.....X.",
                "X.....X.",
                "X....X..",
                "XXXXX...",
                "........"}),

    // 0x45 E
    Glyph('E', {"XXXXXXX.",
                "X.......",
                "X.......",
                "XXXXXX..",
                "X.......",
                "X.......",
                "XXXXXXX.",
                "........"}),

    // 0x46 F
    Glyph('F', {"XXXXXXX.",
                "X.......",
                "X.......",
                "XXXXXX..",
                "X.......",
                "X.......",
                "X.......",
                "........"}),

    // 0x47 G
    Glyph('G', {"..XXXX..",
                ".X....X.",
                "X.......",
                "X...XXX.",
                "X.....X.",
                ".X....X.",
                "..XXXX..",
                "........"}),

    // 0x48 H
    Glyph('H', {"X.....X.",
                "X.....X.",
                "X.....X.",
                "XXXXXXX.",
                "X.....X.",
                "X.....X.",
                "X.....X.",
                "........"}),

    // 0x49 I
    Glyph('I', {".XXXXX..",
                "...X....",
                "...X....",
                "...X....",
                "...X....",
                "...X....",
                ".XXXXX..",
                "........"}),

    // 0x4A J
    Glyph('J', {"...XXXX.",
                ".....X..",
                ".....X..",
                ".....X..",
                ".....X..",
                "X....X..",
                ".XXXX...",
                "........"}),

    // 0x4B K
    Glyph('K', {"X.....X.",
                "X....X..",
                "X...X...",
                "XXXX....",
                "X...X...",
                "X....X..",
                "X.....X.",
                "........"}),

    // 0x4C L
    Glyph('L', {"X.......",
                "X.......",
                "X.......",
                "X.......",
                "X.......",
                "X.......",
                "XXXXXXX.",
                "........"}),

    // 0x4D M
    Glyph('M', {"X.....X.",
                "XX...XX.",
                "X.X.X.X.",
                "X..X..X.",
                "X.....X.",
                "X.....X.",
                "X.....X.",
                "........"}),

    // 0x4E N
    Glyph('N', {"X.....X.",
                "XX....X.",
                "X.X...X.",
                "X..X..X.",
                "X...X.X.",
                "X....XX.",
                "X.....X.",
                "........"}),

    // 0x4F O
    Glyph('O', {"..XXX...",
                ".X...X..",
                "X.....X.",
                "X.....X.",
                "X.....X.",
                ".X...X..",
                "..XXX...",
                "........"}),

    // 0x50 P
    Glyph('P', {"XXXXXX..",
                "X.....X.",
                "X.....X.",
                "XXXXXX..",
                "X.......",
                "X.......",
                "X.......",
                "........"}),

    // 0x51 Q
    Glyph('Q', {"..XXX...",
                ".X...X..",
                "X.....X.",
                "X.....X.",
                "X...X.X.",
                ".X...X..",
                "..XXX.X.",
                "........"}),

    // 0x52 R
    Glyph('R', {"XXXXXX..",
                "X.....X.",
                "X.....X.",
                "XXXXXX..",
                "X...X...",
                "X....X..",
                "X.....X.",
                "........"}),

    // 0x53 S
    Glyph('S', {".XXXXX..",
                "X.....X.",
                "X.......",
                ".XXXXX..",
                "......X.",
                "X.....X.",
                ".XXXXX..",
                "........"}),

    // 0x54 T
    Glyph('T', {"XXXXXXX.",
                "...X....",
                "...X....",
                "...X....",
                "...X....",
                "...X....",
                "...X....",
                "........"}),

    // 0x55 U
    Glyph('U', {"X.....X.",
                "X.....X.",
                "X.....X.",
                "X.....X.",
                "X.....X.",
                ".X...X..",
                "..XXX...",
                "........"}),

    // 0x56 V
    Glyph('V', {"X.....X.",
                "X.....X.",
                "X.....X.",
                ".X...X..",
                ".X...X..",
                "..X.X...",
                "...X....",
                "........"}),

    // 0x57 W
    Glyph('W', {"X.....X.",
                "X.....X.",
                "X.....X.",
                "X..X..X.",
                "X.X.X.X.",
                "XX...XX.",
                "X.....X.",
                "........"}),

    // 0x58 X
    Glyph('X', {"X.....X.",
                ".X...X..",
                "..X.X...",
                "...X....",
                "..X.X...",
                ".X...X..",
                "X.....X.",
                "........"}),

    // 0x59 Y
    Glyph('Y', {"X.....X.",
                ".X...X..",
                "..X.X...",
                "...X....",
                "...X....",
                "...X....",
                "...X....",
                "........"}),

    // 0x5A Z
    Glyph('Z', {"XXXXXXX.",
                ".....X..",
                "....X...",
                "...X....",
                "..X.....",
                ".X......",
                "XXXXXXX.",
                "........"}),

    // 0x5B [ left square bracket
    Glyph('[', {"..XXX...",
                "..X.....",
                "..X.....",
                "..X.....",
                "..X.....",
                "..X.....",
                "..XXX...",
                "........"}),

    // 0x5C \ reverse solidus
    Glyph('\\', {"X.......",
                 ".X......",
                 "..X.....",
                 "...X....",
                 "....X...",
                 ".....X..",
                 "......X.",
                 "........"}),

    // 0x5D ] right square bracket
    Glyph(']', {"..XXX...",
                "....X...",
                "....X...",
                "....X...",
                "....X...",
                "....X...",
                "..XXX...",
                "........"}),

    // 0x5E ^ circumflex accent
    Glyph('^', {"...X....",
                "..X.X...",
                ".X...X..",
                "........",
                "........",
                "........",
                "........",
                "........"}),

    // 0x5F _ low line
    Glyph('_', {"........",
                "........",
                "........",
                "........",
                "........",
                "........",
                "........",
                "XXXXXXXX"}),

    // 0x60 ` grave accent
    Glyph('`', {"..X.....",
                "...X....",
                "........",
                "........",
                "........",
                "........",
                "........",
                "........"}),

    // 0x61 a
    Glyph('a', {"........",
                "........",
                ".XXXXX..",
                "......X.",
                ".XXXXXX.",
                "X.....X.",
                ".XXXXXX.",
                "........"}),

    // 0x62 b
    Glyph('b', {"X.......",
                "X.......",
                "XXXXXX..",
                "X.....X.",
                "X.....X.",
                "X.....X.",
                "XXXXXX..",
                "........"}),

    // 0x63 c
    Glyph('c', {"........",
                "........",
                ".XXXXX..",
                "X.....X.",
                "X.......",
                "X.....X.",
                ".XXXXX..",
                "........"}),

    // 0x64 d
    Glyph('d', {"......X.",
                "......X.",
                ".XXXXXX.",
                "X.....X.",
                "X.....X.",
                "X.....X.",
                ".XXXXXX.",
                "........"}),

    // 0x65 e
    Glyph('e', {"........",
                "........",
                ".XXXXX..",
                "X.....X.",
                "XXXXXXX.",
                "X.......",
                ".XXXXX..",
                "........"}),

    // 0x66 f
    Glyph('f', {"...XXX..",
                "..X.....",
                "XXXXX...",
                "..X.....",
                "..X.....",
                "..X.....",
                "..X.....",
                "........"}),

    // 0x67 g
    Glyph('g', {"........",
                "........",
                ".XXXXXX.",
                "X.....X.",
                "X.....X.",
                ".XXXXXX.",
                "......X.",
                ".XXXXX.."}),

    // 0x68 h
    Glyph('h', {"X.......",
                "X.......",
                "XXXXXX..",
                "X.....X.",
                "X.....X.",
                "X.....X.",
                "X.....X.",
                "........"}),

    // 0x69 i
    Glyph('i', {"...X....",
                "........",
                "..XX....",
                "...X....",
                "...X....",
                "...X....",
                ".XXXXX..",
                "........"}),

    // 0x6A j
    Glyph('j', {".....X..",
                "........",
                "....XX..",
                ".....X..",
                ".....X..",
                ".....X..",
                "X....X..",
                ".XXXX..."}),

    // 0x6B k
    Glyph('k', {"X.......",
                "X.......",
                "X....X..",
                "X...X...",
                "XXXX....",
                "X...X...",
                "X....X..",
                "........"}),

    // 0x6C l
    Glyph('l', {".XXX....",
                "...X....",
                "...X....",
                "...X....",
                "...X....",
                "...X....",
                ".XXXXX..",
                "........"}),

    // 0x6D m
    Glyph('m', {"........",
                "........",
                "XXX.XX..",
                "X..X..X.",
                "X..X..X.",
                "X..X..X.",
                "X..X..X.",
                "........"}),

    // 0x6E n
    Glyph('n', {"........",
                "........",
                "XXXXXX..",
                "X.....X.",
                "X.....X.",
                "X.....X.",
                "X.....X.",
                "........"}),

    // 0x6F o
    Glyph('o', {"........",
                "........",
                ".XXXXX..",
                "X.....X.",
                "X.....X.",
                "X.....X.",
                ".XXXXX..",
                "........"}),

    // 0x70 p
    Glyph('p', {"........",
                "........",
                "XXXXXX..",
                "X.....X.",
                "X.....X.",
                "XXXXXX..",
                "X.......",
                "X......."}),

    // 0x71 q
    Glyph('q', {"........",
                "........",
                ".XXXXXX.",
                "X.....X.",
                "X.....X.",
                ".XXXXXX.",
                "......X.",
                "......X."}),

    // 0x72 r
    Glyph('r', {"........",
                "........",
                "X.XXXX..",
                "XX....X.",
                "X.......",
                "X.......",
                "X.......",
                "........"}),

    // 0x73 s
    Glyph('s', {"........",
                "........",
                ".XXXXXX.",
                "X.......",
                ".XXXXX..",
                "......X.",
                "XXXXXX..",
                "........"}),

    // 0x74 t
    Glyph('t', {"..X.....",
                "..X.....",
                "XXXXX...",
                "..X.....",
                "..X.....",
                "..X...X.",
                "...XXX..",
                "........"}),

    // 0x75 u
    Glyph('u', {"........",
                "........",
                "X.....X.",
                "X.....X.",
                "X.....X.",
                "X.....X.",
                ".XXXXXX.",
                "........"}),

    // 0x76 v
    Glyph('v', {"........",
                "........",
                "X.....X.",
                "X.....X.",
                ".X...X..",
                "..X.X...",
                "...X....",
                "........"}),

    // 0x77 w
    Glyph('w', {"........",
                "........",
                "X.....X.",
                "X.....X.",
                "X..X..X.",
                "X.X.X.X.",
                ".X...X..",
                "........"}),

    // 0x78 x
    Glyph('x', {"........",
                "........",
                ".X...X..",
                "..X.X...",
                "...X....",
                "..X.X...",
                ".X...X..",
                "........"}),

    // 0x79 y
    Glyph('y', {"........",
                "........",
                "X.....X.",
                ".X...X..",
                "..X.X...",
                "...X....",
                "..X.....",
                "XX......"}),

    // 0x7A z
    Glyph('z', {"........",
                "........",
                "XXXXXXX.",
                "....XX..",
                "...X....",
                ".XX.....",
                "XXXXXXX.",
                "........"}),

    // 0x7B { left curly bracket
    Glyph('{', {"....XX..",
                "...X....",
                "...X....",
                ".XX.....",
                "...X....",
                "...X....",
                "....XX..",
                "........"}),

    // 0x7C | vertical line
    Glyph('|', {"...X....",
                "...X....",
                "...X....",
                "...X....",
                "...X....",
                "...X....",
                "...X....",
                "........"}),

    // 0x7D } right curly bracket
    Glyph('}', {".XX.....",
                "...X....",
                "...X....",
                "....XX..",
                "...X....",
                "...X....",
                ".XX.....",
                "........"}),

    // 0x7E ~ tilde
    Glyph('~', {"........",
                "........",
                ".XX.....",
                "X..X..X.",
                "....XX..",
                "........",
                "........",
                "........"}),

    // 0x7F solid block
    Glyph(0x7F, {"XXXXXXXX",
                 "XXXXXXXX",
                 "XXXXXXXX",
                 "XXXXXXXX",
                 "XXXXXXXX",
                 "XXXXXXXX",
                 "XXXXXXXX",
                 "........"}),
});

}  // namespace vidi
