// DOSBox for the tests: a configuration that runs headless, without sound,
// mounts a folder as drive C, runs a few commands there and exits.
#pragma once

#include <filesystem>
#include <string>

namespace vidi::test {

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

// The environment that runs DOSBox headless, its settings file kept in `home`
// (a throwaway folder) instead of the user's.
inline std::string HeadlessEnvironment(const std::filesystem::path& home) {
  return "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=" + home.string();
}

}  // namespace vidi::test
