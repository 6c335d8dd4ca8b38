/*
 * Holds the table that says how each kind of argument is written, placed and shown, with the
 * helpers that read it. ValueInRange takes a number into its kind's limits, ScriptForm puts the
 * same limits into help's words, and the show functions turn what a call left in host memory into
 * " key=value" parts. A check at compile time holds the table to the driver's own, so a kind added
 * there without a row here does not build. Nothing here changes while the program runs, so the
 * functions can be called in any order.
 */
#include "host/arg_kinds.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "driver/image.h"

namespace vidi {
namespace {

using Writes = std::vector<uint32_t>;

// Pads with zeros to four digits, so 0x3C gives "003C"; the widest word and its closing 0 take
// five of the eight bytes.
std::string Hex4(uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

// The leading space lets parts be joined as they are, with nothing put between them.
std::string Key(std::string_view name) { return " " + std::string(name) + "="; }

// The writes go unused here: the value is a single field, so there are no parts to choose from as
// in ShowHostBlock.
std::string ShowSegment(const HostMemory& m, std::string_view name, FarPtr at, const Writes&) {
  return Key(name) + "0x" + Hex4(m.Read16(at));
}

std::string ShowWord(const HostMemory& m, std::string_view name, FarPtr at, const Writes&) {
  return Key(name) + std::to_string(m.Read16(at));
}

std::string ShowByte(const HostMemory& m, std::string_view name, FarPtr at, const Writes&) {
  return Key(name) + std::to_string(m.Read8(at));
}

// Reads the six bytes that the RasterOut row declares: a far pointer, then a word four bytes on.
// For the name "r" it gives, say, " r.band=A000:0000 r.rowBytes=80".
std::string ShowRasterRecord(const HostMemory& m, std::string_view name, FarPtr at, const Writes&) {
  const std::string n(name);
  return " " + n + ".band=" + FormatFar(m.ReadFar(at)) + " " + n + ".rowBytes=" +
         std::to_string(m.Read16(Advance(at, 4)));
}

// The fields of the HostBlock the handshake wrote.
std::string ShowHostBlock(const HostMemory& m, std::string_view, FarPtr at, const Writes& writes) {
  std::string s;
  // Vidi puts the magic into this same block, so a value found in it need not come from the call.
  // A field is shown when at least one of its bytes was written; a block the call left alone gives
  // an empty string.
  if (WasWritten(writes, Advance(at, kHostBlockDriverCode), 2))
    s += " driverCode=" + std::to_string(m.Read16(Advance(at, kHostBlockDriverCode)));
  if (WasWritten(writes, Advance(at, kHostBlockOperations), 4))
    s += " operations=" + FormatFar(m.ReadFar(Advance(at, kHostBlockOperations)));
  if (WasWritten(writes, Advance(at, kHostBlockColourCount), 2))
    s += " colourCount=" + std::to_string(m.Read16(Advance(at, kHostBlockColourCount)));
  return s;
}

constexpr const char* kNumber = "a number";
constexpr const char* kLeftOut = "not written: vidi supplies the memory";

}  // namespace

// One row per kind, in the enum's order; a row left out would read as
// Arg::None and fail the check below.
constexpr HostArgKind kHostArgKinds[kArgKindCount] = {
    {Arg::None, Written::Nothing, Placed::Nothing, "", "", false, false, 0, nullptr, 0, 0},
    {Arg::Signed, Written::Number, Placed::Word, kNumber, "", false, false, 0, nullptr, -32768, 32767},
    {Arg::Unsigned, Written::Number, Placed::Word, kNumber, "", false, false, 0, nullptr, 0, 65535},
    {Arg::Byte, Written::Number, Placed::Word, kNumber, "", false, false, 0, nullptr, 0, 255},
    {Arg::Ignored, Written::Number, Placed::Word, kNumber, ", not read", false, false, 0, nullptr, -32768, 65535},
    {Arg::CountedText, Written::Data, Placed::Data, "a string or x\"...\" bytes",
     "\"string\" (a count byte is put in front)", true, false, 0, nullptr, 0, 0},
    {Arg::Text, Written::Data, Placed::Data, "a string or x\"...\" bytes", "\"string\" (a 0 byte is put after it)",
     false, true, 0, nullptr, 0, 0},
    {Arg::DotList, Written::DataOrPairs, Placed::Data, "(x,y) pairs, x\"...\" bytes or a string",
     "(x,y) pairs, a \"string\" or x\"..\" bytes", false, false, 0, nullptr, 0, 0},
    {Arg::Bitmap, Written::Data, Placed::Data, "x\"...\" bytes or a string", "x\"..\" bytes or a \"string\"", false,
     false, 0, nullptr, 0, 0},
    {Arg::HostBlock, Written::Number, Placed::HostBlock, kNumber, ": the magic, which vidi puts in its HostBlock",
     false, false, kHostBlockBytes, &ShowHostBlock, 0, 65535},
    {Arg::SegmentOut, Written::Nothing, Placed::Output, "", kLeftOut, false, false, 2, &ShowSegment, 0, 0},
    {Arg::WordOut, Written::Nothing, Placed::Output, "", kLeftOut, false, false, 2, &ShowWord, 0, 0},
    {Arg::ByteOut, Written::Nothing, Placed::Output, "", kLeftOut, false, false, 1, &ShowByte, 0, 0},
    {Arg::RasterOut, Written::Nothing, Placed::Output, "", kLeftOut, false, false, 6, &ShowRasterRecord, 0, 0},
};

static_assert(
    [] {
      for (size_t i = 0; i < kArgKindCount; ++i) {
        const HostArgKind& h = kHostArgKinds[i];
        const ArgKind& d = kArgKinds[i];
        if (h.kind != static_cast<Arg>(i)) return false;
        // A script leaves out exactly the driver's outputs; data is handed by far pointer.
        if ((h.written == Written::Nothing) != (d.output || d.kind == Arg::None)) return false;
        // The number itself is the argument exactly when the driver's table gives the kind one
        // word, so a kind handed by far pointer, HostBlock included, must not have a single word
        // there.
        if ((h.placed == Placed::Word) != (d.words == 1)) return false;
        if ((h.placed == Placed::Output) != d.output) return false;
        // A number's range lies within the numbers a script may write, and is either all of them or
        // 256 or 65536 wide, so that a number taken into it keeps the low bits the argument uses.
        const int32_t width = h.greatest - h.least + 1;
        // Kinds not written as numbers have both limits at 0, which makes their width 1.
        if ((h.written == Written::Number) != (width > 1)) return false;
        // The full range is 98304 wide, which is no power of two, but every 16-bit number lies
        // within it, so ValueInRange returns each of them unchanged and does not reduce by that
        // width.
        const bool all = h.least == -32768 && h.greatest == 65535;
        if (width > 1 && (h.least < -32768 || h.greatest > 65535 || !(all || width == 256 || width == 65536)))
          return false;
      }
      return true;
    }(),
    "the host records are in the enum's order and agree with the driver's");

int32_t ValueInRange(const HostArgKind& kind, int32_t number) {
  if (number >= kind.least && number <= kind.greatest) return number;
  // The remainder of a negative number is negative or 0 in C++, so the width is added and the
  // remainder taken again. For a signed word, 40000 + 32768 = 72768 leaves 7232, and -32768 + 7232
  // = -25536, the same 16 bits; for a byte, -1 gives 255.
  const int32_t width = kind.greatest - kind.least + 1;
  return kind.least + ((number - kind.least) % width + width) % width;
}

std::string ScriptForm(const HostArgKind& kind) {
  if (kind.written != Written::Number) return kind.form;
  std::string form = "number, " + std::to_string(kind.least) + " to " + std::to_string(kind.greatest);
  // A full range has no 16-bit number beyond it to explain, so Ignored comes out as "number,
  // -32768 to 65535, not read".
  if (kind.least > -32768 || kind.greatest < 65535)
    form += kind.greatest == 255 ? " (of a 16-bit number, its low byte, with a warning)"
                                 : " (a 16-bit number beyond it wraps into it, with a warning)";
  return form + kind.form;
}

// One written byte is enough: a word of which the call wrote only the upper half counts. The list
// is searched whole for each address, so it needs no order and may hold duplicates.
bool WasWritten(const Writes& writes, FarPtr at, int size) {
  for (int i = 0; i < size; ++i) {
    const uint32_t a = Linear(Advance(at, static_cast<uint16_t>(i)));
    if (std::find(writes.begin(), writes.end(), a) != writes.end()) return true;
  }
  return false;
}

std::string FormatFar(FarPtr p) { return Hex4(p.segment) + ":" + Hex4(p.offset); }

}  // namespace vidi
