// Test helper: an X server of the test's own (Xvfb), on the display number the
// server picks itself (-displayfd), so that no other test can reach it; and a
// program's window on it, found by the process that made it (its _NET_WM_PID),
// never by a name another window may carry.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/slurp.h"

namespace vidi::test {

// How long a state a test waits for may take under a loaded machine before the
// wait fails: long enough that only a fault reaches it.
constexpr std::chrono::seconds kStateLimit{60};

// Polls `done` until it holds (true) or `limit` passes (false).
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kStateLimit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class XServer {
 public:
  // Whether Xvfb is on PATH: without it a window cannot be tested.
  static bool Installed() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

  // Starts Xvfb with one screen of `width` x `height` at 24 bits, its log in
  // `dir`; throws, with the log, when it does not come up.
  XServer(const std::filesystem::path& dir, int width, int height) : log_(dir / "xvfb.log") {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("no pipe for Xvfb's display number");
    // -noreset: the server keeps its state, the pointer's place too, when its last client goes.
    server_ = Child({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                     std::to_string(width) + "x" + std::to_string(height) + "x24", "-noreset", "-nolisten", "tcp"},
                    dir, log_, {}, fds[1]);
    ::close(fds[1]);
    std::string number;
    char c = 0;
    const bool told = WaitUntil([&] {
      pollfd p{fds[0], POLLIN, 0};
      while (::poll(&p, 1, 0) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
      return c == '\n' || server_.Ended();
    });
    ::close(fds[0]);
    if (!told || c != '\n' || number.empty())
      throw std::runtime_error(std::string("Xvfb ") + (told ? "ended" : "did not say its display number") +
                               " (waiting for its display number, got '" + number + "'): " + Slurp(log_));
    display_ = ":" + number;
  }

  const std::string& display() const { return display_; }
  // The environment for a program that is to use this server.
  std::vector<std::string> Environment() const { return {"DISPLAY=" + display_}; }

  // Runs an X tool (xdotool, xwd) on this server; its output. Throws when it fails.
  std::string Tool(const std::vector<std::string>& args) const { return Output(args, Environment()); }

  // Waits until `program` has one window, mapped and viewable; its id. Throws,
  // saying what it saw, when the program ends first or no window shows in time.
  std::string WindowOf(Child& program, const std::filesystem::path& log) const {
    std::string found;
    const bool shown = WaitUntil([&] {
      if (program.Ended())
        throw std::runtime_error(program.name() + " ended (exit status " + std::to_string(program.Status()) +
                                 ") before its window was viewable: " + Slurp(log));
      const Ran search = Run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(program.pid())},
                             Environment());
      found = search.output;
      // xdotool search exits 1, saying nothing, while no window matches.
      if (!search.ended || (search.status != 0 && !(search.status == 1 && found.empty())))
        throw std::runtime_error("xdotool search failed (exit status " + std::to_string(search.status) +
                                 "): " + found);
      return !found.empty() && found.find('\n') == std::string::npos;
    });
    if (!shown)
      throw std::runtime_error("no one viewable window of " + program.name() + " (pid " +
                               std::to_string(program.pid()) + ") within " + std::to_string(kStateLimit.count()) +
                               " s; xdotool found '" + found + "'; it printed: " + Slurp(log));
    return found;
  }

 private:
  std::filesystem::path log_;
  Child server_;
  std::string display_;
};

}  // namespace vidi::test
