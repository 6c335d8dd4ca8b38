// vidi view's window: the board's screen at a scale of the user's, a strip
// of status lines under it (the pixel under the mouse, and what the picture
// source says), and the window's own keys. What it shows comes from a picture
// source (picture_source.h): a live run of a script, a capture, or a frame file.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "board/board.h"
#include "host/screenshot.h"
#include "picture_source.h"
#include "text/controller_font.h"
#include "view.h"
#if VIDI_VIEW_X11
#include "window_x11.h"
#endif

namespace vidi {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxHalves = 16;         // the largest view: 8 window pixels per board pixel
constexpr int kStripLines = 5;
constexpr int kLineHeight = 10;        // text line in unscaled pixels: an 8-pixel cell and a gap
constexpr int kStripPad = 4;

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& p : parts) {
    if (!text.empty()) text += separator;
    text += p;
  }
  return text;
}

class Window {
 public:
  explicit Window(const ViewOptions& o)
      : options_(o),
        source_(!o.attach.empty()    ? AttachedFrame(o, message_)
                : !o.capture.empty() ? CapturePlayback(o, message_)
                                     : LiveRun(o, message_, [this] { return Breathe(); })) {}
  ~Window();

  int Main();

 private:
  bool Breathe();
  void SaveScreen();
  bool OpenWindow(std::string* error);
  SDL_Rect DisplayArea() const;
  int FitHalves() const;
  void SetHalves(int halves);
  int ScreenPixels() const { return kBoardSize * halves_ / 2; }
  int FontScale() const { return ScreenPixels() >= kBoardSize ? 2 : 1; }
  int StripHeight() const { return (kStripLines * kLineHeight + 2 * kStripPad) * FontScale(); }
  void SetPointer(int wx, int wy);
  void HandleKey(const SDL_KeyboardEvent& key);
  void HandleEvent(const SDL_Event& e);
  std::string WindowName() const { return options_.title.empty() ? "vidi view " + source_->Name() : options_.title; }
  std::vector<std::string> StatusLines() const;
  void DrawScreen();
  void DrawText(int x, int y, std::string_view text, uint32_t ink);
  void FillRect(int x, int y, int w, int h, uint32_t colour);
  void Present();

  const ViewOptions options_;
  std::string message_;  // the strip's last line, when there is something to say
  const std::unique_ptr<PictureSource> source_;
  std::optional<Pixel> pointer_;  // board pixel under the mouse

  SDL_Window* window_ = nullptr;
  SDL_Surface* canvas_ = nullptr;  // the window's picture, drawn here and copied in whole
  std::array<uint32_t, 16> palette_{};
  int halves_ = 2;
  bool helpShown_ = false;
  bool pointerShown_ = true;
  bool screenDirty_ = true;
  bool presentNeeded_ = true;
  std::string title_;
  bool quit_ = false;
  std::vector<SDL_Event> deferred_;  // keys pressed during a call, for after it
  Clock::duration breathEvery_ = std::chrono::milliseconds(16);  // a frame of the display
  Clock::time_point nextBreath_;
  bool stopped_ = false;  // a call was stopped to quit
};

Window::~Window() {
  if (canvas_) SDL_FreeSurface(canvas_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

// The window's moment inside a long call (Machine::SetPulse), about once a
// frame: the screen as the call has drawn it so far, and the events that need
// no call of the driver. Q, Esc and closing the window stop the call and end
// the view; the other keys wait for the call's end.
bool Window::Breathe() {
  const Clock::time_point now = Clock::now();
  if (now < nextBreath_) return true;
  nextBreath_ = now + breathEvery_;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) quit_ = true;
    if (e.type == SDL_KEYDOWN) {
      const SDL_Keycode k = e.key.keysym.sym;
      if (k == SDLK_q || k == SDLK_ESCAPE) quit_ = true;
      else deferred_.push_back(e);
    }
    if (e.type == SDL_MOUSEMOTION) SetPointer(e.motion.x, e.motion.y);
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_LEAVE) SetPointer(-1, -1);
  }
  if (quit_) {
    stopped_ = true;
    return false;
  }
  screenDirty_ = true;
  Present();
  return true;
}

