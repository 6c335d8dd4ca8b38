// Host calls decoded from a fuzzer's input, shared by the call-sequence and the
// differential targets (and their seed corpus): the handshake magic, an
// optional limit on free memory, then calls of operation, argument words and
// host data, each placed and made as every host call is (Place,
// Machine::Invoke).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/image.h"
#include "driver/operation_table.h"
#include "fuzz_input.h"
#include "host/host_call.h"
#include "host/machine.h"
#include "host/script.h"

namespace vidi::fuzz {

constexpr int kMaxCalls = 12;
constexpr uint64_t kAccessBudget = 20'000;  // port accesses per call before the input is dropped

// Values that sit on the driver's edges, chosen by the input more often than
// chance would.
constexpr uint16_t kInteresting[] = {0,      1,      2,      3,      4,      7,      8,      15,     16,
                                     31,     32,     255,    256,    1000,   1022,   1023,   1024,   8191,
                                     8192,   16383,  16384,  21845,  32767,  32768,  32769,  65534,  65535,
                                     0xA55A, 0xA55B, 0xFF00, 0x8001, 0x7FFE, 0xC000, 0x4000, 100,    500};

inline uint16_t Word(FuzzInput& in) {
  const uint8_t how = in.U8();
  if (how < 96) return kInteresting[how % std::size(kInteresting)];
  if (how < 160) return static_cast<uint16_t>(static_cast<int8_t>(in.U8()));  // small signed
  if (how < 200) return static_cast<uint16_t>(in.U8() * 4);                   // screen-sized
  return in.U16();
}

// A call: its operation, its arguments (a far pointer's data in `bytes`), and
// where Place lays it out in the host's block.
struct Call {
  const Operation* op = nullptr;
  ScriptArgs args;
  std::vector<std::vector<uint8_t>> bytes;  // the arguments' data, which args views
  PlacedCall placed;
};

struct Start {
  uint16_t magic = kMagicQuiet;
  std::optional<uint16_t> freeWanted;  // a number the largest free block is taken modulo (+ 1) of
};

inline Start DecodeStart(FuzzInput& in) {
  Start s;
  const uint8_t magicChoice = in.U8();
  s.magic = magicChoice % 3 == 0 ? kMagicQuiet : magicChoice % 3 == 1 ? kMagicColours : in.U16();
  if (in.U8() & 1) s.freeWanted = in.U16();
  return s;
}

// The next call: number arguments from the edges more often than chance
// would, data of a length the input gives (a bitmap may be long), outputs
// left to Place.
inline Call DecodeCall(FuzzInput& in) {
  Call c;
  c.op = &Operations()[in.U8() % kSlotCount];
  c.bytes.reserve(kMaxArgs);
  ScriptArg* args = c.args.ResizeForOverwrite(static_cast<size_t>(c.op->ArgCount()));
  for (int i = 0; i < c.op->ArgCount(); ++i) {
    const Arg kind = c.op->args[i].kind;
    args[i].kind = kind;
    if (!IsPointer(kind)) {
      args[i].word = Word(in);
    } else if (!IsOutput(kind)) {
      const size_t length = kind == Arg::Bitmap ? in.U16() % 4096 : in.U8();
      c.bytes.push_back(in.Bytes(length));
      args[i].data = c.bytes.back();
    }
  }
  c.placed = Place(*c.op, c.args);
  return c;
}

// Where the call's outputs lie on `m`, linear: [first, second).
inline std::vector<std::pair<uint32_t, uint32_t>> OutputRanges(const Machine& m, const Call& c) {
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  for (const PlacedCall::Output& out : c.placed.outputs) {
    const uint32_t at = Linear(FarPtr{m.hostSegment(), out.offset});
    ranges.push_back({at, at + 8});
  }
  return ranges;
}

// Limits the largest free block as the start asks, to at most `largest`
// paragraphs; false when the limit cannot be had.
inline bool LimitFreeMemory(Machine& m, const Start& s, uint16_t largest) {
  if (!s.freeWanted) return true;
  const uint16_t n = largest == 0 ? 0 : static_cast<uint16_t>(*s.freeWanted % (largest + 1));
  return m.dos().LimitLargestFree(n);
}

inline std::string Describe(const Call& c) {
  std::string s = c.op->name;
  for (uint16_t w : c.placed.words) s += " " + std::to_string(static_cast<int16_t>(w));
  return s;
}

}  // namespace vidi::fuzz
