// The bus: ports to offsets, observers before and after each access, the
// fast path for a word a device takes at once; the tap that records on it.
#include "bus/io_bus.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bus/port_guard.h"
#include "bus/port_tap.h"
#include "support/fakes.h"

namespace vidi {
namespace {

// Writes what it is shown as text, and refuses the access `refuse` names.
class Log : public BusObserver {
 public:
  Log(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) { Watch(false); }
  void Before(const BusAccess& a) override {
    log_.push_back(name_ + " before " + Text(a));
    if (refuse && *refuse == a) throw PortsGaveUp("refused");
  }
  void After(const BusAccess& a) override { log_.push_back(name_ + " after " + Text(a)); }
  void Watch(bool each) { Show(kBefore | kAfter, each); }
  std::optional<BusAccess> refuse;

 private:
  static std::string Text(const BusAccess& a) {
    return (a.isOut ? "out " : "in ") + std::to_string(a.offset) + " " + std::to_string(a.value);
  }
  std::string name_;
  std::vector<std::string>& log_;
};

class BusTest : public ::testing::Test {
 protected:
  test::FakeDevice device;
  IoBus bus{kDataPortLow, device};
  PortTap tap{kDataPortLow};
};

TEST_F(BusTest, PortsReachTheDeviceByOffsetAndObserversSeeEachAccessAroundIt) {
  std::vector<std::string> log;
  Log first("first", log), second("second", log);
  bus.Attach(first);
  bus.Attach(second);
  device.replies = {0x40};
  EXPECT_EQ(bus.In(kControlPort), 0x40);
  bus.Out(kDataPortHigh, 0x12);
  bus.Out(0x2E3, 7);  // no port of the device: an offset past its three
  EXPECT_EQ(device.accesses, (std::vector<BusAccess>{{false, kControlOffset, 0x40}, {true, kDataHighOffset, 0x12},
                                                     {true, 0xFFFF, 7}}));
  EXPECT_EQ(log, (std::vector<std::string>{"first before in 2 0", "second before in 2 0", "first after in 2 64",
                                           "second after in 2 64", "first before out 1 18", "second before out 1 18",
                                           "first after out 1 18", "second after out 1 18",
                                           "first before out 65535 7", "second before out 65535 7",
                                           "first after out 65535 7", "second after out 65535 7"}));
}

TEST_F(BusTest, AnAccessAnObserverRefusesReachesNeitherTheDeviceNorTheObserversAfter) {
  std::vector<std::string> log;
  Log guard("guard", log);
  bus.Attach(guard);
  bus.Attach(tap);
  guard.refuse = BusAccess{true, kDataLowOffset, 0x34};
  bus.Out(kDataPortHigh, 1);
  EXPECT_THROW(bus.Out(kDataPortLow, 0x34), PortsGaveUp);
  EXPECT_EQ(device.accesses, (std::vector<BusAccess>{{true, kDataHighOffset, 1}}));
  EXPECT_EQ(tap.Accesses(), device.accesses);
}

// A word goes to the device in one call when it can take it at once and no
// observer watches each access; otherwise as the driver's accesses, one by
// one: status reads until the device accepts, the low byte, the high byte.
TEST_F(BusTest, AWordTakesTheFastPathOnlyWhenNoObserverWatchesEachAccess) {
  std::vector<std::string> log;
  Log quiet("quiet", log);
  bus.Attach(quiet);
  bus.Attach(tap);
  tap.SetRecording(false);
  device.ready = true;
  bus.SendWord(0x1234);
  EXPECT_EQ(device.words, (std::vector<uint16_t>{0x1234}));
  EXPECT_TRUE(device.accesses.empty());
  EXPECT_TRUE(log.empty()) << "a word taken at once is shown to no observer";

  struct Case {
    const char* name;
    bool ready, recording, watching;
  };
  for (const Case& c : {Case{"not ready", false, false, false}, Case{"recording", true, true, false},
                        Case{"watching", true, false, true}}) {
    SCOPED_TRACE(c.name);
    device.ready = c.ready;
    tap.SetRecording(c.recording);
    quiet.Watch(c.watching);
    device.accesses.clear();
    device.words.clear();
    log.clear();
    device.replies = {0x00, kStatusAcceptsWord};
    bus.SendWord(0xBEEF);
    const std::vector<BusAccess> accesses = {{false, kControlOffset, 0x00},
                                             {false, kControlOffset, kStatusAcceptsWord},
                                             {true, kDataLowOffset, 0xEF},
                                             {true, kDataHighOffset, 0xBE}};
    EXPECT_TRUE(device.words.empty());
    EXPECT_EQ(device.accesses, accesses);
    EXPECT_EQ(log.size(), 2 * accesses.size());
  }
}

TEST_F(BusTest, APulseTicksOnceAnEntryOfTheBus) {
  Pulse pulse;
  int moments = 0;
  pulse.Set([&] { return ++moments < 2; }, 2);
  bus.SetPulse(&pulse);
  device.replies = {0x00, 0x00, 0x00, kStatusAcceptsWord};
  bus.SendWord(1);  // a word, polled four times, is one tick
  (void)bus.In(kControlPort);
  EXPECT_EQ(moments, 1);
  bus.Out(kDataPortLow, 0);
  EXPECT_THROW(bus.In(kControlPort), HostStopped) << "the second moment says stop";
  EXPECT_EQ(moments, 2);
}

// Words sent in one call go to the device at once where nothing watches each
// access and no tick among them is the pulse's moment, which may stop the call
// between two words: otherwise each goes as SendWord sends it.
TEST_F(BusTest, WordsSentTogetherGoAtOnceOnlyWhereNoObserverOrMomentFallsAmongThem) {
  Pulse pulse;
  std::vector<size_t> momentsAt;  // words the device had at each moment
  pulse.Set([&] {
    momentsAt.push_back(device.words.size());
    return momentsAt.size() < 2;
  }, 4);
  bus.SetPulse(&pulse);
  const uint16_t words[] = {1, 2, 3};
  device.ready = true;
  bus.SendWords(words, 3);  // ticks 1 to 3: at once
  EXPECT_EQ(device.words, (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_TRUE(momentsAt.empty());
  bus.SendWords(words, 3);  // tick 4 is a moment, before the first word
  EXPECT_EQ(momentsAt, (std::vector<size_t>{3}));
  EXPECT_EQ(device.words.size(), 6u);
  EXPECT_THROW(bus.SendWords(words, 3), HostStopped) << "tick 8, before the second word, says stop";
  EXPECT_EQ(device.words, (std::vector<uint16_t>{1, 2, 3, 1, 2, 3, 1}));
  EXPECT_EQ(momentsAt, (std::vector<size_t>{3, 7}));
  EXPECT_TRUE(device.accesses.empty());

  std::vector<std::string> seen;
  Log watching("watching", seen);
  watching.Watch(true);
  bus.Attach(watching);
  device.words.clear();
  device.replies = {kStatusAcceptsWord, kStatusAcceptsWord};
  bus.SendWords(words, 2);
  EXPECT_TRUE(device.words.empty());
  EXPECT_EQ(device.accesses, (std::vector<BusAccess>{{false, kControlOffset, kStatusAcceptsWord},
                                                     {true, kDataLowOffset, 1},
                                                     {true, kDataHighOffset, 0},
                                                     {false, kControlOffset, kStatusAcceptsWord},
                                                     {true, kDataLowOffset, 2},
                                                     {true, kDataHighOffset, 0}}));
  EXPECT_EQ(seen.size(), 2 * device.accesses.size());
}

TEST_F(BusTest, ATapPausedStillPassesAccessesOnAndClearEmptiesItsList) {
  bus.Attach(tap);
  bus.Out(kDataPortLow, 1);
  tap.SetRecording(false);
  device.replies = {0x80};
  EXPECT_EQ(bus.In(kControlPort), 0x80);
  bus.Out(kDataPortLow, 2);
  tap.SetRecording(true);
  bus.Out(kDataPortLow, 3);

  EXPECT_EQ(device.accesses.size(), 4u);
  EXPECT_EQ(tap.Accesses(), (std::vector<BusAccess>{{true, kDataLowOffset, 1}, {true, kDataLowOffset, 3}}));
  tap.Clear();
  EXPECT_TRUE(tap.Accesses().empty());
  bus.Out(kDataPortHigh, 4);
  EXPECT_EQ(tap.Accesses().size(), 1u);
}

TEST(PortTapFormat, NamesThePortInUpperCaseHexWithTwoDigitValues) {
  const PortTap tap(kDataPortLow);
  struct Case {
    BusAccess access;
    const char* text;
  } cases[] = {
      {{false, kControlOffset, 0x40}, "in 2E6 40"},
      {{true, kDataLowOffset, 0x34}, "out 2E4 34"},
      {{true, kDataHighOffset, 0x0A}, "out 2E5 0A"},
      {{false, kControlOffset, 0x00}, "in 2E6 00"},
      {{true, 0xFFFF, 0xFF}, "out 2E3 FF"},
  };
  for (const Case& c : cases) EXPECT_EQ(tap.Format(c.access), c.text);
}

}  // namespace
}  // namespace vidi
