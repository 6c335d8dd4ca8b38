// The host side: a stalled board, calls that break the protocol, transcripts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e.h"
#include "host/session.h"

namespace vidi {
namespace {

using ::testing::HasSubstr;

CallReport RunOne(Session& session, const std::string& line) {
  Script s = ParseScript(line + "\n");
  EXPECT_TRUE(s.errors.empty());
  return session.Run(s.calls.at(0));
}

TEST(Session, AStalledBoardStopsTheCallInsteadOfHanging) {
  const auto machine = test::NewMachine();
  Machine& m = *machine;
  Session session(m);
  session.Handshake(kMagicQuiet, "DriverEntry 0xA55A");
  m.guard().SetPollLimit(5000);
  EXPECT_EQ(RunOne(session, "OpenDisplay 1").fault, "");
  m.board().SetStalled(true);
  CallReport r = RunOne(session, "FillBox 0 0 0 0");
  EXPECT_THAT(r.fault, HasSubstr("stopped answering"));
  EXPECT_THAT(r.fault, HasSubstr("5000 polls"));
  // A call that sends nothing still works on the stalled board.
  EXPECT_EQ(RunOne(session, "GetColour").fault, "");
}

TEST(Session, ResultLinesShowWhatTheCallWrote) {
  test::Emulation emu;
  std::vector<std::string> r = emu.Results("GetScreenExtent\nGetColour\nGetZoom\nGetWorkBuffer\n");
  EXPECT_EQ(r, (std::vector<std::string>{"= GetScreenExtent maxX=1023 maxY=1023", "= GetColour result=15",
                                         "= GetZoom result=1", "= GetWorkBuffer result=0000:0000"}));
}

TEST(PortGuard, BudgetStopsLongCommandStreams) {
  const auto machine = test::NewMachine();
  Machine& m = *machine;
  Session session(m);
  session.Handshake(kMagicQuiet, "DriverEntry 0xA55A");
  m.guard().SetAccessBudget(1000);
  CallReport r = RunOne(session, "OpenDisplay 1");
  EXPECT_EQ(r.fault, "");
  EXPECT_EQ(RunOne(session, "SetClipWindow 0 0 99 99").fault, "");
  r = RunOne(session, "DrawGrid 1");
  EXPECT_THAT(r.fault, HasSubstr("gave up after 1000 port accesses"));
}

}  // namespace
}  // namespace vidi

namespace vidi {
namespace {

TEST(Machine, ResetPowersOnAsNew) {
  const auto usedMachine = test::NewMachine();
  Machine& used = *usedMachine;
  Session session(used);
  session.Handshake(kMagicColours, "DriverEntry 0xA55B");
  for (const char* line : {"OpenDisplay 8", "SetClipWindow 0 0 1023 1023", "FillBox 0 0 99 99", "SetZoom 8"})
    RunOne(session, line);
  used.board().SetBusyPolls(3);
  used.Reset();
  const auto freshMachine = test::NewMachine();
  Machine& fresh = *freshMachine;
  EXPECT_TRUE(used.memory().Bytes() == fresh.memory().Bytes());
  EXPECT_EQ(used.dos().Blocks(), fresh.dos().Blocks());
  EXPECT_TRUE(used.State() == fresh.State());
  EXPECT_EQ(used.board().ScreenPixel(5, 5), 0);
  EXPECT_EQ(used.board().Counters().wordsReceived, 0u);
  EXPECT_EQ(used.dos().TakeConsoleOutput(), "");
}

}  // namespace
}  // namespace vidi