// The picture shown as `vidi render` writes it, into STEM-N.png in the current
// folder (SCRIPT-N.png, FILE-N.png for a frame file), whole or not at all.
void Window::SaveScreen() {
  const std::string stem = source_->SaveStem();
  std::string name;
  for (int n = 1;; ++n) {
    name = stem + "-" + std::to_string(n) + ".png";
    if (!fs::exists(name)) break;
  }
  auto shown = std::make_unique<Board>();
  for (int y = 0; y < kBoardSize; ++y) {
    const uint8_t* line = source_->ScreenLine(y);
    for (int x = 0; x < kBoardSize; ++x) shown->SetScreenPixel(x, y, line[x] & 15);
  }
  std::string error;
  message_ = WriteScreenPng(*shown, name, &error) ? "saved " + name : error;
}

// The part of the window's display a window may take: the usable bounds
// where the system knows them (an X server without a window manager gives
// none), the whole display otherwise.
SDL_Rect Window::DisplayArea() const {
  const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  SDL_Rect area{0, 0, 0, 0};
  if ((SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0) &&
      SDL_GetDisplayBounds(display, &area) != 0)
    area = SDL_Rect{0, 0, kBoardSize, kBoardSize};
  return area;
}

int Window::FitHalves() const {
  const SDL_Rect usable = DisplayArea();
  int best = 1;
  for (int h = 1; h <= kMaxHalves; ++h) {
    const int size = kBoardSize * h / 2;
    const int strip = (kStripLines * kLineHeight + 2 * kStripPad) * (size >= kBoardSize ? 2 : 1);
    if (size <= usable.w && size + strip <= usable.h) best = h;
  }
  return best;
}

bool Window::OpenWindow(std::string* error) {
  // The canvas goes to the window as it is, through the video driver's own
  // framebuffer rather than a GL texture: the window shows exactly its pixels.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const auto set = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    *error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
  // Only the display drivers the environment names are tried: one that it
  // does not, tried when the other cannot reach its display, says so on
  // standard error itself (Wayland's complaint of XDG_RUNTIME_DIR).
  if (!set("SDL_VIDEODRIVER"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, !set("WAYLAND_DISPLAY") ? "x11" : !set("DISPLAY") ? "wayland" : "x11,wayland");
#if VIDI_VIEW_X11
  IgnoreMessagesToGoneWindows();
#endif
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = std::string("no display to open a window on (") + SDL_GetError() + ")";
    return false;
  }
  // Without a display SDL falls back on drivers that draw into memory only.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (driver == "offscreen" || driver == "dummy") {
    *error = "no display to open a window on (none of SDL's display drivers could reach one)";
    return false;
  }
  halves_ = options_.scaleHalves ? options_.scaleHalves : FitHalves();
  window_ = SDL_CreateWindow(WindowName().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             ScreenPixels(), ScreenPixels() + StripHeight(), SDL_WINDOW_SHOWN);
  if (!window_) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SetHalves(halves_);
  return true;
}

void Window::SetHalves(int halves) {
  halves_ = std::clamp(halves, 1, kMaxHalves);
  const int w = ScreenPixels();
  const int h = ScreenPixels() + StripHeight();
  // Centred on its display again, so that a larger view is not cut at the display's edge.
  const SDL_Rect area = DisplayArea();
  SDL_SetWindowSize(window_, w, h);
  SDL_SetWindowPosition(window_, area.x + std::max(0, (area.w - w) / 2), area.y + std::max(0, (area.h - h) / 2));
  if (canvas_) SDL_FreeSurface(canvas_);
  canvas_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  const auto rgb = ScreenPalette();
  for (size_t c = 0; c < palette_.size(); ++c)
    palette_[c] = SDL_MapRGB(canvas_->format, rgb[c][0], rgb[c][1], rgb[c][2]);
  pointer_.reset();
  screenDirty_ = true;
}

