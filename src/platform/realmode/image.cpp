// The DOS image's C++ side: the one Driver record, the texts at the places the
// header points to, the layout facts the driver asks for, and the dispatcher the
// entry thunk calls.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/calling_form.h"
#include "driver/image.h"
#include "driver/operation_table.h"

namespace vidi {
namespace {

template <size_t N>
struct Text {
  char bytes[N];
};

// The characters of `text`, and a NUL when `terminated`.
template <size_t N, bool terminated>
consteval Text<N + (terminated ? 1 : 0)> TextOf(std::string_view text) {
  Text<N + (terminated ? 1 : 0)> t{};
  for (size_t i = 0; i < N; ++i) t.bytes[i] = text[i];
  return t;
}

constinit HostMemory gMemory{};
constinit DosServices gDos{};
constinit PortIo gPorts{};

uint16_t Offset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

// The names below are the image's link-time interface: the assembler, the linker
// script and the EXE writer find them by name.
extern "C" {

constinit Driver vidi_driver{Platform{gMemory, gDos, gPorts}};

uint8_t vidi_label_buffer[kLabelBufferBytes];

[[gnu::used]] extern constinit const Text<kDescriptionText.size() + 1> vidi_description_text =
    TextOf<kDescriptionText.size(), true>(kDescriptionText);

[[gnu::section(".banner"), gnu::used]] extern constinit const Text<kSignOnBanner.size()> vidi_sign_on_banner =
    TextOf<kSignOnBanner.size(), false>(kSignOnBanner);

extern const uint16_t vidi_operation_table[];  // from the generated entry stubs
extern char vidi_driver_size[];                // an absolute symbol of the linker script

// Called by the thunk with the slot and the host's SS and SP, which point at the
// far return address with the arguments above it; returns DX:AX.
[[gnu::regparm(3), gnu::used]] uint32_t vidi_dispatch(uint32_t slot, uint32_t ss, uint32_t sp) {
  Driver& d = vidi_driver;
  uint16_t cs;
  asm("movw %%cs, %0" : "=r"(cs));
  d.codeSegment = cs;
  Registers regs;
  regs.cs = cs;
  regs.ss = static_cast<uint16_t>(ss);
  regs.sp = static_cast<uint16_t>(sp);
  if (slot == kDriverEntryMark) {
    DriverEntryCode()(d, regs);
  } else if (slot < kSlotCount) {
    SlotCode(static_cast<int>(slot))(d, regs);
  }
  return regs.ax | static_cast<uint32_t>(regs.dx) << 16;
}

}  // extern "C"

uint16_t DriverSizeParagraphs() { return Offset(vidi_driver_size); }
uint16_t OperationTableOffset() { return Offset(vidi_operation_table); }
FarPtr LabelBufferAddress(const Driver& d) { return FarPtr{d.codeSegment, Offset(vidi_label_buffer)}; }

}  // namespace vidi
