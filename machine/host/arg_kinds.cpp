#include "host/arg_kinds.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "driver/image.h"

namespace vidi {
namespace {

using Writes = std::vector<uint32_t>;

std::string Hex4(uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

std::string Key(std::string_view name) { return " " + std::string(name) + "="; }

std::string ShowSegment(const HostMemory& m, std::string_view name, FarPtr at, const Writes&) {
  return Key(name) + "0x" + Hex4(m.Read16(at));
}

std::string ShowWord(const HostMemory& m, std::string_view name, FarPtr at, const Writes&) {
  return Key(name) + std::to_string(m.Read16(at));
}

std::string ShowByte(const HostMemory& m, std::string_view name, FarPtr at, const Writes&) {
  return Key(name) + std::to_string(m.Read8(at));
}

std::string ShowRasterRecord(const HostMemory& m, std::string_view name, FarPtr at, const Writes&) {
  const std::string n(name);
  return " " + n + ".band=" + FormatFar(m.ReadFar(at)) + " " + n + ".rowBytes=" +
         std::to_string(m.Read16(Advance(at, 4)));
}

// The fields of the HostBlock the handshake wrote.
std::string ShowHostBlock(const HostMemory& m, std::string_view, FarPtr at, const Writes& writes) {
  std::string s;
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
    {Arg::None, Written::Nothing, Placed::Nothing, "", "", false, false, 0, nullptr},
    {Arg::Signed, Written::Number, Placed::Word, kNumber, "number, -32768 to 32767", false, false, 0, nullptr},
    {Arg::Unsigned, Written::Number, Placed::Word, kNumber, "number, 0 to 65535", false, false, 0, nullptr},
    {Arg::Byte, Written::Number, Placed::Word, kNumber, "number, its low byte used", false, false, 0, nullptr},
    {Arg::Ignored, Written::Number, Placed::Word, kNumber, "number, not read", false, false, 0, nullptr},
    {Arg::CountedText, Written::Data, Placed::Data, "a string or x\"...\" bytes",
     "\"string\" (a count byte is put in front)", true, false, 0, nullptr},
    {Arg::Text, Written::Data, Placed::Data, "a string or x\"...\" bytes", "\"string\" (a 0 byte is put after it)",
     false, true, 0, nullptr},
    {Arg::DotList, Written::DataOrPairs, Placed::Data, "(x,y) pairs, x\"...\" bytes or a string",
     "(x,y) pairs, a \"string\" or x\"..\" bytes", false, false, 0, nullptr},
    {Arg::Bitmap, Written::Data, Placed::Data, "x\"...\" bytes or a string", "x\"..\" bytes or a \"string\"", false,
     false, 0, nullptr},
    {Arg::HostBlock, Written::Number, Placed::HostBlock, kNumber,
     "number, 0 to 65535: the magic, which vidi puts in its HostBlock", false, false, kHostBlockBytes,
     &ShowHostBlock},
    {Arg::SegmentOut, Written::Nothing, Placed::Output, "", kLeftOut, false, false, 2, &ShowSegment},
    {Arg::WordOut, Written::Nothing, Placed::Output, "", kLeftOut, false, false, 2, &ShowWord},
    {Arg::ByteOut, Written::Nothing, Placed::Output, "", kLeftOut, false, false, 1, &ShowByte},
    {Arg::RasterOut, Written::Nothing, Placed::Output, "", kLeftOut, false, false, 6, &ShowRasterRecord},
};

static_assert(
    [] {
      for (size_t i = 0; i < kArgKindCount; ++i) {
        const HostArgKind& h = kHostArgKinds[i];
        const ArgKind& d = kArgKinds[i];
        if (h.kind != static_cast<Arg>(i)) return false;
        // A script leaves out exactly the driver's outputs; data is handed by far pointer.
        if ((h.written == Written::Nothing) != (d.output || d.kind == Arg::None)) return false;
        if ((h.placed == Placed::Word) != (d.words == 1)) return false;
        if ((h.placed == Placed::Output) != d.output) return false;
      }
      return true;
    }(),
    "the host records are in the enum's order and agree with the driver's");

bool WasWritten(const Writes& writes, FarPtr at, int size) {
  for (int i = 0; i < size; ++i) {
    const uint32_t a = Linear(Advance(at, static_cast<uint16_t>(i)));
    if (std::find(writes.begin(), writes.end(), a) != writes.end()) return true;
  }
  return false;
}

std::string FormatFar(FarPtr p) { return Hex4(p.segment) + ":" + Hex4(p.offset); }

}  // namespace vidi
