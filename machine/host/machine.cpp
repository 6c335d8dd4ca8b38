#include "host/machine.h"

#include <cstddef>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "driver/bytes.h"

namespace vidi {
namespace {

constexpr uint8_t kHlt = 0xF4;

}  // namespace

std::shared_ptr<const DosExecutable> ReadDosExecutableFile(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<const DosExecutable> {
    if (error) *error = why;
    return nullptr;
  };
  // Read as a stream, whatever the file is (a pipe serves), but never more
  // than a driver image can take: the bytes past that are not part of one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("cannot read " + path + ": " + std::strerror(errno));
  std::vector<uint8_t> bytes(kMaxDriverFileBytes);
  size_t got = 0;
  int why = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) why = errno;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (why != 0) return fail("cannot read " + path + ": " + std::strerror(why));
  bytes.resize(got);
  std::string problem;
  std::optional<DosExecutable> exe = ReadDosExecutable(bytes, &problem);
  if (!exe) return fail(path + ": " + problem);
  return std::make_shared<const DosExecutable>(std::move(*exe));
}

Machine::Machine() : Machine(nullptr) {}

Board& Machine::board() {
  if (plugin_) throw std::logic_error("the machine's board is the plug-in " + plugin_->plugin().Name());
  return board_;
}

std::vector<uint8_t> Machine::Picture() const { return plugin_ ? plugin_->Picture() : board_.Picture(); }

bool Machine::Counters(BoardCounters& counters) const {
  if (plugin_) return plugin_->Counters(counters);
  counters = board_.Counters();
  return true;
}

// The guard sees an access before the board does, and stops it when it must;
// the tap and the capture record it after, as the board answered.
Machine::Machine(std::shared_ptr<const DosExecutable> image, std::shared_ptr<const BoardPlugin> board)
    : dos_(memory_),
      plugin_(board ? std::make_unique<PluginBoard>(std::move(board)) : nullptr),
      framer_(plugin_ ? std::make_unique<CommandFramer>() : nullptr),
      tap_(kDataPortLow),
      bus_(kDataPortLow, plugin_ ? static_cast<BusDevice&>(*plugin_) : board_),
      image_(std::move(image)) {
  bus_.Attach(guard_);
  bus_.Attach(tap_);
  bus_.Attach(capture_);
  if (framer_) bus_.Attach(*framer_);
  // A plug-in is told of time as vidi's captures time a run: 1 µs an access.
  if (plugin_) plugin_->SetAccessTime(1);
  bus_.SetPulse(&pulse_);
  if (image_) cpu_ = std::make_unique<X86Cpu>(memory_, bus_, dos_, pulse_);
  Reset();
}

void Machine::Reset() {
  memory_.Clear();
  deepestStackUse_ = 0;
  longestIdle_ = 0;
  dos_.Reset();
  board_.PowerOn();
  if (plugin_) {
    plugin_->PowerOn();
    framer_->Reset();
  }
  guard_.Reset();
  tap_.Clear();
  table_ = FarPtr{};
  DosResult host = dos_.Allocate(kHostProgramParagraphs);
  if (!host.ok()) throw std::runtime_error("no memory for the host program");
  hostSegment_ = host.value;
  if (Linear(FarPtr{hostSegment_, 0}) + 0x10000 > HostMemory::kSize)
    throw std::logic_error("the host program's segment crosses the end of memory");
  dos_.SetCurrentPsp(hostSegment_);
  memory_.At(Linear(FarPtr{hostSegment_, kHostReturnOffset})) = kHlt;
  LoadDriver();
}

// Loads the image as a DOS host loads a driver: into a block of its own, whose
// first paragraph is the image's first byte, with the relocations applied.
void Machine::LoadDriver() {
  DriverImage native;
  const std::vector<uint8_t>* bytes = nullptr;
  std::vector<uint32_t> relocations;
  uint32_t paragraphs = kLoadBlockParagraphs;
  if (image_) {
    bytes = &image_->image;
    relocations = image_->relocations;
    const uint32_t needed = (image_->image.size() + 15) / 16 + image_->minExtraParagraphs;
    if (needed > paragraphs) paragraphs = needed;
  } else {
    native = BuildDriverImage();
    bytes = &native.bytes;
    relocations.assign(native.relocations.begin(), native.relocations.end());
  }
  DosResult block = dos_.Allocate(static_cast<uint16_t>(paragraphs));
  if (!block.ok()) throw std::runtime_error("no memory to load the driver");
  imageSegment_ = block.value;
  const uint32_t base = ImageStart();
  for (size_t i = 0; i < bytes->size(); ++i) memory_.At(base + static_cast<uint32_t>(i)) = (*bytes)[i];
  for (uint32_t at : relocations) {
    const uint32_t word = base + at;
    const uint16_t v = static_cast<uint16_t>((memory_.At(word) | memory_.At(word + 1) << 8) + imageSegment_);
    memory_.At(word) = static_cast<uint8_t>(v);
    memory_.At(word + 1) = static_cast<uint8_t>(v >> 8);
  }
  if (image_) {
    driver_.reset();
    if (image_->map) cpu_->WatchStack(base + image_->map->stackBottom, base + image_->map->stackTop);
  } else {
    driver_ = std::make_unique<Driver>(Platform{memory_, dos_, bus_});
  }
}

