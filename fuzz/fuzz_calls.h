// Host calls decoded from a fuzzer's input, shared by the call-sequence and the
// differential targets (and their seed corpus): the handshake magic, an
// optional limit on free memory, then calls of operation, argument words and
// host data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/image.h"
#include "driver/operation_table.h"
#include "fuzz_input.h"
#include "host/machine.h"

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

struct HostData {
  FarPtr at;
  std::vector<uint8_t> bytes;
};

struct Output {
  FarPtr at;  // 8 bytes the driver may write
};

struct Call {
  const Operation* op = nullptr;
  std::vector<uint16_t> words;  // in push order
  std::vector<HostData> data;   // what the host places before the call
  std::vector<Output> outputs;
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

// The next call, with its pointer arguments in the host's block at `hostSegment`.
inline Call DecodeCall(FuzzInput& in, uint16_t hostSegment) {
  Call c;
  c.op = &Operations()[in.U8() % kSlotCount];
  uint16_t dataAt = kHostDataOffset;
  uint16_t outAt = kHostOutputOffset;
  for (int i = 0; i < c.op->ArgCount(); ++i) {
    const Arg kind = c.op->args[i].kind;
    if (!IsPointer(kind)) {
      c.words.push_back(Word(in));
      continue;
    }
    FarPtr at;
    if (IsOutput(kind)) {
      at = FarPtr{hostSegment, outAt};
      c.outputs.push_back({at});
      outAt = static_cast<uint16_t>(outAt + 8);
    } else {
      // Host data: a length, then that many bytes (a bitmap may be long).
      const size_t length = kind == Arg::Bitmap ? in.U16() % 4096 : in.U8();
      at = FarPtr{hostSegment, dataAt};
      c.data.push_back({at, in.Bytes(length)});
      dataAt = static_cast<uint16_t>(dataAt + c.data.back().bytes.size() + 1);
    }
    c.words.push_back(at.segment);
    c.words.push_back(at.offset);
  }
  return c;
}

// Limits the largest free block as the start asks, to at most `largest`
// paragraphs; false when the limit cannot be had.
inline bool LimitFreeMemory(Machine& m, const Start& s, uint16_t largest) {
  if (!s.freeWanted) return true;
  const uint16_t n = largest == 0 ? 0 : static_cast<uint16_t>(*s.freeWanted % (largest + 1));
  return m.dos().LimitLargestFree(n);
}

inline void PlaceData(Machine& m, const Call& c) {
  for (const HostData& d : c.data)
    for (size_t k = 0; k < d.bytes.size(); ++k)
      m.memory().Write8(Advance(d.at, static_cast<uint16_t>(k)), d.bytes[k]);
}

inline std::string Describe(const Call& c) {
  std::string s = c.op->name;
  for (uint16_t w : c.words) s += " " + std::to_string(static_cast<int16_t>(w));
  return s;
}

}  // namespace vidi::fuzz
