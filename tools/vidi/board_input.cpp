/*
 * Turns SDL mouse and key events into input events for the writer, remembering the last position
 * and what is held so that just changes go out. Button calls Motion first, so the position is sent
 * ahead of the press or release. ReleaseAll sends the outstanding releases and then clears the
 * held state.
 */
#include "board_input.h"

#include <algorithm>

#include "board/board.h"

namespace vidi {
namespace {

// SDL's buttons as the PC's mouse numbers them: 0 left, 1 right, 2 middle.
std::optional<uint16_t> PcButton(uint8_t sdl) {
  switch (sdl) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return std::nullopt;
  }
}

}  // namespace

void BoardInput::Motion(int wx, int wy, int size, int halves) {
  const bool over = wx >= 0 && wy >= 0 && wx < size && wy < size;
  if (!over && buttons_.none()) return;
  const auto pixel = [&](int w) {
    // With halves = 3 (1.5 window pixels a board pixel), window pixel 300 gives 600 / 3 = 200.
    return static_cast<uint16_t>(std::clamp(w * 2 / halves, 0, kBoardSize - 1));
  };
  const InputEvent e{InputKind::Pointer, false, 0, pixel(std::clamp(wx, 0, size - 1)),
                     pixel(std::clamp(wy, 0, size - 1))};
  if (pointer_ == e) return;
  pointer_ = e;
  writer_.Send(e);
}

void BoardInput::Button(const SDL_MouseButtonEvent& button, int size, int halves) {
  const std::optional<uint16_t> b = PcButton(button.button);
  const bool down = button.state == SDL_PRESSED;
  if (!b || buttons_[*b] == down) return;
  const bool over = button.x >= 0 && button.y >= 0 && button.x < size && button.y < size;
  if (down && !over) return;
  // Comes before buttons_ changes: for a release off the screen the button still counts as held,
  // so Motion sends the edge position.
  Motion(button.x, button.y, size, halves);
  buttons_[*b] = down;
  writer_.Send(InputEvent{InputKind::Button, down, *b, 0, 0});
}

void BoardInput::Key(const SDL_KeyboardEvent& key) {
  const int code = key.keysym.scancode;  // SDL's scancodes are the HID usages
  const bool down = key.state == SDL_PRESSED;
  // The code indexes keys_, so it must lie from 1 to kInputKeyCodes - 1.
  if (code <= SDL_SCANCODE_UNKNOWN || code >= static_cast<int>(kInputKeyCodes) || key.repeat) return;
  if (keys_[code] == down) return;
  keys_[code] = down;
  writer_.Send(InputEvent{InputKind::Key, down, static_cast<uint16_t>(code), 0, 0});
}

void BoardInput::ReleaseAll() {
  for (uint16_t k = 0; k < kInputKeyCodes; ++k)
    if (keys_[k]) writer_.Send(InputEvent{InputKind::Key, false, k, 0, 0});
  for (uint16_t b = 0; b < kInputButtons; ++b)
    if (buttons_[b]) writer_.Send(InputEvent{InputKind::Button, false, b, 0, 0});
  keys_.reset();
  buttons_.reset();
}

}  // namespace vidi
