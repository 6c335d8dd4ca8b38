// Command streams: a script, its transcript (of commands or of ports) and its
// capture are one stream, which draws one picture; and the diff of two finds
// the first command that differs, names where it came from, and stops at
// what is broken.
#include "host/command_diff.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/e2e.h"
#include "host/capture.h"
#include "host/command_stream.h"
#include "support/slurp.h"
#include "support/test_folder.h"

namespace vidi {
namespace {

using ::testing::HasSubstr;
using test::TestFolder;

constexpr char kScript[] =
    "OpenDisplay 1\n"
    "SetClipWindow 0 0 1023 1023\n"
    "SetColour 3\n"
    "Line 10 20 300 400\n"
    "FillBox 50 50 90 70\n"
    "SaveScreenBlock 0 0 3 2\n"
    "SetColour 12\n"
    "BoardLabel \"Hi\" 100 100\n";

// The script's transcript with `transcript`, and its capture when `capture` is given.
std::string Transcript(const std::string& script, Transcript transcript, const std::string& capture = "") {
  // A fresh machine each time makes the runs independent. It is declared before the writer and so
  // outlives it.
  Machine machine;
  CaptureWriter writer;
  std::string error;
  if (!capture.empty()) {
    // Recording starts before the handshake, so the capture also holds the accesses the handshake
    // makes.
    EXPECT_TRUE(writer.Open(capture, {kCaptureVersion, kDataPortLow, "test"}, &error)) << error;
    machine.capture().Start(&writer);
  }
  Session session(machine, transcript);
  session.SetNames(true);
  std::string text;
  const auto add = [&](const CallReport& r) {
    EXPECT_EQ(r.fault, "");
    for (const std::string& line : r.lines) text += line + "\n";
  };
  add(session.Handshake(kMagicQuiet, "DriverEntry 0xA55A"));
  Script parsed = ParseScript(script);
  for (const ScriptCall& call : parsed.calls) add(session.Run(call));
  // Recording stops before the writer closes, so no access can reach a closed file. Without a
  // capture path both calls still run, and Close must succeed on a writer that was never opened.
  machine.capture().Stop();
  EXPECT_TRUE(writer.Close(&error)) << error;
  return text;
}

class CommandDiff : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned. Writing a name again replaces the file.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::unique_ptr<CommandStream> Open(const std::string& path) {
    std::string error;
    std::unique_ptr<CommandStream> s = OpenCommandStream(path, nullptr, &error);
    EXPECT_TRUE(s) << error;
    return s;
  }
  // Opens both files afresh for each comparison. If either fails to open, the result is Error and
  // neither report nor error is set; otherwise keepA and keepB, when given, receive the streams.
  DiffOutcome Diff(const std::string& a, const std::string& b, std::string* report, std::string* error = nullptr,
                   std::unique_ptr<CommandStream>* keepA = nullptr, std::unique_ptr<CommandStream>* keepB = nullptr) {
    std::unique_ptr<CommandStream> sa = Open(a), sb = Open(b);
    if (!sa || !sb) return DiffOutcome::Error;
    std::ostringstream out;
    std::string why;
    const DiffOutcome outcome = DiffCommandStreams({"A", sa.get()}, {"B", sb.get()}, out, &why);
    *report = out.str();
    if (error) *error = why;
    // The streams are handed over only after the diff, which uses them through raw pointers. The
    // caller can then look at the picture each has drawn.
    if (keepA) *keepA = std::move(sa);
    if (keepB) *keepB = std::move(sb);
    return outcome;
  }
  TestFolder dir_;
};

TEST_F(CommandDiff, AScriptItsTranscriptsAndItsCaptureAreOneStreamAndOnePicture) {
  const std::string script = Write("s.vidi", kScript);
  const std::string capture = (dir_ / "s.cap").string();
  const std::string commands = Write("commands.txt", Transcript(kScript, Transcript::Commands, capture));
  // Before "::" only types and namespaces are looked up, so Transcript::Ports names the type
  // although a function here has the same name.
  const std::string ports = Write("ports.txt", Transcript(kScript, Transcript::Ports));
  Machine machine;
  Session session(machine, Transcript::None);
  session.Handshake(kMagicQuiet, "");
  // The loop binds to a member of the temporary script, which keeps the whole script alive until
  // the loop ends.
  for (const ScriptCall& call : ParseScript(kScript).calls) session.Run(call);

  for (const std::string& other : {commands, ports, capture, script}) {
    SCOPED_TRACE(other);
    std::string report;
    std::unique_ptr<CommandStream> a, b;
    EXPECT_EQ(Diff(script, other, &report, nullptr, &a, &b), DiffOutcome::Same) << report;
    EXPECT_THAT(report, HasSubstr("A and B are the same: "));
    // The reference is a board driven directly, so two streams that agree on a wrong picture still
    // fail.
    EXPECT_EQ(b->Picture().Picture(), machine.board().Picture());
  }
  EXPECT_EQ(Open(capture)->What(), CommandStream::Kind::Capture);
  EXPECT_EQ(Open(ports)->What(), CommandStream::Kind::Transcript);
  EXPECT_EQ(Open(script)->What(), CommandStream::Kind::Script);
}

TEST_F(CommandDiff, TheFirstDifferenceIsNamedWithItsCallOnBothSides) {
  std::string changed = kScript;
  changed.replace(changed.find("Line 10 20 300 400"), 18, "Line 10 20 300 401");
  std::string report;
  ASSERT_EQ(Diff(Write("a.vidi", kScript), Write("b.vidi", changed), &report), DiffOutcome::Different);
  EXPECT_THAT(report, HasSubstr("A and B differ first at command 4\n"
                                "  A: line 4: Line 10 20 300 400\n"
                                "  B: line 4: Line 10 20 300 401\n"));
  // The board's rows count the other way: 1023 - 20 = 1003 and 1023 - 400 = 623. Row 401 in B
  // gives 622, the only word that differs.
  EXPECT_THAT(report, HasSubstr("  > 4  4 10 1003 300 623 # line              line 4: Line 10 20 300 400\n"));
  EXPECT_THAT(report, HasSubstr("  > 4  4 10 1003 300 622 # line              line 4: Line 10 20 300 401\n"));
  // The colour command belongs to the Line call, not to SetColour: it is sent when something is
  // drawn.
  EXPECT_THAT(report, HasSubstr("    3  12 6 # colour                         line 4: Line 10 20 300 400\n"));
  // The corners 0 0 and 3 2 become 0 1023 3 1021, a block of 4 x 3 pixels, hence twelve zeros
  // after the first five words. Nothing is drawn there.
  EXPECT_THAT(report, HasSubstr("    6  17 0 1023 3 1021 0 0 0 0 0 0 0 0 0 0 0 0 # block read"));
  EXPECT_THAT(report, HasSubstr("commands by word:\n  A: "));

  // Against its own transcript, the call is the transcript's.
  const std::string transcript = Write("t.txt", Transcript(changed, Transcript::Commands));
  ASSERT_EQ(Diff(Write("a.vidi", kScript), transcript, &report), DiffOutcome::Different);
  EXPECT_THAT(report, HasSubstr("  B: call 5: Line 10 20 300 401\n"));

  // A stream that ends early.
  ASSERT_EQ(Diff(Write("a.vidi", kScript), Write("short.vidi", "OpenDisplay 1\n"), &report), DiffOutcome::Different);
  EXPECT_THAT(report, HasSubstr("A and B differ first at command 2\n"));
  EXPECT_THAT(report, HasSubstr("  B: no command: it ends before\n"));
  EXPECT_THAT(report, HasSubstr("    (it ends after command 1)\n"));
}

TEST_F(CommandDiff, WhatIsBrokenIsNamed) {
  const std::string script = Write("a.vidi", kScript);
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"> DriverEntry 0xA55A\n17 0 1023 1023 0 ... (1048576 more words)\n",
       "B: line 2 is a command shortened by --brief: make the transcript without it"},
      {"> DriverEntry 0xA55A\nout 2E7 01\n", "B: line 2 is no port access of the controller: 'out 2E7 01'"},
      {"> DriverEntry 0xA55A\n12 six\n", "B: line 2 is no line of a transcript: '12 six'"},
  };
  for (const auto& c : cases) {
    std::string report, error;
    EXPECT_EQ(Diff(script, Write("b.txt", c.text), &report, &error), DiffOutcome::Error) << c.text;
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  // A script is parsed when opened, so its error comes back here with a null stream. The fixture's
  // Open would fail the test on that.
  EXPECT_EQ(OpenCommandStream(Write("bad.vidi", "Line 1 2\n"), nullptr, &error), nullptr);
  EXPECT_THAT(error, HasSubstr("bad.vidi:1:1: Line takes 4 arguments"));
  EXPECT_EQ(OpenCommandStream((dir_ / "missing").string(), nullptr, &error), nullptr);
  EXPECT_THAT(error, HasSubstr("missing: No such file or directory"));

  // A capture cut short is compared up to the cut, and says so.
  const std::string capture = (dir_ / "s.cap").string();
  // Run only for the capture; the returned text is not needed.
  Transcript(kScript, Transcript::None, capture);
  const std::string whole = test::Slurp(capture);
  // A record takes at least two bytes, so dropping one always cuts inside the last record. A cut
  // between records would read as a normal end.
  const std::string cut = Write("cut.cap", whole.substr(0, whole.size() - 1));
  std::string report;
  EXPECT_EQ(Diff(script, cut, &report), DiffOutcome::Different);
  EXPECT_THAT(report, HasSubstr("B: the capture is cut short in record "));
}

}  // namespace
}  // namespace vidi
