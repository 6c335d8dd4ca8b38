/*
 * Checks that a PortTap in front of a device passes port accesses through and lists them in order,
 * that the list can be paused and cleared, and that an entry formats as text. The fixture's tests
 * queue replies in the fake device, drive the tap, then compare what each side holds.
 */
#include "platform/emulated/port_tap.h"

#include <deque>
#include <utility>

#include <gtest/gtest.h>

namespace vidi {
namespace {

// Answers reads from a queue and remembers every write it receives.
class FakeDevice : public PortIo {
 public:
  uint8_t In(uint16_t port) override {
    lastRead = port;
    // An unscripted read yields 0xFF, and front() never runs on an empty deque.
    if (replies.empty()) return 0xFF;
    uint8_t v = replies.front();
    replies.pop_front();
    return v;
  }
  void Out(uint16_t port, uint8_t value) override { writes.emplace_back(port, value); }

  std::deque<uint8_t> replies;
  uint16_t lastRead = 0;
  std::vector<std::pair<uint16_t, uint8_t>> writes;
};

class PortTapTest : public ::testing::Test {
 protected:
  FakeDevice device;
  // Must stay declared after device, since members are built in order and this one is built from
  // it.
  PortTap tap{device};
};

TEST_F(PortTapTest, ForwardsAndRecordsInOrder) {
  device.replies = {0x40, 0x7F};
  EXPECT_EQ(tap.In(kControlPort), 0x40);
  tap.Out(kDataPortLow, 0x34);
  tap.Out(kDataPortHigh, 0x00);
  EXPECT_EQ(tap.In(kControlPort), 0x7F);

  EXPECT_EQ(device.lastRead, kControlPort);
  EXPECT_EQ(device.writes, (std::vector<std::pair<uint16_t, uint8_t>>{
                               {kDataPortLow, 0x34}, {kDataPortHigh, 0x00}}));
  // A read's entry holds the byte the device answered, hence 0x40 and 0x7F.
  EXPECT_EQ(tap.Accesses(), (std::vector<PortTap::Access>{{false, kControlPort, 0x40},
                                                          {true, kDataPortLow, 0x34},
                                                          {true, kDataPortHigh, 0x00},
                                                          {false, kControlPort, 0x7F}}));
}

TEST_F(PortTapTest, PausedRecordingStillForwardsAndClearEmptiesTheList) {
  tap.Out(kDataPortLow, 1);
  tap.SetRecording(false);
  device.replies = {0x80};
  EXPECT_EQ(tap.In(kControlPort), 0x80);
  tap.Out(kDataPortLow, 2);
  tap.SetRecording(true);
  tap.Out(kDataPortLow, 3);

  // Writes 1, 2 and 3 all arrive, but the list lacks the read of 0x80 and the write of 2, made
  // while paused.
  EXPECT_EQ(device.writes.size(), 3u);
  EXPECT_EQ(tap.Accesses(), (std::vector<PortTap::Access>{{true, kDataPortLow, 1},
                                                          {true, kDataPortLow, 3}}));
  tap.Clear();
  EXPECT_TRUE(tap.Accesses().empty());
  // Clear leaves recording on, so this write becomes the sole entry.
  tap.Out(kDataPortHigh, 4);
  EXPECT_EQ(tap.Accesses().size(), 1u);
}

TEST(PortTapFormat, UpperCaseHexWithTwoDigitValues) {
  struct Case {
    PortTap::Access access;
    const char* text;
  } cases[] = {
      {{false, 0x2E6, 0x40}, "in 2E6 40"},
      {{true, 0x2E4, 0x34}, "out 2E4 34"},
      {{true, 0x2E5, 0x0A}, "out 2E5 0A"},
      {{false, 0x2E6, 0x00}, "in 2E6 00"},
      {{true, 0xFFFF, 0xFF}, "out FFFF FF"},
  };
  // The port is unpadded, 2E6 or FFFF, while the value 0x0A keeps its leading zero.
  for (const Case& c : cases) EXPECT_EQ(PortTap::Format(c.access), c.text);
}

}  // namespace
}  // namespace vidi
