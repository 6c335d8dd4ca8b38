// One-bit bitmaps: placement and clipping, the eight orientations built in the
// WorkBuffer, and the raster-row band.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/memory.h"
#include "support/e2e.h"
#include "host/session.h"

namespace vidi {
namespace {

using test::Emulation;
using test::kOpenFullScreen;
using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

const Lines kFirstAttributes = {"14 2", "12 15"};

std::string HexBytes(const Bytes& bytes) {
  std::string s = "x\"";
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
    s += buf;
  }
  return s + "\"";
}

// The command 18 line of a block of bytes with its top-left pixel at screen (sx, sy).
std::string Block(int sx, int sy, int rowBytes, const Bytes& bytes, int colour = 15) {
  const int rows = static_cast<int>(bytes.size()) / rowBytes;
  std::string s = "18 " + std::to_string(sx) + " " + std::to_string(1023 - sy) + " " +
                  std::to_string(sx + 8 * rowBytes - 1) + " " + std::to_string(1023 - sy - rows + 1);
  for (uint8_t b : bytes)
    for (int bit = 7; bit >= 0; --bit) s += ((b >> bit) & 1) ? " " + std::to_string(colour) : " 0";
  return s;
}

Lines Drawn(const std::vector<std::string>& blocks) {
  Lines lines = kFirstAttributes;
  lines.insert(lines.end(), blocks.begin(), blocks.end());
  return lines;
}

uint32_t BufferLinear(Emulation& emu) { return Linear(emu.state().workBuffer); }

void FillBuffer(Emulation& emu, uint8_t value) {
  for (uint32_t i = 0; i < kWorkBufferBytes; ++i) emu.machine().memory().At(BufferLinear(emu) + i) = value;
}

Bytes BufferBytes(Emulation& emu, uint32_t from, uint32_t count) {
  Bytes out;
  for (uint32_t i = 0; i < count; ++i) out.push_back(emu.machine().memory().At(BufferLinear(emu) + from + i));
  return out;
}

// A stored bitmap of w by h pixels with deterministic pseudo-random bits; the
// bits beyond the width are set too, so that a transform that read them would show.
Bytes RandomBitmap(int w, int h, uint32_t seed) {
  const int stride = (w - 1) / 8 + 1;
  Bytes bits(static_cast<size_t>(stride * h));
  for (uint8_t& b : bits) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return bits;
}

Bytes FlippedRows(const Bytes& src, int w, int h) {
  const int sw = (w - 1) / 8 + 1;
  Bytes out;
  for (int row = h - 1; row >= 0; --row)
    out.insert(out.end(), src.begin() + row * sw, src.begin() + (row + 1) * sw);
  return out;
}

struct Oriented {
  int width = 0;   // drawn size in pixels
  int height = 0;
  int stride = 0;  // bytes per drawn row
  Bytes bits;      // bits beyond the width clear
};

// The drawn bitmap for an orientation code, from the table of which source pixel
// each drawn pixel (X, Y) shows; the bits beyond a turned bitmap's width are clear.
Oriented Reference(const Bytes& src, int w, int h, int code) {
  code &= 0xFF;
  if (code > 7) code = (code & 4) ? (code & 7) : 2;
  const int sw = (w - 1) / 8 + 1;
  auto bit = [&](int x, int y) { return (src[static_cast<size_t>(y * sw + x / 8)] >> (7 - x % 8)) & 1; };
  Oriented o;
  const bool turned = (code & 1) != 0;
  o.width = turned ? h : w;
  o.height = turned ? w : h;
  o.stride = (o.width - 1) / 8 + 1;
  o.bits.assign(static_cast<size_t>(o.stride * o.height), 0);
  for (int y = 0; y < o.height; ++y) {
    for (int x = 0; x < o.width; ++x) {
      int v = 0;
      switch (code) {
        case 0: v = bit(x, y); break;
        case 1: v = bit(w - 1 - y, x); break;
        case 2: v = bit(w - 1 - x, h - 1 - y); break;
        case 3: v = bit(y, h - 1 - x); break;
        case 4: v = bit(w - 1 - x, y); break;
        case 5: v = bit(y, x); break;
        case 6: v = bit(x, h - 1 - y); break;
        case 7: v = bit(w - 1 - y, h - 1 - x); break;
      }
      if (v) o.bits[static_cast<size_t>(y * o.stride + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  // The stored rows, or their row-flipped copy, are drawn whole: the bits
  // beyond the width come along.
  if (code == 0) o.bits = src;
  if (code == 6) o.bits = FlippedRows(src, w, h);
  return o;
}

// Bytes the transform clears: 2 * (((P / 8) + 1) / 2 + 1), P = (W + 8)(H + 8).
uint32_t ClearedBytes(int w, int h) {
  const uint32_t p = static_cast<uint32_t>((w + 8) * (h + 8));
  return 2 * (((p / 8) + 1) / 2 + 1);
}

std::string PutBitmapCall(const Bytes& bits, int rows, int rowBytes, int dx, int dy, int wMinus1, int hMinus1,
                          int code) {
  char buf[96];
  std::snprintf(buf, sizeof buf, " %d %d %d %d %d %d %d", rows, rowBytes, dx, dy, wMinus1, hMinus1, code);
  return "PutBitmap " + HexBytes(bits) + buf;
}

TEST(PutBitmap, PlacesAndClipsByWholeRowsAndBytes) {
  struct Case {
    const char* name;
    const char* setup;  // after kOpenFullScreen
    std::string call;
    Lines expected;
  };
  const Bytes ten = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
  const char* zoom2 = "OpenDisplay 2\nSetZoom 2\n";
  const Case cases[] = {
      {"as stored, whole width inside", "", "PutBitmap x\"81 18\" 2 1 10 20 0 0 0",
       {"14 2", "12 15", "18 10 1003 17 1002 15 0 0 0 0 0 0 15 0 0 0 15 15 0 0 0"}},
      {"in the selected colour value", "SetColour 9\n", "PutBitmap x\"81\" 1 1 10 20 0 0 0",
       {"14 2", "12 12", Block(10, 20, 1, {0x81}, 12)}},
      {"two pixels left of xMin: the whole byte goes", "SetClipWindow 12 0 1023 1023\n",
       "PutBitmap x\"81 18\" 2 1 10 20 0 0 0", {}},
      {"left overhang of 4: first byte dropped, one block per row",
       "SetClipWindow 8 0 1023 1023\nSetOrigin 100 50\n", "PutBitmap x\"F0 0F 81 42\" 2 2 4 0 0 0 0",
       Drawn({Block(104, 50, 1, {0x0F}), Block(104, 51, 1, {0x42})})},
      {"right overhang of 7: last byte dropped", "SetClipWindow 0 0 20 1023\n",
       "PutBitmap x\"11 22 33 44 55 66\" 2 3 4 9 0 0 0",
       Drawn({Block(4, 9, 2, {0x11, 0x22}), Block(4, 10, 2, {0x44, 0x55})})},
      {"three rows above yMin", "SetClipWindow 0 100 1023 1023\nSetOrigin 5 7\n",
       PutBitmapCall(ten, 10, 1, 0, 97, 0, 0, 0),
       Drawn({Block(5, 7, 1, Bytes(ten.begin() + 3, ten.end()))})},
      {"one row below yMax", "SetClipWindow 0 0 1023 100\n", "PutBitmap x\"01 02 03 04\" 4 1 0 98 0 0 0",
       Drawn({Block(0, 98, 1, {0x01, 0x02, 0x03})})},
      {"right of xMax", "SetClipWindow 0 0 100 1023\n", "PutBitmap x\"FF\" 1 1 101 0 0 0 0", {}},
      {"below yMax", "SetClipWindow 0 0 1023 100\n", "PutBitmap x\"FF\" 1 1 0 101 0 0 0", {}},
      // Windows at the low end of the 16-bit range: both overhangs of a bitmap
      // beyond the far edge wrap to zero, so only the first test rejects it.
      {"right of xMax, overhangs wrapping", "SetClipWindow -32768 0 -32761 1023\n",
       "PutBitmap x\"FF\" 1 1 0 0 0 0 0", {}},
      {"below yMax, overhangs wrapping", "SetClipWindow 0 -32768 1023 -32767\nSetOrigin 0 -1000\n",
       "PutBitmap x\"FF FF\" 2 1 0 0 0 0 0", {}},
      {"wholly left of xMin", "SetClipWindow 100 0 1023 1023\n", "PutBitmap x\"FF\" 1 1 91 0 0 0 0", {}},
      {"wholly above yMin", "SetClipWindow 0 100 1023 1023\n", "PutBitmap x\"FF FF\" 2 1 0 97 0 0 0", {}},
      // A far end past 32767 wraps to below the near edge: rejected as wholly
      // left of or above the window, though its first pixels lie inside.
      {"right end past 32767", "SetClipWindow 32000 0 32767 1023\n", "PutBitmap x\"FF FF\" 1 2 32760 0 0 0 0", {}},
      {"bottom end past 32767", "SetClipWindow 0 32000 1023 32767\n",
       PutBitmapCall(Bytes(16, 0xFF), 16, 1, 0, 32760, 0, 0, 0), {}},
      {"negative row count", "", "PutBitmap x\"FF\" -3 1 0 0 0 0 0", {}},
      {"no row bytes", "", "PutBitmap x\"FF\" 1 0 0 0 0 0 0", {}},
      // 8 x 8192 wraps to 0 in 16 bits: the block's right edge would wrap too.
      {"row bytes whose width wraps", "", "PutBitmap x\"FF\" 1 8192 10 0 0 0 0", {}},
      {"zoom 2: not scaled, placed at half the offset", zoom2,
       "PutBitmap x\"01 02 03 04 05 06 07 08\" 8 1 21 31 0 0 0",
       Drawn({Block(10, 15, 1, {1, 2, 3, 4, 5, 6, 7, 8})})},
      // d = 3 rounds up to T = 2; the top-left pixel maps to screen row -1.
      {"zoom 2: rows above yMin rounded up", "OpenDisplay 2\nSetClipWindow 0 10 1023 1023\nSetZoom 2\n",
       "PutBitmap x\"01 02 03 04\" 4 1 0 7 0 0 0", Drawn({Block(0, 1, 1, {0x03, 0x04})})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emulation emu;
    emu.Run(std::string(kOpenFullScreen) + c.setup);
    EXPECT_EQ(emu.Commands(c.call), c.expected);
  }
}

// With no row or no byte left inside the window, the bitmap is not turned: the
// WorkBuffer, which may hold a saved screen block, keeps every byte.
TEST(PutBitmap, NothingLeftInsideLeavesTheWorkBufferAlone) {
  struct Case {
    const char* name;
    const char* setup;  // after kOpenFullScreen
    int rows, rowBytes, dx, dy, code;
  };
  const Case cases[] = {
      // y + 16 = yMin passes the early test; all 16 rows are above yMin.
      {"rows all above yMin", "SetClipWindow 0 100 1023 1023\n", 16, 2, 0, 84, 1},
      {"rows all above yMin, left overhang", "SetClipWindow 8 100 1023 1023\n", 16, 2, 4, 84, 1},
      {"rows all above yMin, right overhang", "SetClipWindow 0 100 20 1023\n", 16, 2, 10, 84, 5},
      // Zoom 2: the top row on yMax leaves 31 units, rounded up to 16 rows, below it.
      {"zoom 2: rows all below yMax, left overhang", "SetClipWindow 8 0 1023 100\nSetZoom 2\n", 16, 2, 4, 100,
       3},
      {"every byte dropped by the overhang", "SetClipWindow 12 0 1023 1023\n", 16, 1, 4, 0, 1},
  };
  const Bytes src = RandomBitmap(16, 16, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emulation emu;
    emu.Run(std::string(kOpenFullScreen) + c.setup);
    FillBuffer(emu, 0xAA);
    EXPECT_EQ(emu.Commands(PutBitmapCall(src, c.rows, c.rowBytes, c.dx, c.dy, 15, 15, c.code)), Lines{});
    EXPECT_EQ(BufferBytes(emu, 0, kWorkBufferBytes), Bytes(kWorkBufferBytes, 0xAA));
  }
}

TEST(PutBitmap, MovesThePenByTheOffsetWhetherOrNotItDraws) {
  Emulation emu;
  emu.Run(std::string(kOpenFullScreen) + "MoveTo 3 4\n");
  emu.Run("PutBitmap x\"81 18\" 2 1 10 20 0 0 0");
  EXPECT_EQ(emu.state().pen, (Point16{13, 24}));
  EXPECT_EQ(emu.Commands("PutBitmap x\"FF\" 1 1 2000 0 0 0 0"), Lines{});
  EXPECT_EQ(emu.state().pen, (Point16{2013, 24}));
}

TEST(PutBitmap, LoadColourValueIsSentSignExtended) {
  Emulation emu;  // not opened: colour value 0xFF, write mode 0 as loaded
  emu.Run("SetClipWindow 0 0 1023 1023\n");
  EXPECT_EQ(emu.Commands("PutBitmap x\"80\" 1 1 0 0 0 0 0"),
            (Lines{"12 65535", "18 0 1023 7 1023 65535 0 0 0 0 0 0 0"}));
}

TEST(PutBitmap, QuarterTurnShowsTheTopRowRightToLeftAsTheLeftColumn) {
  // 16 by 3: top row has its two end pixels set, the bottom row is all set.
  Emulation emu;
  emu.Run(kOpenFullScreen);
  Bytes drawn(16, 0x20);
  drawn[0] = drawn[15] = 0xA0;
  EXPECT_EQ(emu.Commands("PutBitmap x\"80 01 00 00 FF FF\" 16 1 0 0 15 2 1"), Drawn({Block(0, 0, 1, drawn)}));
}

TEST(PutBitmap, EveryOrientationMatchesTheTable) {
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{16, 3}, {13, 9}, {1, 1}, {21, 30}};
  const int codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 0x0F, 0xFE, 0x109};
  uint32_t seed = 7;
  for (const Size& size : sizes) {
    const Bytes src = RandomBitmap(size.w, size.h, seed++);
    for (int code : codes) {
      SCOPED_TRACE("size " + std::to_string(size.w) + "x" + std::to_string(size.h) + " code " +
                   std::to_string(code));
      Emulation emu;
      emu.Run(kOpenFullScreen);
      FillBuffer(emu, 0xAA);
      const Oriented o = Reference(src, size.w, size.h, code);
      // Orientation 0 reads neither size argument.
      const int wMinus1 = code == 0 ? -1 : size.w - 1;
      const int hMinus1 = code == 0 ? -1 : size.h - 1;
      EXPECT_EQ(emu.Commands(PutBitmapCall(src, o.height, o.stride, 30, 40, wMinus1, hMinus1, code)),
                Drawn({Block(30, 40, o.stride, o.bits)}));

      const int effective = (code & 0xFF) > 7 ? ((code & 4) ? (code & 7) : 2) : code;
      const Bytes flipped = FlippedRows(src, size.w, size.h);
      if (effective == 0) {
        EXPECT_EQ(BufferBytes(emu, 0, 1), Bytes{0xAA});
      } else if (effective == 6) {
        // The row-flipped copy in the FlipArea is the result; the start is untouched.
        EXPECT_EQ(BufferBytes(emu, kFlipAreaOffset, static_cast<uint32_t>(flipped.size())), flipped);
        EXPECT_EQ(BufferBytes(emu, 0, 1), Bytes{0xAA});
      } else {
        // The result from the first byte, then the rest of the cleared area.
        const uint32_t cleared = ClearedBytes(size.w, size.h);
        Bytes expected = o.bits;
        expected.resize(cleared, 0);
        expected.push_back(0xAA);
        EXPECT_EQ(BufferBytes(emu, 0, cleared + 1), expected);
        const bool flips = effective >= 4;
        EXPECT_EQ(BufferBytes(emu, kFlipAreaOffset, static_cast<uint32_t>(flipped.size())),
                  flips ? flipped : Bytes(flipped.size(), 0xAA));
      }
    }
  }
}

TEST(PutBitmap, TransformStaysInsideTheWorkBuffer) {
  struct Case {
    const char* name;
    int w, h;  // passed as w - 1 and h - 1
    bool drawn;
  };
  const Case cases[] = {
      {"P = 65520: the clear ends just before the FlipArea", 1, 7272, true},
      {"P = 65529 would reach the FlipArea", 1, 7273, false},
      {"P = 65536 wraps to 0", 248, 248, false},
      {"width below 1", 0, 4, false},
      {"height below 1", 8, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emulation emu;
    emu.Run(kOpenFullScreen);
    FillBuffer(emu, 0xAA);
    // Half turn: drawn as stored in size; the window keeps only the top 1024 rows.
    // A degenerate size is still passed with one row of one byte to draw.
    const int rows = c.h > 0 ? c.h : 1;
    const int rowBytes = c.w > 0 ? (c.w + 7) / 8 : 1;
    const Bytes src = RandomBitmap(rowBytes * 8, rows, 99);
    const Lines commands = emu.Commands(PutBitmapCall(src, rows, rowBytes, 0, 0, c.w - 1, c.h - 1, 2));
    if (!c.drawn) {
      EXPECT_EQ(commands, Lines{});
      EXPECT_EQ(BufferBytes(emu, 0, kWorkBufferBytes), Bytes(kWorkBufferBytes, 0xAA));
      continue;
    }
    const Oriented o = Reference(src, c.w, c.h, 2);
    EXPECT_EQ(commands, Drawn({Block(0, 0, o.stride, Bytes(o.bits.begin(), o.bits.begin() + 1024 * o.stride))}));
    Bytes expected = o.bits;
    expected.resize(kFlipAreaOffset, 0);
    EXPECT_EQ(BufferBytes(emu, 0, kFlipAreaOffset), expected);
    EXPECT_EQ(BufferBytes(emu, kFlipAreaOffset, kWorkBufferBytes - kFlipAreaOffset),
              Bytes(kWorkBufferBytes - kFlipAreaOffset, 0xAA));
  }
}

// Calls operation `slot` with the words the host pushes and returns the linear
// address of every byte the driver wrote.
std::vector<uint32_t> CallLoggingWrites(Emulation& emu, int slot, const std::vector<uint16_t>& words) {
  std::vector<uint32_t> writes;
  FarCallResult r = emu.machine().FarCall(emu.machine().OperationAddress(slot), words, &writes);
  EXPECT_EQ(r.stackMoved, 2 * static_cast<int>(words.size()));
  EXPECT_EQ(r.gaveUp, "");
  return writes;
}

TEST(PutBitmap, WithoutWorkBufferOnlyTheStoredOrientationDraws) {
  Emulation emu;
  emu.Run(std::string(kOpenFullScreen) + "ReleaseMemory\n");
  ASSERT_EQ(emu.state().workBuffer.segment, 0);
  EXPECT_EQ(emu.Commands("PutBitmap x\"80 01 00 00 FF FF\" 16 1 0 0 15 2 1"), Lines{});
  EXPECT_EQ(emu.Commands("PutBitmap x\"80 01 00 00 FF FF\" 3 2 0 0 15 2 6"), Lines{});
  EXPECT_EQ(emu.Commands("PutBitmap x\"81\" 1 1 0 0 15 2 0"), Drawn({Block(0, 0, 1, {0x81})}));
  // Nothing at all is written for the orientations that need the buffer.
  const uint16_t seg = emu.machine().hostSegment();
  for (uint16_t code : {1, 4, 6}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(CallLoggingWrites(emu, 32, {seg, 0x0400, 16, 1, 0, 0, 15, 2, code}), std::vector<uint32_t>{});
  }
}

// A stored bitmap inside the buffer areas the transform writes is drawn as if it
// lay elsewhere.
TEST(PutBitmap, SourceInsideTheWorkBufferIsReadBeforeItIsOverwritten) {
  struct Case {
    const char* name;
    uint16_t offset;  // of the stored bitmap in the WorkBuffer
    int code;
  };
  const Case cases[] = {
      {"turn onto itself", 0, 1},
      {"half turn shifted by a few bytes", 4, 2},
      {"flip onto itself", kFlipAreaOffset, 5},
      {"flip result over the source", kFlipAreaOffset + 3, 6},
  };
  const int w = 13, h = 9;
  const Bytes src = RandomBitmap(w, h, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emulation emu;
    emu.Run(kOpenFullScreen);
    Machine& m = emu.machine();
    const FarPtr at{emu.state().workBuffer.segment, c.offset};
    for (size_t i = 0; i < src.size(); ++i) m.memory().At(Linear(at) + static_cast<uint32_t>(i)) = src[i];
    const Oriented o = Reference(src, w, h, c.code);
    // Pixels not drawn by the block keep value 5.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) m.board().SetScreenPixel(x, y, 5);
    const std::vector<uint16_t> words = {at.segment, at.offset, static_cast<uint16_t>(o.height),
                                         static_cast<uint16_t>(o.stride), 0, 0, w - 1, h - 1,
                                         static_cast<uint16_t>(c.code)};
    FarCallResult r = m.FarCall(m.OperationAddress(32), words);
    ASSERT_EQ(r.gaveUp, "");
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        int want = 5;
        if (y < o.height && x < 8 * o.stride)
          want = (o.bits[static_cast<size_t>(y * o.stride + x / 8)] >> (7 - x % 8)) & 1 ? 15 : 0;
        ASSERT_EQ(m.board().ScreenPixel(x, y), want) << "at " << x << "," << y;
      }
    }
  }
}

TEST(PrepareRasterRows, HandsOverAClearedBandAtTheBufferStart) {
  Emulation emu;
  emu.Run(kOpenFullScreen);
  FillBuffer(emu, 0xAA);
  const std::string band = FormatFar(emu.state().workBuffer);
  EXPECT_EQ(emu.Results("PrepareRasterRows 1000 50"),
            Lines{"= PrepareRasterRows record.band=" + band + " record.rowBytes=80"});
  // 80 x 50 bytes cleared; the 24 rows up to screen row 1023 stay clear too.
  EXPECT_EQ(BufferBytes(emu, 0, 4000), Bytes(4000, 0));
  EXPECT_EQ(BufferBytes(emu, 4000, kWorkBufferBytes - 4000), Bytes(kWorkBufferBytes - 4000, 0xAA));
}

TEST(PrepareRasterRows, ClearsNoMoreThanTheBuffer) {
  struct Case {
    const char* name;
    const char* call;
    uint32_t cleared;
  };
  const Case cases[] = {
      {"409 rows fit", "PrepareRasterRows 0 409", 32720},
      {"410 rows would pass the end", "PrepareRasterRows 0 410", kWorkBufferBytes},
      {"no rows", "PrepareRasterRows 0 0", 0},
      {"negative row count: 80 x 65535 wraps to 65456", "PrepareRasterRows 0 -1", kWorkBufferBytes},
      {"first row past the screen", "PrepareRasterRows 2000 5", 400},
      {"negative first row", "PrepareRasterRows -5 5", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emulation emu;
    emu.Run(kOpenFullScreen);
    FillBuffer(emu, 0xAA);
    const uint32_t after = BufferLinear(emu) + kWorkBufferBytes;
    const uint8_t beyond = emu.machine().memory().At(after);
    EXPECT_EQ(emu.Results(c.call).size(), 1u);
    EXPECT_EQ(BufferBytes(emu, 0, c.cleared), Bytes(c.cleared, 0));
    EXPECT_EQ(BufferBytes(emu, c.cleared, kWorkBufferBytes - c.cleared), Bytes(kWorkBufferBytes - c.cleared, 0xAA));
    EXPECT_EQ(emu.machine().memory().At(after), beyond);
  }
}

TEST(PrepareRasterRows, WithoutWorkBufferOnlyFillsTheRecord) {
  Emulation emu;  // nothing reserved
  EXPECT_EQ(emu.Results("PrepareRasterRows 1000 50"),
            Lines{"= PrepareRasterRows record.band=0000:0000 record.rowBytes=80"});
  const FarPtr record{emu.machine().hostSegment(), 0x0200};
  std::vector<uint32_t> expected;
  for (uint16_t i = 0; i < 6; ++i) expected.push_back(Linear(Advance(record, i)));
  EXPECT_EQ(CallLoggingWrites(emu, 51, {1000, 50, record.segment, record.offset}), expected);
}

}  // namespace
}  // namespace vidi
