// The handshake of a freshly loaded image, in its three forms.
#include <gtest/gtest.h>

#include <string>

#include "driver/native_image.h"
#include "support/e2e.h"
#include "host/machine.h"

namespace vidi {
namespace {

uint16_t BlockParagraphs(EmulatedDos& dos, uint16_t segment) {
  for (const DosBlock& b : dos.Blocks())
    if (b.segment == segment) return b.paragraphs;
  return 0;
}

// DriverSize by its formula over the loaded image's parts: the code part's
// paragraphs, the data part's length less one in whole paragraphs, and 2.
uint16_t DriverSizeOf(const Machine& m) {
  const uint32_t code = m.CodeBytes();
  const uint32_t data = m.ImageBytes() - code;
  return static_cast<uint16_t>(code / 16 + (data - 1) / 16 + 2);
}

// The block the machine loads the image into, before any trim.
uint16_t LoadedParagraphs(const Machine& m) {
  const uint32_t image = (m.ImageBytes() + 15) / 16;
  return static_cast<uint16_t>(image > kLoadBlockParagraphs ? image : kLoadBlockParagraphs);
}

struct HandshakeCase {
  uint16_t magic;
  bool writesColourCount;
  bool resizesAndPrints;
};

class HandshakeTest : public ::testing::TestWithParam<HandshakeCase> {};

TEST_P(HandshakeTest, FillsTheHostBlockAndTrimsOnlyWhenAsked) {
  const HandshakeCase c = GetParam();
  const auto machine = test::NewMachine();
  Machine& m = *machine;
  HostMemory& mem = m.memory();
  mem.Write16(Advance(m.hostBlock(), kHostBlockColourCount), 0x1234);  // the host's own value

  const CallResult r = m.Handshake(c.magic);

  EXPECT_EQ(FaultText(r), "");
  EXPECT_EQ(r.regs.ax, DriverSizeOf(m));
  EXPECT_EQ(r.stackMoved, 4);
  EXPECT_EQ(mem.Read16(Advance(m.hostBlock(), kHostBlockDriverCode)), 13);
  EXPECT_EQ(mem.ReadFar(Advance(m.hostBlock(), kHostBlockOperations)),
            (FarPtr{m.imageSegment(), kOperationTableOffset}))
      << "both images keep the table at the same offset";
  EXPECT_EQ(mem.Read16(Advance(m.hostBlock(), kHostBlockColourCount)), c.writesColourCount ? 16 : 0x1234);
  EXPECT_EQ(BlockParagraphs(m.dos(), m.imageSegment()), c.resizesAndPrints ? DriverSizeOf(m) : LoadedParagraphs(m));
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
  const auto machine = test::NewMachine();
  Machine& m = *machine;
  FarPtr first{};
  for (uint16_t magic : {0xA55A, 0xA55B, 0x0000, 0xA55A}) {
    const CallResult r = m.Handshake(magic);
    EXPECT_EQ(r.regs.ax, DriverSizeOf(m));
    FarPtr table = m.memory().ReadFar(Advance(m.hostBlock(), kHostBlockOperations));
    if (first == FarPtr{}) first = table;
    EXPECT_EQ(table, first);
  }
}

TEST(Handshake, HandshakeChangesNoDriverState) {
  const auto machine = test::NewMachine();
  Machine& m = *machine;
  const DriverState before = m.State();
  m.Handshake(0xA55B);
  EXPECT_TRUE(m.State() == before);
  EXPECT_TRUE(m.tap().Accesses().empty());
}

TEST(Image, DescriptionTextIsReachedThroughTheHeader) {
  const auto machine = test::NewMachine();
  Machine& m = *machine;
  const HostMemory& mem = m.memory();
  FarPtr text = mem.ReadFar(FarPtr{m.imageSegment(), kDescriptionPointerOffset});
  std::string read;
  while (char c = static_cast<char>(mem.Read8(Advance(text, static_cast<uint16_t>(read.size()))))) read += c;
  EXPECT_EQ(read, "ZIREREZ VIDI Graphics Controller  1024x1024  16 Color  PC Version");
  EXPECT_EQ(read.size(), 65u);
  // The native image keeps the text in its data part, a segment of its own; the
  // DOS image is one segment throughout.
  EXPECT_EQ(text.segment, m.imageSegment() + (test::OnX86() ? 0 : kCodeParagraphs))
      << "the pointer is relocated to where the image was loaded";
}

TEST(Image, VersionTextLiesInTheDataPart) {
  Machine m;
  const FarPtr text{static_cast<uint16_t>(m.imageSegment() + kCodeParagraphs), kVersionTextOffset};
  std::string read;
  while (char c = static_cast<char>(m.memory().Read8(Advance(text, static_cast<uint16_t>(read.size()))))) read += c;
  EXPECT_EQ(read, "   V4.02   12-FEB-91\r\n");
}

TEST(Image, HeaderJumpsToTheEntryAndBannerEndsInDollar) {
  const auto machine = test::NewMachine();
  const Machine& m = *machine;
  auto byte = [&](uint32_t at) { return m.memory().At(m.ImageStart() + at); };
  EXPECT_EQ(byte(0), 0xE9);
  const uint32_t target = 3 + (byte(1) | byte(2) << 8);
  EXPECT_LT(target, m.CodeBytes());
  if (!test::OnX86()) {
    EXPECT_EQ(target, kDriverEntryOffset);
  }
  std::string banner;
  for (uint32_t at = kSignOnBannerOffset; banner.empty() || banner.back() != '$'; ++at) banner += char(byte(at));
  EXPECT_EQ(banner, kSignOnBanner);
}

// The one difference between the two back-ends' transcripts: each image reports
// the DriverSize of its own parts, so the trim to it never cuts the image. The
// native image has the original's parts and its 1348.
TEST(Image, DriverSizeCoversTheImage) {
  const auto machine = test::NewMachine();
  const Machine& m = *machine;
  EXPECT_GE(DriverSizeOf(m) * 16u, m.ImageBytes() + 16) << "at least a paragraph to spare";
  if (test::OnX86()) {
    EXPECT_NE(DriverSizeOf(m), 1348);
    EXPECT_EQ(m.CodeBytes() % 16, 0u) << "the code part ends on a paragraph";
  } else {
    EXPECT_EQ(kDriverSize, 1348);
    EXPECT_EQ(DriverSizeOf(m), kDriverSize);
    EXPECT_EQ(m.ImageBytes(), 21537u);
    EXPECT_EQ(kDriverSize * 16 - m.ImageBytes(), 31u);
  }
}

}  // namespace
}  // namespace vidi
