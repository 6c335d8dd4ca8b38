// The x86 back-end: a real-mode CPU (libx86emu) that runs the DOS image's own
// machine code against the emulated machine. Every memory access goes to the
// machine's HostMemory (writes through Write8, so a call's write log sees
// them), IN and OUT go to its port chain, and INT 21h to its DOS.
//
// A run ends when the CPU halts at the host's return address, which holds HLT.
// Anything a display driver has no business doing ends it with a fault: a CPU
// exception, an interrupt other than 21h, a DOS function other than 48h, 49h,
// 4Ah and 09h, a port other than the controller's three, a HLT elsewhere, or
// more instructions than the run allows.
#pragma once

#include <cstdint>
#include <string>

#include "driver/calling_form.h"
#include "platform/dos.h"
#include "platform/host_memory.h"
#include "platform/ports.h"

struct x86emu_s;

namespace vidi {

struct CpuRun {
  bool halted = false;      // stopped at the HLT of the return address
  std::string fault;        // why the run stopped otherwise
  std::string portsGaveUp;  // the port guard stopped the run (a stalled board)
  bool outOfInstructions = false;  // the fault is the run's instruction limit
  uint64_t instructions = 0;
  uint32_t stackUse = 0;    // bytes of the watched stack written below its top
};

class X86Cpu {
 public:
  X86Cpu(HostMemory& memory, PortIo& ports, DosServices& dos);
  ~X86Cpu();
  X86Cpu(const X86Cpu&) = delete;
  X86Cpu& operator=(const X86Cpu&) = delete;

  // Runs from regs.cs:ip on the stack regs.ss:sp, with DS = ES = regs.ss and
  // known values in the other registers, until the CPU halts at `home`. On
  // return regs holds CS:IP (past the HLT), SS:SP, AX and DX. A run that
  // changes any register the calling form keeps (BX, CX, SI, DI, BP and the
  // segment registers) faults.
  CpuRun Run(Registers& regs, FarPtr home, uint64_t maxInstructions);

  // The stack whose depth each run reports: linear addresses [begin, end).
  void WatchStack(uint32_t begin, uint32_t end);

 private:
  static unsigned MemoryOrPort(x86emu_s* emu, uint32_t addr, uint32_t* value, unsigned type);
  static int Interrupt(x86emu_s* emu, uint8_t number, unsigned type);
  void Port(bool out, uint16_t port, unsigned bytes, uint32_t* value);
  void Dos();
  void Fault(const std::string& why);

  HostMemory& memory_;
  PortIo& ports_;
  DosServices& dos_;
  x86emu_s* emu_ = nullptr;
  CpuRun* run_ = nullptr;
  uint32_t stackBegin_ = 0, stackEnd_ = 0, lowestStackWrite_ = 0;
};

}  // namespace vidi
