// One host call: how Place lays it out and how Machine::Invoke judges its end.
#include "host/host_call.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/e2e.h"
#include "host/machine.h"

namespace vidi {
namespace {

// Every operation's words, as Place lays them out, are the bytes it removes;
// its data and outputs lie in their areas, each output its own 8 bytes.
TEST(Place, PushesWhatEachOperationRemovesAndKeepsEveryPartInItsArea) {
  const uint8_t text[] = {'a', 'b', 'c'};
  for (const Operation& op : HostCalls()) {
    SCOPED_TRACE(op.name);
    ScriptArgs args;
    for (int i = 0; i < op.ArgCount(); ++i) args.push_back(ScriptArg{op.args[i].kind, 7, text});
    const PlacedCall p = Place(op, args);
    EXPECT_EQ(p.StackBytes(), op.bytes);
    for (size_t d = 0; d < p.data.size(); ++d)
      EXPECT_EQ(p.data[d].offset, kHostDataOffset + 4 * d) << "three bytes, and one to an even offset";
    for (size_t o = 0; o < p.outputs.size(); ++o)
      EXPECT_EQ(p.outputs[o].offset, p.hostBlock ? kHostBlockOffset : kHostOutputOffset + 8 * o);
  }
}

TEST(Invoke, JudgesHowACallEnded) {
  struct Case {
    const char* name;
    bool handshake;                        // made before the call
    std::function<void(Machine&)> before;  // then this
    const char* op;
    int extraWords;  // pushed after the operation's own
    CallFault fault;
    const char* text;
  };
  const auto stalled = [](Machine& m) {
    m.guard().SetPollLimit(100);
    m.board().SetStalled(true);
  };
  const auto halfACommand = [](Machine& m) {
    m.board().Write(kDataLowOffset, kBoardLine);
    m.board().Write(kDataHighOffset, 0);
  };
  const Case cases[] = {
      {"done", true, {}, "GetColour", 0, CallFault::None, ""},
      {"no handshake yet", false, {}, "GetColour", 0, CallFault::NoCode, "no driver code at the called address"},
      {"a stalled board", true, stalled, "OpenDisplay", 0, CallFault::GaveUp, "no word moved in 100 polls"},
      {"a word too many", true, {}, "SetColour", 1, CallFault::StackMismatch,
       "the call removed 2 bytes from the stack, expected 4"},
      {"a command left open", true, halfACommand, "GetColour", 0, CallFault::DecoderBusy,
       "the controller was left in the middle of a command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto machine = test::NewMachine();
    Machine& m = *machine;
    if (c.handshake) ASSERT_TRUE(m.Handshake(kMagicQuiet).Done());
    if (c.before) c.before(m);
    const Operation& op = *FindOperation(c.op);
    ScriptArgs args;
    for (int i = 0; i < op.ArgCount(); ++i) args.push_back(ScriptArg{op.args[i].kind, 3, {}});
    PlacedCall p = Place(op, args);
    for (int i = 0; i < c.extraWords; ++i) p.words.push_back(4);
    const CallResult r = m.Invoke(p);
    EXPECT_EQ(r.fault, c.fault);
    EXPECT_THAT(FaultText(r), ::testing::HasSubstr(c.text));
    EXPECT_EQ(r.Returned(), c.fault == CallFault::None || c.fault == CallFault::DecoderBusy);
  }
}

}  // namespace
}  // namespace vidi
