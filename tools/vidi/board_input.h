// The board's window as an input device of the PC the board sits in (vidi
// dosbox): the pointer over the board's screen, its buttons and the keys typed
// in the window go to the board's input channel (host/input_channel.h). Each
// press is released once: a release is sent only for a press that was, and
// whatever is still held when the window lets go is released then.
#pragma once

#include <SDL.h>

#include <bitset>
#include <optional>
#include <string>

#include "host/input_channel.h"

namespace vidi {

class BoardInput {
 public:
  bool Open(const std::string& path, std::string* error) { return writer_.Open(path, error); }
  bool IsOpen() const { return writer_.IsOpen(); }

  // The pointer at window pixel (wx, wy), the board's screen `size` window
  // pixels square from the window's top-left corner, `halves` window pixels
  // to two board pixels. Off the screen the PC's mouse stays where it was,
  // except while a button is held: a drag goes on along the screen's edge.
  void Motion(int wx, int wy, int size, int halves);
  // A press counts over the board's screen only, where it is first moved to.
  void Button(const SDL_MouseButtonEvent& button, int size, int halves);
  // SDL's repeats are not sent: the PC's keyboard repeats a held key itself.
  void Key(const SDL_KeyboardEvent& key);
  // Releases every key and button still held (the window lost the keyboard, or closes).
  void ReleaseAll();
  // Writes what the channel could not take at once.
  void Flush() { writer_.Flush(); }

 private:
  InputWriter writer_;
  std::optional<InputEvent> pointer_;  // the last position sent
  std::bitset<kInputKeyCodes> keys_;
  std::bitset<kInputButtons> buttons_;
};

}  // namespace vidi
