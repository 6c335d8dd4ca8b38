// The guard on the bus: it gives up on a run of status polls too long and on
// an access past its budget, before the access reaches the device.
#include "bus/port_guard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/e2e.h"
#include "support/fakes.h"

namespace vidi {
namespace {

using ::testing::HasSubstr;

// The accesses a case makes, one a letter: p a status poll, r the reset byte
// (a control-port write), d a data-port write, w a word sent.
struct Case {
  const char* accesses;
  uint64_t pollLimit;
  uint64_t budget;
  int reached;          // accesses that reach the device before the guard gives up; -1: none given up
  const char* message;  // part of what it says
};

TEST(PortGuard, GivesUpBeforeThePollOrAccessPastItsLimit) {
  const Case cases[] = {
      {"pppd ppp", 3, 0, -1, ""},
      {"pppp", 3, 0, 3, "no word moved in 3 polls"},
      {"pprpp", 3, 0, 4, "no word moved in 3 polls"},  // a reset moves no word
      {"ppdpppdppp", 3, 0, -1, ""},
      {"dddd", 3, 3, 3, "gave up after 3 port accesses"},
      {"w", 0, 0, 0, "no word moved in 0 polls"},  // a limit of 0 refuses even a word the device could take
      {"ww", 1'000'000, 5, 5, "gave up after 5 port accesses"},  // a budget counts the accesses of each word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accesses);
    test::FakeDevice device;
    device.ready = true;
    IoBus bus(kDataPortLow, device);
    PortGuard guard;
    bus.Attach(guard);
    guard.SetPollLimit(c.pollLimit);
    guard.SetAccessBudget(c.budget);
    device.replies.assign(64, kStatusAcceptsWord | kStatusNoWordWaiting);
    std::string said;
    try {
      for (const char* a = c.accesses; *a; ++a) {
        if (*a == 'p') (void)bus.In(kControlPort);
        if (*a == 'r') bus.Out(kControlPort, 1);
        if (*a == 'd') bus.Out(kDataPortLow, 0);
        if (*a == 'w') bus.SendWord(0x1234);
      }
    } catch (const PortsGaveUp& e) {
      said = e.what();
    }
    if (c.reached < 0) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_THAT(said, HasSubstr(c.message));
      EXPECT_EQ(device.accesses.size(), static_cast<size_t>(c.reached));
    }
  }
}

// A call that sends more than its budget of port accesses is stopped with the
// guard's message.
TEST(PortGuard, ABudgetStopsALongCommandStream) {
  test::Emulation e;
  e.Run("OpenDisplay 1\nSetClipWindow 0 0 99 99\n");
  e.machine().guard().SetAccessBudget(1000);
  EXPECT_THAT(e.Call("DrawGrid 1").fault, HasSubstr("gave up after 1000 port accesses"));
}

}  // namespace
}  // namespace vidi
