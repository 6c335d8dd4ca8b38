// HostMemory in the DOS image: the real address space, reached through FS,
// which is loaded with a pointer's segment for each access. The compiler keeps
// DS, ES and SS on the image itself and never uses FS.
//
// A word at offset 0xFFFF takes its high byte from offset 0 of the same
// segment, as in the emulated machine: it is moved a byte at a time; every other
// word in one access. The accessors are not inlined: a call is shorter than the
// access itself, and the image is small.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace vidi {

class HostMemory {
 public:
  [[gnu::noinline]] uint8_t Read8(FarPtr p) const {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
                 : "=q"(value)
                 : "r"(p.segment), "r"(static_cast<uint32_t>(p.offset))
                 : "memory");
    return value;
  }
  [[gnu::noinline]] void Write8(FarPtr p, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%k1)"
                 :
                 : "r"(p.segment), "r"(static_cast<uint32_t>(p.offset)), "q"(value)
                 : "memory");
  }

  [[gnu::noinline]] uint16_t Read16(FarPtr p) const {
    if (p.offset == 0xFFFF) return static_cast<uint16_t>(Read8(p) | (Read8(Advance(p, 1)) << 8));
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0"
                 : "=r"(value)
                 : "r"(p.segment), "r"(static_cast<uint32_t>(p.offset))
                 : "memory");
    return value;
  }
  [[gnu::noinline]] void Write16(FarPtr p, uint16_t value) {
    if (p.offset == 0xFFFF) {
      Write8(p, static_cast<uint8_t>(value));
      Write8(Advance(p, 1), static_cast<uint8_t>(value >> 8));
      return;
    }
    asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%k1)"
                 :
                 : "r"(p.segment), "r"(static_cast<uint32_t>(p.offset)), "r"(value)
                 : "memory");
  }

  // A far pointer stored as offset word, then segment word.
  FarPtr ReadFar(FarPtr p) const { return FarPtr{Read16(Advance(p, 2)), Read16(p)}; }
  void WriteFar(FarPtr p, FarPtr value) {
    Write16(p, value.offset);
    Write16(Advance(p, 2), value.segment);
  }
};

}  // namespace vidi
