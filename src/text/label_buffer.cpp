#include "text/label_buffer.h"

#include "driver/image.h"

namespace vidi {

namespace {

constexpr int kLabelMaxCount = 255;

}  // namespace

// n = limit + 1, taken as a true value so that limit 32767 still gives 255, and a
// negative limit gives an empty text: nothing is read beyond the first 0 byte or
// the n bytes, nothing is written beyond the count byte and 255 characters.
FarPtr CopyToLabelBuffer(Driver& d, FarPtr text, int16_t limit) {
  HostMemory& m = d.platform.memory;
  const FarPtr buffer = LabelBufferAddress(d);
  int n = limit < 0 ? 0 : limit + 1;
  if (n > kLabelMaxCount) n = kLabelMaxCount;

  int count = 0;
  while (count < n && m.Read8(Advance(text, static_cast<uint16_t>(count))) != 0) ++count;
  m.Write8(buffer, static_cast<uint8_t>(count));
  for (int k = 0; k < count; ++k)
    m.Write8(Advance(buffer, static_cast<uint16_t>(1 + k)),
             m.Read8(Advance(text, static_cast<uint16_t>(k))));
  return buffer;
}

}  // namespace vidi
