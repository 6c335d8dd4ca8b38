// The emulated machine: host memory, the DOS arena and console, the VIDI board on
// its three ports, and the host program that loads the driver and far-calls it.
//
// The driver runs on one of two back-ends. The native one loads the native
// build's image and runs the driver's C++ code for each far call. The x86 one
// loads a DOS executable of the driver (VIDI.EXE) as a DOS host does and runs
// its machine code on an emulated x86 CPU. Both share everything else: the
// memory, the DOS, the bus and the board on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "board/board.h"
#include "driver/driver.h"
#include "driver/native_image.h"
#include "host/dos_executable.h"
#include "host/host_call.h"
#include "bus/capture_observer.h"
#include "bus/command_framer.h"
#include "bus/io_bus.h"
#include "bus/plugin_board.h"
#include "bus/port_guard.h"
#include "bus/port_tap.h"
#include "bus/pulse.h"
#include "host/x86_cpu.h"
#include "platform/emulated/emulated_dos.h"

namespace vidi {

// Where the host program keeps things inside its own DOS block.
constexpr uint16_t kHostProgramParagraphs = 0x1000;  // 64 KiB: PSP, records, data, stack
constexpr uint16_t kHostBlockOffset = 0x0100;        // the HostBlock of the handshake
constexpr uint16_t kHostOutputOffset = 0x0200;       // words and records the driver writes
constexpr uint16_t kHostOutputBytes = 0x0100;
constexpr uint16_t kHostDataOffset = 0x0400;         // strings, dot lists, bitmaps
constexpr uint16_t kHostDataBytes = 0x8000;
constexpr uint16_t kHostStackTop = 0xFFF0;
constexpr uint16_t kHostReturnOffset = 0x0300;       // where the host's far calls return to: a HLT
constexpr uint16_t kLoadBlockParagraphs = 0x0800;    // the least block the driver image is loaded into

// Instructions a call on the x86 back-end may run in a row without a port
// access or a DOS call before it counts as hung. The driver's longest such
// stretch in the tests and examples is far shorter (docs/limits.md); this many
// take well under a second on the emulated CPU.
constexpr uint64_t kDefaultIdleLimit = 10'000'000;
// Port accesses and DOS calls between two moments of a host's pulse.
constexpr uint32_t kPulseTicks = 4096;
// What the DOS image's entry saves on the host's stack below the return address:
// its stub's return and slot word, eight 32-bit registers and four segment
// registers.
constexpr uint16_t kEntrySaveBytes = 44;
// What a call on the x86 back-end must leave unused of the image's own stack:
// room for the hardware interrupts that run on it while the driver does.
constexpr uint32_t kInterruptStackRoom = 1024;

struct FarCallResult {
  CallOutcome outcome = CallOutcome::Done;
  Registers regs;
  int stackMoved = 0;       // bytes SP moved from the call to the return
  bool returnedHome = true; // CS:IP after the return is the host's return address
  std::string gaveUp;       // why the port guard stopped the call, if it did
  std::string fault;        // what the x86 CPU stopped the call for, if it did
  bool outOfInstructions = false;  // ... which was one of the call's instruction limits
  uint64_t instructions = 0;       // x86 back-end: the instructions the call ran
};

// Reads a DOS executable file; nothing, with the reason in `error`, when it
// cannot be read or is not one.
std::shared_ptr<const DosExecutable> ReadDosExecutableFile(const std::string& path, std::string* error);

class Machine {
 public:
  // The native back-end.
  Machine();
  // The x86 back-end, running `image` (none: the native one); with `board`, a
  // board plug-in of its making stands on the bus in place of our board.
  explicit Machine(std::shared_ptr<const DosExecutable> image, std::shared_ptr<const BoardPlugin> board = nullptr);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  HostMemory& memory() { return memory_; }
  const HostMemory& memory() const { return memory_; }
  EmulatedDos& dos() { return dos_; }
  // Our board; a machine with a board plug-in has none (throws).
  Board& board();
  const Board& board() const { return const_cast<Machine*>(this)->board(); }
  // The board plug-in's board, or null when the board is ours.
  PluginBoard* pluginBoard() { return plugin_.get(); }
  // Whichever board is on the bus: its picture (rows, row 0 first) and its
  // counters (false when a plug-in keeps none).
  std::vector<uint8_t> Picture() const;
  bool Counters(BoardCounters& counters) const;
  // The commands a plug-in's board took, framed from the bus: only a machine
  // with a plug-in has them (our board tells its own, Board::SetCommandObserver).
  CommandFramer* framer() { return framer_.get(); }
  // The driver's ports (and the x86 CPU's), with the guard, the tap and the capture on them.
  IoBus& bus() { return bus_; }
  PortGuard& guard() { return guard_; }
  PortTap& tap() { return tap_; }
  CaptureObserver& capture() { return capture_; }

