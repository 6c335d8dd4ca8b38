// The OperationTable: the 52 host operations, defined once, and the handshake,
// DriverEntry, described the same way. The far-call dispatcher, the script
// parser, the session, `vidi ops`, help and the tests all read this table.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "driver/calling_form.h"

namespace vidi {

// What an argument is, as the host sees it. Each kind has one record in
// kArgKinds below, and the host keeps one of its own per kind
// (machine/host/arg_kinds.h); a new kind goes last, and gets a row in both.
enum class Arg : uint8_t {
  None,
  Signed,       // signed 16-bit word
  Unsigned,     // unsigned 16-bit word
  Byte,         // word of which only the low byte counts
  Ignored,      // word the operation does not read
  CountedText,  // far pointer to a counted string the operation reads
  Text,         // far pointer to a NUL-terminated string the operation reads
  DotList,      // far pointer to a DotList the operation reads
  Bitmap,       // far pointer to one-bit bitmap bytes the operation reads
  HostBlock,    // far pointer to the handshake's HostBlock, whose magic the operation reads
  SegmentOut,   // far pointer to a word the operation writes a segment into
  WordOut,      // far pointer to a word the operation writes
  ByteOut,      // far pointer to a byte the operation writes
  RasterOut,    // far pointer to a RasterBandRecord (6 bytes) the operation writes
};
constexpr size_t kArgKindCount = static_cast<size_t>(Arg::RasterOut) + 1;

// What the driver knows of an argument kind.
struct ArgKind {
  Arg kind;
  const char* name;  // as `vidi ops` and help show it
  uint8_t words;     // stack words: one, or two for a far pointer (segment pushed first)
  Param param;       // the C++ parameter type it is handed to the operation as
  bool output;       // memory the operation writes and the host provides: a script leaves it out
};

inline constexpr ArgKind kArgKinds[] = {
    {Arg::None, "none", 0, Param::Unsigned, false},  // ends an argument list; never handed over
    {Arg::Signed, "signed", 1, Param::Signed, false},
    {Arg::Unsigned, "unsigned", 1, Param::Unsigned, false},
    {Arg::Byte, "byte", 1, Param::Byte, false},
    {Arg::Ignored, "ignored", 1, Param::Unsigned, false},
    {Arg::CountedText, "counted-string", 2, Param::Far, false},
    {Arg::Text, "string", 2, Param::Far, false},
    {Arg::DotList, "dot-list", 2, Param::Far, false},
    {Arg::Bitmap, "bitmap", 2, Param::Far, false},
    {Arg::HostBlock, "host-block", 2, Param::Far, false},
    {Arg::SegmentOut, "segment-out", 2, Param::Far, true},
    {Arg::WordOut, "word-out", 2, Param::Far, true},
    {Arg::ByteOut, "byte-out", 2, Param::Far, true},
    {Arg::RasterOut, "raster-record-out", 2, Param::Far, true},
};
static_assert(std::size(kArgKinds) == kArgKindCount && [] {
  for (size_t i = 0; i < kArgKindCount; ++i)
    if (kArgKinds[i].kind != static_cast<Arg>(i)) return false;
  return true;
}(), "one record per argument kind, in the enum's order");

constexpr const ArgKind& KindOf(Arg a) { return kArgKinds[static_cast<size_t>(a)]; }
constexpr bool IsPointer(Arg a) { return KindOf(a).words == 2; }
constexpr bool IsOutput(Arg a) { return KindOf(a).output; }
constexpr int ArgWords(Arg a) { return KindOf(a).words; }
constexpr Param ParamFor(Arg a) { return KindOf(a).param; }
std::string_view ArgKindName(Arg a);

struct ArgSpec {
  Arg kind = Arg::None;
  const char* name = "";
  const char* meaning = "";  // what it is: meaning, range, units, what 0 or a negative value does
};

// What an operation draws, as the host's warnings need to know it.
enum class Draws : uint8_t {
  Nothing,     // sets or reads state, or draws where the clip window does not apply
  Shapes,      // what the clip window lets through
  BoardText,   // that, and its text in the controller's 8x8 font
  StrokeText,  // that, and its text in the stroke font (at size 1 and zoom 1 in the 8x8 font)
};

// What an operation is for, in the words `vidi help`, `vidi ops` and the
// reference page use, and what it draws.
struct OperationText {
  const char* summary = "";
  const char* result = "";   // what the result means; empty when there is none
  const char* example = "";  // one script line, run after the display is opened on the whole screen
  const char* sends = "";    // what it sends to the controller
  Draws draws = Draws::Nothing;
};

constexpr int kMaxArgs = 8;
constexpr int kSlotCount = 52;
constexpr uint8_t kNoSlot = 0xFF;  // DriverEntry's: the host reaches it through image offset 0

struct Operation {
  uint8_t slot;    // kNoSlot for DriverEntry
  const char* name;
  std::array<ArgSpec, kMaxArgs> args;
  uint8_t bytes;   // argument bytes the operation removes from the host's stack
  Result result;
  Entry entry;     // the operation's code
  OperationText text;

  constexpr int ArgCount() const {
    int n = 0;
    while (n < kMaxArgs && args[n].kind != Arg::None) ++n;
    return n;
  }
  constexpr bool HasSlot() const { return slot != kNoSlot; }
};

// The 52 operations, by slot.
std::span<const Operation> Operations();
// The handshake, described as an operation: its argument is the HostBlock,
// which a script writes as the magic word.
const Operation& DriverEntryOperation();
// Every call a host makes: the 52 operations by slot, then DriverEntry.
std::span<const Operation> HostCalls();
// The operation or DriverEntry of that name; null if there is none.
const Operation* FindOperation(std::string_view name);

// The code of one slot alone, and of DriverEntry, which the host reaches through
// image offset 0 instead of a slot: what a dispatcher needs, without the names
// and argument lists (which the DOS image does not carry).
EntryFn SlotCode(int slot);
EntryFn DriverEntryCode();
constexpr uint8_t kDriverEntryBytes = 4;  // the HostBlock's far pointer
// DriverEntry has no slot (kNoSlot): its stub in the DOS image hands the
// dispatcher this word in place of one.
constexpr uint16_t kDriverEntryMark = 0xFFFF;

}  // namespace vidi
