// The vidi command as a user runs it: exit codes, error format, transcripts.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/cli.h"
#include "support/e2e.h"
#include "host/pack.h"
#include "support/process.h"
#include "support/slurp.h"
#include "support/test_folder.h"
#include "support/examples.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using RunResult = vidi::test::CliRun;
using vidi::test::Slurp;

class Cli : public ::testing::Test {
 protected:
  fs::path Write(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  // Runs vidi in the test's folder (support/cli.h).
  RunResult Vidi(const std::string& args, const std::string& stdinText = "", const std::string& shell = "",
                 const std::string& redirect = "") {
    return vidi::test::Vidi(dir_, args, stdinText, shell, redirect);
  }

  // Starts vidi with `args`, its standard output and error to files of the
  // test's (or standard output to `stdoutFd`), standard input from `stdinFd`.
  pid_t Spawn(const std::string& args, int stdoutFd = -1, int stdinFd = -1) {
    std::vector<std::string> words;
    std::istringstream split(vidi::test::ForThisBackEnd(args));
    for (std::string w; split >> w;) words.push_back(w);
    std::vector<char*> argv;
    std::string program = VIDI_CLI_PATH;
    argv.push_back(program.data());
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string out = (dir_ / "out").string(), err = (dir_ / "err").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int o = stdoutFd >= 0 ? stdoutFd : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (stdinFd >= 0) ::dup2(stdinFd, 0);
      ::dup2(o, 1);
      ::dup2(e, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }

  // Whether the process has ended (then reaped, its status in `raw`).
  static bool Exited(pid_t pid, int* raw = nullptr) {
    int status = 0;
    const bool done = ::waitpid(pid, &status, WNOHANG) == pid;
    if (done && raw) *raw = status;
    return done;
  }

  // Runs vidi with its standard output a pipe whose reading end is closed
  // before it starts.
  RunResult VidiIntoAClosedPipe(const std::string& args) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    ::close(fds[0]);
    const pid_t pid = Spawn(args, fds[1]);
    ::close(fds[1]);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    r.err = Slurp(dir_ / "err");
    return r;
  }

  // The names in the test's folder, but those the helpers write.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name != "out" && name != "err" && name != "stdin.txt") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  const vidi::test::TestFolder dir_;
};

TEST_F(Cli, TraceShowsTheThreeHandshakes) {
  fs::path script = Write("hs.vidi", "DriverEntry 0xA55A\nDriverEntry 0xA55B   # loud\n\nDriverEntry 0\n");
  RunResult r = Vidi("trace " + script.string());
  ASSERT_EQ(r.status, 0) << r.err;
  // DriverSize and the table address are the same every time; take them from
  // the first result line.
  const std::string first = "= DriverEntry result=";
  size_t at = r.out.find(first);
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string size = r.out.substr(at + first.size(), r.out.find(' ', at + first.size()) - at - first.size());
  EXPECT_EQ(size == "1348", !vidi::test::OnX86()) << "the DOS image reports the size of its own parts";
  const std::string table = r.out.substr(r.out.find("operations=", at) + 11, 9);
  const std::string head = "= DriverEntry result=" + size + " driverCode=13 operations=" + table;
  const std::string quiet = head + " colourCount=16\n";
  const std::string banner = "| VIDI 1024x1024 16-colour display driver V4.02 installed\n";
  EXPECT_EQ(r.out, "> DriverEntry 0xA55A\n" + quiet +                 // the tool's own handshake
                       "> DriverEntry 0xA55A\n" + quiet +             //
                       "> DriverEntry 0xA55B\n" + banner + quiet +    //
                       "> DriverEntry 0\n" + banner +                 //
                       head + "\n");
}

TEST_F(Cli, ScriptErrorsAreReportedWithPositionAndNothingRuns) {
  fs::path script = Write("bad.vidi", "GetColour\nLine 1 2 3\nFrobnicate 1\n");
  RunResult r = Vidi("trace " + script.string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "") << "no call is made when the script has errors";
  EXPECT_THAT(r.err, HasSubstr(script.string() + ":2:1: "));
  EXPECT_THAT(r.err, HasSubstr(script.string() + ":3:1: "));
}

// What is legal but almost surely not meant is said on standard error, with
// where it stands: the parser's warnings as it checks the script, the run's as
// the call runs. Neither changes the exit status, the transcript or the
// picture; --quiet says none.
TEST_F(Cli, WarningsSayWhereAndChangeNothingElse) {
  const std::string text =
      "OpenDisplay 1\n"
      "Line 1 2 3 4\n"
      "SetColour 0x0105\n"
      "SetClipWindow 0 0 1023 1023\n"
      "BoardLabel \"caf\xC3\xA9\" 10 10\n"
      "Circle 40000 100 5 5 1\n";
  const fs::path script = Write("w.vidi", text);
  const std::string where = script.string();
  const std::string warnings =
      where + ":3:11: warning: SetColour argument index: 0x0105 is beyond 0 to 255; its low byte, 5, is used\n" +
      where + ":5:12: warning: BoardLabel argument text: the 8x8 font has no \"\xC3\xA9\": its bytes (0xC3 0xA9) draw the "
              "glyph of the byte less 0x80 under an overbar, those of 0x80 to 0x9F nothing\n" +
      where + ":6:8: warning: Circle argument cx: 40000 is beyond -32768 to 32767 and becomes -25536\n" +
      where + ":2: warning: nothing can be drawn: the clip window is a single point; see SetClipWindow\n";
  const RunResult warned = Vidi("trace " + where);
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(warned.err, warnings);
  const RunResult quiet = Vidi("trace --quiet " + where);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_TRUE(quiet.out == warned.out) << "the transcript is the same";
  EXPECT_THAT(Vidi("trace -", text).err, HasSubstr("<stdin>:6:8: warning: Circle argument cx: "));

  const RunResult rendered = Vidi("render " + where + " -o " + (dir_ / "warned.png").string());
  EXPECT_EQ(rendered.status, 0);
  EXPECT_EQ(rendered.err, warnings);
  EXPECT_EQ(Vidi("render --quiet " + where + " -o " + (dir_ / "quiet.png").string()).err, "");
  EXPECT_TRUE(Slurp(dir_ / "warned.png") == Slurp(dir_ / "quiet.png")) << "the picture is the same";
}

TEST_F(Cli, ReadsTheScriptFromStandardInput) {
  RunResult r = Vidi("trace -", "GetColour\nGetZoom 1\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("<stdin>:2:"));
  r = Vidi("trace -", "Reserved18 1 2 3\nGetColour\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("> Reserved18 1 2 3\n> GetColour\n= GetColour result=15\n"));
}

// A script is checked whole, as it is read, before any call is made: a fault
// on its last line of millions of bytes, read from a file (large enough to be
// read twice) or from standard input, is named and nothing runs. The script is
// made here, not kept.
TEST_F(Cli, ALongScriptIsCheckedWholeBeforeItRuns) {
  std::string text = "OpenDisplay 1\nSetClipWindow 0 0 1023 1023\n";
  for (int i = 0; i < 250'000; ++i) text += "Line " + std::to_string(i % 1024) + " 0 1023 " + std::to_string(i % 1000) + "\n";
  for (int i = 0; i < 2; ++i) text += "#" + std::string(3 << 20, '-') + "\n";
  const int lines = 250'004;
  ASSERT_GT(text.size(), 9u << 20);
  text += "Line 1 2 3\n";
  const fs::path script = Write("long.vidi", text);
  const std::string where = ":" + std::to_string(lines + 1) + ":1: Line takes 4 arguments (x1 y1 x2 y2), got 3; missing y2: end y, logical units\n";
  for (const std::string& args : {"trace " + script.string(), std::string("trace -")}) {
    SCOPED_TRACE(args);
    RunResult r = Vidi(args, args == "trace -" ? text : "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "") << "no call is made, the handshake neither";
    EXPECT_EQ(r.err, (args == "trace -" ? std::string("<stdin>") : script.string()) + where);
  }
  // Through a pipe given as a file name, which cannot be read twice.
  RunResult r = Vidi("trace /dev/stdin", text);
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("/dev/stdin" + where));
}

// A script of millions of bytes runs from a file, from standard input and from
// a pipe given by name, with the same transcript: lines cross the blocks in
// which it is read, one of them longer than a block. A file this large is read
// twice; the same script cut short, a file read once, runs the same as far as
// it goes.
TEST_F(Cli, ALongScriptRunsTheSameFromAFileAndFromAPipe) {
  std::string text = "OpenDisplay 1\r\nSetClipWindow 0 0 1023 1023\n";
  for (int i = 0; i < 40'000; ++i) {
    text += "# " + std::string(static_cast<size_t>(i % 97) * 3, '-') + "\n";
    if (i % 4000 == 0) text += "FillBox " + std::to_string(i / 40) + " 10 " + std::to_string(i / 40 + 5) + " 20\n";
  }
  const std::string start = text;
  text += "PutBitmap x\"81" + std::string(1'500'000, ' ') + "18\" 1 2 0 0 7 0 0  # a line longer than a block\n";
  for (int i = 0; i < 2; ++i) text += "#" + std::string(3 << 20, '=') + "\n";
  text += "GetColour";  // the last line needs no newline
  ASSERT_GT(text.size(), 9u << 20);
  const fs::path script = Write("long.vidi", text);
  const RunResult file = Vidi("trace " + script.string());
  ASSERT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(std::count(file.out.begin(), file.out.end(), '>'), 1 + 2 + 10 + 2);
  EXPECT_THAT(file.out, HasSubstr("> FillBox 900 10 905 20\n7 900 1013 905 1003\n"));
  EXPECT_THAT(file.out, HasSubstr("> GetColour\n= GetColour result=15\n"));
  for (const char* args : {"trace -", "trace /dev/stdin"}) {
    const RunResult piped = Vidi(args, text);
    EXPECT_EQ(piped.status, 0) << args << "\n" << piped.err;
    EXPECT_TRUE(piped.out == file.out) << args;
  }
  ASSERT_LT(start.size(), 8u << 20);
  const RunResult once = Vidi("trace " + Write("start.vidi", start).string());
  ASSERT_EQ(once.status, 0) << once.err;
  EXPECT_EQ(file.out.substr(0, once.out.size()), once.out);
  EXPECT_EQ(std::count(once.out.begin(), once.out.end(), '>'), 1 + 2 + 10);
}

// A line may be at most 4 MiB long; a longer one is refused, and the script
// with it, but the lines around it are still checked.
TEST_F(Cli, ALineOverTheLimitIsRefused) {
  const std::string text = "GetColour\n#" + std::string(4 * 1024 * 1024, 'x') + "\nLine 1\n";
  for (const char* args : {"file", "trace -"}) {
    SCOPED_TRACE(args);
    const fs::path script = Write("wide.vidi", text);
    RunResult r = std::string(args) == "file" ? Vidi("trace " + script.string()) : Vidi(args, text);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr(":2:1: line is too long (4194305 bytes; at most 4194304)\n"));
    EXPECT_THAT(r.err, HasSubstr(":3:1: Line takes 4 arguments"));
  }
}

// A usage error is one line saying what is wrong, then where to read more.
TEST_F(Cli, UsageErrorsSayTheOneWrongThing) {
  const struct {
    std::string args;
    std::string error;
  } cases[] = {
      {"", "vidi: no command given\nTry 'vidi --help'.\n"},
      {"paint x", "vidi: unknown command 'paint'\nTry 'vidi --help'.\n"},
      {"trace", "vidi: no script given\nTry 'vidi trace --help'.\n"},
      {"trace --magic 70000 -", "vidi: --magic needs a number from -32768 to 65535 (decimal or 0x hex), got '70000'\n"
                                "Try 'vidi trace --help'.\n"},
      {"trace --bogus -", "vidi: unknown option '--bogus'\nTry 'vidi trace --help'.\n"},
      {"render -", "vidi: render needs -o FILE.png\nTry 'vidi render --help'.\n"},
      {"pack -", "vidi: pack needs -o FILE\nTry 'vidi pack --help'.\n"},
      {"pack --counters - -o x.pak", "vidi: --counters is not an option of pack\nTry 'vidi pack --help'.\n"},
      {"trace a b", "vidi: more than one script given: 'b'\nTry 'vidi trace --help'.\n"},
      {"ops extra", "vidi: ops takes no arguments\nTry 'vidi ops --help'.\n"},
      {"render --ports - -o x.png", "vidi: --ports is not an option of render\nTry 'vidi render --help'.\n"},
      {"trace --free-paragraphs -1 -", "vidi: --free-paragraphs needs a number from 0 to 65535, got '-1'\n"
                                       "Try 'vidi trace --help'.\n"},
      {"help Cirle", "vidi: no command or operation 'Cirle'; did you mean 'Circle'? 'vidi ops' lists the operations\n"
                     "Try 'vidi help --help'.\n"},
      {"help frobnicate", "vidi: no command or operation 'frobnicate'; 'vidi ops' lists the operations\n"
                          "Try 'vidi help --help'.\n"},
      {"trce -", "vidi: unknown command 'trce'; did you mean 'trace'?\nTry 'vidi --help'.\n"},
      {"trace --ports=yes -", "vidi: --ports takes no value, got '--ports=yes'\nTry 'vidi trace --help'.\n"},
      {"trace -x -", "vidi: unknown option '-x'\nTry 'vidi trace --help'.\n"},
      {"render - -o out.jpg", "vidi: -o out.jpg: vidi writes PNG pictures only; name the file .png\n"
                              "Try 'vidi render --help'.\n"},
      {"dosbox --png shot.bmp", "vidi: --png shot.bmp: vidi writes PNG pictures only; name the file .png\n"
                                "Try 'vidi dosbox --help'.\n"},
      {"diff --png - a b", "vidi: --png - and the report cannot both go to standard output\n"
                           "Try 'vidi diff --help'.\n"},
      {"diff --png d.gif a b", "vidi: --png d.gif: vidi writes PNG pictures only; name the file .png\n"
                               "Try 'vidi diff --help'.\n"},
      {"help --man Circle", "vidi: --man takes no operation: it tells them all\nTry 'vidi help --help'.\n"},
      {"version 2", "vidi: version takes no arguments\nTry 'vidi version --help'.\n"},
      {"pack --board b.so - -o x.pak", "vidi: --board is not an option of pack\nTry 'vidi pack --help'.\n"},
      {"conformance", "vidi: conformance needs write DIR or run DIR --board FILE\n"
                      "Try 'vidi conformance --help'.\n"},
      {"conformance run pack", "vidi: conformance run needs --board FILE, the board plug-in to run the pack against\n"
                               "Try 'vidi conformance --help'.\n"},
      {"conformance write pack --case line-pattern",
       "vidi: conformance write takes no --board, --case or --diffs: it writes every case\n"
       "Try 'vidi conformance --help'.\n"},
      {"conformance run a b --board b.so", "vidi: conformance run takes one folder, the pack's\n"
                                           "Try 'vidi conformance --help'.\n"},
  };
  for (const auto& c : cases) {
    RunResult r = Vidi(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.err, c.error) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

// A board plug-in stands in for our board on the bus: the example board
// (tools/example_board), given by its file name in the current folder, gives
// the transcript, the counters and the picture ours gives; one that cannot be
// loaded is said before anything runs.
TEST_F(Cli, ABoardPlugInDrawsInPlaceOfOurs) {
  const std::string demo = (fs::path(VIDI_SOURCE_DIR) / "examples" / "demo.vidi").string();
  fs::copy_file(VIDI_EXAMPLE_BOARD_PATH, dir_ / "my-board.so");
  const std::string board = " --board my-board.so ";
  const RunResult ours = Vidi("trace --names --counters " + demo);
  const RunResult theirs = Vidi("trace --names --counters" + board + demo);
  EXPECT_EQ(theirs.status, 0) << theirs.err;
  EXPECT_EQ(theirs.out, ours.out);
  EXPECT_EQ(theirs.err, ours.err);
  const std::string a = (dir_ / "ours.png").string(), b = (dir_ / "theirs.png").string();
  EXPECT_EQ(Vidi("render " + demo + " -o " + a).status, 0);
  EXPECT_EQ(Vidi("render" + board + demo + " -o " + b).status, 0);
  EXPECT_EQ(Slurp(a), Slurp(b));

  const RunResult missing = Vidi("render --board missing.so " + demo + " -o " + b);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "vidi: cannot load the board plug-in './missing.so': cannot open shared object file: No "
                         "such file or directory\n");
}

// What cannot be read says why, with the system's reason.
TEST_F(Cli, AnUnreadableScriptIsAnErrorWithItsReason) {
  RunResult r = Vidi("trace /nonexistent/script.vidi");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "vidi: cannot read /nonexistent/script.vidi: No such file or directory\n");
  r = Vidi("trace " + dir_.string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "vidi: cannot read " + dir_.string() + ": Is a directory\n");
  EXPECT_EQ(r.out, "") << "a directory is not an empty script";
}

// Every command answers --help and help COMMAND alike; --version; options may
// stand before the command; numbers are read as a script reads them.
TEST_F(Cli, HelpVersionAndOptionsAnywhere) {
  for (const char* command : {"ops", "help", "trace", "render", "pack", "view", "completion", "conformance"}) {
    RunResult a = Vidi(std::string(command) + " --help");
    RunResult b = Vidi(std::string("help ") + command);
    EXPECT_EQ(a.status, 0) << command;
    EXPECT_THAT(a.out, HasSubstr(std::string("usage: vidi ") + command)) << command;
    EXPECT_EQ(a.out, b.out) << command;
  }
  EXPECT_THAT(Vidi("trace --help").out, HasSubstr("  --ports "));
  EXPECT_THAT(Vidi("render --help").out, ::testing::Not(HasSubstr("--ports")));
  EXPECT_THAT(Vidi("--help").out, HasSubstr("exit status: 0 done; 1 a call failed"));
  EXPECT_THAT(Vidi("help Circle").out, HasSubstr("fill  byte: low byte: 0 outline, any other value filled"));
  EXPECT_EQ(Vidi("help circle").out, Vidi("help Circle").out) << "names are matched in any case";
  EXPECT_EQ(Vidi("help TRACE").out, Vidi("help trace").out);
  for (const char* version : {"--version", "-V", "version", "trace -V"})
    EXPECT_EQ(Vidi(version).out, "vidi 1.0.0 (the VIDI display driver V4.02 12-FEB-91)\n") << version;

  const std::string script = "GetColour\n";
  const RunResult after = Vidi("trace --magic 010 -", script);
  const RunResult before = Vidi("--magic 010 trace -", script);
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(before.out, after.out);
  EXPECT_THAT(after.out, HasSubstr("> DriverEntry 0x000A\n")) << "010 is ten, as in a script";
}

TEST_F(Cli, ImageMustBeAReadableDosExecutable) {
  const fs::path script = Write("script.vidi", "GetColour\n");
  const struct {
    std::string args;
    std::string message;
  } cases[] = {
      {"trace --image", "vidi: --image needs a value: FILE\nTry 'vidi trace --help'.\n"},
      {"trace --image /nonexistent/VIDI.EXE -", "vidi: cannot read /nonexistent/VIDI.EXE: No such file or directory"},
      {"trace --image " + script.string() + " -", "vidi: " + script.string() + ": not a DOS executable"},
      // Read whatever it is, but never more than a driver's file can hold.
      {"trace --image " + dir_.string() + " -", "vidi: cannot read " + dir_.string() + ": Is a directory\n"},
      {"trace --image /dev/zero -", "vidi: /dev/zero: not a DOS executable (no MZ header)\n"},
  };
  for (const auto& c : cases) {
    RunResult r = Vidi(c.args, "GetColour\n");
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args;
    EXPECT_EQ(r.out, "") << "nothing runs";
  }
  // A pipe serves, read to its end: the image, written into it whole (it fits
  // a pipe's buffer) before vidi starts.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string image = Slurp(VIDI_DOS_IMAGE_PATH);
  ASSERT_EQ(::write(fds[1], image.data(), image.size()), static_cast<ssize_t>(image.size()));
  ::close(fds[1]);
  const pid_t pid = Spawn("trace --image /dev/stdin " + script.string(), -1, fds[0]);
  ::close(fds[0]);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << Slurp(dir_ / "err");
  EXPECT_THAT(Slurp(dir_ / "out"), HasSubstr("> GetColour\n= GetColour result=15\n"));
}

// Options as getopt's tools take them: a value in the next word, after '=' or
// joined to a one-letter option; after -- no word is an option, so that a
// script may be named -s.vidi.
TEST_F(Cli, OptionsAsGetoptToolsTakeThem) {
  Write("-s.vidi", "OpenDisplay 1\nSetClipWindow 0 0 1023 1023\nFillBox 0 0 9 9\n");
  const std::string shown = (dir_ / "shown.png").string();
  for (const std::string& form : {"-o " + shown, "-o" + shown, "--output " + shown, "--output=" + shown}) {
    SCOPED_TRACE(form);
    fs::remove(shown);
    const RunResult r = Vidi("render " + form + " -- " + (dir_ / "-s.vidi").string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(shown));
  }
  const RunResult magic = Vidi("--magic=010 trace -", "GetColour\n");
  EXPECT_THAT(magic.out, HasSubstr("> DriverEntry 0x000A\n"));
  EXPECT_EQ(Vidi("trace -- --names", "").err, "vidi: cannot read --names: No such file or directory\n");
}

// A terminal gets no binary data, and is told how to enable the completion
// that would only scroll past it.
TEST_F(Cli, ATerminalGetsNoBinaryAndIsToldHowToEnableCompletion) {
  const fs::path script = Write("s.vidi", "GetColour\n");
  const struct {
    std::vector<std::string> args;
    std::string said;
  } binaries[] = {
      {{"render", script.string(), "-o", "-"}, "-o - would write the PNG"},
      {{"pack", script.string(), "-o", "-"}, "-o - would write the pack"},
      {{"trace", "--capture", "-", script.string()}, "--capture - would write the capture"},
      {{"dosbox", "--png", "-"}, "--png - would write the PNG"},
  };
  for (const auto& b : binaries) {
    SCOPED_TRACE(b.said);
    std::vector<std::string> args = {VIDI_CLI_PATH};
    args.insert(args.end(), b.args.begin(), b.args.end());
    const vidi::test::Ran r = vidi::test::Run(args, {}, std::chrono::seconds(60), true);
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.output, HasSubstr(b.said + " to the terminal; send standard output to a file or a pipe, or name a file"));
  }
  const vidi::test::Ran completion =
      vidi::test::Run({VIDI_CLI_PATH, "completion", "bash"}, {}, std::chrono::seconds(60), true);
  EXPECT_EQ(completion.status, 0);
  EXPECT_THAT(completion.output, HasSubstr("complete -o filenames -F _vidi vidi"));
  EXPECT_THAT(completion.output, HasSubstr("source <(vidi completion bash)"));
  EXPECT_EQ(Vidi("completion bash").err, "") << "elsewhere, the script alone";
}

// The manual page is made of the same rows as the help: every command and
// every option is in it.
TEST_F(Cli, TheManualPageTellsEveryCommandAndOption) {
  const RunResult r = Vidi("help --man");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind(".TH VIDI 1 ", 0), 0u);
  // Exit codes under the commands that share them.
  EXPECT_THAT(r.out, HasSubstr(".SH EXIT STATUS\n.TP\n.B trace, render, pack, view\n0 done; 1 a call failed"));
  EXPECT_THAT(r.out, HasSubstr(".B diff, results\n0 the same; 1 different;"));
  const auto roff = [](std::string text) {
    std::string out;
    for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
  };
  const RunResult help = Vidi("--help");
  std::istringstream usage(help.out.substr(0, help.out.find("\n\n", help.out.find("usage:"))));
  for (std::string line; std::getline(usage, line);)
    if (line.rfind("  vidi ", 0) == 0) {
      const std::string command = line.substr(7, line.find(' ', 7) - 7);
      EXPECT_THAT(r.out, HasSubstr(".B " + command + "\n")) << command;
    }
  std::istringstream lines(help.out.substr(help.out.find("options:")));
  std::string headings;  // the page's option headings, one a line
  std::istringstream page(r.out.substr(r.out.find(".SH OPTIONS")));
  for (std::string line; std::getline(page, line);)
    if (line.rfind(".B", 0) == 0) headings += line + "\n";
  int options = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  -", 0) != 0) continue;
    std::istringstream words(line);
    for (std::string w; words >> w && w[0] == '-'; ++options) {
      if (w.back() == ',') w.pop_back();
      EXPECT_THAT(headings, HasSubstr(roff(w) + (w.size() == 2 ? "," : ""))) << w;
    }
  }
  EXPECT_GT(options, 20);
}