  bool RunsImage() const { return image_ != nullptr; }
  // The native back-end's driver; the x86 back-end has none in C++ (throws).
  Driver& driver();
  // The driver's state record: the native driver's own, or read from the image.
  DriverState State() const;
  // Its clip window alone, read as quickly.
  ClipWindow Window() const;
  // The linear extent of the loaded image, and the address of its LabelBuffer.
  uint32_t ImageStart() const { return Linear(FarPtr{imageSegment_, 0}); }
  uint32_t ImageBytes() const;
  uint32_t CodeBytes() const;  // the code part at the image's start
  FarPtr LabelBuffer() const;
  // x86 back-end: the size of the image's stack and the deepest any call has
  // used it since the machine was powered on, in bytes. A call that leaves less
  // than kInterruptStackRoom of it unused faults.
  uint32_t StackBytes() const;
  uint32_t DeepestStackUse() const { return deepestStackUse_; }
  // x86 back-end: the most instructions a call has run in a row without
  // progress since the machine was powered on.
  uint64_t LongestIdle() const { return longestIdle_; }
  // x86 back-end: the instructions a call may run in a row without progress
  // (a port access or a DOS call), and, when not 0, in all.
  void SetIdleLimit(uint64_t instructions) { limits_.idle = instructions; }
  void SetInstructionBudget(uint64_t instructions) { limits_.total = instructions; }
  // During a call, `callback` runs every kPulseTicks port accesses and DOS
  // calls (both back-ends); returning false stops the call ("stopped by the
  // host"). It must not call the driver. None: nothing runs.
  void SetPulse(std::function<bool()> callback) { pulse_.Set(std::move(callback), kPulseTicks); }

  uint16_t hostSegment() const { return hostSegment_; }
  uint16_t imageSegment() const { return imageSegment_; }
  FarPtr hostBlock() const { return FarPtr{hostSegment_, kHostBlockOffset}; }

  // Powers the machine on afresh, in place: memory cleared, a new DOS arena with
  // the host program's block, the board reset, and a freshly loaded driver.
  void Reset();

  // The one host call: places `call` in the host's segment (its data, its
  // outputs zeroed, the HostBlock's magic, the segment words), far-calls it
  // on this back-end through the table the last handshake handed out (the
  // handshake itself through image offset 0) and judges how it ended. The
  // writes are logged as FarCall logs them.
  CallResult Invoke(const PlacedCall& call, std::vector<uint32_t>* writes = nullptr);
  // The handshake's call, with `magic` in the HostBlock.
  CallResult Handshake(uint16_t magic, std::vector<uint32_t>* writes = nullptr) {
    return Invoke(PlaceHandshake(magic), writes);
  }

  // The far call itself, for tests of the calling form: pushes `words`
  // (first one first) on the host's stack and far-calls `target`.
  // Every byte the driver writes during the call is logged in `writes`, except,
  // on the x86 back-end, what the image writes to its own variables and stack
  // (its data part but the LabelBuffer) and the registers its entry saves on the
  // host's stack: the native driver keeps those in C++, so both back-ends log
  // the same places.
  FarCallResult FarCall(FarPtr target, std::span<const uint16_t> words, std::vector<uint32_t>* writes = nullptr);

  // The address of operation `slot`, as the host finds it: the code segment
  // of the table the last handshake handed out, and the table's entry (none,
  // 0000:0000 and what lies there, before the first handshake).
  FarPtr OperationAddress(int slot) const;
  FarPtr OperationTable() const { return table_; }

 private:
  HostMemory memory_;
  EmulatedDos dos_;
  Board board_;
  std::unique_ptr<PluginBoard> plugin_;   // in place of board_, when there is one
  std::unique_ptr<CommandFramer> framer_;  // with plugin_
  PortGuard guard_;
  PortTap tap_;
  CaptureObserver capture_;
  Pulse pulse_;
  IoBus bus_;
  uint16_t hostSegment_ = 0;
  uint16_t imageSegment_ = 0;
  FarPtr table_;  // the OperationTable, as the last handshake's HostBlock gives it
  std::unique_ptr<Driver> driver_;               // native back-end
  std::shared_ptr<const DosExecutable> image_;   // x86 back-end
  std::unique_ptr<X86Cpu> cpu_;
  CpuLimits limits_{kDefaultIdleLimit, 0};
  uint32_t deepestStackUse_ = 0;
  uint64_t longestIdle_ = 0;

  void LoadDriver();
  // A call's data, its outputs zeroed and the HostBlock's magic, in the host's segment.
  [[gnu::noinline]] void PlaceMemory(const PlacedCall& call);
  // The far call of FarCall and Invoke: the words pushed are `words`, but
  // for those marked in `segmentWords` (bit i for words[i]), which get the
  // host's segment. It fills in the registers, the stack moved, whether it
  // came home, and its fault if it never returned (GaveUp, CpuFault) or had no
  // code to run (NoCode); the rest is for Invoke to judge.
  void Enter(FarPtr target, std::span<const uint16_t> words, uint16_t segmentWords, std::vector<uint32_t>* writes,
             CallResult& result);
  void Run(CallResult& result);
  // The x86 back-end's part of Run, out of line: the native one's call stays small.
  [[gnu::noinline]] void RunImage(CallResult& result);
  void DropImageOwnWrites(std::vector<uint32_t>& writes, uint16_t spAtCall) const;
};

}  // namespace vidi
