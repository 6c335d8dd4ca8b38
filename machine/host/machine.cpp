#include "host/machine.h"

#include <stdexcept>

namespace vidi {

Machine::Machine() : dos_(memory_), guard_(board_), ports_(guard_) { Reset(); }

void Machine::Reset() {
  memory_.Clear();
  dos_.Reset();
  board_.PowerOn();
  guard_.Reset();
  ports_.Clear();
  DosResult host = dos_.Allocate(kHostProgramParagraphs);
  if (!host.ok()) throw std::runtime_error("no memory for the host program");
  hostSegment_ = host.value;
  dos_.SetCurrentPsp(hostSegment_);
  LoadDriver();
}

void Machine::LoadDriver() {
  DosResult block = dos_.Allocate(kLoadBlockParagraphs);
  if (!block.ok()) throw std::runtime_error("no memory to load the driver");
  imageSegment_ = block.value;
  DriverImage image = BuildDriverImage();
  const uint32_t base = Linear(FarPtr{imageSegment_, 0});
  for (size_t i = 0; i < image.bytes.size(); ++i) memory_.At(base + static_cast<uint32_t>(i)) = image.bytes[i];
  for (uint16_t at : image.relocations) {
    FarPtr word{imageSegment_, at};
    memory_.Write16(word, static_cast<uint16_t>(memory_.Read16(word) + imageSegment_));
  }
  driver_ = std::make_unique<Driver>(Platform{memory_, dos_, ports_});
}

FarCallResult Machine::FarCall(FarPtr target, std::span<const uint16_t> words, std::vector<uint32_t>* writes) {
  FarCallResult result;
  Registers& r = result.regs;
  r.ss = hostSegment_;
  r.sp = kHostStackTop;
  auto push = [&](uint16_t w) {
    r.sp = static_cast<uint16_t>(r.sp - 2);
    memory_.Write16(FarPtr{r.ss, r.sp}, w);
  };
  for (uint16_t w : words) push(w);
  const uint16_t spAtCall = r.sp;
  push(hostSegment_);  // the far call pushes CS, then IP
  push(kHostReturnOffset);
  r.cs = target.segment;
  r.ip = target.offset;

  if (target.segment != imageSegment_) {
    result.outcome = CallOutcome::NoCode;
  } else {
    memory_.AttachWriteLog(writes);
    try {
      result.outcome = ExecuteFarCall(*driver_, r);
    } catch (const PortsGaveUp& e) {
      result.gaveUp = e.what();  // the call never returned; the stack stays as it was
    }
    memory_.AttachWriteLog(nullptr);
    if (!result.gaveUp.empty()) return result;
  }
  if (result.outcome == CallOutcome::NoCode) {
    r.sp = spAtCall;
    return result;
  }
  result.stackMoved = r.sp - spAtCall;
  result.returnedHome = r.cs == hostSegment_ && r.ip == kHostReturnOffset;
  return result;
}

FarCallResult Machine::Handshake(uint16_t magic, std::vector<uint32_t>* writes) {
  memory_.Write16(Advance(hostBlock(), kHostBlockMagic), magic);
  const uint16_t words[] = {hostBlock().segment, hostBlock().offset};
  return FarCall(FarPtr{imageSegment_, kEntryJumpOffset}, words, writes);
}

FarPtr Machine::OperationAddress(int slot) const {
  FarPtr table = memory_.ReadFar(Advance(hostBlock(), kHostBlockOperations));
  return FarPtr{table.segment, memory_.Read16(Advance(table, static_cast<uint16_t>(2 * slot)))};
}

}  // namespace vidi