// The bash completion script completes commands, their options, operation
// names and option values, all from the rows that declare each once.
TEST_F(Cli, BashCompletionCompletesFromTheTables) {
  const RunResult r = Vidi("completion bash");
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path script = Write("vidi.bash", r.out);
  const struct {
    std::string words;  // the command line so far, the last word being completed
    std::string expected;
  } cases[] = {
      {"vidi help Cir", "Circle CircleRel"},
      {"vidi trace --po", "--ports"},
      {"vidi --image x.exe render --na", ""},
      {"vidi view --cursor \"\"", "arrow cross"},
      {"vidi tr", "trace"},
      {"vidi pack --m", "--magic"},
      {"vidi help --re", "--reference"},
      {"vidi dosbox --d", "--dir --demo"},
      {"vidi view --scale 1", ""},
      // Options, with their values, before the command.
      {"vidi --image X.EXE trace --n", "--names"},
      {"vidi -o x.png --magic 1 render --q", "--quiet"},
      {"vidi --magic=1 trace --po", "--ports"},
      {"vidi --im", "--image"},
  };
  for (const auto& c : cases) {
    const fs::path out = dir_ / "completed";
    const std::string cmd = "bash -c 'source " + script.string() + "; COMP_WORDS=(" + c.words +
                            "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _vidi; echo \"${COMPREPLY[*]}\"' > " +
                            out.string() + " 2>&1";
    std::system(cmd.c_str());
    EXPECT_EQ(Slurp(out), c.expected + "\n") << c.words;
  }
}

