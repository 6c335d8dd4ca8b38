// The emulated memory's words: little-endian, the high byte at offset + 1 in
// the same segment, wrapping inside the segment and at 1 MiB as the CPU does.
#include "platform/host_memory.h"

#include <ios>

#include <gtest/gtest.h>

namespace vidi {
namespace {

TEST(HostMemoryWords, HighByteAtTheNextOffsetOfTheSameSegment) {
  struct Case {
    FarPtr at;
    uint32_t low, high;  // the linear addresses of its two bytes
  };
  const Case cases[] = {
      {{0x1234, 0x0010}, 0x12350, 0x12351},  // side by side
      {{0x1000, 0xFFFF}, 0x1FFFF, 0x10000},  // the offset wraps inside its segment
      {{0xFFFF, 0x000F}, 0xFFFFF, 0x00000},  // the linear address wraps at 1 MiB
      {{0xF000, 0xFFFF}, 0xFFFFF, 0xF0000},  // both at once: the segment's own start
      {{0xFFFF, 0x0010}, 0x00000, 0x00001},  // past 1 MiB, side by side again
  };
  for (const Case& c : cases) {
    HostMemory m;
    m.At(c.low) = 0x34;
    m.At(c.high) = 0x12;
    EXPECT_EQ(m.Read16(c.at), 0x1234) << std::hex << c.at.segment << ":" << c.at.offset;
    m.Write16(c.at, 0xBEEF);
    EXPECT_EQ(m.At(c.low), 0xEF);
    EXPECT_EQ(m.At(c.high), 0xBE);
    EXPECT_EQ(m.Read16(c.at), 0xBEEF);
  }
}

}  // namespace
}  // namespace vidi
