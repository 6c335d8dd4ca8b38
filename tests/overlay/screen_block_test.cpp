// Saving a screen rectangle into the WorkBuffer and writing it back once, with
// the controller kept in step for blocks that cannot be kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace vidi {
namespace {

using test::Emulation;
using test::kOpenFullScreen;
using Lines = std::vector<std::string>;

constexpr uint32_t kBufferBytes = 32768;

using test::Join;
using test::Words;

// The screen pixels of columns x1..x2 and lines y1..y2, line by line.
std::vector<int> Pixels(Emulation& emu, int x1, int y1, int x2, int y2) {
  std::vector<int> pixels;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) pixels.push_back(emu.machine().board().ScreenPixel(x, y));
  return pixels;
}

// Gives every pixel of the rectangle a non-zero value that varies along it.
void Paint(Emulation& emu, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) emu.machine().board().SetScreenPixel(x, y, static_cast<uint8_t>((x + 3 * y) % 15 + 1));
}

uint32_t BufferBase(Emulation& emu) { return Linear(emu.state().workBuffer); }

TEST(ScreenBlock, SavesAndRestoresOnce) {
  Emulation emu;
  emu.Run(kOpenFullScreen);
  Paint(emu, 0, 0, 127, 255);
  emu.machine().board().SetScreenPixel(127, 255, 0);
  const std::vector<int> before = Pixels(emu, 0, 0, 127, 255);

  EXPECT_EQ(emu.Commands("SaveScreenBlock 0 0 127 255"), (Lines{Join("17 0 1023 127 768", before)}));
  EXPECT_EQ(emu.state().savedBlock, (SavedBlock{0, 1023, 127, 768, 32768, 0xFF}));
  for (uint32_t k = 0; k < kBufferBytes; k += 1111)
    EXPECT_EQ(emu.machine().memory().At(BufferBase(emu) + k), before[k]) << k;

  emu.Run("SetColour 9\nFillBox 0 0 200 300\n");  // colour value 12
  EXPECT_EQ(emu.Commands("RestoreScreenBlock"),
            (Lines{"14 0", "12 15", Join("18 0 1023 127 768", before)}));
  EXPECT_EQ(Pixels(emu, 0, 0, 127, 255), before);
  EXPECT_EQ(emu.machine().board().ScreenPixel(128, 0), 12);  // outside the block
  EXPECT_EQ(emu.machine().board().ScreenPixel(0, 256), 12);
  EXPECT_EQ(emu.state().savedBlock.pending, 0);

  EXPECT_EQ(emu.Commands("RestoreScreenBlock"), Lines{});
}

TEST(ScreenBlock, RestoreWithoutASavedBlockSendsNothing) {
  Emulation emu;
  emu.Run(kOpenFullScreen);
  EXPECT_EQ(emu.Commands("RestoreScreenBlock"), Lines{});
}

TEST(ScreenBlock, OnePixelAndTheHostAttributesAfterwards) {
  Emulation emu;
  emu.Run(std::string(kOpenFullScreen) + "SetColour 1\nSetXorMode\nLine 0 0 0 0\n");
  emu.machine().board().SetScreenPixel(10, 20, 7);
  EXPECT_EQ(emu.Commands("SaveScreenBlock 10 20 10 20"), (Lines{"17 10 1003 10 1003 7"}));
  emu.Run("FillBox 5 15 15 25\n");  // xor with colour 4
  EXPECT_EQ(emu.machine().board().ScreenPixel(10, 20), 7 ^ 4);
  EXPECT_EQ(emu.Commands("RestoreScreenBlock\nLine 0 0 1 1"),
            (Lines{"14 0", "12 15", "18 10 1003 10 1003 7", "14 3", "12 4", "4 0 1023 1 1022"}));
  EXPECT_EQ(emu.machine().board().ScreenPixel(10, 20), 7);
  EXPECT_EQ(emu.state().writeMode, 3);
  EXPECT_EQ(emu.state().colourValue, 4);
}

