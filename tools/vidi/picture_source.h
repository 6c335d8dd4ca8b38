// What vidi view's window shows: a picture source. A live run of a script on
// a machine of the window's own (live_run.cpp), a capture played on a board
// of its own (capture_playback.cpp), or the frame file another process
// writes, DOSBox with the board (attached_frame.cpp). The
// window opens, scales, draws, inspects and saves the picture the same way
// for both; a source gives the picture and what the strip says of it, and
// takes the keys and the pointer that are its own.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "view.h"

namespace vidi {

using Clock = std::chrono::steady_clock;

constexpr int kExitOk = 0;
constexpr int kExitFault = 1;
constexpr int kExitUsage = 2;

// A pixel of the board's screen, (0, 0) its top-left corner.
struct Pixel {
  int x = 0;
  int y = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

class PictureSource {
 public:
  virtual ~PictureSource() = default;

  // What the window's name says it shows: "vidi view " and this.
  virtual std::string Name() const = 0;
  // Before the window opens: false when there is nothing to show (said on
  // standard error), and the command ends with status 2.
  virtual bool Prepare() = 0;
  // Once the window is open; false as Prepare.
  virtual bool Start() = 0;
  // One turn of the window's loop, of about `budget`.
  virtual void Turn(Clock::duration budget) = 0;
  // Whether work waits for the next turn, so that the window only looks at
  // its events instead of waiting for one; else how long it may wait.
  virtual bool Busy() const = 0;
  virtual int WaitMs() const = 0;
  // Whether the source wants the window closed.
  virtual bool Ended() const { return false; }
  // The command's exit status once the window is closed; `stopped`: a call
  // was cut short to close it.
  virtual int Close(bool stopped) = 0;

  // Screen line y, kBoardSize pixel values; and whether any changed since
  // the window last asked.
  virtual const uint8_t* ScreenLine(int y) const = 0;
  virtual bool TakeChanged() = 0;
  // The pixel's value as drawn, and where the driver has the point (" driver
  // x,y"), when the source knows a driver.
  virtual uint8_t ColourUnder(Pixel p) const = 0;
  virtual std::string DriverPoint(Pixel p) const = 0;
  // The strip's three lines under the inspector's; how many of them the
  // window's title takes; and the last line's hint, when there is no message.
  virtual std::array<std::string, 3> StateLines() const = 0;
  virtual size_t TitleLines() const = 0;
  virtual std::string KeysHint() const = 0;
  // The keys the help shows.
  virtual std::span<const char* const> Keys() const = 0;
  // The name a saved screen gets: STEM-N.png.
  virtual std::string SaveStem() const = 0;

  // The pointer over the screen, or none; each turn, and before a key acts.
  virtual void Follow(std::optional<Pixel> pointer) = 0;
  // Whether the system's pointer is hidden over the screen, where the
  // driver's cursor stands for it.
  virtual bool HidesPointer() const = 0;
  // A key the window has no use for itself; it may set the strip's message.
  virtual void Key(SDL_Keycode key) = 0;
  // An event for a PC behind the picture: true when it went there and the
  // window is not to act on it. `size` and `halves` place the screen.
  virtual bool Forward(const SDL_Event&, int size, int halves) {
    (void)size;
    (void)halves;
    return false;
  }
};

// The script of `options` run on a machine of the window's own. `message` is
// the strip's message line, which it may set; `breathe` gives the window its
// moment during a long call (Machine::SetPulse).
std::unique_ptr<PictureSource> LiveRun(const ViewOptions& options, std::string& message,
                                       std::function<bool()> breathe);
// The frame file of `options`, and the PC behind it when it has an input channel.
std::unique_ptr<PictureSource> AttachedFrame(const ViewOptions& options, std::string& message);
// The capture of `options` played on a board of the window's own.
std::unique_ptr<PictureSource> CapturePlayback(const ViewOptions& options, std::string& message);

}  // namespace vidi
