// One host call of the driver, made in two steps that every caller shares
// (the session, vidi pack and its reference replay, the fuzz targets): Place
// lays the call out in the host program's segment, and Machine::Invoke puts
// it there, far-calls it on either back-end and judges how it ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "driver/calling_form.h"
#include "driver/operation_table.h"
#include "host/fixed_vector.h"
#include "host/call_list.h"
#include "platform/far_ptr.h"

namespace vidi {

// A call laid out in the host program's segment, the segment itself left
// out: the words are pushed as they are but for those marked in
// segmentWords, which get the segment. `vidi pack` writes this layout for
// REPLAY.COM, which adds its own work segment.
struct PlacedCall {
  // Without initialisers, as Output: a call's vectors of them cost nothing
  // until they are filled.
  struct Data {
    uint16_t offset;       // in the host's segment
    uint32_t size;         // the bytes placed there before the call
    const uint8_t* bytes;
    std::span<const uint8_t> Bytes() const { return {bytes, size}; }
  };
  struct Output {
    uint16_t offset;  // in the host's segment
    uint8_t bytes;    // what the call may write there
    bool zeroFirst;   // an output argument, zeroed before the call; the HostBlock is not
    Arg kind;         // the argument's kind, and its index in the operation's list
    uint8_t arg;
  };

  const Operation* op = nullptr;  // an operation, reached through its slot, or DriverEntry, at image offset 0
  FixedVector<uint16_t, 2 * kMaxArgs> words;  // in the order they are pushed
  uint16_t segmentWords = 0;                  // bit i: words[i] is a far pointer's segment
  FixedVector<Data, kMaxArgs> data;           // strings, dot lists, bitmaps from kHostDataOffset on
  FixedVector<Output, kMaxArgs> outputs;      // the output arguments and the HostBlock, in argument order
  bool hostBlock = false;  // the HostBlock at kHostBlockOffset gets `magic` before the call
  uint16_t magic = 0;

  // What the call must remove from the stack: every word pushed.
  int StackBytes() const { return static_cast<int>(2 * words.size()); }
};

// The call of `op` with these arguments (one per table argument): output
// records from kHostOutputOffset on, 8 bytes each, and data from
// kHostDataOffset on, each block at an even offset.
PlacedCall Place(const Operation& op, const ScriptArgs& args);
// DriverEntry with `magic` in the HostBlock.
PlacedCall PlaceHandshake(uint16_t magic);

// How a call ended, worst first.
enum class CallFault : uint8_t {
  None,
  GaveUp,         // the guard gave up on a stalled board, or the host stopped the call
  CpuFault,       // the x86 back-end stopped the call: the driver did what it has no business doing
  NoCode,         // no driver code at the address called
  StackMismatch,  // the call removed other than its words from the stack, or did not return to the host
  DecoderBusy,    // the call left the controller in the middle of a command
};

struct CallResult {
  CallFault fault = CallFault::None;
  std::string detail;  // GaveUp, CpuFault: what stopped the call
  FarPtr target;       // the address called
  Registers regs;      // after the call: AX and DX hold its result
  int stackMoved = 0;  // bytes SP moved from the call to the return
  int stackBytes = 0;  // ... and what it had to move
  bool returnedHome = true;  // CS:IP after the return is the host's return address
  bool outOfInstructions = false;  // x86: the fault is one of the call's instruction limits
  uint64_t instructions = 0;       // x86: the instructions the call ran

  bool Done() const { return fault == CallFault::None; }
  // Whether it came back as a call does, its results there to read: done,
  // or done but for the controller's state.
  bool Returned() const { return fault == CallFault::None || fault == CallFault::DecoderBusy; }
};

// What went wrong, as vidi says it; empty when nothing did.
std::string FaultText(const CallResult& result);

}  // namespace vidi
