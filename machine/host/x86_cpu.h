// The x86 back-end: a real-mode CPU (libx86emu) that runs the DOS image's own
// machine code against the emulated machine. Every memory access goes to the
// machine's HostMemory (writes through Write8, so a call's write log sees
// them), IN and OUT go to its port chain, and INT 21h to its DOS.
//
// A run ends when the CPU halts at the host's return address, which holds HLT.
// Anything a display driver has no business doing ends it with a fault: a CPU
// exception, an interrupt other than 21h, a DOS function other than 48h, 49h,
// 4Ah and 09h, a port other than the controller's three, a HLT elsewhere, or a
// run of instructions without progress longer than the run allows. Progress
// is a port access or a DOS call: a call that keeps feeding the board runs to
// its end however long it takes, as on the native back-end, and a driver that
// loops without touching the board is stopped soon.
#pragma once

#include <cstdint>
#include <string>

#include "driver/calling_form.h"
#include "bus/pulse.h"
#include "platform/dos.h"
#include "platform/host_memory.h"
#include "platform/ports.h"

struct x86emu_s;

namespace vidi {

// How long a run may go: `idle` instructions in a row without progress, and,
// when `total` is not 0, that many instructions in all (a budget for work
// that must stay quick, such as fuzzing).
struct CpuLimits {
  uint64_t idle = 0;
  uint64_t total = 0;
};

struct CpuRun {
  bool halted = false;      // stopped at the HLT of the return address
  std::string fault;        // why the run stopped otherwise
  std::string portsGaveUp;  // the port guard or the host stopped the run (a stalled board)
  bool outOfInstructions = false;  // the fault is one of the run's limits
  uint64_t instructions = 0;
  uint64_t longestIdle = 0;  // the most instructions run in a row without progress
  uint32_t stackUse = 0;    // bytes of the watched stack written below its top
};

class X86Cpu {
 public:
  X86Cpu(HostMemory& memory, PortIo& ports, DosServices& dos, Pulse& pulse);
  ~X86Cpu();
  X86Cpu(const X86Cpu&) = delete;
  X86Cpu& operator=(const X86Cpu&) = delete;

  // Runs from regs.cs:ip on the stack regs.ss:sp, with DS = ES = regs.ss and
  // known values in the other registers, until the CPU halts at `home`. On
  // return regs holds CS:IP (past the HLT), SS:SP, AX and DX. A run that
  // changes any register the calling form keeps (BX, CX, SI, DI, BP and the
  // segment registers) faults.
  CpuRun Run(Registers& regs, FarPtr home, CpuLimits limits);

  // The stack whose depth each run reports: linear addresses [begin, end).
  void WatchStack(uint32_t begin, uint32_t end);

 private:
  static unsigned MemoryOrPort(x86emu_s* emu, uint32_t addr, uint32_t* value, unsigned type);
  static int Interrupt(x86emu_s* emu, uint8_t number, unsigned type);
  void Port(bool out, uint16_t port, unsigned bytes, uint32_t* value);
  void Dos();
  void Fault(const std::string& why);
  void Progress();

  HostMemory& memory_;
  PortIo& ports_;
  DosServices& dos_;
  Pulse& pulse_;
  x86emu_s* emu_ = nullptr;
  CpuRun* run_ = nullptr;
  uint32_t stackBegin_ = 0, stackEnd_ = 0, lowestStackWrite_ = 0;
  CpuLimits limits_;
  uint64_t end_ = 0;           // the instruction count the run may not reach
  uint64_t lastProgress_ = 0;  // ... and where it last made progress
};

}  // namespace vidi