// The arguments a script writes, in its order, and apart from them the
// outputs vidi provides.
TEST_F(Cli, OpsListsEverySlot) {
  RunResult r = Vidi("ops");
  ASSERT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("0    OpenDisplay          10    word   maxZoom:unsigned  (bufferSegment:segment-out "
                               "status:byte-out)\n"));
  EXPECT_THAT(r.out, HasSubstr("51   PrepareRasterRows    8"));
  // Every other kind of argument and result, by its name.
  for (const char* line : {"\n4    GetWorkBuffer        0     far    \n",
                           "\n6    GetScreenExtent      8     -      (maxX:word-out maxY:word-out)\n",
                           "\n7    GetColour            0     byte   \n",
                           "\n8    SetColour            2     -      index:byte\n",
                           "\n18   Reserved18           6     -      word1:ignored word2:ignored word3:ignored\n",
                           "\n27   DrawDots             6     -      count:signed list:dot-list\n",
                           "\n33   BoardText            10    -      limit:signed text:string x:signed y:signed\n",
                           "\n37   BoardLabel           8     -      text:counted-string x:signed y:signed\n",
                           "\n51   PrepareRasterRows    8     -      firstRow:signed rowCount:signed  "
                           "(record:raster-record-out)\n"})
    EXPECT_THAT(r.out, HasSubstr(line));
  EXPECT_THAT(r.out, HasSubstr(" bits:bitmap rows:signed "));
  // A heading, each slot with its summary below it, and where to read more.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 2 * 52 + 2);
  EXPECT_THAT(r.out, HasSubstr("\n21   Circle               10    -      cx:signed cy:signed rx:signed ry:signed fill:byte\n"
                               "     Draws a circle or, when rx and ry differ, an obround pad"));
}

