// Runs each sequence of host calls on both back-ends, the native driver and the
// DOS image on the x86 CPU, and after every call compares what the host can see:
//   - the result (as far as it is defined), the output records, the bytes the
//     call removed from the stack and whether it returned home;
//   - the console output and every port access, in order;
//   - the driver's state record, its zoom table, work buffer and label buffer,
//     and the host's own block (less its stack, where the x86 image's entry
//     saves the host's registers);
//   - the places the call wrote (the x86 image's own variables and stack
//     aside), which must lie in the driver's blocks and the records it was
//     handed: the image wrote nothing outside its image, its stack and its blocks.
// The x86 back-end faults a call that does what a driver has no business doing,
// or that leaves less than 1 KiB of the image's stack for interrupts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/memory.h"
#include "fuzz_calls.h"

namespace {

using namespace vidi;

constexpr uint32_t kMaxArgumentWords = 9;
// Each call runs twice, once on the emulated CPU: a smaller budget of port
// accesses than the call-sequence target's keeps the run fast, and so does a
// budget of the emulated CPU's instructions for the whole input (not for each
// call: twelve calls near a call's budget took half a minute).
constexpr uint64_t kAccessBudget = 4'000;
constexpr uint64_t kInstructionBudget = 30'000'000;

[[noreturn]] void Fail(const std::string& what, const char* op) {
  std::fprintf(stderr, "differential fuzzer: %s: %s\n", op, what.c_str());
  std::abort();
}

struct Pair {
  Machine native;
  Machine x86;
  explicit Pair(std::shared_ptr<const DosExecutable> image) : x86(std::move(image)) {}
};

Pair& Machines() {
  static Pair* const pair = [] {
    std::string error;
    auto image = ReadDosExecutableFile(VIDI_DOS_IMAGE_PATH, &error);
    if (!image) {
      std::fprintf(stderr, "differential fuzzer: %s\n", error.c_str());
      std::exit(1);
    }
    return new Pair(image);
  }();
  return *pair;
}

std::vector<uint8_t> Bytes(const Machine& m, uint32_t linear, uint32_t n) {
  std::vector<uint8_t> b(n);
  for (uint32_t i = 0; i < n; ++i) b[i] = m.memory().At(linear + i);
  return b;
}

void Same(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const char* what, const char* op) {
  if (a == b) return;
  const size_t at = static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
  Fail(std::string(what) + " differs at byte " + std::to_string(at), op);
}

// The places written outside the label buffer, once each and in order.
std::vector<uint32_t> Places(std::vector<uint32_t> writes, const Machine& m) {
  const uint32_t label = Linear(m.LabelBuffer());
  std::erase_if(writes, [&](uint32_t a) { return a >= label && a < label + kLabelBufferBytes; });
  std::sort(writes.begin(), writes.end());
  writes.erase(std::unique(writes.begin(), writes.end()), writes.end());
  return writes;
}

void CompareAfterCall(Pair& p, const fuzz::Call& c, const CallResult& a, const CallResult& b,
                      const std::vector<uint32_t>& writesA, const std::vector<uint32_t>& writesB) {
  const char* op = c.op->name;
  if (b.fault == CallFault::CpuFault) Fail("the x86 back-end faulted: " + b.detail, op);
  if (a.fault != b.fault || a.stackMoved != b.stackMoved)
    Fail("the calls returned differently: " + FaultText(a) + " / " + FaultText(b), op);
  const bool resultsDiffer = (c.op->result == Result::Word && a.regs.ax != b.regs.ax) ||
                             (c.op->result == Result::Byte && (a.regs.ax & 0xFF) != (b.regs.ax & 0xFF)) ||
                             (c.op->result == Result::Far && (a.regs.ax != b.regs.ax || a.regs.dx != b.regs.dx));
  if (resultsDiffer) Fail("the results differ", op);
  if (p.native.dos().TakeConsoleOutput() != p.x86.dos().TakeConsoleOutput()) Fail("the console output differs", op);
  if (p.native.tap().Accesses() != p.x86.tap().Accesses()) Fail("the port accesses differ", op);
  p.native.tap().Clear();
  p.x86.tap().Clear();

  const DriverState s = p.native.State();
  if (!(s == p.x86.State())) Fail("the driver states differ", op);
  if (s.zoomTable != 0)
    Same(Bytes(p.native, Linear(FarPtr{s.zoomTable, 0}), 16u * s.zoomTableParagraphs),
         Bytes(p.x86, Linear(FarPtr{s.zoomTable, 0}), 16u * s.zoomTableParagraphs), "the zoom table", op);
  if (s.workBuffer.segment != 0)
    Same(Bytes(p.native, Linear(s.workBuffer), kWorkBufferBytes), Bytes(p.x86, Linear(s.workBuffer), kWorkBufferBytes),
         "the work buffer", op);
  Same(Bytes(p.native, Linear(p.native.LabelBuffer()), kLabelBufferBytes),
       Bytes(p.x86, Linear(p.x86.LabelBuffer()), kLabelBufferBytes), "the label buffer", op);
  // The host's block below the deepest its stack goes: the arguments, the return
  // address and the registers the x86 image's entry saves there.
  const uint32_t host = Linear(FarPtr{p.native.hostSegment(), 0});
  const uint32_t stackBytes = 2u * kMaxArgumentWords + 4 + kEntrySaveBytes;
  Same(Bytes(p.native, host, kHostStackTop - stackBytes), Bytes(p.x86, host, kHostStackTop - stackBytes),
       "the host's block", op);

  const std::vector<uint32_t> placesA = Places(writesA, p.native);
  if (placesA != Places(writesB, p.x86)) Fail("the calls wrote different places", op);
  std::vector<std::pair<uint32_t, uint32_t>> allowed = fuzz::OutputRanges(p.native, c);
  if (s.zoomTable != 0) allowed.push_back({Linear(FarPtr{s.zoomTable, 0}), Linear(FarPtr{s.zoomTable, 0}) + 16u * s.zoomTableParagraphs});
  if (s.workBuffer.segment != 0) allowed.push_back({Linear(s.workBuffer), Linear(s.workBuffer) + kWorkBufferBytes});
  for (uint32_t a : placesA) {
    bool ok = false;
    for (const auto& [begin, end] : allowed) ok = ok || (a >= begin && a < end);
    if (!ok) Fail("wrote outside its image, its stack and its blocks at linear " + std::to_string(a), op);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  Pair& p = Machines();
  Machine* both[] = {&p.native, &p.x86};
  for (Machine* m : both) {
    m->Reset();
    m->guard().SetPollLimit(10'000);
    m->SetInstructionBudget(kInstructionBudget);
    m->tap().SetRecording(true);
  }

  const fuzz::Start start = fuzz::DecodeStart(in);
  const CallResult hsA = p.native.Handshake(start.magic);
  const CallResult hsB = p.x86.Handshake(start.magic);
  if (hsB.fault == CallFault::CpuFault) Fail("the x86 back-end faulted: " + hsB.detail, "DriverEntry");
  if (hsA.stackMoved != hsB.stackMoved || p.native.tap().Accesses() != p.x86.tap().Accesses() ||
      p.native.dos().TakeConsoleOutput() != p.x86.dos().TakeConsoleOutput())
    Fail("the handshakes differ", "DriverEntry");
  // The images' blocks, and so free memory, differ in size: limit both to what
  // the native machine has, and the driver's blocks lie at the same places.
  const uint16_t largest = std::min(p.native.dos().LargestFree(), p.x86.dos().LargestFree());
  if (!fuzz::LimitFreeMemory(p.native, start, largest) || !fuzz::LimitFreeMemory(p.x86, start, largest)) return 0;

  uint64_t instructionsLeft = kInstructionBudget;
  for (int call = 0; call < fuzz::kMaxCalls && !in.Empty() && instructionsLeft != 0; ++call) {
    const fuzz::Call c = fuzz::DecodeCall(in);
    p.x86.SetInstructionBudget(instructionsLeft);
    if (std::getenv("VIDI_FUZZ_VERBOSE")) std::fprintf(stderr, "%s\n", fuzz::Describe(c).c_str());
    CallResult r[2];
    std::vector<uint32_t> writes[2];
    for (int i = 0; i < 2; ++i) {
      Machine& m = *both[i];
      m.guard().SetAccessBudget(kAccessBudget);
      r[i] = m.Invoke(c.placed, &writes[i]);
    }
    if (r[0].fault == CallFault::GaveUp || r[1].fault == CallFault::GaveUp) {
      if (r[0].fault != r[1].fault || r[0].detail != r[1].detail)
        Fail("only one back-end gave up: " + FaultText(r[0]) + " / " + FaultText(r[1]), c.op->name);
      return 0;  // an endless command stream, not a fault: drop the input
    }
    // A call the native driver finished but the emulated CPU could not within
    // what is left of the budget is work too heavy to fuzz at this speed (the
    // widest traces with round ends of radius 16383 are): the rest is dropped
    // like an endless command stream.
    if (r[1].outOfInstructions) break;
    instructionsLeft -= std::min(instructionsLeft, r[1].instructions);
    CompareAfterCall(p, c, r[0], r[1], writes[0], writes[1]);
  }
  // The deepest any call went, a dropped one too: room must remain for interrupts.
  if (p.x86.DeepestStackUse() + kInterruptStackRoom > p.x86.StackBytes())
    Fail("the image's stack was used " + std::to_string(p.x86.DeepestStackUse()) + " bytes deep", "the sequence");
  return 0;
}
