// What the host knows of each argument kind, beside the driver's record of it
// (ArgKind in driver/operation_table.h): how a script writes it, how vidi
// places it for the call, and what the transcript shows of what the call wrote
// through it. The parser, the session and help read these records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/operation_table.h"
#include "platform/host_memory.h"

namespace vidi {

// How a script writes an argument.
enum class Written : uint8_t {
  Nothing,      // left out: vidi provides the memory (or there is no argument)
  Number,       // a number
  Data,         // a "string" or x"..." bytes
  DataOrPairs,  // those, or (x,y) pairs
};

// How vidi hands it to the operation.
enum class Placed : uint8_t {
  Nothing,    // no argument
  Word,       // the number is the argument word
  Data,       // the bytes go to the host's data area; the argument is their far pointer
  Output,     // zeroed bytes in the host's output area; the argument is their far pointer
  HostBlock,  // the number goes into the host's HostBlock as its magic; the argument is the block's far pointer
};

// What the transcript shows of what a call wrote through the argument `name`
// at `at`: " key=value" parts, of the parts `writes` (the linear addresses the
// call wrote) holds.
using ShowWritten = std::string (*)(const HostMemory& m, std::string_view name, FarPtr at,
                                    const std::vector<uint32_t>& writes);

struct HostArgKind {
  Arg kind;
  Written written;
  Placed placed;
  const char* wanted;  // what a script error says the argument must be
  const char* form;    // how a script writes it, in help's words (for a number, after its range)
  bool countByte;      // a quoted string gets a count byte in front (at most 255 characters)
  bool terminator;     // a quoted string gets a 0 byte after it
  uint8_t bytes;       // bytes the call writes through it: provided zeroed for an output
  ShowWritten show;    // shown when the call wrote any of those bytes; null for none
  // A number's range. A number beyond it that fits 16 bits (-32768 to 65535)
  // still gives its word, taken into the range modulo 2^16 (modulo 256 for a
  // byte), as a host passing that word would, and the parser warns.
  int32_t least, greatest;
};

// The value a number gives an argument of this kind: itself within the range,
// else taken into it modulo 2^16 (a byte: 256).
int32_t ValueInRange(const HostArgKind& kind, int32_t number);

// How a script writes an argument of this kind, in help's words: for a number
// its range and what becomes of a number beyond it.
std::string ScriptForm(const HostArgKind& kind);

// One per kind, in the enum's order (arg_kinds.cpp checks that it covers them all).
extern const HostArgKind kHostArgKinds[kArgKindCount];
inline const HostArgKind& HostKind(Arg a) { return kHostArgKinds[static_cast<size_t>(a)]; }

// Whether the call wrote any of the `size` bytes at `at`.
bool WasWritten(const std::vector<uint32_t>& writes, FarPtr at, int size);

// Formats a far pointer as SSSS:OOOO in upper-case hex.
std::string FormatFar(FarPtr p);

}  // namespace vidi
