/*
 * Converts between a DosExecutable and the bytes of an MZ file. Both directions share one layout:
 * fixed header, relocation table, optional image map, padding to a paragraph, load image. The
 * writer derives the sizes and positions from the contents; the reader checks the header's sizes
 * against each other and the file before it copies the image and relocations.
 */
#include "host/dos_executable.h"

#include <cstring>

#include "driver/bytes.h"

namespace vidi {
namespace {

constexpr size_t kHeaderFields = 0x1C;  // the fixed part, where the relocation table starts
constexpr char kMapMagic[8] = {'V', 'I', 'D', 'I', 'M', 'A', 'P', 0};
constexpr size_t kMapBytes = sizeof kMapMagic + 6 * 2;

// The header's word at `at`. Its fields and relocations are words, which the
// values written here fit.
void SetField(std::vector<uint8_t>& f, size_t at, size_t v) { Store16(f.data() + at, static_cast<uint16_t>(v)); }
// Does not check bounds: the caller must know that both bytes at `at` exist.
uint16_t Field(const std::vector<uint8_t>& f, size_t at) { return Load16(f.data() + at); }

}  // namespace

std::vector<uint8_t> WriteDosExecutable(const DosExecutable& exe) {
  const size_t mapAt = kHeaderFields + 4 * exe.relocations.size();
  // Rounded up to whole paragraphs, the header's unit of size. With one relocation and a map, 28 +
  // 4 + 20 = 52 bytes become 64.
  const size_t headerBytes = (mapAt + (exe.map ? kMapBytes : 0) + 15) / 16 * 16;
  const size_t fileBytes = headerBytes + exe.image.size();
  // Zero filled, so the header words not set below, the checksum and overlay number, and the
  // padding are 0.
  std::vector<uint8_t> f(fileBytes, 0);
  f[0] = 'M';
  f[1] = 'Z';
  // A remainder of 0 stands for a full last page. A file of 1000 bytes is written as 488 and 2
  // pages, which the reader turns back into 512 + 488.
  SetField(f, 0x02, fileBytes % 512);          // bytes in the last page
  SetField(f, 0x04, (fileBytes + 511) / 512);  // pages
  SetField(f, 0x06, exe.relocations.size());
  SetField(f, 0x08, headerBytes / 16);         // header paragraphs
  SetField(f, 0x0A, exe.minExtraParagraphs);
  SetField(f, 0x0C, exe.maxExtraParagraphs);
  SetField(f, 0x0E, exe.ss);
  SetField(f, 0x10, exe.sp);
  SetField(f, 0x14, exe.ip);
  SetField(f, 0x16, exe.cs);
  SetField(f, 0x18, kHeaderFields);            // relocation table
  for (size_t i = 0; i < exe.relocations.size(); ++i) {
    SetField(f, kHeaderFields + 4 * i, exe.relocations[i] & 0xFFFF);
    // Bits above the low 16 go into the segment: 0x12345 becomes 1000:2345. A place below 64 KiB
    // gets segment 0.
    SetField(f, kHeaderFields + 4 * i + 2, exe.relocations[i] >> 16 << 12);
  }
  if (exe.map) {
    const ImageMap& m = *exe.map;
    std::memcpy(f.data() + mapAt, kMapMagic, sizeof kMapMagic);
    // The order must match the list in ReadDosExecutable, as the fields are stored without names.
    const uint16_t fields[] = {m.state, m.labelBuffer, m.stackBottom, m.stackTop, m.codeBytes, m.imageBytes};
    for (size_t i = 0; i < std::size(fields); ++i) SetField(f, mapAt + sizeof kMapMagic + 2 * i, fields[i]);
  }
  std::memcpy(f.data() + headerBytes, exe.image.data(), exe.image.size());
  return f;
}

std::optional<DosExecutable> ReadDosExecutable(const std::vector<uint8_t>& f, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<DosExecutable> {
    if (error) *error = why;
    return std::nullopt;
  };
  // The size test comes first, so that the fixed fields below can be read.
  if (f.size() < kHeaderFields || !((f[0] == 'M' && f[1] == 'Z') || (f[0] == 'Z' && f[1] == 'M')))
    return fail("not a DOS executable (no MZ header)");
  const uint32_t lastPage = Field(f, 0x02);
  const uint32_t pages = Field(f, 0x04);
  const uint32_t relocationCount = Field(f, 0x06);
  const uint32_t headerBytes = 16u * Field(f, 0x08);
  const uint32_t relocationTable = Field(f, 0x18);
  // With no pages the size is 0, which the header test below then refuses.
  const uint32_t fileBytes = pages == 0 ? 0 : (pages - 1) * 512 + (lastPage == 0 ? 512 : lastPage);
  if (lastPage >= 512 || headerBytes < kHeaderFields || headerBytes > fileBytes)
    return fail("a DOS executable whose header does not match the file's size");
  // The test above ensures that this subtraction cannot wrap. An image of 0xF000 bytes with 0x100
  // extra paragraphs makes exactly 0x10000 and is accepted.
  if (fileBytes - headerBytes + 16u * Field(f, 0x0A) > kMaxImageBytes)
    return fail("a load image of more than 64 KiB is not a driver image");
  // A longer file passes; the bytes after the load image are ignored.
  if (fileBytes > f.size()) return fail("a DOS executable whose header does not match the file's size");
  // With the header known to lie within the file, this keeps the table reads below in bounds.
  if (relocationTable + 4 * relocationCount > headerBytes)
    return fail("a DOS executable whose relocation table lies outside its header");

  DosExecutable exe;
  exe.image.assign(f.begin() + headerBytes, f.begin() + fileBytes);
  exe.minExtraParagraphs = Field(f, 0x0A);
  exe.maxExtraParagraphs = Field(f, 0x0C);
  exe.ss = Field(f, 0x0E);
  exe.sp = Field(f, 0x10);
  exe.ip = Field(f, 0x14);
  exe.cs = Field(f, 0x16);
  for (uint32_t i = 0; i < relocationCount; ++i) {
    const uint32_t at = 16u * Field(f, relocationTable + 4 * i + 2) + Field(f, relocationTable + 4 * i);
    // Both bytes of the word must lie in the image, so a place at its last byte is refused.
    if (at + 2 > exe.image.size()) return fail("a DOS executable with a relocation outside its load image");
    exe.relocations.push_back(at);
  }
  const size_t mapAt = relocationTable + 4 * relocationCount;
  // The map is optional: without room for it or without its magic, exe.map stays empty and the
  // file is still accepted.
  if (mapAt + kMapBytes <= headerBytes && std::memcmp(f.data() + mapAt, kMapMagic, sizeof kMapMagic) == 0) {
    ImageMap m;
    uint16_t* fields[] = {&m.state, &m.labelBuffer, &m.stackBottom, &m.stackTop, &m.codeBytes, &m.imageBytes};
    for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = Field(f, mapAt + sizeof kMapMagic + 2 * i);
    exe.map = m;
  }
  return exe;
}

}  // namespace vidi
