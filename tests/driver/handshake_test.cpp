// The handshake of a freshly loaded image, in its three forms.
#include <gtest/gtest.h>

#include <string>

#include "driver/image.h"
#include "host/machine.h"

namespace vidi {
namespace {

uint16_t BlockParagraphs(EmulatedDos& dos, uint16_t segment) {
  for (const DosBlock& b : dos.Blocks())
    if (b.segment == segment) return b.paragraphs;
  return 0;
}

struct HandshakeCase {
  uint16_t magic;
  bool writesColourCount;
  bool resizesAndPrints;
};

class HandshakeTest : public ::testing::TestWithParam<HandshakeCase> {};

TEST_P(HandshakeTest, FillsTheHostBlockAndTrimsOnlyWhenAsked) {
  const HandshakeCase c = GetParam();
  Machine m;
  HostMemory& mem = m.memory();
  mem.Write16(Advance(m.hostBlock(), kHostBlockColourCount), 0x1234);  // the host's own value

  FarCallResult r = m.Handshake(c.magic);

  EXPECT_EQ(r.regs.ax, 1348);
  EXPECT_EQ(r.stackMoved, 4);
  EXPECT_TRUE(r.returnedHome);
  EXPECT_EQ(mem.Read16(Advance(m.hostBlock(), kHostBlockDriverCode)), 13);
  EXPECT_EQ(mem.ReadFar(Advance(m.hostBlock(), kHostBlockOperations)),
            (FarPtr{m.imageSegment(), kOperationTableOffset}));
  EXPECT_EQ(mem.Read16(Advance(m.hostBlock(), kHostBlockColourCount)), c.writesColourCount ? 16 : 0x1234);
  EXPECT_EQ(BlockParagraphs(m.dos(), m.imageSegment()), c.resizesAndPrints ? 1348 : kLoadBlockParagraphs);
  EXPECT_TRUE(m.dos().ChainIntact());
  const std::string console = m.dos().TakeConsoleOutput();
  if (c.resizesAndPrints) {
    EXPECT_EQ(console, std::string(kSignOnBanner.substr(0, kSignOnBanner.size() - 1)));
    EXPECT_EQ(console.substr(console.size() - 2), "\r\n");
    EXPECT_EQ(console.find('\n'), console.size() - 1) << "the banner is one line";
  } else {
    EXPECT_EQ(console, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Magics, HandshakeTest,
                         ::testing::Values(HandshakeCase{0xA55A, true, false}, HandshakeCase{0xA55B, true, true},
                                           HandshakeCase{0x0000, false, true}, HandshakeCase{0xA55C, false, true}));

TEST(Handshake, RepeatedHandshakesGiveTheSameTable) {
  Machine m;
  FarPtr first{};
  for (uint16_t magic : {0xA55A, 0xA55B, 0x0000, 0xA55A}) {
    FarCallResult r = m.Handshake(magic);
    EXPECT_EQ(r.regs.ax, 1348);
    FarPtr table = m.memory().ReadFar(Advance(m.hostBlock(), kHostBlockOperations));
    if (first == FarPtr{}) first = table;
    EXPECT_EQ(table, first);
  }
}

TEST(Handshake, HandshakeChangesNoDriverState) {
  Machine m;
  const DriverState before = m.driver().state;
  m.Handshake(0xA55B);
  EXPECT_TRUE(m.driver().state == before);
  EXPECT_TRUE(m.ports().Accesses().empty());
}

TEST(Image, DescriptionTextIsReachedThroughTheHeader) {
  Machine m;
  const HostMemory& mem = m.memory();
  FarPtr text = mem.ReadFar(FarPtr{m.imageSegment(), kDescriptionPointerOffset});
  std::string read;
  while (char c = static_cast<char>(mem.Read8(Advance(text, static_cast<uint16_t>(read.size()))))) read += c;
  EXPECT_EQ(read, "ZIREREZ VIDI Graphics Controller  1024x1024  16 Color  PC Version");
  EXPECT_EQ(read.size(), 65u);
  EXPECT_EQ(text.segment, m.imageSegment() + kCodeParagraphs) << "the pointer is relocated to the data part";
}

TEST(Image, VersionTextLiesInTheDataPart) {
  Machine m;
  const FarPtr text{static_cast<uint16_t>(m.imageSegment() + kCodeParagraphs), kVersionTextOffset};
  std::string read;
  while (char c = static_cast<char>(m.memory().Read8(Advance(text, static_cast<uint16_t>(read.size()))))) read += c;
  EXPECT_EQ(read, "   V4.02   12-FEB-91\r\n");
}

TEST(Image, HeaderJumpsToTheEntryAndBannerEndsInDollar) {
  DriverImage image = BuildDriverImage();
  ASSERT_EQ(image.bytes.size(), 21537u);
  EXPECT_EQ(image.bytes[0], 0xE9);
  EXPECT_EQ(3 + (image.bytes[1] | image.bytes[2] << 8), kDriverEntryOffset);
  std::string banner(image.bytes.begin() + kSignOnBannerOffset,
                     image.bytes.begin() + kSignOnBannerOffset + kSignOnBanner.size());
  EXPECT_EQ(banner.substr(banner.size() - 3), "\r\n$");
}

TEST(Image, DriverSizeCoversTheImage) {
  EXPECT_EQ(kDriverSize, 1348);
  EXPECT_GE(kDriverSize * 16, kImageBytes);
  EXPECT_EQ(kDriverSize * 16 - kImageBytes, 31);
}

}  // namespace
}  // namespace vidi
