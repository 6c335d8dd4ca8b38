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

constexpr ArgSpec S(const char* name) { return {Arg::Signed, name}; }
constexpr ArgSpec U(const char* name) { return {Arg::Unsigned, name}; }
constexpr ArgSpec B(const char* name) { return {Arg::Byte, name}; }
constexpr ArgSpec P(Arg kind, const char* name) { return {kind, name}; }

// Slot, name, arguments in the order the host pushes them, bytes removed, result, code.
constexpr Operation kOperations[kSlotCount] = {
    {0, "OpenDisplay", {P(Arg::SegmentOut, "bufferSegment"), U("maxZoom"), P(Arg::ByteOut, "status")}, 10, Result::Word, EntryOf<&OpenDisplay>()},
    {1, "CloseDisplay", {}, 0, Result::None, EntryOf<&CloseDisplay>()},
    {2, "ReserveMemory", {P(Arg::SegmentOut, "bufferSegment"), U("maxZoom"), P(Arg::ByteOut, "status")}, 10, Result::Word, EntryOf<&ReserveMemory>()},
    {3, "ReleaseMemory", {}, 0, Result::None, EntryOf<&ReleaseMemory>()},
    {4, "GetWorkBuffer", {}, 0, Result::Far, EntryOf<&GetWorkBuffer>()},
    {5, "ShowIdentification", {}, 0, Result::None, EntryOf<&ShowIdentification>()},
    {6, "GetScreenExtent", {P(Arg::WordOut, "maxX"), P(Arg::WordOut, "maxY")}, 8, Result::None, EntryOf<&GetScreenExtent>()},
    {7, "GetColour", {}, 0, Result::Byte, EntryOf<&GetColour>()},
    {8, "SetColour", {B("index")}, 2, Result::None, EntryOf<&SetColour>()},
    {9, "GetZoom", {}, 0, Result::Word, EntryOf<&GetZoom>()},
    {10, "SetZoom", {U("z")}, 2, Result::None, EntryOf<&SetZoom>()},
    {11, "SetClipWindow", {S("xMin"), S("yMin"), S("xMax"), S("yMax")}, 8, Result::None, EntryOf<&SetClipWindow>()},
    {12, "SetOrigin", {S("x"), S("y")}, 4, Result::None, EntryOf<&SetOrigin>()},
    {13, "TrackCursor", {B("show"), S("x"), S("y")}, 6, Result::None, EntryOf<&TrackCursor>()},
    {14, "SetCursorStyle", {B("style"), S("size")}, 4, Result::None, EntryOf<&SetCursorStyle>()},
    {15, "SaveState", {}, 0, Result::None, EntryOf<&SaveState>()},
    {16, "RestoreState", {}, 0, Result::None, EntryOf<&RestoreState>()},
    {17, "FillArcBand", {S("cx"), S("cy"), S("px"), S("py"), S("qx"), S("qy"), S("r"), S("width")}, 16, Result::None, EntryOf<&FillArcBand>()},
    {18, "Reserved18", {P(Arg::Ignored, "word1"), P(Arg::Ignored, "word2"), P(Arg::Ignored, "word3")}, 6, Result::None, EntryOf<&Reserved18>()},
    {19, "BusLine", {S("x1"), S("y1"), S("x2"), S("y2")}, 8, Result::None, EntryOf<&BusLine>()},
    {20, "BusLineRel", {S("dx"), S("dy")}, 4, Result::None, EntryOf<&BusLineRel>()},
    {21, "Circle", {S("cx"), S("cy"), S("rx"), S("ry"), B("fill")}, 10, Result::None, EntryOf<&Circle>()},
    {22, "CircleRel", {S("dx"), S("dy"), S("rx"), S("ry"), B("fill")}, 10, Result::None, EntryOf<&CircleRel>()},
    {23, "DottedLine", {S("x1"), S("y1"), S("x2"), S("y2")}, 8, Result::None, EntryOf<&DottedLine>()},
    {24, "DottedLineRel", {S("dx"), S("dy")}, 4, Result::None, EntryOf<&DottedLineRel>()},
    {25, "DrawGrid", {U("step")}, 2, Result::None, EntryOf<&DrawGrid>()},
    {26, "DrawGridOffset", {U("step"), S("offsetX"), S("offsetY")}, 6, Result::None, EntryOf<&DrawGridOffset>()},
    {27, "DrawDots", {S("count"), P(Arg::DotList, "list")}, 6, Result::None, EntryOf<&DrawDots>()},
    {28, "Line", {S("x1"), S("y1"), S("x2"), S("y2")}, 8, Result::None, EntryOf<&Line>()},
    {29, "LineRel", {S("dx"), S("dy")}, 4, Result::None, EntryOf<&LineRel>()},
    {30, "MoveTo", {S("x"), S("y")}, 4, Result::None, EntryOf<&MoveTo>()},
    {31, "MoveRel", {S("dx"), S("dy")}, 4, Result::None, EntryOf<&MoveRel>()},
    {32, "PutBitmap", {P(Arg::Bitmap, "bits"), S("rows"), S("rowBytes"), S("dx"), S("dy"), S("widthMinus1"), S("heightMinus1"), B("orientation")}, 18, Result::None, EntryOf<&PutBitmap>()},
    {33, "BoardText", {S("limit"), P(Arg::Text, "text"), S("x"), S("y")}, 10, Result::None, EntryOf<&BoardText>()},
    {34, "BoardTextRel", {S("limit"), P(Arg::Text, "text"), S("dx"), S("dy")}, 10, Result::None, EntryOf<&BoardTextRel>()},
    {35, "StrokeText", {S("limit"), P(Arg::Text, "text"), S("x"), S("y"), S("size")}, 12, Result::None, EntryOf<&StrokeText>()},
    {36, "StrokeTextRel", {S("limit"), P(Arg::Text, "text"), S("dx"), S("dy"), S("size")}, 12, Result::None, EntryOf<&StrokeTextRel>()},
    {37, "BoardLabel", {P(Arg::CountedText, "text"), S("x"), S("y")}, 8, Result::None, EntryOf<&BoardLabel>()},
    {38, "BoardLabelRel", {P(Arg::CountedText, "text"), S("dx"), S("dy")}, 8, Result::None, EntryOf<&BoardLabelRel>()},
    {39, "StrokeLabel", {P(Arg::CountedText, "text"), S("x"), S("y"), S("size")}, 10, Result::None, EntryOf<&StrokeLabel>()},
    {40, "StrokeLabelRel", {P(Arg::CountedText, "text"), S("dx"), S("dy"), S("size")}, 10, Result::None, EntryOf<&StrokeLabelRel>()},
    {41, "Trace", {S("x1"), S("y1"), S("x2"), S("y2"), S("width"), B("style")}, 12, Result::None, EntryOf<&Trace>()},
    {42, "TraceRel", {S("dx"), S("dy"), S("width"), B("style")}, 8, Result::None, EntryOf<&TraceRel>()},
    {43, "EraseBox", {S("x1"), S("y1"), S("x2"), S("y2")}, 8, Result::None, EntryOf<&EraseBox>()},
    {44, "FillBox", {S("x1"), S("y1"), S("x2"), S("y2")}, 8, Result::None, EntryOf<&FillBox>()},
    {45, "InvertBox", {S("x1"), S("y1"), S("x2"), S("y2")}, 8, Result::None, EntryOf<&InvertBox>()},
    {46, "SetGhostMode", {}, 0, Result::None, EntryOf<&SetGhostMode>()},
    {47, "SetNormalMode", {}, 0, Result::None, EntryOf<&SetNormalMode>()},
    {48, "SetXorMode", {}, 0, Result::None, EntryOf<&SetXorMode>()},
    {49, "SaveScreenBlock", {S("x1"), S("y1"), S("x2"), S("y2")}, 8, Result::None, EntryOf<&SaveScreenBlock>()},
    {50, "RestoreScreenBlock", {}, 0, Result::None, EntryOf<&RestoreScreenBlock>()},
    {51, "PrepareRasterRows", {S("firstRow"), S("rowCount"), P(Arg::RasterOut, "record")}, 8, Result::None, EntryOf<&PrepareRasterRows>()},
};