Driver& Machine::driver() {
  if (!driver_) throw std::logic_error("the x86 back-end has no C++ driver");
  return *driver_;
}

DriverState Machine::State() const {
  if (driver_) return driver_->state;
  if (!image_->map) throw std::logic_error("the image has no map of its state");
  DriverState s;
  for (size_t i = 0; i < sizeof s; ++i)
    reinterpret_cast<unsigned char*>(&s)[i] = memory_.At(ImageStart() + image_->map->state + static_cast<uint32_t>(i));
  return s;
}

ClipWindow Machine::Window() const {
  if (driver_) return driver_->state.clipWindow;
  if (!image_->map) throw std::logic_error("the image has no map of its state");
  const uint32_t at = ImageStart() + image_->map->state + static_cast<uint32_t>(offsetof(DriverState, clipWindow));
  ClipWindow w;
  for (size_t i = 0; i < sizeof w; ++i) reinterpret_cast<unsigned char*>(&w)[i] = memory_.At(at + static_cast<uint32_t>(i));
  return w;
}

uint32_t Machine::ImageBytes() const { return image_ ? static_cast<uint32_t>(image_->image.size()) : kImageBytes; }

uint32_t Machine::CodeBytes() const {
  if (!image_) return kCodeBytes;
  return image_->map ? image_->map->codeBytes : ImageBytes();
}

FarPtr Machine::LabelBuffer() const {
  if (driver_) return LabelBufferAddress(*driver_);
  if (!image_->map) throw std::logic_error("the image has no map of its label buffer");
  return FarPtr{imageSegment_, image_->map->labelBuffer};
}

uint32_t Machine::StackBytes() const {
  return image_ && image_->map ? image_->map->stackTop - image_->map->stackBottom : 0;
}


// Runs the far call the registers describe, to its return or its fault.
void Machine::Run(CallResult& result) {
  if (!driver_) return RunImage(result);
  try {
    if (ExecuteFarCall(*driver_, result.regs) == CallOutcome::NoCode) result.fault = CallFault::NoCode;
  } catch (const PortsGaveUp& e) {
    result.fault = CallFault::GaveUp;  // the call never returned
    result.detail = e.what();
  }
}

void Machine::RunImage(CallResult& result) {
  Registers& r = result.regs;
  CpuRun run = cpu_->Run(r, FarPtr{hostSegment_, kHostReturnOffset}, limits_);
  if (run.longestIdle > longestIdle_) longestIdle_ = run.longestIdle;
  result.outOfInstructions = run.outOfInstructions;
  result.instructions = run.instructions;
  if (run.stackUse > deepestStackUse_) deepestStackUse_ = run.stackUse;
  if (!run.portsGaveUp.empty()) {
    result.fault = CallFault::GaveUp;
    result.detail = std::move(run.portsGaveUp);
  } else if (!run.fault.empty()) {
    result.fault = CallFault::CpuFault;
    result.detail = std::move(run.fault);
  } else if (image_->map && run.stackUse + kInterruptStackRoom > StackBytes()) {
    result.fault = CallFault::CpuFault;
    result.detail = "the call used " + std::to_string(run.stackUse) + " bytes of the image's " +
                    std::to_string(StackBytes()) + "-byte stack, leaving less than " +
                    std::to_string(kInterruptStackRoom) + " for interrupts";
  }
  // The host's far call pushed its return address; the CPU's RETF popped it.
  if (run.halted) r.ip = kHostReturnOffset;
}

FarCallResult Machine::FarCall(FarPtr target, std::span<const uint16_t> words, std::vector<uint32_t>* writes) {
  CallResult call;
  Enter(target, words, 0, writes, call);
  FarCallResult result;
  result.outcome = call.fault == CallFault::NoCode ? CallOutcome::NoCode : CallOutcome::Done;
  result.regs = call.regs;
  result.stackMoved = call.stackMoved;
  result.returnedHome = call.returnedHome;
  if (call.fault == CallFault::GaveUp) result.gaveUp = call.detail;
  if (call.fault == CallFault::CpuFault) result.fault = call.detail;
  result.outOfInstructions = call.outOfInstructions;
  result.instructions = call.instructions;
  return result;
}