// Blocks outside what the host promises: corners in the other order, more pixels
// than the WorkBuffer holds, rows that wrap 16 bits, no WorkBuffer at all. Every
// word the controller delivers is read; only bytes inside the WorkBuffer are
// written; a block is restored only if all of it was kept.
TEST(ScreenBlock, BlocksThatBreakTheHostsLimits) {
  struct Case {
    const char* name;
    const char* setup;
    const char* save;
    const char* read;     // the 17 command's operands
    uint32_t delivered;   // pixel words the controller delivers
    bool restored;
  };
  const Case cases[] = {
      {"x corners swapped", kOpenFullScreen, "SaveScreenBlock 20 0 10 0", "17 20 1023 10 1023", 11, true},
      {"both corners swapped", kOpenFullScreen, "SaveScreenBlock 20 10 10 0", "17 20 1013 10 1023", 121,
       true},
      {"one row more than fits", kOpenFullScreen, "SaveScreenBlock 0 0 255 128", "17 0 1023 255 895",
       33024, false},
      {"rows wrapping 16 bits", kOpenFullScreen, "SaveScreenBlock 0 -31745 0 -31744", "17 0 32768 0 32767",
       65536, false},
      {"no WorkBuffer", "", "SaveScreenBlock 0 0 3 3", "17 0 1023 3 1020", 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emulation emu;
    emu.Run(c.setup);
    Paint(emu, 0, 0, 300, 300);
    const bool haveBuffer = emu.state().workBuffer.segment != 0;
    const uint32_t base = BufferBase(emu);
    const std::vector<uint8_t> memoryBefore = emu.machine().memory().Bytes();

    const Lines saved = emu.Commands(c.save);
    ASSERT_EQ(saved.size(), 1u);  // reported only once its last word was read
    const std::vector<int> words = Words(saved[0]);
    ASSERT_EQ(words.size(), 5 + c.delivered);
    EXPECT_EQ(std::vector<int>(words.begin(), words.begin() + 5), Words(c.read));
    EXPECT_TRUE(emu.machine().board().DecoderIdle());

    const uint32_t stored = haveBuffer ? std::min(c.delivered, kBufferBytes) : 0;
    EXPECT_EQ(emu.state().savedBlock.count, stored);
    EXPECT_EQ(emu.state().savedBlock.pending, c.restored ? 0xFF : 0);
    // The interrupt vectors and the bytes after the WorkBuffer stay as they were.
    const std::vector<uint8_t>& memoryAfter = emu.machine().memory().Bytes();
    for (uint32_t a = 0; a < 0x400; ++a) ASSERT_EQ(memoryAfter[a], memoryBefore[a]) << "byte " << a;
    if (haveBuffer) {
      for (uint32_t a = base + kBufferBytes; a < base + kBufferBytes + 4096 && a < memoryAfter.size(); ++a)
        ASSERT_EQ(memoryAfter[a], memoryBefore[a]) << "byte " << a;
    }
    for (uint32_t k = 0; k < stored; ++k)
      ASSERT_EQ(emu.machine().memory().At(base + k), words[5 + k]) << k;

    emu.Run("SetColour 9\nFillBox 0 0 300 300\n");
    const Lines restore = emu.Commands("RestoreScreenBlock");
    if (c.restored) {
      std::vector<int> pixels(words.begin() + 5, words.end());
      EXPECT_EQ(restore, (Lines{"14 0", "12 15", Join("18" + std::string(c.read).substr(2), pixels)}));
    } else {
      EXPECT_EQ(restore, Lines{});
    }
    EXPECT_EQ(emu.Commands("RestoreScreenBlock"), Lines{});
    EXPECT_TRUE(emu.machine().board().DecoderIdle());
  }
}

TEST(ScreenBlock, SwappedCornersPutEveryPixelBack) {
  Emulation emu;
  emu.Run(kOpenFullScreen);
  Paint(emu, 0, 0, 40, 40);
  const std::vector<int> before = Pixels(emu, 0, 0, 40, 40);
  emu.Run("SaveScreenBlock 30 25 10 5\nSetColour 9\nFillBox 0 0 40 40\nRestoreScreenBlock\n");
  const std::vector<int> after = Pixels(emu, 0, 0, 40, 40);
  for (int y = 0; y <= 40; ++y)
    for (int x = 0; x <= 40; ++x) {
      const bool inside = x >= 10 && x <= 30 && y >= 5 && y <= 25;
      EXPECT_EQ(after[y * 41 + x], inside ? before[y * 41 + x] : 12) << x << "," << y;
    }
}

TEST(ScreenBlock, ReleasedWorkBufferRestoresNothing) {
  Emulation emu;
  emu.Run(std::string(kOpenFullScreen) + "SaveScreenBlock 0 0 3 3\nCloseDisplay\n");
  ASSERT_EQ(emu.state().workBuffer.segment, 0);
  EXPECT_EQ(emu.Commands("RestoreScreenBlock"), Lines{});
  EXPECT_EQ(emu.state().savedBlock.pending, 0);
}

}  // namespace
}  // namespace vidi
