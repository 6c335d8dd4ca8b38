// The host side: a stalled board, calls that break the protocol, transcripts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "support/command_lines.h"
#include "support/e2e.h"
#include "host/session.h"

namespace vidi {
namespace {

using ::testing::HasSubstr;
using test::IsCommandLine;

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
  EXPECT_TRUE(m.tap().Accesses().empty());
  EXPECT_EQ(m.board().ScreenPixel(9, 9), 15);

  m.guard().SetPollLimit(5000);
  m.board().SetStalled(true);
  EXPECT_THAT(RunOne(session, "FillBox 0 0 0 0").fault, HasSubstr("stopped answering"));
}

// The transcript lines of a script's calls on a fresh machine after the quiet
// handshake, with names and brief as asked; `prepare` runs before the calls.
std::vector<std::string> Trace(const std::string& script, bool names, bool brief,
                               const std::function<void(Machine&)>& prepare = {}) {
  const auto machine = test::NewMachine();
  Session session(*machine);
  session.SetNames(names);
  session.SetBrief(brief);
  std::vector<std::string> lines = session.Handshake(kMagicQuiet, "DriverEntry 0xA55A").lines;
  if (prepare) prepare(*machine);
  Script s = ParseScript(script);
  EXPECT_TRUE(s.errors.empty());
  for (const ScriptCall& call : s.calls) {
    CallReport r = session.Run(call);
    EXPECT_EQ(r.fault, "") << call.text;
    lines.insert(lines.end(), r.lines.begin(), r.lines.end());
  }
  return lines;
}

// With names every command line and every result line with a meaning ends in
// " # ..."; cut there, the transcript is the plain one. The script sends every
// command the board knows, and one it does not.
TEST(SessionNames, NameEveryCommandAndCutAtTheHashGiveThePlainTranscript) {
  const std::string script =
      "OpenDisplay 4\n"
      "SetClipWindow 0 0 1023 1023\n"
      "SetColour 4\n"
      "LineRel 0 0\n"
      "Line 10 10 200 150\n"
      "FillBox 10 10 100 50\n"
      "DottedLine 10 20 300 20\n"
      "SaveScreenBlock 0 0 7 7\n"
      "RestoreScreenBlock\n"
      "GetColour\n";
  const auto unknownWord = [](Machine& m) {
    m.board().Write(kDataLowOffset, 99);
    m.board().Write(kDataHighOffset, 0);
  };
  const std::vector<std::string> plain = Trace(script, false, false, unknownWord);
  const std::vector<std::string> named = Trace(script, true, false, unknownWord);
  ASSERT_EQ(named.size(), plain.size());
  std::set<std::string> names;
  for (size_t i = 0; i < named.size(); ++i) {
    const size_t hash = named[i].find(" # ");
    if (IsCommandLine(named[i])) {
      ASSERT_NE(hash, std::string::npos) << named[i];
      names.insert(named[i].substr(hash + 3));
    }
    EXPECT_EQ(named[i].substr(0, hash), plain[i]);
  }
  EXPECT_EQ(names, (std::set<std::string>{"init", "point", "line", "rectangle", "colour", "write mode", "block read",
                                          "block write", "solid lines", "line pattern", "unknown command"}));
  EXPECT_THAT(named, ::testing::Contains("4 10 1013 200 873 # line"));
  EXPECT_THAT(named, ::testing::Contains("12 1 # colour"));
  EXPECT_THAT(named, ::testing::Contains("= GetColour result=4 # result 4: red"));
  const std::string size = std::to_string(test::OnX86() ? 2232 : 1348);
  EXPECT_THAT(named[1], ::testing::StartsWith("= DriverEntry result=" + size + " driverCode=13 operations="));
  EXPECT_THAT(named[1], ::testing::EndsWith(" colourCount=16 # result " + size +
                                            ": DriverSize, the paragraphs the driver keeps"));
}

// A memory status is named by what it says: done, or the DOS error of the
// request that failed, for the memory the call asks for.
TEST(SessionNames, TellWhatAMemoryStatusSays) {
  const auto scarce = [](Machine& m) { ASSERT_TRUE(m.dos().LimitLargestFree(100)); };
  const auto trashed = [](Machine& m) { m.memory().Write8(FarPtr{m.dos().FirstMcb(), 0}, 'X'); };
  struct Case {
    const char* line;
    std::function<void(Machine&)> prepare;
    const char* result;  // the result line from " status="
  };
  const Case cases[] = {
      {"OpenDisplay 1", {}, " status=0 # status 0: done"},
      {"ReserveMemory 4", {}, " status=0 # status 0: done"},
      {"OpenDisplay 1", scarce, " status=8 # status 8: not enough memory for the work buffer"},
      {"ReserveMemory 4", scarce, " status=8 # status 8: not enough memory for the zoom table or the work buffer"},
      {"ReserveMemory 1", trashed, " status=7 # status 7: memory control blocks destroyed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<std::string> lines = Trace(c.line, true, false, c.prepare);
    ASSERT_FALSE(lines.empty());
    const std::string& result = lines.back();
    ASSERT_NE(result.find(" status="), std::string::npos) << result;
    EXPECT_EQ(result.substr(result.find(" status=")), c.result);
  }
}

// With brief, a command of more than 64 operand words shows its command word,
// its fixed operands and how many words follow; one of 64 stays whole.
TEST(SessionBrief, LongCommandsShowTheirOperandsAndACount) {
  const std::string open = "OpenDisplay 1\nSetClipWindow 0 0 1023 1023\n";
  struct Case {
    const char* line;
    bool names;
    const char* expected;  // the command line, or null for the whole 64-operand read
  };
  const Case cases[] = {
      {"SaveScreenBlock 0 0 255 127", false, "17 0 1023 255 896 ... (32768 more words)"},
      {"SaveScreenBlock 0 0 60 0", false, "17 0 1023 60 1023 ... (61 more words)"},
      {"SaveScreenBlock 0 0 60 0", true, "17 0 1023 60 1023 ... (61 more words) # block read"},
      {"SaveScreenBlock 0 0 59 0", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<std::string> plain = Trace(open + c.line, false, false);
    const std::vector<std::string> brief = Trace(open + c.line, c.names, true);
    ASSERT_EQ(brief.size(), plain.size());
    EXPECT_EQ(brief.back(), c.expected ? c.expected : plain.back());
    EXPECT_THAT(plain.back(), ::testing::StartsWith("17 0 1023 "));
    for (size_t i = 0; i + 1 < plain.size(); ++i)
      EXPECT_EQ(brief[i].substr(0, brief[i].find(" # ")), plain[i]) << "only the long line changes";
  }
}

}  // namespace
}  // namespace vidi
