#include "host/x86_cpu.h"

#include <x86emu.h>

#include <cstdio>

#include "bus/port_guard.h"

namespace vidi {
namespace {

std::string Hex(unsigned value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, value);
  return buf;
}

unsigned AccessBytes(unsigned type) {
  switch (type & 0xFF) {
    case X86EMU_MEMIO_16: return 2;
    case X86EMU_MEMIO_32: return 4;
    default: return 1;
  }
}

// What the registers the calling form keeps hold at the call, so that a change
// shows. The high halves are set too: a 386 host may keep values there.
struct Kept {
  uint32_t ebx = 0xB5B5B0B0, ecx = 0xC5C5C0C0, esi = 0x5A5A5151, edi = 0xD5D5D1D1, ebp = 0xB9B9B8B8;
  uint16_t fs = 0x0F50, gs = 0x0650;
};

}  // namespace

X86Cpu::X86Cpu(HostMemory& memory, PortIo& ports, DosServices& dos, Pulse& pulse)
    : memory_(memory), ports_(ports), dos_(dos), pulse_(pulse) {
  emu_ = x86emu_new(X86EMU_PERM_R | X86EMU_PERM_W | X86EMU_PERM_X, X86EMU_PERM_R | X86EMU_PERM_W);
  emu_->_private = this;
  x86emu_set_memio_handler(emu_, &X86Cpu::MemoryOrPort);
  x86emu_set_intr_handler(emu_, &X86Cpu::Interrupt);
}

X86Cpu::~X86Cpu() { x86emu_done(emu_); }

void X86Cpu::WatchStack(uint32_t begin, uint32_t end) {
  stackBegin_ = begin;
  stackEnd_ = end;
}

void X86Cpu::Fault(const std::string& why) {
  if (run_->fault.empty() && run_->portsGaveUp.empty()) {
    run_->fault = why + " at " + Hex(emu_->x86.saved_cs, 4) + ":" + Hex(emu_->x86.saved_eip, 4);
  }
  x86emu_stop(emu_);
}

// Reads and instruction fetches, the most frequent by far, read the memory's
// bytes directly; writes go through Write8, so that the call's write log sees them.
unsigned X86Cpu::MemoryOrPort(x86emu_s* emu, uint32_t addr, uint32_t* value, unsigned type) {
  auto& cpu = *static_cast<X86Cpu*>(emu->_private);
  const unsigned bytes = AccessBytes(type);
  switch (type & ~0xFFu) {
    case X86EMU_MEMIO_I: cpu.Port(false, static_cast<uint16_t>(addr), bytes, value); return 0;
    case X86EMU_MEMIO_O: cpu.Port(true, static_cast<uint16_t>(addr), bytes, value); return 0;
    case X86EMU_MEMIO_W:
      for (unsigned i = 0; i < bytes; ++i) {
        const uint32_t a = (addr + i) & (HostMemory::kSize - 1);
        if (a >= cpu.stackBegin_ && a < cpu.lowestStackWrite_) cpu.lowestStackWrite_ = a;
        cpu.memory_.Write8(FarPtr{static_cast<uint16_t>(a >> 4), static_cast<uint16_t>(a & 0xF)},
                           static_cast<uint8_t>(*value >> (8 * i)));
      }
      return 0;
    default: {
      const uint8_t* m = cpu.memory_.Bytes().data();
      uint32_t v = 0;
      for (unsigned i = 0; i < bytes; ++i) v |= uint32_t{m[(addr + i) & (HostMemory::kSize - 1)]} << (8 * i);
      *value = v;
      return 0;
    }
  }
}

// A port access or a DOS call: the run may go on for `idle` instructions more
// (within its total).
void X86Cpu::Progress() {
  const uint64_t now = emu_->x86.R_TSC;
  if (now - lastProgress_ > run_->longestIdle) run_->longestIdle = now - lastProgress_;
  lastProgress_ = now;
  uint64_t next = now + limits_.idle;
  if (limits_.total != 0 && next > end_) next = end_;
  emu_->max_instr = next;
}

// Word and doubleword accesses are split into bytes at consecutive ports, low
// byte first, as a PC's bus does for an 8-bit card.
void X86Cpu::Port(bool out, uint16_t port, unsigned bytes, uint32_t* value) {
  Progress();
  uint32_t in = 0;
  for (unsigned i = 0; i < bytes; ++i) {
    const uint16_t p = static_cast<uint16_t>(port + i);
    if (p < kDataPortLow || p > kControlPort) {
      Fault("the driver used port " + Hex(p, 3) + "h");
      break;
    }
    try {
      if (out) {
        ports_.Out(p, static_cast<uint8_t>(*value >> (8 * i)));
      } else {
        in |= uint32_t{ports_.In(p)} << (8 * i);
      }
    } catch (const PortsGaveUp& e) {
      if (run_->portsGaveUp.empty()) run_->portsGaveUp = e.what();
      x86emu_stop(emu_);
      break;
    }
  }
  if (!out) *value = in;
}

