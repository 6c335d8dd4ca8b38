// The operating system services the driver uses: memory blocks (functions 48h,
// 49h, 4Ah) and console output (function 09h). The driver sees only this
// interface; the emulated machine supplies an implementation.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace vidi {

// DOS error codes the memory functions report.
enum DosError : uint16_t {
  kDosOk = 0,
  kDosArenaTrashed = 7,       // memory control blocks destroyed
  kDosNoMemory = 8,           // insufficient memory
  kDosBadBlock = 9,           // invalid memory block address
};

struct DosResult {
  uint16_t error = kDosOk;    // 0 on success (carry clear)
  uint16_t value = 0;         // 48h: segment of the new block; on error 8, the largest free block
  bool ok() const { return error == kDosOk; }
};

class DosServices {
 public:
  virtual ~DosServices() = default;
  // 48h: allocate a block of `paragraphs` 16-byte paragraphs.
  virtual DosResult Allocate(uint16_t paragraphs) = 0;
  // 49h: free the block whose first paragraph is `segment`.
  virtual DosResult Free(uint16_t segment) = 0;
  // 4Ah: resize the block at `segment` to `paragraphs`; on error 8, value is the
  // largest size the block could have.
  virtual DosResult Resize(uint16_t segment, uint16_t paragraphs) = 0;
  // 09h: print the text at `text` up to, not including, its '$'.
  virtual void PrintString(FarPtr text) = 0;
};

}  // namespace vidi
