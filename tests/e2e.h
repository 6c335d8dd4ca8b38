// End-to-end test helper: runs a script of host calls on a freshly loaded
// machine through the far-call calling form and returns its transcript.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/machine.h"
#include "host/script.h"
#include "host/session.h"

namespace vidi::test {

class Emulation {
 public:
  Emulation() : machine_(std::make_unique<Machine>()), session_(*machine_) {
    session_.Handshake(kMagicQuiet, "DriverEntry 0xA55A");
  }

  // Runs the script's calls; returns every transcript line they produced.
  // A script error or a broken call fails the test.
  std::vector<std::string> Run(const std::string& script) {
    Script parsed = ParseScript(script);
    for (const ScriptError& e : parsed.errors) ADD_FAILURE() << FormatError("script", e);
    std::vector<std::string> lines;
    for (const ScriptCall& call : parsed.calls) {
      CallReport r = session_.Run(call);
      EXPECT_EQ(r.fault, "") << call.text;
      lines.insert(lines.end(), r.lines.begin(), r.lines.end());
    }
    return lines;
  }

  // Only the controller command lines of the script's calls.
  std::vector<std::string> Commands(const std::string& script) {
    std::vector<std::string> commands;
    for (std::string& line : Run(script))
      if (!line.empty() && line[0] >= '0' && line[0] <= '9') commands.push_back(std::move(line));
    return commands;
  }

  // The "= ..." result lines of the script's calls.
  std::vector<std::string> Results(const std::string& script) {
    std::vector<std::string> results;
    for (std::string& line : Run(script))
      if (line.rfind("= ", 0) == 0) results.push_back(std::move(line));
    return results;
  }

  Machine& machine() { return *machine_; }
  DriverState& state() { return machine_->driver().state; }

 private:
  std::unique_ptr<Machine> machine_;
  Session session_;
};

// Opens the display with the whole screen as window and origin (0, 0), zoom 1,
// and clears the commands it sends: the usual start of a drawing test.
constexpr const char* kOpenFullScreen =
    "OpenDisplay 4\n"
    "SetClipWindow 0 0 1023 1023\n"
    "SetOrigin 0 0\n";

}  // namespace vidi::test
