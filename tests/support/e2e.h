// End-to-end test helper: runs a script of host calls on a freshly loaded
// machine through the far-call calling form and returns its transcript.
//
// ctest runs every test twice: on the native back-end, and with
// VIDI_TEST_BACKEND=x86 on the x86 back-end with the DOS image the build made;
// but the suites that cannot apply to the x86 run (they reach into the native
// driver's C++ code, drive the board alone, or run DOSBox or both back-ends
// themselves) are registered for the native run only: VIDI_NATIVE_SUITES in
// CMakeLists.txt names them.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/host_run.h"
#include "host/machine.h"
#include "host/script.h"
#include "host/session.h"
#include "support/command_lines.h"

namespace vidi::test {

inline bool OnX86() {
  const char* backend = std::getenv("VIDI_TEST_BACKEND");
  return backend != nullptr && std::string(backend) == "x86";
}

// The DOS image the build made, read once.
inline std::shared_ptr<const DosExecutable> DosImage() {
  static const std::shared_ptr<const DosExecutable> image = [] {
    std::string error;
    auto exe = ReadDosExecutableFile(VIDI_DOS_IMAGE_PATH, &error);
    if (!exe) ADD_FAILURE() << error;
    return exe;
  }();
  return image;
}

// A freshly powered-on machine on the back-end of this run.
inline std::unique_ptr<Machine> NewMachine() {
  return OnX86() ? std::make_unique<Machine>(DosImage()) : std::make_unique<Machine>();
}

// A run of the quiet handshake on the back-end of this run, as vidi makes it.
class Emulation {
 public:
  Emulation() : run_(RunSettings{OnX86() ? DosImage() : nullptr}) {
    std::string memory;
    EXPECT_EQ(run_.Start(&memory).fault, "");
  }

  // Runs the script's calls; returns every transcript line they produced.
  // A script error or a broken call fails the test.
  std::vector<std::string> Run(const std::string& script) {
    Script parsed = ParseScript(script);
    for (const ScriptError& e : parsed.errors) ADD_FAILURE() << FormatError("script", e);
    std::vector<std::string> lines;
    for (const ScriptCall& call : parsed.calls) {
      CallReport r = run_.Run(call);
      EXPECT_EQ(r.fault, "") << call.text;
      lines.insert(lines.end(), r.lines.begin(), r.lines.end());
    }
    return lines;
  }

  // One line's call, its report as it is: a fault fails no test.
  CallReport Call(const std::string& line) {
    Script parsed = ParseScript(line);
    for (const ScriptError& e : parsed.errors) ADD_FAILURE() << FormatError("script", e);
    if (parsed.calls.size() != 1) return CallReport{{}, "not one call: " + line};
    return run_.Run(parsed.calls[0]);
  }

  // Only the controller command lines of the script's calls.
  std::vector<std::string> Commands(const std::string& script) {
    std::vector<std::string> commands;
    for (std::string& line : Run(script))
      if (IsCommandLine(line)) commands.push_back(std::move(line));
    return commands;
  }

  // The "= ..." result lines of the script's calls.
  std::vector<std::string> Results(const std::string& script) {
    std::vector<std::string> results;
    for (std::string& line : Run(script))
      if (line.rfind("= ", 0) == 0) results.push_back(std::move(line));
    return results;
  }

  Machine& machine() { return run_.machine(); }
  // A copy, read afresh: the state changes only through calls.
  const DriverState state() const { return run_.machine().State(); }

 private:
  HostRun run_;
};

// Where the pen is, as a pair.
inline std::pair<int, int> PenOf(const Emulation& e) { return {e.state().pen.x, e.state().pen.y}; }

// Opens the display with the whole screen as window and origin (0, 0), zoom 1,
// and clears the commands it sends: the usual start of a drawing test.
constexpr const char* kOpenFullScreen =
    "OpenDisplay 4\n"
    "SetClipWindow 0 0 1023 1023\n"
    "SetOrigin 0 0\n";

// The usual start of a drawing case after kOpenFullScreen: the attributes sent
// once, with a point at (0, 0), so that only the case's own commands follow.
constexpr const char* kAttributesSent = "LineRel 0 0\n";

// What a script drew: its command lines and the pen afterwards.
struct Drawn {
  std::vector<std::string> commands;
  std::pair<int, int> pen;
};

// On a fresh machine: opens the full screen, sends the attributes once with a
// point at (0, 0), runs `setup`, then `script`, whose commands are returned.
inline Drawn Draw(const std::string& setup, const std::string& script) {
  Emulation e;
  e.Run(std::string(kOpenFullScreen) + kAttributesSent + setup);
  Drawn d;
  d.commands = e.Commands(script);
  d.pen = PenOf(e);
  return d;
}

using Lines = std::vector<std::string>;

// A case of a table-driven drawing test: after the start and `setup`, `script`
// must send exactly `expected` and leave the pen at `pen`.
struct Case {
  const char* name;
  std::string setup;
  std::string script;
  Lines expected;
  std::pair<int, int> pen;
};

inline void Check(Emulation& e, const Case& c) {
  EXPECT_THAT(e.Commands(c.script), ::testing::ElementsAreArray(c.expected));
  EXPECT_EQ(PenOf(e), c.pen);
}

// Runs each case under its name on a fresh machine: the full screen opened,
// `start`, the case's setup, then the checks. Cases of another kind are run
// the same way with RunCasesOf, given a Check of their own.
template <typename C>
void RunCasesOf(const std::vector<C>& cases, const std::string& start = kAttributesSent) {
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    Emulation e;
    e.Run(std::string(kOpenFullScreen) + start + c.setup);
    Check(e, c);
  }
}

inline void RunCases(const std::vector<Case>& cases, const std::string& start = kAttributesSent) {
  RunCasesOf(cases, start);
}

// Command lines at zoom 1 and origin (0, 0): screen x as it is, y as the row 1023 - y.
inline std::string Row(int y) { return std::to_string(static_cast<uint16_t>(1023 - y)); }
inline std::string X(int x) { return std::to_string(static_cast<uint16_t>(x)); }
inline std::string Pt(int x, int y) { return "3 " + X(x) + " " + Row(y); }
inline std::string Ln(int x1, int y1, int x2, int y2) {
  return "4 " + X(x1) + " " + Row(y1) + " " + X(x2) + " " + Row(y2);
}
inline std::string Rect(int x1, int y1, int x2, int y2) {
  return "7 " + X(x1) + " " + Row(y1) + " " + X(x2) + " " + Row(y2);
}

inline Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The words of a command line, and a line made of a head and words.
inline std::vector<int> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<int> words;
  for (int w; in >> w;) words.push_back(w);
  return words;
}

inline std::string Join(const std::string& head, const std::vector<int>& words) {
  std::string line = head;
  for (int w : words) line += " " + std::to_string(w);
  return line;
}

}  // namespace vidi::test
