// The OperationTable: the 52 host operations, defined once. The far-call
// dispatcher, the script parser, `vidi ops` and the tests all read this table.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "driver/calling_form.h"

namespace vidi {

// What an argument is, as the host sees it. Every kind is one stack word except
// the far pointers, which are two (segment pushed first, then offset).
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
  SegmentOut,   // far pointer to a word the operation writes a segment into
  WordOut,      // far pointer to a word the operation writes
  ByteOut,      // far pointer to a byte the operation writes
  RasterOut,    // far pointer to a RasterBandRecord (6 bytes) the operation writes
};

constexpr bool IsPointer(Arg a) { return a >= Arg::CountedText; }
constexpr bool IsOutput(Arg a) { return a >= Arg::SegmentOut; }
constexpr int ArgWords(Arg a) { return a == Arg::None ? 0 : IsPointer(a) ? 2 : 1; }
std::string_view ArgKindName(Arg a);

// The C++ parameter type an argument kind is handed to the operation as.
constexpr Param ParamFor(Arg a) {
  switch (a) {
    case Arg::Signed: return Param::Signed;
    case Arg::Unsigned:
    case Arg::Ignored: return Param::Unsigned;
    case Arg::Byte: return Param::Byte;
    default: return Param::Far;
  }
}

struct ArgSpec {
  Arg kind = Arg::None;
  const char* name = "";
  const char* meaning = "";  // what it is: meaning, range, units, what 0 or a negative value does
};

// What an operation is for, in the words `vidi help`, `vidi ops` and the
// reference page use.
struct OperationText {
  const char* summary = "";
  const char* result = "";   // what the result means; empty when there is none
  const char* example = "";  // one script line, run after the display is opened on the whole screen
  const char* sends = "";    // what it sends to the controller
};

constexpr int kMaxArgs = 8;
constexpr int kSlotCount = 52;

struct Operation {
  uint8_t slot;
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
};

std::span<const Operation> Operations();
const Operation* FindOperation(std::string_view name);

// The code of one slot alone, and of DriverEntry, which the host reaches through
// image offset 0 instead of a slot: what a dispatcher needs, without the names
// and argument lists (which the DOS image does not carry).
EntryFn SlotCode(int slot);
EntryFn DriverEntryCode();
constexpr uint8_t kDriverEntryBytes = 4;  // the HostBlock's far pointer

}  // namespace vidi