void Machine::Enter(FarPtr target, std::span<const uint16_t> words, uint16_t segmentWords,
                    std::vector<uint32_t>* writes, CallResult& result) {
  Registers& r = result.regs;
  r.ss = hostSegment_;
  // The host's stack segment lies within the 1 MiB (Reset sees to it), so a
  // word pushed has its two bytes side by side at the stack's base + SP, SP
  // wrapping inside the segment. SP and the base are held here, not read
  // again after every word stored.
  uint8_t* const stack = &memory_.At(Linear(FarPtr{r.ss, 0}));
  uint16_t sp = kHostStackTop;
  auto push = [&](uint16_t w) {
    sp = static_cast<uint16_t>(sp - 2);
    Store16(stack + sp, w);
  };
  if (segmentWords == 0) {  // the usual call: words alone
    for (const uint16_t w : words) push(w);
  } else {
    for (size_t i = 0; i < words.size(); ++i) push((segmentWords >> i) & 1 ? hostSegment_ : words[i]);
  }
  const uint16_t spAtCall = sp;
  push(hostSegment_);  // the far call pushes CS, then IP
  push(kHostReturnOffset);
  r.sp = sp;
  r.cs = target.segment;
  r.ip = target.offset;

  if (target.segment != imageSegment_) {
    result.fault = CallFault::NoCode;
    r.sp = spAtCall;
    return;
  }
  memory_.AttachWriteLog(writes);
  Run(result);
  memory_.AttachWriteLog(nullptr);
  if (writes && image_) DropImageOwnWrites(*writes, spAtCall);
  if (result.fault == CallFault::NoCode) r.sp = spAtCall;
  if (result.fault != CallFault::None) return;  // the call never returned, or never began
  result.stackMoved = r.sp - spAtCall;
  result.returnedHome = r.cs == hostSegment_ && r.ip == kHostReturnOffset;
}

void Machine::DropImageOwnWrites(std::vector<uint32_t>& writes, uint16_t spAtCall) const {
  const uint32_t dataStart = ImageStart() + CodeBytes();
  const uint32_t dataEnd = ImageStart() + ImageBytes();
  const uint32_t label = image_->map ? Linear(LabelBuffer()) : dataEnd;
  const uint32_t savedEnd = Linear(FarPtr{hostSegment_, static_cast<uint16_t>(spAtCall - 4)});
  const uint32_t savedStart = savedEnd - kEntrySaveBytes;
  std::erase_if(writes, [&](uint32_t a) {
    const bool ownVariable = a >= dataStart && a < dataEnd && !(a >= label && a < label + kLabelBufferBytes);
    return ownVariable || (a >= savedStart && a < savedEnd);
  });
}

void Machine::PlaceMemory(const PlacedCall& call) {
  const uint16_t seg = hostSegment_;
  for (const PlacedCall::Data& data : call.data) {
    const FarPtr at{seg, data.offset};
    for (uint32_t k = 0; k < data.size; ++k) memory_.Write8(Advance(at, static_cast<uint16_t>(k)), data.bytes[k]);
  }
  for (const PlacedCall::Output& out : call.outputs)
    if (out.zeroFirst)
      for (int k = 0; k < out.bytes; ++k) memory_.Write8(FarPtr{seg, static_cast<uint16_t>(out.offset + k)}, 0);
  if (call.hostBlock) memory_.Write16(Advance(hostBlock(), kHostBlockMagic), call.magic);
}

CallResult Machine::Invoke(const PlacedCall& call, std::vector<uint32_t>* writes) {
  const uint16_t seg = hostSegment_;
  if (!call.data.empty() || !call.outputs.empty() || call.hostBlock) PlaceMemory(call);

  // The words are pushed from the call as they are, and the registers and how
  // the call ended kept in the result, not copied there after the call.
  CallResult result;
  const bool handshake = !call.op->HasSlot();
  result.target = handshake ? FarPtr{imageSegment_, kEntryJumpOffset} : OperationAddress(call.op->slot);
  Enter(result.target, std::span<const uint16_t>(call.words.data(), call.words.size()), call.segmentWords, writes,
        result);
  result.stackBytes = call.StackBytes();
  if (result.fault != CallFault::None) {
    // GaveUp, CpuFault or NoCode: nothing more to judge
  } else if (result.stackMoved != result.stackBytes || !result.returnedHome) {
    result.fault = CallFault::StackMismatch;
  } else if (framer_ ? !framer_->Idle() : !board_.DecoderIdle()) {
    result.fault = CallFault::DecoderBusy;
  }
  // The table the host calls through from now on, from the HostBlock it handed over.
  if (handshake && call.words.size() == 2)
    table_ = memory_.ReadFar(
        Advance(FarPtr{(call.segmentWords & 1) != 0 ? seg : call.words[0], call.words[1]}, kHostBlockOperations));
  return result;
}

FarPtr Machine::OperationAddress(int slot) const {
  return FarPtr{table_.segment, memory_.Read16(Advance(table_, static_cast<uint16_t>(2 * slot)))};
}

}  // namespace vidi
