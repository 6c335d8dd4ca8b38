#include "host/dos_executable.h"

#include <cstring>

namespace vidi {
namespace {

constexpr size_t kHeaderFields = 0x1C;  // the fixed part, where the relocation table starts
constexpr char kMapMagic[8] = {'V', 'I', 'D', 'I', 'M', 'A', 'P', 0};
constexpr size_t kMapBytes = sizeof kMapMagic + 6 * 2;

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

}  // namespace

std::vector<uint8_t> WriteDosExecutable(const DosExecutable& exe) {
  const size_t mapAt = kHeaderFields + 4 * exe.relocations.size();
  const size_t headerBytes = (mapAt + (exe.map ? kMapBytes : 0) + 15) / 16 * 16;
  const size_t fileBytes = headerBytes + exe.image.size();
  std::vector<uint8_t> f(fileBytes, 0);
  f[0] = 'M';
  f[1] = 'Z';
  Put16(f, 0x02, fileBytes % 512);          // bytes in the last page
  Put16(f, 0x04, (fileBytes + 511) / 512);  // pages
  Put16(f, 0x06, exe.relocations.size());
  Put16(f, 0x08, headerBytes / 16);         // header paragraphs
  Put16(f, 0x0A, exe.minExtraParagraphs);
  Put16(f, 0x0C, exe.maxExtraParagraphs);
  Put16(f, 0x0E, exe.ss);
  Put16(f, 0x10, exe.sp);
  Put16(f, 0x14, exe.ip);
  Put16(f, 0x16, exe.cs);
  Put16(f, 0x18, kHeaderFields);            // relocation table
  for (size_t i = 0; i < exe.relocations.size(); ++i) {
    Put16(f, kHeaderFields + 4 * i, exe.relocations[i] & 0xFFFF);
    Put16(f, kHeaderFields + 4 * i + 2, exe.relocations[i] >> 16 << 12);
  }
  if (exe.map) {
    const ImageMap& m = *exe.map;
    std::memcpy(f.data() + mapAt, kMapMagic, sizeof kMapMagic);
    const uint16_t fields[] = {m.state, m.labelBuffer, m.stackBottom, m.stackTop, m.codeBytes, m.imageBytes};
    for (size_t i = 0; i < std::size(fields); ++i) Put16(f, mapAt + sizeof kMapMagic + 2 * i, fields[i]);
  }
  std::memcpy(f.data() + headerBytes, exe.image.data(), exe.image.size());
  return f;
}

std::optional<DosExecutable> ReadDosExecutable(const std::vector<uint8_t>& f, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<DosExecutable> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (f.size() < kHeaderFields || !((f[0] == 'M' && f[1] == 'Z') || (f[0] == 'Z' && f[1] == 'M')))
    return fail("not a DOS executable (no MZ header)");
  const uint32_t lastPage = Get16(f, 0x02);
  const uint32_t pages = Get16(f, 0x04);
  const uint32_t relocationCount = Get16(f, 0x06);
  const uint32_t headerBytes = 16u * Get16(f, 0x08);
  const uint32_t relocationTable = Get16(f, 0x18);
  const uint32_t fileBytes = pages == 0 ? 0 : (pages - 1) * 512 + (lastPage == 0 ? 512 : lastPage);
  if (lastPage >= 512 || headerBytes < kHeaderFields || headerBytes > fileBytes)
    return fail("a DOS executable whose header does not match the file's size");
  if (fileBytes - headerBytes + 16u * Get16(f, 0x0A) > kMaxImageBytes)
    return fail("a load image of more than 64 KiB is not a driver image");
  if (fileBytes > f.size()) return fail("a DOS executable whose header does not match the file's size");
  if (relocationTable + 4 * relocationCount > headerBytes)
    return fail("a DOS executable whose relocation table lies outside its header");

  DosExecutable exe;
  exe.image.assign(f.begin() + headerBytes, f.begin() + fileBytes);
  exe.minExtraParagraphs = Get16(f, 0x0A);
  exe.maxExtraParagraphs = Get16(f, 0x0C);
  exe.ss = Get16(f, 0x0E);
  exe.sp = Get16(f, 0x10);
  exe.ip = Get16(f, 0x14);
  exe.cs = Get16(f, 0x16);
  for (uint32_t i = 0; i < relocationCount; ++i) {
    const uint32_t at = 16u * Get16(f, relocationTable + 4 * i + 2) + Get16(f, relocationTable + 4 * i);
    if (at + 2 > exe.image.size()) return fail("a DOS executable with a relocation outside its load image");
    exe.relocations.push_back(at);
  }
  const size_t mapAt = relocationTable + 4 * relocationCount;
  if (mapAt + kMapBytes <= headerBytes && std::memcmp(f.data() + mapAt, kMapMagic, sizeof kMapMagic) == 0) {
    ImageMap m;
    uint16_t* fields[] = {&m.state, &m.labelBuffer, &m.stackBottom, &m.stackTop, &m.codeBytes, &m.imageBytes};
    for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = Get16(f, mapAt + sizeof kMapMagic + 2 * i);
    exe.map = m;
  }
  return exe;
}

}  // namespace vidi
