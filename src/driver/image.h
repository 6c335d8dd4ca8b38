// The loadable driver image: its layout in host memory, the header the host
// relies on, and the dispatch of far calls into the image's code.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/calling_form.h"

namespace vidi {

// Sizes of the image: a code part followed by a data part.
constexpr uint16_t kCodeBytes = 11776;
constexpr uint16_t kCodeParagraphs = kCodeBytes / 16;  // 736
constexpr uint16_t kDataBytes = 9761;
constexpr uint16_t kImageBytes = kCodeBytes + kDataBytes;  // 21537

// DriverSize: the paragraphs the driver keeps of the block it was loaded into.
constexpr uint16_t kDriverSize = kCodeParagraphs + (kDataBytes - 1) / 16 + 2;
static_assert(kDriverSize == 1348);

// Image header (the host relies on offsets 0 and 3 only).
constexpr uint16_t kEntryJumpOffset = 0;           // near jump to DriverEntry
constexpr uint16_t kDescriptionPointerOffset = 3;  // far pointer to DescriptionText
constexpr uint16_t kSignOnBannerOffset = 7;        // banner ended by CR, LF, '$'

// Places in the code part. Each operation has an entry offset of its own; the
// bytes there are a stand-in (RETF n), the emulated CPU runs the C++ code.
constexpr uint16_t kOperationTableOffset = 0x0080;
constexpr uint16_t kDriverEntryOffset = 0x0100;
constexpr uint16_t OperationEntryOffset(int slot) { return static_cast<uint16_t>(0x0110 + 16 * slot); }

// Places in the data part, relative to its first byte.
constexpr uint16_t kDescriptionTextOffset = 0;
constexpr uint16_t kVersionTextOffset = 66;
constexpr uint16_t kLabelBufferOffset = 0x0100;  // 256 bytes: one counted string
constexpr uint16_t kLabelBufferBytes = 256;

constexpr std::string_view kDescriptionText =
    "ZIREREZ VIDI Graphics Controller  1024x1024  16 Color  PC Version";
constexpr std::string_view kVersionText = "   V4.02   12-FEB-91\r\n";
constexpr std::string_view kSignOnBanner = "VIDI 1024x1024 16-colour display driver V4.02 installed\r\n$";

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

// The HostBlock: the host's record for the handshake, reached by far pointer.
constexpr uint16_t kHostBlockDriverCode = 0;   // word, written: always 13
constexpr uint16_t kHostBlockOperations = 2;   // far pointer, written: the OperationTable
constexpr uint16_t kHostBlockMagic = 6;        // word, read
constexpr uint16_t kHostBlockColourCount = 8;  // word, written for the two known magics
constexpr uint16_t kHostBlockBytes = 10;
constexpr uint16_t kDriverCode = 13;
constexpr uint16_t kMagicQuiet = 0xA55A;       // colour count; no resize, no banner
constexpr uint16_t kMagicColours = 0xA55B;     // colour count, resize and banner

// DriverEntry(block): the handshake. Returns DriverSize.
uint16_t DriverEntry(Driver& d, FarPtr block);

}  // namespace vidi
