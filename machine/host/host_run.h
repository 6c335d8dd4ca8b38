// One run of a script, as vidi trace, vidi render and the window make it: a
// machine of its own on the back-end asked for, the session that calls the
// driver on it, the handshake and the free memory the run is to start with.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/capture.h"
#include "host/dos_executable.h"
#include "host/machine.h"
#include "host/session.h"

namespace vidi {

struct RunSettings {
  std::shared_ptr<const DosExecutable> image;  // the DOS image to run on the x86 back-end; none: the native driver
  uint16_t magic = kMagicQuiet;                // the handshake's
  std::optional<uint16_t> freeParagraphs = std::nullopt;  // the largest free DOS block when the script starts
  Transcript transcript = Transcript::Commands;
  bool names = false;  // see Session::SetNames and SetBrief
  bool brief = false;
  CaptureWriter* capture = nullptr;  // every port access of the run, from the handshake on, written here
  std::shared_ptr<const BoardPlugin> board = nullptr;  // a board plug-in in place of our board; none: ours
};

class HostRun {
 public:
  explicit HostRun(const RunSettings& settings);
  HostRun(const HostRun&) = delete;
  HostRun& operator=(const HostRun&) = delete;

  // The handshake, as the transcript shows it ("DriverEntry 0xA55A"), then
  // the free memory asked for; the handshake's report. When that much memory
  // cannot be left free, `memoryError` says so and the run cannot go on.
  CallReport Start(std::string* memoryError);
  CallReport Run(const ScriptCall& call) {
    warning_.clear();
    if (!warnedOfWindow_ && call.op->text.draws != Draws::Nothing) LookAtWindow();
    return session_.Run(call);
  }
  // What is legal but almost surely not meant about the call last run, said
  // once a run: a drawing while the clip window is a single point. "" else.
  const std::string& Warning() const { return warning_; }

  Machine& machine() { return *machine_; }
  const Machine& machine() const { return *machine_; }
  Session& session() { return session_; }

 private:
  void LookAtWindow();

  const RunSettings settings_;
  std::unique_ptr<Machine> machine_;
  Session session_;
  bool warnedOfWindow_ = false;
  std::string warning_;
};

}  // namespace vidi
