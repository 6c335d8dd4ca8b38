// vidi dosbox: a DOS program on the PC with the VIDI board, in one command.
// DOSBox with the board (dosbox-vidi) runs the program; the board's screen is
// shown in vidi's window, whose pointer, buttons and keys go to the PC.
#pragma once

#include <string>
#include <vector>

namespace vidi {

struct DosBoxOptions {
  std::string dir;                    // mounted as drive C: ("": the current folder)
  std::string png;                    // the board's picture at the end, as a PNG ("": none)
  std::string conf;                   // a DOSBox configuration of the user's, merged over vidi's
  std::string capture;                // every access of the board's ports, written there ("": none)
  std::string board;                  // a board plug-in in place of our board ("": ours)
  int scaleHalves = 0;                // the window's scale, as vidi view takes it
  bool demo = false;                  // run SKETCH, the example host program
  bool keep = false;                  // keep the window open once DOSBox has ended
  std::vector<std::string> program;   // the program and its arguments; empty: DOS's prompt
};

// The VIDI.EXE vidi dosbox puts on drive V:, beside vidi installed or in the
// build tree; "" when there is none, what was looked for in `looked`.
std::string InstalledDosImage(std::string* looked);

// Runs DOSBox and the window until both have ended; the exit status of the command.
int RunDosBox(const DosBoxOptions& options);

}  // namespace vidi
