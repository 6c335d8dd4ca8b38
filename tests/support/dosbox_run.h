// DOSBox for the tests: build-dosbox/dosbox-vidi (`make dosbox`), the board on
// its ports, run headless and without sound on a folder of the test's own,
// which is drive C and DOSBox's HOME (its settings file stays out of the
// user's). The test owns the DOSBox process: it waits for it to end, or for a
// line it prints, and stops it at the end of the run whatever happened.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/slurp.h"

namespace vidi::test {

// A run takes a second or two; one that has not ended in this time hangs.
constexpr std::chrono::seconds kDosBoxLimit{120};

// `commands` (each ended by "\n") run on drive C, the folder `drive`; then
// DOSBox exits. cycles=max runs the emulated CPU as fast as the host can.
inline std::string DosBoxConfig(const std::filesystem::path& drive, const std::string& commands) {
  return "[sdl]\nfullscreen=false\noutput=surface\n"
         "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
         "[cpu]\ncore=normal\ncputype=386\ncycles=max\n"
         "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
         "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\n"
         "[autoexec]\nmount c " + drive.string() + "\nc:\n" + commands + "exit\n";
}

struct DosBoxRun {
  enum class End { Exited, Stopped, OutOfTime } end = End::Exited;
  int status = -1;  // DOSBox's exit status (it is 0 whatever the DOS programs did)
  std::string log;  // what DOSBox and the board printed

  bool Exited() const { return end == End::Exited && status == 0; }
  // What went wrong, for a failure message; "" when DOSBox exited well.
  std::string Trouble() const {
    if (Exited()) return "";
    const std::string how = end == End::OutOfTime ? "DOSBox did not end within " +
                                                        std::to_string(kDosBoxLimit.count()) + " s"
                            : end == End::Stopped ? "DOSBox was stopped"
                                                  : "DOSBox failed (exit status " + std::to_string(status) + ")";
    return how + "; it printed:\n" + log;
  }
};

// Runs DOSBox in `dir` on a configuration with `commands` on drive C (the
// folder `drive`), with `environment` (NAME=VALUE) over the test's own, until
// it exits; or, when `stopAt` is not empty, until it prints a line holding
// `stopAt`, and then it is stopped; or until kDosBoxLimit has passed.
inline DosBoxRun RunDosBox(const std::filesystem::path& dir, const std::filesystem::path& drive,
                           const std::string& commands, const std::vector<std::string>& environment = {},
                           const std::string& stopAt = "") {
  DosBoxRun run;
  if (!std::filesystem::exists(VIDI_DOSBOX_PATH)) {
    run.status = 127;
    run.log = std::string(VIDI_DOSBOX_PATH) + " is missing: `make dosbox` builds it";
    return run;
  }
  std::ofstream(dir / "dosbox.conf") << DosBoxConfig(drive, commands);
  std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + dir.string()};
  env.insert(env.end(), environment.begin(), environment.end());
  const std::filesystem::path log = dir / "dosbox.log";
  Child dosbox({VIDI_DOSBOX_PATH, "-conf", "dosbox.conf"}, dir, log, env);
  const auto end = std::chrono::steady_clock::now() + kDosBoxLimit;
  for (;;) {
    if (dosbox.Ended()) break;
    if (!stopAt.empty() && Slurp(log).find(stopAt) != std::string::npos) {
      run.end = DosBoxRun::End::Stopped;
      break;
    }
    if (std::chrono::steady_clock::now() > end) {
      run.end = DosBoxRun::End::OutOfTime;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  dosbox.Stop();  // SIGTERM: DOSBox quits as when its window is closed, and the board writes its files
  run.status = dosbox.Status();
  run.log = Slurp(log);
  return run;
}

}  // namespace vidi::test
