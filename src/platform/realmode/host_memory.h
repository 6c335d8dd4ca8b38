// HostMemory in the DOS image: the real address space, reached through FS,
// which is loaded with a pointer's segment for each access. The compiler keeps
// DS, ES and SS on the image itself and never uses FS.
//
// Bytes are moved one at a time, so that a word at offset 0xFFFF takes its high
// byte from offset 0 of the same segment, as in the emulated machine.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace vidi {

class HostMemory {
 public:
  uint8_t Read8(FarPtr p) const {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
                 : "=q"(value)
                 : "r"(p.segment), "r"(static_cast<uint32_t>(p.offset))
                 : "memory");
    return value;
  }
  void Write8(FarPtr p, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%k1)"
                 :
                 : "r"(p.segment), "r"(static_cast<uint32_t>(p.offset)), "q"(value)
                 : "memory");
  }

  uint16_t Read16(FarPtr p) const {
    return static_cast<uint16_t>(Read8(p) | (Read8(Advance(p, 1)) << 8));
  }
  void Write16(FarPtr p, uint16_t value) {
    Write8(p, static_cast<uint8_t>(value));
    Write8(Advance(p, 1), static_cast<uint8_t>(value >> 8));
  }

  // A far pointer stored as offset word, then segment word.
  FarPtr ReadFar(FarPtr p) const { return FarPtr{Read16(Advance(p, 2)), Read16(p)}; }
  void WriteFar(FarPtr p, FarPtr value) {
    Write16(p, value.offset);
    Write16(Advance(p, 2), value.segment);
  }
};

}  // namespace vidi