TEST_F(Cli, FreeParagraphsSetsWhatTheDriverCanReserve) {
  // 2049 paragraphs hold the work buffer (2048) but not its spacer's margin.
  RunResult r = Vidi("trace --free-paragraphs 2049 -", "OpenDisplay 1\n");
  EXPECT_THAT(r.out, HasSubstr("= OpenDisplay result=0 status=8\n"));
  r = Vidi("trace --free-paragraphs 2050 -", "OpenDisplay 1\n");
  EXPECT_THAT(r.out, HasSubstr("= OpenDisplay result=0 bufferSegment=0x"));
  EXPECT_THAT(r.out, HasSubstr(" status=0\n"));
  EXPECT_EQ(Vidi("trace --free-paragraphs 65000 -", "GetColour\n").status, 2);
}

TEST_F(Cli, PortTraceShowsEveryAccess) {
  RunResult r = Vidi("trace --ports -", "OpenDisplay 1\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The reset byte, then command 0 after one status poll.
  EXPECT_THAT(r.out, HasSubstr("> OpenDisplay 1\nout 2E6 01\nin 2E6 C0\nout 2E4 00\nout 2E5 00\n= OpenDisplay"));
}

// --names and --brief reach the transcript (their forms: session_test).
TEST_F(Cli, NamesAndBriefShapeTheTranscript) {
  const std::string script = "OpenDisplay 1\nSetClipWindow 0 0 1023 1023\nFillBox 0 0 9 9\nSaveScreenBlock 0 0 99 99\n";
  RunResult r = Vidi("trace --names --brief -", script);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\n7 0 1023 9 1014 # rectangle\n"));
  EXPECT_THAT(r.out, HasSubstr(" status=0 # status 0: done\n"));
  EXPECT_THAT(r.out, HasSubstr("\n17 0 1023 99 924 ... (10000 more words) # block read\n"));
  EXPECT_EQ(Vidi("trace -", script).out.find(" # "), std::string::npos) << "without them, no comment";
}

TEST_F(Cli, CountersSummariseWhatTheBoardReceived) {
  RunResult r = Vidi("trace --counters -", "OpenDisplay 1\nSetClipWindow 0 0 1023 1023\nFillBox 0 0 9 9\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("board: 10 words received, 0 delivered, 100 pixels written, 1 resets\n"));
  EXPECT_THAT(r.err, HasSubstr("board: commands by word 0:1 7:1 12:1 14:1; 0 unknown\n"));
}

TEST_F(Cli, ExamplesRunWithoutFaults) {
  for (const fs::path& script : vidi::test::ExampleScripts()) {
    RunResult r = Vidi("trace " + script.string());
    EXPECT_EQ(r.status, 0) << script << "\n" << r.err;
    EXPECT_EQ(r.err, "") << script;
  }
}

TEST_F(Cli, RenderWritesAPng) {
  fs::path png = dir_ / "screen.png";
  RunResult r = Vidi("render - -o " + png.string(), "OpenDisplay 1\nSetClipWindow 0 0 1023 1023\nFillBox 0 0 9 9\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  std::string bytes = Slurp(png);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // -o - writes the PNG to standard output.
  r = Vidi("render - -o -", "OpenDisplay 1\nSetClipWindow 0 0 1023 1023\nFillBox 0 0 9 9\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, bytes);
  EXPECT_FALSE(fs::exists(dir_ / "-"));
  r = Vidi("render - -o /nonexistent/dir/x.png", "GetColour\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("/nonexistent/dir/x.png"));
}

// vidi pack: the handshake first, then every call; the same pack from a file,
// from standard input and to standard output; nothing written for a script
// with an error, or one that cannot be written.
TEST_F(Cli, PackWritesTheHandshakeAndEveryCall) {
  const std::string text = "OpenDisplay 1\n# a comment\nSetColour 3\nBoardLabel \"Hi\" 10 10\n";
  const fs::path script = Write("three.vidi", text);
  const fs::path pack = dir_ / "calls.pak";
  RunResult r = Vidi("pack --magic 0xA55B " + script.string() + " -o " + pack.string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const std::string bytes = Slurp(pack);
  std::istringstream in(bytes);
  vidi::PackReader reader(in);
  ASSERT_TRUE(reader.Start()) << reader.Error();
  EXPECT_EQ(reader.Records(), 4u);
  std::vector<std::pair<uint16_t, uint32_t>> calls;  // call, line
  vidi::PackRecord record;
  while (reader.Next(record)) calls.push_back({record.call, record.line});
  EXPECT_EQ(reader.Error(), "");
  EXPECT_EQ(calls, (std::vector<std::pair<uint16_t, uint32_t>>{{vidi::kPackHandshake, 0}, {0, 1}, {8, 3}, {37, 4}}));

  r = Vidi("pack --magic 0xA55B - -o " + (dir_ / "stdin.pak").string(), text);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Slurp(dir_ / "stdin.pak") == bytes) << "standard input gives the same pack";
  r = Vidi("pack --magic 0xA55B " + script.string() + " -o -");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out == bytes) << "-o - writes it to standard output";
}

TEST_F(Cli, APackIsWrittenOnlyForAScriptWithoutErrors) {
  const fs::path pack = Write("old.pak", "what was there before");
  const std::string bad = "pack " + Write("bad.vidi", "GetColour\nLine 1 2 3\n").string();
  for (const std::string& args : {bad, std::string("pack -")}) {
    SCOPED_TRACE(args);
    RunResult r = Vidi(args + " -o " + pack.string(), "GetColour\nLine 1 2 3\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr(":2:1: Line takes 4 arguments"));
    EXPECT_EQ(Slurp(pack), "what was there before") << "the file is not touched";
  }
  RunResult r = Vidi("pack - -o /nonexistent/dir/x.pak", "GetColour\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vidi: cannot write /nonexistent/dir/x.pak: No such file or directory\n");
}

// A long script is packed whole, from the calls kept as it was checked or, for
// a file large enough to be read twice, as its second pass reads it: every
// call, and each record its own size.
TEST_F(Cli, ALongScriptIsPackedWhole) {
  std::string text;
  for (int i = 0; i < 100'000; ++i) text += "SetColour " + std::to_string(i % 16) + "\n";
  const fs::path pack = dir_ / "long.pak";
  // Read once, and with long comments large enough to be read twice.
  const std::string comment = "#" + std::string(3 << 20, '-') + "\n";
  for (const std::string& comments : {std::string(), comment + comment + comment}) {
    const fs::path script = Write("long.vidi", text + comments);
    RunResult r = Vidi("pack " + script.string() + " -o " + pack.string());
    ASSERT_EQ(r.status, 0) << r.err;
    // The header, the handshake (26 bytes) and 100,000 records of one word (14 bytes).
    EXPECT_EQ(fs::file_size(pack), vidi::kPackHeaderBytes + 26 + 100'000u * 14);
  }
}


// What render and pack write, they write whole or not at all: a write that
// fails (here a full disk, as a limit on the file's size stands for it) or
// is cut short by the process's end leaves the file that stood there, a link
// stays a link to its file, and nothing else is left in the folder. A file
// replaced keeps its permissions.
TEST_F(Cli, AnOutputIsWrittenWholeOrNotAtAll) {
  const std::string demo = (fs::path(VIDI_SOURCE_DIR) / "examples" / "demo.vidi").string();
  const std::string fullDisk = "trap '' XFSZ; ulimit -f 4;";  // writes past 2 KiB fail, the process goes on
  const std::string killed = "ulimit -f 4;";                   // ... and the first such write ends it
  for (const std::string command : {"render", "pack"}) {
    SCOPED_TRACE(command);
    const fs::path old = Write("old.png", "what was there before");
    const fs::path link = dir_ / "link.png";
    fs::create_symlink("old.png", link);
    const std::vector<std::string> before = Names();
    const struct {
      const char* what;
      fs::path output;
      std::string shell;
    } failures[] = {
        {"a full disk", old, fullDisk},
        {"a full disk, through a link", link, fullDisk},
        {"the process ended in the middle", old, killed},
    };
    for (const auto& f : failures) {
      SCOPED_TRACE(f.what);
      const RunResult r = Vidi(command + " " + demo + " -o " + f.output.string(), "", f.shell);
      if (f.shell == killed) {
        EXPECT_EQ(r.signal, SIGXFSZ);
      } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr(f.output.string()));
        EXPECT_THAT(r.err, HasSubstr(": File too large\n"));
      }
      EXPECT_EQ(Slurp(old), "what was there before");
      EXPECT_TRUE(fs::is_symlink(link));
      EXPECT_EQ(Names(), before) << "no file is left behind";
    }
    fs::permissions(old, fs::perms(0640));
    const RunResult r = Vidi(command + " " + demo + " -o " + link.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(link)) << "the file the link names is replaced, not the link";
    EXPECT_EQ(Slurp(old), Vidi(command + " " + demo + " -o -").out);
    EXPECT_EQ(fs::status(old).permissions(), fs::perms(0640));
    EXPECT_EQ(Names(), before);
    fs::remove(old);
    fs::remove(link);
  }
}

// A device given as the output is written to as it is, never replaced nor
// removed, and a failure to write it is said. The devices are copies of
// /dev/full and /dev/null made in the test's folder, so that a fault here
// cannot touch the system's.
TEST_F(Cli, ADeviceIsWrittenThroughAndNeverRemoved) {
  const fs::path full = dir_ / "full", null = dir_ / "null";
  if (::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0 ||
      ::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make device nodes here: " << std::strerror(errno);
  const std::string demo = (fs::path(VIDI_SOURCE_DIR) / "examples" / "demo.vidi").string();
  for (const std::string command : {"render", "pack"}) {
    SCOPED_TRACE(command);
    RunResult r = Vidi(command + " " + demo + " -o " + full.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vidi: cannot write " + (command == "render" ? "PNG '" + full.string() + "'" : full.string()) +
                         ": No space left on device\n");
    EXPECT_TRUE(fs::is_character_file(full));
    r = Vidi(command + " " + demo + " -o " + null.string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_character_file(null));
    EXPECT_EQ(Names(), (std::vector<std::string>{"full", "null"}));
  }
}

// A FIFO given as the output is written to as it is, to its end: the test
// reads what vidi writes into it.
TEST_F(Cli, AFifoIsWrittenThrough) {
  const std::string demo = (fs::path(VIDI_SOURCE_DIR) / "examples" / "demo.vidi").string();
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string command : {"render", "pack"}) {
    SCOPED_TRACE(command);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const pid_t pid = Spawn(command + " " + demo + " -o " + fifo.string());
    std::string got;
    int raw = 0;
    for (;;) {
      struct pollfd ready {reader, POLLIN, 0};
      ::poll(&ready, 1, -1);
      char buffer[4096];
      const ssize_t n = ::read(reader, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
      if (n != 0) continue;
      // No writer: vidi has written and closed it, or has ended without.
      if (!got.empty()) {
        ::waitpid(pid, &raw, 0);
        break;
      }
      if (Exited(pid, &raw)) break;
    }
    ::close(reader);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << Slurp(dir_ / "err");
    EXPECT_TRUE(got == Vidi(command + " " + demo + " -o -").out);
    EXPECT_TRUE(fs::is_fifo(fifo));
  }
}

// An output that is one of the run's inputs, under any name (a link, a hard
// link, standard output sent to it), is refused before anything is written:
// the script and the driver image stay as they were, a script over the size
// read at once too (whose second pass would read what the output made of it).
TEST_F(Cli, AnOutputThatIsAnInputIsRefused) {
  const fs::path script = Write("calls.vidi", "OpenDisplay 1\nGetColour\n");
  std::string big;
  while (big.size() <= (9u << 20)) big += "GetColour #" + std::string(1000, '-') + "\n";
  const fs::path bigScript = Write("big.vidi", big);
  fs::create_symlink("calls.vidi", dir_ / "link.vidi");
  fs::create_hard_link(script, dir_ / "hard.vidi");
  const fs::path image = dir_ / "VIDI.EXE";
  fs::copy_file(VIDI_DOS_IMAGE_PATH, image);
  const std::string exe = Slurp(image);
  const std::string s = script.string();
  const struct {
    std::string args;
    std::string stdoutTo;
    std::string error;
  } cases[] = {
      {"render " + s + " -o " + s, "", "vidi: -o " + s + " is the script " + s},
      {"pack " + s + " -o " + (dir_ / "link.vidi").string(), "", "is the script " + s},
      {"pack " + (dir_ / "hard.vidi").string() + " -o " + s, "", "is the script " + (dir_ / "hard.vidi").string()},
      {"pack " + bigScript.string() + " -o " + bigScript.string(), "", "is the script " + bigScript.string()},
      {"render - -o " + (dir_ / "stdin.txt").string(), "", "is the script <stdin>"},
      {"render --image " + image.string() + " " + s + " -o " + image.string(), "", "is the driver image"},
      {"trace " + s, ">>" + s, "vidi: standard output is the script " + s},
      {"trace --capture " + (dir_ / "link.vidi").string() + " " + s, "",
       "vidi: --capture " + (dir_ / "link.vidi").string() + " is the script " + s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const std::vector<std::string> before = Names();
    const RunResult r = Vidi(c.args, "GetColour\n", "", c.stdoutTo);
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr(c.error));
    EXPECT_THAT(r.err, HasSubstr(": it would be overwritten;"));
    EXPECT_EQ(Slurp(script), "OpenDisplay 1\nGetColour\n");
    EXPECT_TRUE(Slurp(bigScript) == big);
    EXPECT_TRUE(Slurp(image) == exe);
    EXPECT_EQ(Names(), before);
  }
}

// Standard output that cannot be written, a full disk or a reader gone, is a
// failure of every command that writes there: exit status 1 and a message.
TEST_F(Cli, StandardOutputThatCannotBeWrittenFailsEveryCommand) {
  const std::string demo = (fs::path(VIDI_SOURCE_DIR) / "examples" / "demo.vidi").string();
  for (const std::string& args : {"trace " + demo, "render " + demo + " -o -", "pack " + demo + " -o -",
                                 std::string("ops"), std::string("help Circle"), std::string("help --reference"),
                                 std::string("completion bash"), std::string("--help"), std::string("trace --help"),
                                 std::string("--version")}) {
    SCOPED_TRACE(args);
    RunResult r = Vidi(args, "", "", ">/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, ::testing::MatchesRegex("vidi: cannot write (the [a-zA-Z]+ )?to standard output: "
                                               "No space left on device\n"));
    r = VidiIntoAClosedPipe(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, ::testing::MatchesRegex("vidi: cannot write (the [a-zA-Z]+ )?to standard output: Broken pipe\n"));
  }
}

// A handshake that faults ends the run: no call of the script is made, no
// picture is written over the one there, exit status 1, the fault named.
TEST_F(Cli, AFaultingHandshakeEndsTheRun) {
  std::string exe = Slurp(VIDI_DOS_IMAGE_PATH);
  const size_t header = 16u * (static_cast<uint8_t>(exe[8]) | static_cast<uint8_t>(exe[9]) << 8);
  exe[header] = '\xCD';  // the entry at offset 0: INT 10h
  exe[header + 1] = '\x10';
  const fs::path image = Write("FAULTS.EXE", exe);
  const fs::path script = Write("calls.vidi", "OpenDisplay 1\nSetClipWindow 0 0 1023 1023\nFillBox 0 0 9 9\n");
  const fs::path png = Write("old.png", "the picture before");
  const std::string fault = script.string() + ":0: DriverEntry: the driver raised interrupt 10h at ";
  RunResult r = Vidi("trace --image " + image.string() + " " + script.string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "> DriverEntry 0xA55A\n") << "no call after the handshake";
  EXPECT_THAT(r.err, HasSubstr(fault));
  r = Vidi("render --image " + image.string() + " " + script.string() + " -o " + png.string());
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr(fault));
  EXPECT_EQ(Slurp(png), "the picture before");
  EXPECT_EQ(Names(), (std::vector<std::string>{"FAULTS.EXE", "calls.vidi", "old.png"}));
}

// --attach takes a regular file alone, and says so at once of anything else:
// a FIFO is never opened for reading, where the open would wait for a writer.
TEST_F(Cli, AttachRefusesWhatIsNotARegularFile) {
  const fs::path fifo = dir_ / "frames";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const fs::path& path : {fifo, dir_.path()}) {
    const RunResult r = Vidi("view --attach " + path.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "vidi: '" + path.string() + "' is not a VIDI frame file (not a regular file)\n");
  }
}

}  // namespace
