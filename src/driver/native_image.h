// The native build's image: laid out in the emulated machine's memory with the
// sizes and places the original image had, its entry offsets dispatched to the
// driver's C++ code.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/calling_form.h"
#include "driver/image.h"

namespace vidi {

// Sizes of the image: a code part followed by a data part.
constexpr uint16_t kCodeBytes = 11776;
constexpr uint16_t kCodeParagraphs = kCodeBytes / 16;  // 736
constexpr uint16_t kDataBytes = 9761;
constexpr uint16_t kImageBytes = kCodeBytes + kDataBytes;  // 21537

// DriverSize: the code part's paragraphs, the data part's length less one in
// whole paragraphs, and 2.
constexpr uint16_t kDriverSize = kCodeParagraphs + (kDataBytes - 1) / 16 + 2;
static_assert(kDriverSize == 1348);

// Places in the code part. Each operation has an entry offset of its own; the
// bytes there are a stand-in (RETF n), the emulated CPU runs the C++ code.
constexpr uint16_t kOperationTableOffset = 0x0080;
constexpr uint16_t kDriverEntryOffset = 0x0100;
constexpr uint16_t OperationEntryOffset(int slot) { return static_cast<uint16_t>(0x0110 + 16 * slot); }

// Places in the data part, relative to its first byte.
constexpr uint16_t kDescriptionTextOffset = 0;
constexpr uint16_t kVersionTextOffset = 66;
constexpr uint16_t kLabelBufferOffset = 0x0100;

// The bytes of the image as stored, and the offsets of the segment words that the
// loader adds the load segment to (relocations).
struct DriverImage {
  std::vector<uint8_t> bytes;
  std::vector<uint16_t> relocations;
};
DriverImage BuildDriverImage();

// Runs the far call the registers describe (CS:IP = the address called, SS:SP =
// the host's stack with the return address on top). On return the registers hold
// the result and SP has moved past the return address and the argument bytes.
enum class CallOutcome { Done, NoCode };
CallOutcome ExecuteFarCall(Driver& d, Registers& regs);

// The slot whose entry offset is `offset`, or -1.
int SlotAtOffset(uint16_t offset);

}  // namespace vidi
