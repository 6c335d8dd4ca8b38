// Test helper: the vidi command as a user runs it from a shell, in a folder of
// the test's: its standard input from a file of it (stdin.txt), its standard
// output and error into two more (out, err). On the x86 registration of the
// tests, trace and render run the DOS image.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/e2e.h"
#include "support/slurp.h"

namespace vidi::test {

struct CliRun {
  int status = -1;  // the exit status, or -1 when a signal ended it
  int signal = 0;   // ... which signal
  std::string out;
  std::string err;
};

// vidi's arguments as given, but with the DOS image on the x86 run for trace
// and render.
inline std::string ForThisBackEnd(std::string args) {
  std::istringstream words(args);
  std::string first;
  words >> first;
  const std::string spaced = " " + args + " ";
  const bool runs = first != "help" && (spaced.find(" trace ") != std::string::npos ||
                                        spaced.find(" render ") != std::string::npos);
  if (OnX86() && runs) args = std::string("--image ") + VIDI_DOS_IMAGE_PATH + " " + args;
  return args;
}

// Runs `vidi ARGS` (split as the shell splits them) in `dir`. `shell` runs
// before it in the same shell (ulimit, trap, unset); `redirect` sends its
// standard output elsewhere than to the file whose text is `out`.
inline CliRun Vidi(const std::filesystem::path& dir, const std::string& args, const std::string& stdinText = "",
                   const std::string& shell = "", const std::string& redirect = "") {
  const std::filesystem::path in = dir / "stdin.txt";
  std::ofstream(in, std::ios::binary) << stdinText;
  const std::string cmd = "cd " + dir.string() + " && " + shell + " exec " + VIDI_CLI_PATH + " " +
                          ForThisBackEnd(args) + " <" + in.string() + " " +
                          (redirect.empty() ? ">" + (dir / "out").string() : redirect) + " 2>" +
                          (dir / "err").string();
  CliRun r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  r.out = redirect.empty() ? Slurp(dir / "out") : "";
  r.err = Slurp(dir / "err");
  return r;
}

}  // namespace vidi::test