// Slots are 0..51 in order.
constexpr bool SlotsInOrder() {
  for (int i = 0; i < kSlotCount; ++i)
    if (kOperations[i].slot != i) return false;
  return true;
}

// Every row's bytes are what its argument kinds add up to.
constexpr bool BytesMatchArguments() {
  for (const Operation& op : kOperations) {
    int words = 0;
    for (const ArgSpec& a : op.args) words += ArgWords(a.kind);
    if (op.bytes != 2 * words) return false;
  }
  return true;
}

// Every built operation's C++ function takes exactly the row's arguments, as the
// row's kinds, and returns the row's result.
constexpr bool CodeMatchesRows() {
  for (const Operation& op : kOperations) {
    const Entry& e = op.entry;
    if (e.paramCount != op.ArgCount() || e.result != op.result || 2 * e.words != op.bytes) return false;
    for (int i = 0; i < e.paramCount; ++i)
      if (e.params[i] != ParamFor(op.args[i].kind)) return false;
  }
  return true;
}

static_assert(SlotsInOrder(), "slot numbers must be 0..51 in order");
static_assert(BytesMatchArguments(), "a row's bytes must equal the words of its arguments");
static_assert(CodeMatchesRows(), "an operation's C++ signature must match its row");

constexpr std::array<EntryFn, kSlotCount> kSlotCode = [] {
  std::array<EntryFn, kSlotCount> code{};
  for (int i = 0; i < kSlotCount; ++i) code[i] = kOperations[i].entry.call;
  return code;
}();

constexpr Entry kDriverEntry = EntryOf<&DriverEntry>();
static_assert(2 * kDriverEntry.words == kDriverEntryBytes && kDriverEntry.result == Result::Word,
              "DriverEntry takes a far pointer and returns a word");

}  // namespace

std::span<const Operation> Operations() { return kOperations; }

EntryFn SlotCode(int slot) { return kSlotCode[static_cast<size_t>(slot)]; }
EntryFn DriverEntryCode() { return kDriverEntry.call; }

const Operation* FindOperation(std::string_view name) {
  for (const Operation& op : kOperations)
    if (name == op.name) return &op;
  return nullptr;
}

std::string_view ArgKindName(Arg a) {
  switch (a) {
    case Arg::None: return "none";
    case Arg::Signed: return "signed";
    case Arg::Unsigned: return "unsigned";
    case Arg::Byte: return "byte";
    case Arg::Ignored: return "ignored";
    case Arg::CountedText: return "counted-string";
    case Arg::Text: return "string";
    case Arg::DotList: return "dot-list";
    case Arg::Bitmap: return "bitmap";
    case Arg::SegmentOut: return "segment-out";
    case Arg::WordOut: return "word-out";
    case Arg::ByteOut: return "byte-out";
    case Arg::RasterOut: return "raster-record-out";
  }
  return "?";
}

}  // namespace vidi
