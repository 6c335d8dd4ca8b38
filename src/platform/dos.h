// The operating system services the driver uses, through DosServices: memory
// blocks (functions 48h, 49h, 4Ah) and console output (function 09h). The
// native build reaches the emulated machine's DOS through a virtual interface;
// the DOS image calls INT 21h.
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

}  // namespace vidi

#if defined(VIDI_REAL_MODE)
#include "platform/realmode/dos_services.h"
#else
#include "platform/emulated/dos_services.h"
#endif
