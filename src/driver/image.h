// The loadable driver image as the host sees it: the header at fixed offsets,
// the handshake through the HostBlock, and the facts of the image's layout that
// the driver's code needs. Both builds share this; each lays the image out its
// own way (native_image.h for the native build, platform/realmode for the DOS
// executable) and defines the layout functions below.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/driver.h"

namespace vidi {

// Image header (the host relies on offsets 0 and 3 only).
constexpr uint16_t kEntryJumpOffset = 0;           // near jump to DriverEntry
constexpr uint16_t kDescriptionPointerOffset = 3;  // far pointer to DescriptionText
constexpr uint16_t kSignOnBannerOffset = 7;        // banner ended by CR, LF, '$'

constexpr std::string_view kDescriptionText =
    "ZIREREZ VIDI Graphics Controller  1024x1024  16 Color  PC Version";
constexpr std::string_view kVersionText = "   V4.02   12-FEB-91\r\n";
constexpr std::string_view kSignOnBanner = "VIDI 1024x1024 16-colour display driver V4.02 installed\r\n$";

constexpr uint16_t kLabelBufferBytes = 256;  // one counted string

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

// The layout of the running image, defined by each build.
uint16_t DriverSizeParagraphs();        // DriverSize: the paragraphs the driver keeps
uint16_t OperationTableOffset();        // where the OperationTable lies in the code segment
FarPtr LabelBufferAddress(const Driver& d);

}  // namespace vidi
