// Loads a fresh driver and runs a sequence of host calls with arguments, host
// data and free memory taken from the input, through the far-call calling form.
// After every call it checks what must always hold:
//   - the call was done (Machine::Invoke): the stack moved by exactly the
//     call's bytes, the call returned home, and the board's decoder is idle
//     (so no word it delivered is left unread);
//   - every byte the driver wrote lies in its own blocks (zoom table, work
//     buffer, label buffer) or in the output records it was handed, so memory
//     outside them and the host data it read are unchanged;
//   - the DOS arena is intact.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/memory.h"
#include "driver/native_image.h"
#include "fuzz_calls.h"

namespace {

using namespace vidi;

[[noreturn]] void Fail(const std::string& what, const char* op) {
  std::fprintf(stderr, "call-sequence fuzzer: %s: %s\n", op, what.c_str());
  std::abort();
}

struct Range {
  uint32_t begin, end;
  bool Holds(uint32_t a) const { return a >= begin && a < end; }
};

void AddBlocks(const Machine& m, const DriverState& s, std::vector<Range>& allowed) {
  if (s.zoomTable != 0) {
    uint32_t start = Linear(FarPtr{s.zoomTable, 0});
    allowed.push_back({start, start + 16u * s.zoomTableParagraphs});
  }
  if (s.workBuffer.segment != 0) {
    uint32_t start = Linear(FarPtr{s.workBuffer.segment, 0});
    allowed.push_back({start, start + kWorkBufferBytes});
  }
  const uint32_t label = Linear(m.LabelBuffer());
  allowed.push_back({label, label + kLabelBufferBytes});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  static Machine* const machine = new Machine;  // powered on afresh for every input
  Machine& m = *machine;
  m.Reset();
  m.guard().SetPollLimit(10'000);

  const fuzz::Start start = fuzz::DecodeStart(in);
  const CallResult hs = m.Handshake(start.magic);
  fuzz::LimitFreeMemory(m, start, m.dos().LargestFree());
  if (!hs.Done() || hs.regs.ax != kDriverSize) Fail("handshake broke: " + FaultText(hs), "DriverEntry");

  for (int call = 0; call < fuzz::kMaxCalls && !in.Empty(); ++call) {
    const fuzz::Call c = fuzz::DecodeCall(in);
    const Operation& op = *c.op;
    std::vector<Range> allowed;
    for (const auto& [begin, end] : fuzz::OutputRanges(m, c)) allowed.push_back({begin, end});
    AddBlocks(m, m.State(), allowed);
    if (std::getenv("VIDI_FUZZ_VERBOSE")) std::fprintf(stderr, "%s\n", fuzz::Describe(c).c_str());
    m.guard().SetAccessBudget(fuzz::kAccessBudget);
    std::vector<uint32_t> writes;
    const CallResult r = m.Invoke(c.placed, &writes);
    if (r.fault == CallFault::GaveUp) return 0;  // an endless command stream, not a fault: drop the input
    AddBlocks(m, m.State(), allowed);

    // No code, the stack moved wrongly, the controller left in a command.
    if (!r.Done()) Fail(FaultText(r), op.name);
    for (uint32_t a : writes) {
      bool ok = false;
      for (const Range& range : allowed) ok = ok || range.Holds(a);
      if (!ok) {
        char where[16];
        std::snprintf(where, sizeof where, "%05X", a);
        Fail(std::string("wrote outside its blocks at linear ") + where, op.name);
      }
    }
    if (!m.dos().ChainIntact()) Fail("DOS arena damaged", op.name);
  }
  return 0;
}
