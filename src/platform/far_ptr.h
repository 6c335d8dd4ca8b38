// Real-mode far pointers: a segment and an offset into the 1 MiB address space.
#pragma once

#include <cstdint>

namespace vidi {

struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;

  friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

// Linear address of a far pointer: segment * 16 + offset, wrapping at 1 MiB.
constexpr uint32_t Linear(FarPtr p) {
  return ((static_cast<uint32_t>(p.segment) << 4) + p.offset) & 0xFFFFFu;
}

// The pointer n bytes further on; the offset wraps inside its segment as on the CPU.
constexpr FarPtr Advance(FarPtr p, uint16_t n) {
  return FarPtr{p.segment, static_cast<uint16_t>(p.offset + n)};
}

}  // namespace vidi