void Window::SetPointer(int wx, int wy) {
  const bool over = wx >= 0 && wy >= 0 && wx < ScreenPixels() && wy < ScreenPixels();
  if (over)
    pointer_ = Pixel{wx * 2 / halves_, wy * 2 / halves_};
  else
    pointer_.reset();
  if (source_->HidesPointer() && over == pointerShown_) {
    SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
    pointerShown_ = !over;
  }
}

void Window::HandleKey(const SDL_KeyboardEvent& key) {
  // The cursor first catches up with the mouse, so that a key acts on the
  // screen as it is shown.
  source_->Follow(pointer_);
  const SDL_Keycode k = key.keysym.sym;
  const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
  if (k == SDLK_QUESTION || k == SDLK_F1 || (k == SDLK_SLASH && shift)) {
    helpShown_ = !helpShown_;
    screenDirty_ = true;
    return;
  }
  message_.clear();
  switch (k) {
    case SDLK_1: SetHalves(2); break;
    case SDLK_f: SetHalves(FitHalves()); break;
    case SDLK_PLUS: case SDLK_KP_PLUS: case SDLK_EQUALS: SetHalves(halves_ + 1); break;
    case SDLK_MINUS: case SDLK_KP_MINUS: SetHalves(halves_ - 1); break;
    case SDLK_s: SaveScreen(); break;
    case SDLK_q: case SDLK_ESCAPE: quit_ = true; break;
    default: source_->Key(k); break;
  }
}

// The inspector, what the source says, and a message.
std::vector<std::string> Window::StatusLines() const {
  std::vector<std::string> lines;
  if (pointer_) {
    const Pixel p = *pointer_;
    const uint8_t c = source_->ColourUnder(p);
    lines.push_back("x " + std::to_string(p.x) + " y " + std::to_string(p.y) + " row " +
                    std::to_string(kBoardSize - 1 - p.y) + source_->DriverPoint(p) + " colour " + std::to_string(c) +
                    " " + kScreenColourNames[c]);
  } else {
    lines.push_back("pointer off the screen");
  }
  for (std::string& line : source_->StateLines()) lines.push_back(std::move(line));
  lines.push_back(message_.empty() ? source_->KeysHint() : message_);
  return lines;
}

void Window::FillRect(int x, int y, int w, int h, uint32_t colour) {
  SDL_Rect r{x, y, w, h};
  SDL_FillRect(canvas_, &r, colour);
}

// Text in the controller's own 8 x 8 font, cut short with "..." at the
// window's edge.
void Window::DrawText(int x, int y, std::string_view text, uint32_t ink) {
  const int scale = FontScale();
  const size_t room = static_cast<size_t>(std::max(0, (canvas_->w - x) / (8 * scale)));
  std::string shown(text);
  if (shown.size() > room) shown = room > 3 ? shown.substr(0, room - 3) + "..." : "";
  for (char ch : shown) {
    const auto code = static_cast<unsigned char>(ch);
    const int cell = (code < kControllerFontFirst || code >= kControllerFontFirst + kControllerFontCells)
                         ? '?' - kControllerFontFirst : code - kControllerFontFirst;
    for (int p = 0; p < kGlyphPixels; ++p)
      if (GlyphPixel(kControllerFont[cell], p) != 0) FillRect(x + p % 8 * scale, y + p / 8 * scale, scale, scale, ink);
    x += 8 * scale;
  }
}

// Each window pixel shows the board pixel it covers at the view's scale, so
// pixels stay sharp at every scale.
void Window::DrawScreen() {
  const int size = ScreenPixels();
  std::vector<int> from(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) from[i] = i * 2 / halves_;
  for (int wy = 0; wy < size; ++wy) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(canvas_->pixels) + wy * canvas_->pitch);
    const uint8_t* line = source_->ScreenLine(from[wy]);
    for (int wx = 0; wx < size; ++wx) row[wx] = palette_[line[from[wx]] & 15];
  }
  if (helpShown_) {
    const std::span<const char* const> keys = source_->Keys();
    const int s = FontScale();
    const int w = 50 * 8 * s, h = (static_cast<int>(keys.size()) + 2) * kLineHeight * s;
    const int x = (size - w) / 2, y = (size - h) / 2;
    FillRect(x - s, y - s, w + 2 * s, h + 2 * s, palette_[7]);
    FillRect(x, y, w, h, palette_[0]);
    for (size_t i = 0; i < keys.size(); ++i)
      DrawText(x + 8 * s, y + static_cast<int>(i + 1) * kLineHeight * s, keys[i], palette_[15]);
  }
}

