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
  if (s.calls.empty()) return CallReport{{}, "the line holds no call"};
  return session.Run(s.calls[0]);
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

// Without a transcript (vidi render) a call makes no line, keeps no console
// output and no record of the ports, and its faults are reported all the same.
TEST(Session, WithoutATranscriptCallsRunAndFaultsAreReported) {
  const std::unique_ptr<Machine> m_owned = test::NewMachine();
  Machine& m = *m_owned;
  Session session(m, Transcript::None);
  const CallReport handshake = session.Handshake(kMagicColours, "DriverEntry 0xA55B");
  EXPECT_THAT(handshake.lines, ::testing::IsEmpty());
  EXPECT_EQ(m.dos().TakeConsoleOutput(), "") << "the banner is not kept";
  for (const char* line : {"OpenDisplay 1", "SetClipWindow 0 0 1023 1023", "FillBox 0 0 9 9", "GetColour",
                           "ShowIdentification"}) {
    const CallReport r = RunOne(session, line);
    EXPECT_THAT(r.lines, ::testing::IsEmpty()) << line;
    EXPECT_EQ(r.fault, "") << line;
  }
  EXPECT_EQ(m.dos().TakeConsoleOutput(), "");
  EXPECT_TRUE(m.ports().Accesses().empty());
  EXPECT_EQ(m.board().ScreenPixel(9, 9), 15);

  m.guard().SetPollLimit(5000);
  m.board().SetStalled(true);
  EXPECT_THAT(RunOne(session, "FillBox 0 0 0 0").fault, HasSubstr("stopped answering"));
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
