// DOS executable files (MZ): the header with its relocation table, then the load
// image. The tool that builds VIDI.EXE writes them, and the emulated machine
// reads them to load the driver the way a DOS host does.
//
// A file written here also carries the image map after its relocation table, in
// the header, where DOS and hosts never look: the offsets in the load image of
// the driver's state record, its label buffer and its stack, which the emulated
// machine uses to show the state and to check the stack's depth.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vidi {

struct ImageMap {
  uint16_t state = 0;        // the DriverState record
  uint16_t labelBuffer = 0;  // the 256-byte LabelBuffer
  uint16_t stackBottom = 0;  // the image's own stack: [stackBottom, stackTop)
  uint16_t stackTop = 0;
  uint16_t codeBytes = 0;    // the code part; the data part follows up to imageBytes
  uint16_t imageBytes = 0;

  friend bool operator==(const ImageMap&, const ImageMap&) = default;
};

struct DosExecutable {
  std::vector<uint8_t> image;          // the load image
  std::vector<uint32_t> relocations;   // places (segment * 16 + offset) of words to add the load segment to
  uint16_t minExtraParagraphs = 0;     // memory wanted beyond the load image
  uint16_t maxExtraParagraphs = 0xFFFF;
  uint16_t ss = 0, sp = 0;             // start stack and address, relative to the load image
  uint16_t cs = 0, ip = 0;
  std::optional<ImageMap> map;
};

// A driver's load image and the extra memory it asks for fit one segment; its
// file, a header of at most 65535 paragraphs and then the image, is at most
// kMaxDriverFileBytes long (what may follow is not part of it).
constexpr uint32_t kMaxImageBytes = 0x10000;
constexpr uint32_t kMaxDriverFileBytes = 16u * 0xFFFF + kMaxImageBytes;

// The file's bytes; the relocations are written as offsets in segment 0.
std::vector<uint8_t> WriteDosExecutable(const DosExecutable& exe);

// The driver image in `file`, or nothing with the reason in `error`: not a DOS
// executable, one whose header does not fit the file, or whose relocations
// lie outside its load image, or whose image and extra memory do not fit one
// segment.
std::optional<DosExecutable> ReadDosExecutable(const std::vector<uint8_t>& file, std::string* error);

}  // namespace vidi
