// DosServices in the DOS image: INT 21h. Each call loads the registers the
// function takes, and ES or DS only for the call itself: the compiler relies
// on both holding the image's segment everywhere else.
#pragma once

#include <cstdint>

#include "platform/dos.h"
#include "platform/far_ptr.h"

namespace vidi {

class DosServices {
 public:
  // 48h: AX = segment, or carry with AX = error and BX = largest free block.
  DosResult Allocate(uint16_t paragraphs) {
    uint16_t ax = 0x4800;
    uint16_t bx = paragraphs;
    uint8_t failed;
    asm volatile("int $0x21\n\tsetc %2" : "+a"(ax), "+b"(bx), "=q"(failed) : : "cc", "memory");
    return failed ? DosResult{ax, bx} : DosResult{kDosOk, ax};
  }

  // 49h: ES = the block.
  DosResult Free(uint16_t segment) {
    uint16_t ax = 0x4900;
    uint8_t failed;
    asm volatile("pushw %%es\n\tmovw %w2, %%es\n\tint $0x21\n\tsetc %1\n\tpopw %%es"
                 : "+a"(ax), "=q"(failed)
                 : "r"(segment)
                 : "cc", "memory");
    return failed ? DosResult{ax, 0} : DosResult{};
  }

  // 4Ah: ES = the block, BX = its new size; on error 8, BX = the largest it can have.
  DosResult Resize(uint16_t segment, uint16_t paragraphs) {
    uint16_t ax = 0x4A00;
    uint16_t bx = paragraphs;
    uint8_t failed;
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tint $0x21\n\tsetc %2\n\tpopw %%es"
                 : "+a"(ax), "+b"(bx), "=q"(failed)
                 : "r"(segment)
                 : "cc", "memory");
    return failed ? DosResult{ax, bx} : DosResult{};
  }

  // 09h: DS:DX = the text, ended by '$'.
  void PrintString(FarPtr text) {
    uint16_t ax = 0x0900;
    asm volatile("pushw %%ds\n\tmovw %w1, %%ds\n\tint $0x21\n\tpopw %%ds"
                 : "+a"(ax)
                 : "r"(text.segment), "d"(text.offset)
                 : "cc", "memory");
  }
};

}  // namespace vidi
