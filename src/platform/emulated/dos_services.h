// The DOS services of the emulated machine, implemented by EmulatedDos.
#pragma once

#include <cstdint>

#include "platform/dos.h"
#include "platform/far_ptr.h"

namespace vidi {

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
