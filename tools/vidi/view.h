// vidi view: the board's screen in a live window while a script runs on it,
// with the mouse moving the driver's own cursor and a pixel inspector; a
// capture played on a board of its own; or, with --attach, the picture
// another process publishes in a frame file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vidi {

struct ViewOptions {
  std::string script;                     // file of host calls, or - for standard input
  std::string image;                      // DOS executable to run instead of the native driver
  uint16_t magic = 0;                     // handshake magic
  std::optional<uint16_t> freeParagraphs; // largest free DOS block when the script starts
  int scaleHalves = 0;                    // window pixels per board pixel, in halves; 0 fits the display
  std::optional<uint8_t> cursorStyle;     // the style of the cursor the mouse moves, the whole run
  bool step = false;                      // start paused before the first call
  bool quiet = false;                     // say no warnings
  std::string capture;                    // capture to play instead of running a script
  std::string attach;                     // frame file to show instead of running a script
  // With attach, the window as the second screen of the PC that writes the
  // frame file (vidi dosbox):
  std::string input;                      // input channel for the pointer, buttons and keys over the window
  std::string title;                      // the window's name, instead of "vidi view --attach FILE"
  std::function<std::string()> writerEnded;  // polled: "" while the writer runs, then what to say
  bool keepOpen = false;                  // once the writer has ended, stay open and say so
};

// Runs the script (or follows the frame file) in a window until the window is
// closed; returns the exit status of the command.
int RunView(const ViewOptions& options);

}  // namespace vidi