// The CPU's own exceptions 0 to 7 (division, debug, overflow, bounds, invalid
// opcode and so on) arrive like software interrupts; everything from 8 on is an
// INT instruction unless the CPU marks it as a fault.
int X86Cpu::Interrupt(x86emu_s* emu, uint8_t number, unsigned type) {
  auto& cpu = *static_cast<X86Cpu*>(emu->_private);
  const bool exception = (type & 0xFF) == INTR_TYPE_FAULT || number < 8;
  if (!exception && number == 0x21) {
    cpu.Dos();
  } else if (!exception) {
    cpu.Fault("the driver raised interrupt " + Hex(number, 2) + "h");
  } else {
    const char* name = number == 0 ? " (divide error)" : number == 6 ? " (invalid opcode)"
                     : number == 13 ? " (general protection)" : "";
    cpu.Fault("CPU exception " + std::to_string(number) + name);
  }
  return 1;  // handled here: the machine has no interrupt vectors
}

// The four DOS functions the driver calls, in their register forms.
void X86Cpu::Dos() {
  auto& r = emu_->x86;
  Progress();
  try {
    pulse_.Tick();  // the host's moment during a long call, as at a port access
  } catch (const PortsGaveUp& e) {
    if (run_->portsGaveUp.empty()) run_->portsGaveUp = e.what();
    x86emu_stop(emu_);
    return;
  }
  DosResult result;
  switch (r.R_AH) {
    case 0x48: result = dos_.Allocate(r.R_BX); break;
    case 0x49: result = dos_.Free(r.R_ES); break;
    case 0x4A: result = dos_.Resize(r.R_ES, r.R_BX); break;
    case 0x09:
      dos_.PrintString(FarPtr{static_cast<uint16_t>(r.R_DS), r.R_DX});
      r.R_AL = '$';
      return;
    default: Fault("the driver called DOS function " + Hex(r.R_AH, 2) + "h"); return;
  }
  if (result.ok()) {
    if (r.R_AH == 0x48) r.R_AX = result.value;
    r.R_FLG &= ~uint32_t{FB_CF};
  } else {
    r.R_AX = result.error;
    if (result.error == kDosNoMemory && r.R_AH != 0x49) r.R_BX = result.value;
    r.R_FLG |= FB_CF;
  }
}

CpuRun X86Cpu::Run(Registers& regs, FarPtr home, CpuLimits limits) {
  CpuRun run;
  run_ = &run;
  auto& r = emu_->x86;
  const Kept kept;
  const uint16_t hostSegment = regs.ss;
  x86emu_set_seg_register(emu_, r.R_CS_SEL, regs.cs);
  x86emu_set_seg_register(emu_, r.R_SS_SEL, regs.ss);
  x86emu_set_seg_register(emu_, r.R_DS_SEL, regs.ss);
  x86emu_set_seg_register(emu_, r.R_ES_SEL, regs.ss);
  x86emu_set_seg_register(emu_, r.R_FS_SEL, kept.fs);
  x86emu_set_seg_register(emu_, r.R_GS_SEL, kept.gs);
  r.R_EIP = regs.ip;
  r.R_ESP = regs.sp;
  r.R_EAX = regs.ax;
  r.R_EDX = regs.dx;
  r.R_EBX = kept.ebx;
  r.R_ECX = kept.ecx;
  r.R_ESI = kept.esi;
  r.R_EDI = kept.edi;
  r.R_EBP = kept.ebp;
  r.R_EFLG = 0x0002 | FB_IF;  // interrupts enabled, direction up, as a DOS program runs

  lowestStackWrite_ = stackEnd_;
  const uint64_t start = r.R_TSC;
  limits_ = limits;
  end_ = start + limits.total;
  lastProgress_ = start;
  Progress();
  const unsigned stop = x86emu_run(emu_, X86EMU_RUN_MAX_INSTR);
  run.instructions = r.R_TSC - start;
  if (r.R_TSC - lastProgress_ > run.longestIdle) run.longestIdle = r.R_TSC - lastProgress_;
  run.stackUse = stackEnd_ - lowestStackWrite_;
  run_ = nullptr;

  regs.cs = r.R_CS;
  regs.ip = static_cast<uint16_t>(r.R_EIP);
  regs.ss = r.R_SS;
  regs.sp = r.R_SP;
  regs.ax = r.R_AX;
  regs.dx = r.R_DX;
  if (!run.fault.empty() || !run.portsGaveUp.empty()) return run;
  if (stop & X86EMU_RUN_MAX_INSTR) {
    run.fault = limits.total != 0 && r.R_TSC >= end_
                    ? "no return after " + std::to_string(limits.total) + " instructions"
                    : "no progress in " + std::to_string(limits.idle) +
                          " instructions: no port access and no DOS call";
    run.outOfInstructions = true;
    return run;
  }
  if (regs.cs != home.segment || regs.ip != static_cast<uint16_t>(home.offset + 1)) {
    run.fault = "halted at " + Hex(regs.cs, 4) + ":" + Hex(static_cast<uint16_t>(regs.ip - 1), 4) +
                " instead of returning";
    return run;
  }
  const bool keptAll = r.R_EBX == kept.ebx && r.R_ECX == kept.ecx && r.R_ESI == kept.esi && r.R_EDI == kept.edi &&
                       r.R_EBP == kept.ebp && r.R_DS == hostSegment && r.R_ES == hostSegment && r.R_FS == kept.fs &&
                       r.R_GS == kept.gs && (r.R_EFLG & FB_DF) == 0;
  if (!keptAll) {
    run.fault = "the call did not keep the host's registers";
    return run;
  }
  run.halted = true;
  return run;
}

}  // namespace vidi
