/*
 * Holds the table that describes the driver's 52 slots: for each one its arguments, the bytes its
 * far return removes, its result, its C++ function and its help text. Checks after the table run
 * at compile time and tie these columns to each other and to the functions' signatures, so a row
 * that disagrees stops the build. A call goes from the slot number through SlotCode to a function
 * working on the driver and the registers, while Operations and FindOperation give read access to
 * whole rows. All of it is constant data, so there is no set-up order to keep.
 */
#include "driver/operation_table.h"

#include "controller/colour.h"
#include "driver/memory.h"
#include "driver/queries.h"
#include "fill/arc_band.h"
#include "fill/traces.h"
#include "geometry/boxes.h"
#include "geometry/bus_lines.h"
#include "geometry/circles.h"
#include "geometry/grid.h"
#include "geometry/lines.h"
#include "geometry/view.h"
#include "overlay/bitmap.h"
#include "overlay/cursor.h"
#include "overlay/screen_block.h"
#include "text/board_text.h"
#include "text/stroke_text.h"
#include "driver/image.h"
#include "driver/reserved.h"

namespace vidi {
namespace {

// For a 16-bit value that may be negative, such as a coordinate or an offset. It fills one
// argument word: Line has four of them and removes 8 bytes. The name and the meaning take no part
// in the checks below the table, so swapping two arguments of one kind, say x1 and y1, still
// compiles; their order has to be kept right by hand.
constexpr ArgSpec S(const char* name, const char* meaning) { return {Arg::Signed, name, meaning}; }
// For a word read without a sign, where 32768 and above stay large positive numbers: the zooms and
// the grid spacings. It takes one word, just as a signed argument does, so a row's byte count is
// the same whichever of the two it uses.
constexpr ArgSpec U(const char* name, const char* meaning) { return {Arg::Unsigned, name, meaning}; }
// For a byte value that the host nevertheless pushes as a whole word: SetColour has one such
// argument and removes 2 bytes. The rows say that the low byte alone counts, so a pushed 0x0100
// means 0, which for TrackCursor is "hide".
constexpr ArgSpec B(const char* name, const char* meaning) { return {Arg::Byte, name, meaning}; }
// Takes the kind explicitly, for the addresses through which the driver reads or writes host
// memory and for ignored words. An address is a far pointer of two words, offset and segment, so
// GetScreenExtent with two of them removes 8 bytes.
constexpr ArgSpec P(Arg kind, const char* name, const char* meaning) { return {kind, name, meaning}; }

// Slot, name, arguments in the order the host pushes them (each with what it
// means), bytes removed, result, code, and what the operation is for: its summary,
// what its result means, an example script line and what it sends.
constexpr Operation kOperations[kSlotCount] = {
    {0, "OpenDisplay",
     {P(Arg::SegmentOut, "bufferSegment", "output (vidi supplies it): the work buffer's segment; not written when no buffer could be had"),
      U("maxZoom", "largest zoom to be used, sizes the zoom table: 1 none; 2-31 z*1024 entries; 0 or 32 and more the largest"),
      P(Arg::ByteOut, "status", "output (vidi supplies it): 0 ok, else the DOS error code of the work-buffer request (8 no memory)")},
     10, Result::Word, EntryOf<&OpenDisplay>(),
     {.summary = "Prepares for drawing: reserves the zoom table and the work buffer, resets the controller on the first opening, sets zoom 1 and normal mode.",
      .result = "word, always 0; the outcome is in status (a zoom table that could not be had is not reported here)",
      .example = "OpenDisplay 4",
      .sends = "on the first opening and after every CloseDisplay the reset byte 1 (port 0x2E6), then command 0 (init); otherwise nothing"}},
    {1, "CloseDisplay",
     {},
     0, Result::None, EntryOf<&CloseDisplay>(),
     {.summary = "Ends drawing and frees both memory blocks; the picture stays, and the next OpenDisplay resets the controller again.",
      .example = "CloseDisplay",
      .sends = "nothing"}},
    {2, "ReserveMemory",
     {P(Arg::SegmentOut, "bufferSegment", "output (vidi supplies it): the work buffer's segment; not written when no buffer could be had"),
      U("maxZoom", "as in OpenDisplay; ignored while a table is held (ReleaseMemory first to change its size)"),
      P(Arg::ByteOut, "status", "output (vidi supplies it): 0 ok; 8 no memory for the zoom table; else the work buffer's DOS error code")},
     10, Result::Word, EntryOf<&ReserveMemory>(),
     {.summary = "Reserves the zoom table (unless one is held) and the work buffer without touching the controller, then selects the normal write mode.",
      .result = "word, always 0; the outcome is in status",
      .example = "ReserveMemory 8",
      .sends = "nothing"}},
    {3, "ReleaseMemory",
     {},
     0, Result::None, EntryOf<&ReleaseMemory>(),
     {.summary = "Frees the zoom table and the work buffer but leaves the display open; angled fills, arc bands, turned bitmaps and screen blocks then draw nothing.",
      .example = "ReleaseMemory",
      .sends = "nothing"}},
    {4, "GetWorkBuffer",
     {},
     0, Result::Far, EntryOf<&GetWorkBuffer>(),
     {.summary = "Returns the address of the driver's 32768-byte work buffer, which the host may read and write but must never free.",
      .result = "far pointer: the work buffer, offset 0 (segment:0000); 0000:0000 while none is held",
      .example = "GetWorkBuffer",
      .sends = "nothing"}},
    {5, "ShowIdentification",
     {},
     0, Result::None, EntryOf<&ShowIdentification>(),
     {.summary = "Writes the driver's description and version in the 8x8 font at the top left (screen rows 21-28), ignoring window, zoom and origin.",
      .example = "ShowIdentification",
      .sends = "after 14/12 if changed, one command 18 (8x8 pixel block, 64 words) per visible character: 68 blocks"}},
    {6, "GetScreenExtent",
     {P(Arg::WordOut, "maxX", "output (vidi supplies it): the driver writes 1023, the largest screen x (not the width)"),
      P(Arg::WordOut, "maxY", "output (vidi supplies it): the driver writes 1023, the largest screen y")},
     8, Result::None, EntryOf<&GetScreenExtent>(),
     {.summary = "Reports the largest screen coordinates, 1023 in x and 1023 in y.",
      .example = "GetScreenExtent",
      .sends = "nothing"}},
    {7, "GetColour",
     {},
     0, Result::Byte, EntryOf<&GetColour>(),
     {.summary = "Returns the colour index now selected, after the ghost mode's mapping (so 15 for any non-zero colour chosen in ghost mode).",
      .result = "byte: the colour index, 0 to 15; 15 before any SetColour",
      .example = "GetColour",
      .sends = "nothing"}},
    {8, "SetColour",
     {B("index", "colour index 0-15, low byte only; above 15 is ignored; in ghost mode every index but 0 becomes 15")},
     2, Result::None, EntryOf<&SetColour>(),
     {.summary = "Selects the drawing colour by index 0 to 15 (see the colour table); the controller gets it with the next drawing command.",
      .example = "SetColour 14",
      .sends = "nothing (the next drawing command is preceded by 12 with the colour's value)"}},
    {9, "GetZoom",
     {},
     0, Result::Word, EntryOf<&GetZoom>(),
     {.summary = "Returns the current zoom divisor.",
      .result = "word: the zoom; 1 means one logical unit per screen pixel",
      .example = "GetZoom",
      .sends = "nothing"}},
    {10, "SetZoom",
     {U("z", "1 no scaling; 2 and more shrink the picture z times; 0 is ignored; open with maxZoom >= z for a zoom table")},
     2, Result::None, EntryOf<&SetZoom>(),
     {.summary = "Sets the zoom divisor: z logical units make one screen pixel, measured from the clip window's (xMin, yMin) corner.",
      .example = "SetZoom 2",
      .sends = "nothing"}},
    {11, "SetClipWindow",
     {S("xMin", "left bound, logical units, inclusive (the window starts as 0,0,0,0: only the point (0,0) is visible)"),
      S("yMin", "top bound (the smaller y: y grows downwards), logical units, inclusive"),
      S("xMax", "right bound, logical units, inclusive; below xMin nothing is visible"),
      S("yMax", "bottom bound, logical units, inclusive; below yMin nothing is visible")},
     8, Result::None, EntryOf<&SetClipWindow>(),
     {.summary = "Sets the logical clip rectangle: nothing outside it is drawn, and its (xMin, yMin) corner is drawn at the origin.",
      .example = "SetClipWindow 0 0 1023 1023",
      .sends = "nothing"}},
    {12, "SetOrigin",
     {S("x", "screen column of the window's left edge, pixels 0-1023 (not checked against the screen)"),
      S("y", "screen row of the window's top edge, pixels 0-1023, 0 at the top of the screen")},
     4, Result::None, EntryOf<&SetOrigin>(),
     {.summary = "Sets the screen position at which the clip window's (xMin, yMin) corner is drawn.",
      .example = "SetOrigin 512 0",
      .sends = "nothing"}},
    {13, "TrackCursor",
     {B("show", "low byte only: 0 only hides the cursor; any other value shows it at (x, y)"),
      S("x", "logical x of the arrow's tip or the cross-hair's centre"),
      S("y", "logical y of it; an arrow left of or above the window, or cut by the screen's edge, is not shown")},
     6, Result::None, EntryOf<&TrackCursor>(),
     {.summary = "Removes the cursor where it was drawn and, if asked, draws it at a new logical position, as an arrow or a cross-hair (see SetCursorStyle).",
      .example = "TrackCursor 1 100 200",
      .sends = "arrow: 18 restoring the old block, 17 reading 8x16 pixels, 18 writing the arrow; cross-hair: one 7 per arm; 14/12 first where needed"}},
    {14, "SetCursorStyle",
     {B("style", "low byte: 0 arrow (8x16 pixels, saves the screen under it); any other value cross-hair (two inverted lines)"),
      S("size", "cross-hair arm length, logical units (arms 2*size+1 long); 0 or negative draws none; starts at 10")},
     4, Result::None, EntryOf<&SetCursorStyle>(),
     {.summary = "Chooses arrow or cross-hair and the cross-hair's size, first removing a visible cursor; the next TrackCursor 1 shows the new one.",
      .example = "SetCursorStyle 1 20",
      .sends = "only what removing a visible cursor sends (see TrackCursor); otherwise nothing"}},
    {15, "SaveState",
     {},
     0, Result::None, EntryOf<&SaveState>(),
     {.summary = "Saves the colour index, zoom, pen, clip window and origin in a single slot; a second save replaces the first.",
      .example = "SaveState",
      .sends = "nothing"}},
    {16, "RestoreState",
     {},
     0, Result::None, EntryOf<&RestoreState>(),
     {.summary = "Brings back what SaveState saved (colour 15, zoom 1, pen, window and origin 0 before any save); it can be repeated.",
      .example = "RestoreState",
      .sends = "nothing (a changed colour goes out with the next drawing command)"}},
    {17, "FillArcBand",
     {S("cx", "centre x, logical units"),
      S("cy", "centre y, logical units"),
      S("px", "x of any point on the first ray (the band's first straight edge), other than the centre"),
      S("py", "y of that point"),
      S("qx", "x of any point on the second ray; on the other side of x = cx than px nothing is drawn (use two calls)"),
      S("qy", "y of that point"),
      S("r", "inner radius, logical units; 0 or negative draws nothing"),
      S("width", "rings from r outwards, made odd (0 and 1 give 1, 4 gives 5), outer radius r+width-1; negative: rings inside r")},
     16, Result::None, EntryOf<&FillArcBand>(),
     {.summary = "Fills part of a ring between two concentric circles, cut off by two rays from the centre on one side of the centre's vertical line.",
      .example = "FillArcBand 100 100 200 100 100 200 10 5",
      .sends = "after 14/12 if changed, one command 4 (line) per row of the band; 3 (point) for a row one pixel wide"}},
    {18, "Reserved18",
     {P(Arg::Ignored, "word1", "ignored"),
      P(Arg::Ignored, "word2", "ignored"),
      P(Arg::Ignored, "word3", "ignored")},
     6, Result::None, EntryOf<&Reserved18>(),
     {.summary = "A reserved slot that does nothing but remove its three argument words.",
      .example = "Reserved18 0 0 0",
      .sends = "nothing"}},
    {19, "BusLine",
     {S("x1", "start x, logical units"),
      S("y1", "start y, logical units"),
      S("x2", "end x, logical units"),
      S("y2", "end y, logical units")},
     8, Result::None, EntryOf<&BusLine>(),
     {.summary = "Draws a bus, three parallel solid lines one pixel apart (one line at zoom 3 and above); the pen ends at (x2, y2).",
      .example = "BusLine 100 100 300 100",
      .sends = "after 14/12 if changed, three command 4 (line): the two sides, then the centre; only one at zoom 3 and above"}},
    {20, "BusLineRel",
     {S("dx", "x offset of the end from the pen, logical units, negative to the left"),
      S("dy", "y offset of the end from the pen, logical units, negative upwards")},
     4, Result::None, EntryOf<&BusLineRel>(),
     {.summary = "Draws a bus as BusLine from the pen to the pen plus (dx, dy); the pen ends there.",
      .example = "BusLineRel 50 50",
      .sends = "after 14/12 if changed, three command 4 (line): the two sides, then the centre; only one at zoom 3 and above"}},
    {21, "Circle",
     {S("cx", "centre x, logical units; the pen is set here (an outline leaves it here)"),
      S("cy", "centre y, logical units"),
      S("rx", "horizontal half-extent (the radius of a circle), logical units; 0 or negative draws nothing"),
      S("ry", "vertical half-extent; = rx a circle, else an obround with end radius min(rx, ry); 0 or negative: nothing"),
      B("fill", "low byte: 0 outline, any other value filled (a filled circle keeps about r pixels at every zoom)")},
     10, Result::None, EntryOf<&Circle>(),
     {.summary = "Draws a circle or, when rx and ry differ, an obround pad (a rectangle closed by two half-circles), as an outline or filled.",
      .example = "Circle 200 200 50 50 0",
      .sends = "after 14/12 if changed; outline: one 3 (point) per outline point, obround sides as 4; filled: 4 (line) per row, obround middle as 7"}},
    {22, "CircleRel",
     {S("dx", "x offset of the centre from the pen, logical units"),
      S("dy", "y offset of the centre from the pen, logical units"),
      S("rx", "horizontal half-extent (the radius of a circle), logical units; 0 or negative draws nothing"),
      S("ry", "vertical half-extent; = rx a circle, else an obround with end radius min(rx, ry); 0 or negative: nothing"),
      B("fill", "low byte: 0 outline, any other value filled (a filled circle keeps about r pixels at every zoom)")},
     10, Result::None, EntryOf<&CircleRel>(),
     {.summary = "Draws a circle or obround as Circle, centred at the pen plus (dx, dy).",
      .example = "CircleRel 100 0 20 10 1",
      .sends = "after 14/12 if changed; outline: one 3 (point) per outline point, obround sides as 4; filled: 4 (line) per row, obround middle as 7"}},
    {23, "DottedLine",
     {S("x1", "start x, logical units"),
      S("y1", "start y, logical units"),
      S("x2", "end x, logical units"),
      S("y2", "end y, logical units")},
     8, Result::None, EntryOf<&DottedLine>(),
     {.summary = "Draws a dotted line (two pixels on, two off) from (x1, y1) to (x2, y2), clipped to the window; the pen ends at (x2, y2).",
      .example = "DottedLine 10 20 300 20",
      .sends = "29 with its 16 pattern words, then after 14/12 if changed 4 (line), then 28 65535 (solid again); a one-pixel line is one 3"}},
    {24, "DottedLineRel",
     {S("dx", "x offset of the end from the pen, logical units, negative to the left"),
      S("dy", "y offset of the end from the pen, logical units, negative upwards")},
     4, Result::None, EntryOf<&DottedLineRel>(),
     {.summary = "Draws a dotted line from the pen to the pen plus (dx, dy); the pen ends there.",
      .example = "DottedLineRel 100 100",
      .sends = "29 with its 16 pattern words, then after 14/12 if changed 4 (line), then 28 65535 (solid again); a one-pixel line is one 3"}},
    {25, "DrawGrid",
     {U("step", "spacing, logical units (unsigned); 0 draws nothing; at zoom z dots are step/z pixels apart (truncated)")},
     2, Result::None, EntryOf<&DrawGrid>(),
     {.summary = "Covers the whole clip window with dots every step logical units in x and y, starting at its (xMin, yMin) corner; the pen is not moved.",
      .example = "DrawGrid 32",
      .sends = "after 14/12 if changed, one command 3 (point) per dot, row by row from the top"}},
    {26, "DrawGridOffset",
     {U("step", "spacing, logical units (unsigned); 0 draws nothing; at zoom z dots are step/z pixels apart (truncated)"),
      S("offsetX", "shift of the first column from xMin, logical units; beyond the window nothing; negative puts dots outside"),
      S("offsetY", "shift of the first row from yMin, logical units; beyond the window nothing; negative puts dots outside")},
     6, Result::None, EntryOf<&DrawGridOffset>(),
     {.summary = "Draws the grid of DrawGrid shifted right and down from the window's (xMin, yMin) corner.",
      .example = "DrawGridOffset 32 16 16",
      .sends = "after 14/12 if changed, one command 3 (point) per dot, row by row from the top"}},
    {27, "DrawDots",
     {S("count", "pairs in the list, the base point included; 0, 1 or negative plot only the base point"),
      P(Arg::DotList, "list", "pairs (x,y): the base point (absolute), then offsets from the base point, not from the previous dot; (0,0) ends")},
     6, Result::None, EntryOf<&DrawDots>(),
     {.summary = "Plots a list of single dots, a base point and offsets from it, each clipped to the window; the pen is not moved.",
      .example = "DrawDots 3 (100,100) (10,0) (0,10)",
      .sends = "after 14/12 if changed, one command 3 (point) per dot inside the window"}},
    {28, "Line",
     {S("x1", "start x, logical units"),
      S("y1", "start y, logical units"),
      S("x2", "end x, logical units"),
      S("y2", "end y, logical units")},
     8, Result::None, EntryOf<&Line>(),
     {.summary = "Draws a solid line from (x1, y1) to (x2, y2), clipped to the window; the pen ends at (x2, y2) even when nothing is visible.",
      .example = "Line 10 10 200 150",
      .sends = "after 14/12 if changed, command 4 (line) with the clipped ends, or 3 (point) when both land on one pixel"}},
    {29, "LineRel",
     {S("dx", "x offset of the end from the pen, logical units, negative to the left"),
      S("dy", "y offset of the end from the pen, logical units, negative upwards")},
     4, Result::None, EntryOf<&LineRel>(),
     {.summary = "Draws a solid line from the pen to the pen plus (dx, dy), clipped to the window; the pen ends there.",
      .example = "LineRel 100 0",
      .sends = "after 14/12 if changed, command 4 (line) with the clipped ends, or 3 (point) when both land on one pixel"}},
    {30, "MoveTo",
     {S("x", "new pen x, logical units"),
      S("y", "new pen y, logical units")},
     4, Result::None, EntryOf<&MoveTo>(),
     {.summary = "Moves the pen to (x, y) without drawing.",
      .example = "MoveTo 100 100",
      .sends = "nothing"}},
    {31, "MoveRel",
     {S("dx", "x offset, logical units, negative to the left"),
      S("dy", "y offset, logical units, negative upwards")},
     4, Result::None, EntryOf<&MoveRel>(),
     {.summary = "Moves the pen by (dx, dy) without drawing.",
      .example = "MoveRel 10 -5",
      .sends = "nothing"}},
    {32, "PutBitmap",
     {P(Arg::Bitmap, "bits", "stored bitmap, written x\"...\": rows top first, high bit leftmost; set bits in the colour, clear bits as 0"),
      S("rows", "rows of the bitmap as drawn (after turning); 0 or negative draws nothing"),
      S("rowBytes", "bytes per drawn row (8 pixels each); for orientations 1, 3, 5, 7 the stored height rounded up to bytes"),
      S("dx", "x offset of the drawn top-left pixel from the pen, logical units; the pen moves there and stays"),
      S("dy", "y offset of the drawn top-left pixel from the pen, logical units, negative upwards"),
      S("widthMinus1", "stored width in pixels, minus 1; read only when orientation is not 0"),
      S("heightMinus1", "stored height in pixels, minus 1; read only when orientation is not 0"),
      B("orientation", "low byte: 0 as stored, 1 turn 90 left, 2 turn 180, 3 turn 90 right, 4 flip left-right, 5 flip in \\, 6 flip top-bottom, 7 flip in /")},
     18, Result::None, EntryOf<&PutBitmap>(),
     {.summary = "Draws a one-bit bitmap at an offset from the pen in one of eight orientations, one pixel per bit at any zoom, clipped by whole rows and bytes.",
      .example = "PutBitmap x\"81 42 24 18 18 24 42 81\" 8 1 100 100 7 7 0",
      .sends = "after 14/12 if changed, command 18 (pixel block, 8 words per byte); one 18 per row when a side is clipped"}},
    {33, "BoardText",
     {S("limit", "copies up to limit+1 characters, stopping at the 0 byte, at most 255; negative gives an empty text"),
      P(Arg::Text, "text", "written \"...\" (vidi adds the 0 byte); codes 32-127 have glyphs, bit 7 adds an overbar"),
      S("x", "logical x of the first character's bottom-left pixel; characters are 8 units apart"),
      S("y", "logical y of the characters' bottom row; rows y-7 to y must fit the window or nothing is drawn")},
     10, Result::None, EntryOf<&BoardText>(),
     {.summary = "Writes a NUL-terminated text in the 8x8 controller font from (x, y), at zoom 1 only, clipping whole characters; the pen is set to (x, y).",
      .example = "BoardText 20 \"Hello\" 100 100",
      .sends = "after 14/12 if changed, one 18 (8x8 block, 64 words) per non-space character, 4 (line) per overbar; nothing at zoom > 1"}},
    {34, "BoardTextRel",
     {S("limit", "copies up to limit+1 characters, stopping at the 0 byte, at most 255; negative gives an empty text"),
      P(Arg::Text, "text", "written \"...\" (vidi adds the 0 byte); codes 32-127 have glyphs, bit 7 adds an overbar"),
      S("dx", "x offset of the first character's bottom-left pixel from the pen, logical units"),
      S("dy", "y offset of the characters' bottom row from the pen, logical units, negative upwards")},
     10, Result::None, EntryOf<&BoardTextRel>(),
     {.summary = "Writes a NUL-terminated text as BoardText from the pen plus (dx, dy); the pen moves there.",
      .example = "BoardTextRel 20 \"World\" 0 12",
      .sends = "after 14/12 if changed, one 18 (8x8 block, 64 words) per non-space character, 4 (line) per overbar; nothing at zoom > 1"}},
    {35, "StrokeText",
     {S("limit", "copies up to limit+1 characters, stopping at the 0 byte, at most 255; negative gives an empty text"),
      P(Arg::Text, "text", "written \"...\" (vidi adds the 0 byte); bit 7 adds an overbar; codes 0-21 draw symbols (arrows, triangles...)"),
      S("x", "logical x of the left end of the first character's baseline"),
      S("y", "logical y of the baseline; capitals rise 7*size units above it"),
      S("size", "scale, 8*size units per character; 1 at zoom 1 uses the 8x8 font; 0 nothing; negative: stacked downwards")},
     12, Result::None, EntryOf<&StrokeText>(),
     {.summary = "Writes a NUL-terminated text in the scalable stroke font at any size and zoom, clipped stroke by stroke; the pen stays at (x, y).",
      .example = "StrokeText 40 \"R1 10k\" 100 200 3",
      .sends = "after 14/12 if changed, one 4 (line) per visible stroke (3 if one pixel); size 1 at zoom 1 sends 18 blocks as BoardText"}},
    {36, "StrokeTextRel",
     {S("limit", "copies up to limit+1 characters, stopping at the 0 byte, at most 255; negative gives an empty text"),
      P(Arg::Text, "text", "written \"...\" (vidi adds the 0 byte); bit 7 adds an overbar; codes 0-21 draw symbols (arrows, triangles...)"),
      S("dx", "x offset of the start of the first character's baseline from the pen, logical units"),
      S("dy", "y offset of the baseline from the pen, logical units, negative upwards"),
      S("size", "scale, 8*size units per character; 1 at zoom 1 uses the 8x8 font; 0 nothing; negative: stacked downwards")},
     12, Result::None, EntryOf<&StrokeTextRel>(),
     {.summary = "Writes a NUL-terminated text as StrokeText from the pen plus (dx, dy); the pen moves there and stays.",
      .example = "StrokeTextRel 40 \"C12\" 0 40 2",
      .sends = "after 14/12 if changed, one 4 (line) per visible stroke (3 if one pixel); size 1 at zoom 1 sends 18 blocks as BoardText"}},
    {37, "BoardLabel",
     {P(Arg::CountedText, "text", "written \"...\" (vidi adds the count byte), up to 255; codes 32-127 have glyphs, bit 7 adds an overbar"),
      S("x", "logical x of the first character's bottom-left pixel; characters are 8 units apart"),
      S("y", "logical y of the characters' bottom row; rows y-7 to y must fit the window or nothing is drawn")},
     8, Result::None, EntryOf<&BoardLabel>(),
     {.summary = "Writes a counted string in the 8x8 controller font from (x, y), at zoom 1 only, clipping whole characters; the pen is set to (x, y).",
      .example = "BoardLabel \"U1\" 300 100",
      .sends = "after 14/12 if changed, one 18 (8x8 block, 64 words) per non-space character, 4 (line) per overbar; nothing at zoom > 1"}},
    {38, "BoardLabelRel",
     {P(Arg::CountedText, "text", "written \"...\" (vidi adds the count byte), up to 255; codes 32-127 have glyphs, bit 7 adds an overbar"),
      S("dx", "x offset of the first character's bottom-left pixel from the pen, logical units"),
      S("dy", "y offset of the characters' bottom row from the pen, logical units, negative upwards")},
     8, Result::None, EntryOf<&BoardLabelRel>(),
     {.summary = "Writes a counted string as BoardLabel from the pen plus (dx, dy); the pen moves there.",
      .example = "BoardLabelRel \"GND\" 0 12",
      .sends = "after 14/12 if changed, one 18 (8x8 block, 64 words) per non-space character, 4 (line) per overbar; nothing at zoom > 1"}},
    {39, "StrokeLabel",
     {P(Arg::CountedText, "text", "\"...\" (count byte added), up to 255; bit 7: overbar; x\"00 FF\": next code below 32 from the large symbols"),
      S("x", "logical x of the left end of the first character's baseline"),
      S("y", "logical y of the baseline; capitals rise 7*size units above it"),
      S("size", "scale, 8*size units per character; 1 at zoom 1 uses the 8x8 font; 0 nothing; negative: stacked downwards")},
     10, Result::None, EntryOf<&StrokeLabel>(),
     {.summary = "Writes a counted string in the scalable stroke font at any size and zoom, clipped stroke by stroke; the pen stays at (x, y).",
      .example = "StrokeLabel \"VCC\" 100 300 2",
      .sends = "after 14/12 if changed, one 4 (line) per visible stroke (3 if one pixel); size 1 at zoom 1 sends 18 blocks as BoardLabel"}},
    {40, "StrokeLabelRel",
     {P(Arg::CountedText, "text", "written \"...\" (vidi adds the count byte), up to 255; bit 7 adds an overbar; x\"00 FF\" is empty here"),
      S("dx", "x offset of the start of the first character's baseline from the pen, logical units"),
      S("dy", "y offset of the baseline from the pen, logical units, negative upwards"),
      S("size", "scale, 8*size units per character; 1 at zoom 1 uses the 8x8 font; 0 nothing; negative: stacked downwards")},
     10, Result::None, EntryOf<&StrokeLabelRel>(),
     {.summary = "Writes a counted string as StrokeLabel from the pen plus (dx, dy); the pen moves there and stays.",
      .example = "StrokeLabelRel \"A0\" 0 30 -2",
      .sends = "after 14/12 if changed, one 4 (line) per visible stroke (3 if one pixel); size 1 at zoom 1 sends 18 blocks as BoardLabel"}},
    {41, "Trace",
     {S("x1", "first end x, logical units"),
      S("y1", "first end y, logical units"),
      S("x2", "second end x, logical units"),
      S("y2", "second end y, logical units"),
      S("width", "logical units, made odd (0 and 1 give 1, 4 gives 5), negative as 0; filled off 0/45/90 degrees it ignores zoom"),
      B("style", "low byte: 0 outline; 2 filled, round ends (from width 4 on); any other value (e.g. 1) filled, square ends")},
     12, Result::None, EntryOf<&Trace>(),
     {.summary = "Draws a thick line (a board trace) from (x1, y1) to (x2, y2), as an outline or filled with square or round ends; the pen ends at (x2, y2).",
      .example = "Trace 100 400 300 400 11 2",
      .sends = "after 14/12 if changed; outline: four 4 (line); filled: one 7 if horizontal or vertical, else 4 per diagonal or row; round ends as 4 rows"}},
    {42, "TraceRel",
     {S("dx", "x offset of the second end from the pen, logical units, negative to the left"),
      S("dy", "y offset of the second end from the pen, logical units, negative upwards"),
      S("width", "logical units, made odd (0 and 1 give 1, 4 gives 5), negative as 0; filled off 0/45/90 degrees it ignores zoom"),
      B("style", "low byte: 0 outline; 2 filled, round ends (from width 4 on); any other value (e.g. 1) filled, square ends")},
     8, Result::None, EntryOf<&TraceRel>(),
     {.summary = "Draws a trace as Trace from the pen to the pen plus (dx, dy); the pen ends there.",
      .example = "TraceRel 50 50 7 1",
      .sends = "after 14/12 if changed; outline: four 4 (line); filled: one 7 if horizontal or vertical, else 4 per diagonal or row; round ends as 4 rows"}},
    {43, "EraseBox",
     {S("x1", "left edge, logical units, inclusive"),
      S("y1", "top edge, logical units, inclusive"),
      S("x2", "right edge, logical units, inclusive; less than x1 draws nothing (corners are never swapped)"),
      S("y2", "bottom edge, logical units, inclusive; less than y1 draws nothing")},
     8, Result::None, EntryOf<&EraseBox>(),
     {.summary = "Clears a rectangle to colour 0 (black), clipped to the window, whatever colour and write mode are selected.",
      .example = "EraseBox 10 10 100 50",
      .sends = "command 7 (filled rectangle) after 14 0 and 12 0 where they differ from what was last sent"}},
    {44, "FillBox",
     {S("x1", "left edge, logical units, inclusive"),
      S("y1", "top edge, logical units, inclusive"),
      S("x2", "right edge, logical units, inclusive; less than x1 draws nothing (corners are never swapped)"),
      S("y2", "bottom edge, logical units, inclusive; less than y1 draws nothing")},
     8, Result::None, EntryOf<&FillBox>(),
     {.summary = "Fills a rectangle in the current colour and write mode, clipped to the window.",
      .example = "FillBox 10 10 100 50",
      .sends = "after 14/12 if changed, one command 7 (filled rectangle)"}},
    {45, "InvertBox",
     {S("x1", "left edge, logical units, inclusive"),
      S("y1", "top edge, logical units, inclusive"),
      S("x2", "right edge, logical units, inclusive; less than x1 draws nothing (corners are never swapped)"),
      S("y2", "bottom edge, logical units, inclusive; less than y1 draws nothing")},
     8, Result::None, EntryOf<&InvertBox>(),
     {.summary = "Inverts a rectangle (exclusive-or with colour value 15), clipped to the window; inverting it again restores the screen.",
      .example = "InvertBox 10 10 100 50",
      .sends = "command 7 (filled rectangle) after 14 3 and 12 15 where they differ from what was last sent"}},
    {46, "SetGhostMode",
     {},
     0, Result::None, EntryOf<&SetGhostMode>(),
     {.summary = "Draws every colour but 0 as colour 15 in exclusive-or, so a figure drawn twice disappears (for rubber bands and dragged outlines).",
      .example = "SetGhostMode",
      .sends = "nothing (the next drawing command is preceded by 14 3 and 12 15)"}},
    {47, "SetNormalMode",
     {},
     0, Result::None, EntryOf<&SetNormalMode>(),
     {.summary = "Returns to ordinary drawing (write mode 2) and the normal colour map; after ghost mode the colour stays 15 until the next SetColour.",
      .example = "SetNormalMode",
      .sends = "nothing (the next drawing command is preceded by 14 2)"}},
    {48, "SetXorMode",
     {},
     0, Result::None, EntryOf<&SetXorMode>(),
     {.summary = "Draws in exclusive-or (write mode 3) with the selected colours, so a figure drawn twice restores the screen.",
      .example = "SetXorMode",
      .sends = "nothing (the next drawing command is preceded by 14 3)"}},
    {49, "SaveScreenBlock",
     {S("x1", "left column, screen pixels 0-1023 (clip window, zoom and origin do not apply)"),
      S("y1", "top row, screen pixels 0-1023, 0 at the top of the screen"),
      S("x2", "right column, screen pixels, inclusive, x1 or more"),
      S("y2", "bottom row, inclusive, y1 or more; 32768 pixels at most (e.g. 256x128), a larger block is not kept")},
     8, Result::None, EntryOf<&SaveScreenBlock>(),
     {.summary = "Reads a screen rectangle's pixels into the work buffer so that RestoreScreenBlock can put them back once, for example under a menu.",
      .example = "SaveScreenBlock 100 100 163 131",
      .sends = "command 17 (pixel block read), then reads one word per pixel back; no 14/12"}},
    {50, "RestoreScreenBlock",
     {},
     0, Result::None, EntryOf<&RestoreScreenBlock>(),
     {.summary = "Writes the saved block back once; angled fills, arc bands, turned bitmaps and PrepareRasterRows in between overwrite it.",
      .example = "RestoreScreenBlock",
      .sends = "14 0 and 12 15 where needed, then 18 with the saved pixels; nothing when no block is waiting"}},
    {51, "PrepareRasterRows",
     {S("firstRow", "screen row the band stands for, 0-1023; this driver does not use it (the band is only cleared)"),
      S("rowCount", "rows to clear, 80 bytes each, 1-409 (at most 32768 bytes; more is cut to that)"),
      P(Arg::RasterOut, "record", "output (vidi supplies it): 6 bytes: the band's far address (work buffer, offset 0) and row length 80")},
     8, Result::None, EntryOf<&PrepareRasterRows>(),
     {.summary = "Hands the host a cleared band of 80-byte raster rows at the start of the work buffer and describes it in record.",
      .example = "PrepareRasterRows 0 100",
      .sends = "nothing"}},
};

// Slots are 0..51 in order.
constexpr bool SlotsInOrder() {
  // The position in the array is what SlotCode and ExecuteFarCall index by, while BuildDriverImage
  // places table words and entries by the slot field; the two must be the same number. If row 18
  // were deleted, BusLine with slot 19 would stand at index 18 and the loop would stop there. A
  // new operation therefore goes at the end, with kSlotCount raised; put in the middle, it would
  // move the table word and the entry offset of every later operation.
  for (int i = 0; i < kSlotCount; ++i)
    if (kOperations[i].slot != i) return false;
  // Reached when each index equals its row's slot, which also rules out a slot number used twice.
  return true;
}

// Every row's bytes are what its argument kinds add up to.
constexpr bool BytesMatchArguments() {
  // Works on the rows alone, without looking at the functions. The bytes value matters because the
  // called side removes the arguments: BuildDriverImage writes it into the RETF and ExecuteFarCall
  // adds it to SP. With 10 instead of 12 for StrokeText, the host would go on with one argument
  // word still on its stack.
  for (const Operation& op : kOperations) {
    // Starts anew for each row and counts 16-bit words, the unit in which the host pushes
    // arguments.
    int words = 0;
    // Runs over the whole args member and not just ArgCount() of it, so an element that a row
    // leaves unfilled has to weigh nothing; CloseDisplay, without arguments, must come to 0. For
    // StrokeText the sum is 1 for limit, 2 for the far pointer to the text and 1 each for x, y and
    // size: 6 words.
    for (const ArgSpec& a : op.args) words += ArgWords(a.kind);
    // Words become bytes here, because RETF counts bytes: StrokeText's 6 words must match its 12,
    // and PutBitmap's 2 + 6 + 1 = 9 words its 18. An odd byte count can never match.
    if (op.bytes != 2 * words) return false;
  }
  // This says nothing yet about the functions: a row can be consistent in itself and still name a
  // function with another signature, which is left to CodeMatchesRows.
  return true;
}

// Every built operation's C++ function takes exactly the row's arguments, as the
// row's kinds, and returns the row's result.
constexpr bool CodeMatchesRows() {
  // Compares each row with what EntryOf derives from the function itself, so a signature changed
  // in another module shows up as a build error here and not as misread arguments at run time. It
  // cannot tell functions of the same shape apart: OpenDisplay and ReserveMemory have the same
  // parameters and result, so their entries could be exchanged without an error. That each name
  // stands beside its own function has to be checked by eye.
  for (const Operation& op : kOperations) {
    // The function's side of the comparison. The leading Driver& does not come from the host and
    // is not counted: OpenDisplay has four C++ parameters but three arguments in its row.
    const Entry& e = op.entry;
    // The counts are compared first because the loop below indexes op.args up to e.paramCount. The
    // result must agree because users of the table learn from the row what comes back:
    // GetWorkBuffer returns a FarPtr and its row says Far, CloseDisplay returns nothing and its
    // row says None. The words give the byte count a second time, now from the function:
    // OpenDisplay's FarPtr, uint16_t and FarPtr are 2 + 1 + 2 = 5 words, or 10 bytes.
    if (e.paramCount != op.ArgCount() || e.result != op.result || 2 * e.words != op.bytes) return false;
    // Goes position by position, in the order the host pushes. ParamFor reduces the finer argument
    // kinds to what a function can receive: in OpenDisplay both SegmentOut and ByteOut stand
    // against a FarPtr. Exchanging these two in the row would therefore pass, so the row's author
    // has to make sure that the kind tells truly what lies behind the address.
    for (int i = 0; i < e.paramCount; ++i)
      if (e.params[i] != ParamFor(op.args[i].kind)) return false;
  }
  // Together with the two checks above, this ties a row's number, argument kinds, bytes, result
  // and function signature. The names and help texts stay outside the checks and have to be kept
  // in step with the code by hand.
  return true;
}

// The checks run while compiling and add nothing to the path of a call. The message does not name
// the row; when the numbering breaks, look for the first row whose slot differs from its place, as
// the rows after a missing or doubled one are shifted too.
static_assert(SlotsInOrder(), "slot numbers must be 0..51 in order");
// When this fails, look at the argument kinds first: an address entered with S or U counts one
// word instead of two and leaves the row 2 bytes short. Adjusting bytes alone to fit a wrong kind
// only moves the failure to the next check, which takes its count from the function.
static_assert(BytesMatchArguments(), "a row's bytes must equal the words of its arguments");
// Changing an operation's parameters means changing the function, the row's argument list and the
// row's bytes together. The host's calls must then push the same words, and no check here can see
// those.
static_assert(CodeMatchesRows(), "an operation's C++ signature must match its row");

// The code column on its own, indexed by slot. Being computed from kOperations, it cannot drift
// from the table and needs no editing when a row is added. The lambda is there because filling the
// array takes a loop; the () after its body calls it on the spot, still at compile time.
constexpr std::array<EntryFn, kSlotCount> kSlotCode = [] {
  // The elements start as null pointers, since a constant may not hold indeterminate values; the
  // loop then replaces each one.
  std::array<EntryFn, kSlotCount> code{};
  // Index and slot are the same number here only because SlotsInOrder holds. Index 28 gets the
  // code of Line, which ExecuteFarCall reaches from entry offset 0x0110 + 16 * 28 = 0x02D0.
  for (int i = 0; i < kSlotCount; ++i) code[i] = kOperations[i].entry.call;
  return code;
}();

// DriverEntry has no slot and no row: its place lies before the entry of slot 0, and
// ExecuteFarCall takes it when IP is kEntryJumpOffset or kDriverEntryOffset. Going through EntryOf
// gives it the same calling form as the operations, so that both can be called through one EntryFn
// variable.
constexpr Entry kDriverEntry = EntryOf<&DriverEntry>();
// Does for DriverEntry what the row checks do for the operations. A far pointer is two words, so
// kDriverEntryBytes must be 4, the count that BuildDriverImage puts into the entry's RETF and that
// ExecuteFarCall starts with before it looks for a slot.
static_assert(2 * kDriverEntry.words == kDriverEntryBytes && kDriverEntry.result == Result::Word,
              "DriverEntry takes a far pointer and returns a word");

}  // namespace

// A view of the table and not a copy, so a pointer to a row may be kept for the whole run. Element
// i is slot i: ExecuteFarCall relies on that to get the byte count, while BuildDriverImage walks
// the rows to lay out their entries. Indexing a span past its end is undefined, so a number that
// comes from the host has to pass SlotAtOffset first.
std::span<const Operation> Operations() { return kOperations; }

// The slot must be 0 to 51; it is not checked here. SlotAtOffset answers -1 for an offset that is
// no entry, and ExecuteFarCall returns NoCode for it before coming here: cast to size_t, -1 would
// become the largest index there is. The function handed out does not do the far return itself;
// ExecuteFarCall does that afterwards with the row's byte count.
EntryFn SlotCode(int slot) { return kSlotCode[static_cast<size_t>(slot)]; }
// ExecuteFarCall begins with this code and replaces it when IP leads to a slot. It belongs with
// kDriverEntryBytes, so code and byte count must be switched together.
EntryFn DriverEntryCode() { return kDriverEntry.call; }

// Looks an operation up by name, for callers that do not know its slot. The answer points into the
// static table: it stays valid for the whole run and must not be freed. The row found leads on to
// the slot number, the byte count and the code.
const Operation* FindOperation(std::string_view name) {
  // Compares whole names, capitals included: "BusLine" stops at slot 19 and is not confused with
  // BusLineRel at 20, while "busline" finds nothing. The first match wins, and no check above
  // looks for two rows of the same name, so a new operation needs a name of its own or it would
  // never be found here.
  for (const Operation& op : kOperations)
    if (name == op.name) return &op;
  // An unknown or empty name ends here, and so does "DriverEntry", which is not a row. Callers
  // have to test for null before they read the row.
  return nullptr;
}

// The names are string literals, so the view returned stays valid and need not be copied. What
// they do not show is the room on the stack: signed, unsigned, byte and ignored arguments take one
// word each, while the texts, the lists, the bitmap and the four "-out" kinds are far pointers of
// two words.
std::string_view ArgKindName(Arg a) {
  // With no default label, a compiler that warns about unhandled enumerators can point here when a
  // kind is added. Such a kind must also be known to ArgWords and ParamFor, because the checks
  // above call both for the rows that use it.
  switch (a) {
    // None of the rows names this kind.
    case Arg::None: return "none";
    // Serves for limits and sizes too, where a negative value has a meaning of its own: a negative
    // limit gives an empty text, and a negative stroke size stacks the characters downwards.
    case Arg::Signed: return "signed";
    // For maxZoom the extremes meet: in ZoomTableParagraphs both 0 and 33 fall outside 1 to 32768
    // entries and give the largest table, 32768 / 8 + 1 = 4097 paragraphs.
    case Arg::Unsigned: return "unsigned";
    // Its high byte still takes up room: the fill argument of Circle adds 2 bytes to the 8 of the
    // four numbers before it, which makes 10.
    case Arg::Byte: return "byte";
    // Reserved18 alone uses this kind. Its three words mean nothing but were pushed all the same,
    // so they count: 3 words, or 6 bytes, for the far return to remove.
    case Arg::Ignored: return "ignored";
    // A far pointer to a count byte followed by the characters, as the Label rows use it; a count
    // of one byte is what caps the text at 255. There is no limit argument beside it, so
    // BoardLabel removes 8 bytes where BoardText removes 10.
    case Arg::CountedText: return "counted-string";
    // A far pointer to characters ended by a 0 byte. The rows that take one have a limit argument
    // before it, which bounds the copy when the 0 comes late: a limit of 20 copies at most 21
    // characters.
    case Arg::Text: return "string";
    // A far pointer to (x, y) pairs, used by DrawDots alone. The list does not carry its own
    // length: the count argument before it gives the number of pairs, unless a (0,0) pair ends it
    // sooner.
    case Arg::DotList: return "dot-list";
    // A far pointer to rows of bits, used by PutBitmap alone. The address says nothing about the
    // size; rows and rowBytes do: in that row's example, 8 rows of 1 byte make the 8 bytes written
    // out.
    case Arg::Bitmap: return "bitmap";
    // From here on the driver writes through the address and the caller provides the room; vidi
    // does this by itself, which is why the example "OpenDisplay 4" gives one value for three
    // arguments. This kind receives a 16-bit segment, and only on success: ReserveWorkBuffer
    // returns before writing it when no buffer could be had, so status has to be read first.
    case Arg::SegmentOut: return "segment-out";
    // Used by GetScreenExtent alone. The driver stores a 16-bit value, so two bytes must be free
    // at each address.
    case Arg::WordOut: return "word-out";
    // A single byte is stored there: ReserveWorkBuffer and ReserveMemory set status with Write8,
    // so a caller that keeps it in a wider variable has to clear the rest beforehand. On the stack
    // this kind is an address of two words, unlike the byte kind, whose value itself is pushed.
    case Arg::ByteOut: return "byte-out";
    // Used by PrepareRasterRows alone. The caller provides 6 bytes, 4 for a far address and 2 for
    // the row length. The address stored there leads into the work buffer, which stays the
    // driver's and must not be freed by the host.
    case Arg::RasterOut: return "raster-record-out";
  }
  // Reached by a value that has no case above. It also gives every path a return value, since
  // running off the end of the function would be undefined.
  return "?";
}

}  // namespace vidi
