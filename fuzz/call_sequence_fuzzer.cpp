// Loads a fresh driver and runs a sequence of host calls with arguments, host
// data and free memory taken from the input, through the far-call calling form.
// After every call it checks what must always hold:
//   - the stack moved by exactly the call's bytes and the call returned home;
//   - the board's decoder is idle and no word it delivered is left unread;
//   - every byte the driver wrote lies in its own blocks (zoom table, work
//     buffer, label buffer) or in the output records it was handed, so memory
//     outside them and the host data it read are unchanged;
//   - the DOS arena is intact.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/native_image.h"
#include "driver/memory.h"
#include "driver/operation_table.h"
#include "fuzz_input.h"
#include "host/machine.h"

namespace {

using namespace vidi;

constexpr int kMaxCalls = 12;
constexpr uint64_t kAccessBudget = 20'000;  // port accesses per call before the input is dropped

// Values that sit on the driver's edges, chosen by the input more often than
// chance would.
constexpr uint16_t kInteresting[] = {0,      1,      2,      3,      4,      7,      8,      15,     16,
                                     31,     32,     255,    256,    1000,   1022,   1023,   1024,   8191,
                                     8192,   16383,  16384,  21845,  32767,  32768,  32769,  65534,  65535,
                                     0xA55A, 0xA55B, 0xFF00, 0x8001, 0x7FFE, 0xC000, 0x4000, 100,    500};

[[noreturn]] void Fail(const std::string& what, const char* op) {
  std::fprintf(stderr, "call-sequence fuzzer: %s: %s\n", op, what.c_str());
  std::abort();
}

uint16_t Word(fuzz::FuzzInput& in) {
  const uint8_t how = in.U8();
  if (how < 96) return kInteresting[how % std::size(kInteresting)];
  if (how < 160) return static_cast<uint16_t>(static_cast<int8_t>(in.U8()));  // small signed
  if (how < 200) return static_cast<uint16_t>(in.U8() * 4);                   // screen-sized
  return in.U16();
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
  uint32_t label = Linear(FarPtr{static_cast<uint16_t>(m.imageSegment() + kCodeParagraphs), kLabelBufferOffset});
  allowed.push_back({label, label + kLabelBufferBytes});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  static Machine* const machine = new Machine;  // powered on afresh for every input
  Machine& m = *machine;
  m.Reset();
  m.guard().SetPollLimit(10'000);

  const uint8_t magicChoice = in.U8();
  const uint16_t magic = magicChoice % 3 == 0 ? kMagicQuiet : magicChoice % 3 == 1 ? kMagicColours : in.U16();
  FarCallResult hs = m.Handshake(magic);
  if (hs.stackMoved != 4 || !hs.returnedHome || hs.regs.ax != kDriverSize) Fail("handshake broke", "DriverEntry");
  if (in.U8() & 1) {
    const uint16_t largest = m.dos().LargestFree();
    const uint16_t want = in.U16();
    m.dos().LimitLargestFree(largest == 0 ? 0 : static_cast<uint16_t>(want % (largest + 1)));
  }

  HostMemory& mem = m.memory();
  const uint16_t seg = m.hostSegment();
  for (int call = 0; call < kMaxCalls && !in.Empty(); ++call) {
    const Operation& op = Operations()[in.U8() % kSlotCount];
    std::vector<uint16_t> words;
    std::vector<Range> allowed;
    uint16_t dataAt = kHostDataOffset;
    uint16_t outAt = kHostOutputOffset;
    for (int i = 0; i < op.ArgCount(); ++i) {
      const Arg kind = op.args[i].kind;
      if (!IsPointer(kind)) {
        words.push_back(Word(in));
        continue;
      }
      FarPtr at;
      if (IsOutput(kind)) {
        at = FarPtr{seg, outAt};
        allowed.push_back({Linear(at), Linear(at) + 8});
        outAt = static_cast<uint16_t>(outAt + 8);
      } else {
        // Host data: a length, then that many bytes (a bitmap may be long).
        const size_t length = kind == Arg::Bitmap ? in.U16() % 4096 : in.U8();
        std::vector<uint8_t> bytes = in.Bytes(length);
        at = FarPtr{seg, dataAt};
        for (size_t k = 0; k < bytes.size(); ++k) mem.Write8(Advance(at, static_cast<uint16_t>(k)), bytes[k]);
        dataAt = static_cast<uint16_t>(dataAt + bytes.size() + 1);
      }
      words.push_back(at.segment);
      words.push_back(at.offset);
    }

    AddBlocks(m, m.driver().state, allowed);
    if (std::getenv("VIDI_FUZZ_VERBOSE")) {  // to read back what a crashing input did
      std::fprintf(stderr, "%s", op.name);
      for (uint16_t w : words) std::fprintf(stderr, " %d", static_cast<int16_t>(w));
      std::fprintf(stderr, "\n");
    }
    m.guard().SetAccessBudget(kAccessBudget);
    std::vector<uint32_t> writes;
    FarCallResult r = m.FarCall(m.OperationAddress(op.slot), words, &writes);
    if (!r.gaveUp.empty()) return 0;  // an endless command stream, not a fault: drop the input
    AddBlocks(m, m.driver().state, allowed);

    if (r.outcome != CallOutcome::Done) Fail("no code at the slot's address", op.name);
    if (r.stackMoved != op.bytes || !r.returnedHome)
      Fail("stack moved by " + std::to_string(r.stackMoved) + " bytes", op.name);
    if (!m.board().DecoderIdle() || m.board().PendingReadWords() != 0)
      Fail("controller left out of step", op.name);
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