void Window::Present() {
  const std::vector<std::string> lines = StatusLines();
  // The title carries the status lines too, where a window manager shows it,
  // and the message when there is one.
  std::string title = WindowName() + " - " + lines[1] + " - " + lines[0];
  for (size_t i = 2; i <= source_->TitleLines(); ++i) title += " - " + lines[i];
  if (!message_.empty()) title += " - " + message_;
  if (title.size() > 400) title = title.substr(0, 397) + "...";
  if (title != title_) {
    SDL_SetWindowTitle(window_, title.c_str());
    title_ = title;
  }

  if (screenDirty_) DrawScreen();
  const int s = FontScale();
  const int top = ScreenPixels();
  FillRect(0, top, canvas_->w, StripHeight(), palette_[0]);
  for (size_t i = 0; i < lines.size(); ++i)
    DrawText(kStripPad * s, top + (kStripPad + static_cast<int>(i) * kLineHeight) * s, lines[i],
             palette_[i == 0 ? 15 : 7]);

  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface) {
    SDL_BlitSurface(canvas_, nullptr, surface, nullptr);
    SDL_UpdateWindowSurface(window_);
  }
  screenDirty_ = false;
  presentNeeded_ = false;
}

int Window::Main() {
  if (!source_->Prepare()) return kExitUsage;
  std::string error;
  if (!OpenWindow(&error)) {
    std::cerr << "vidi: view: " << error << "\n";
    return kExitFault;
  }
  SDL_DisplayMode mode{};
  const int rate = SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 && mode.refresh_rate > 0
                       ? mode.refresh_rate : 60;
  const auto frame = std::chrono::microseconds(1'000'000 / rate);
  breathEvery_ = frame;
  if (!source_->Start()) return kExitUsage;

  std::string lastLines;
  while (!quit_) {
    for (const SDL_Event& key : std::exchange(deferred_, {})) HandleKey(key.key);
    SDL_Event e;
    bool have = source_->Busy() ? SDL_PollEvent(&e) : SDL_WaitEventTimeout(&e, source_->WaitMs());
    for (; have; have = SDL_PollEvent(&e)) HandleEvent(e);
    // A live run's calls take most of a frame, and the screen is shown once per frame.
    source_->Follow(pointer_);
    source_->Turn(frame * 3 / 4);
    if (source_->Ended()) quit_ = true;
    if (source_->TakeChanged()) screenDirty_ = true;
    const std::string lines = Joined(StatusLines(), "\n");
    if (lines != lastLines) {
      lastLines = lines;
      presentNeeded_ = true;
    }
    if (screenDirty_ || presentNeeded_) Present();
  }
  return source_->Close(stopped_);
}

void Window::HandleEvent(const SDL_Event& e) {
  if (e.type == SDL_QUIT) quit_ = true;
  if (source_->Forward(e, ScreenPixels(), halves_)) return;
  if (e.type == SDL_KEYDOWN) HandleKey(e.key);
  if (e.type == SDL_MOUSEMOTION) SetPointer(e.motion.x, e.motion.y);
  if (e.type == SDL_WINDOWEVENT) {
    if (e.window.event == SDL_WINDOWEVENT_LEAVE) SetPointer(-1, -1);
    if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
      presentNeeded_ = true;
  }
}

}  // namespace

int RunView(const ViewOptions& options) {
  Window window(options);
  return window.Main();
}

}  // namespace vidi

#if defined(__SANITIZE_ADDRESS__)
// SDL's video start opens D-Bus, whose library keeps a buffer to the end of
// the process; LeakSanitizer is told so, for that library alone.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
// ... without a word of it on standard error, whose lines are vidi's.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
