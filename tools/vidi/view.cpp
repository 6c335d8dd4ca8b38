#include "view.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <span>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "board_input.h"
#include "driver/operation_table.h"
#include "host/frame_file.h"
#include "host/machine.h"
#include "host/screenshot.h"
#include "host/script.h"
#include "host/session.h"
#include "text/controller_font.h"
#if VIDI_VIEW_X11
#include "view_x11.h"
#endif

namespace vidi {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kExitOk = 0;
constexpr int kExitFault = 1;
constexpr int kExitUsage = 2;

constexpr int kMaxHalves = 16;         // the largest view: 8 window pixels per board pixel
constexpr int16_t kCrossSize = 16;     // arm length of the --cursor cross, logical units
constexpr int kStripLines = 5;
constexpr int kLineHeight = 10;        // text line in unscaled pixels: an 8-pixel cell and a gap
constexpr int kStripPad = 4;
constexpr int kWatchMs = 250;          // how often the script file is looked at
constexpr int kIdleWaitMs = 100;       // longest wait for an event while nothing runs
constexpr int kFramePollMs = 10;       // --attach: how often the path and the sequence number are looked at
constexpr int kRecheckMs = 100;        // how often a frame that has not moved on is read again
constexpr int kUnreadyGraceMs = 1000;  // how long a writer may take to make the file

constexpr std::array<const char*, 10> kKeys = {
    "Space  run the next call, then pause",
    "C      continue to the end",
    "R      reload the script and start again",
    "1      view 1:1",
    "F      fit the view to the display",
    "+ -    view larger / smaller by a half",
    "S      save the screen as a PNG",
    "?      show / hide these keys",
    "Q Esc  quit",
    "(the script is run again when its file changes)"};

constexpr std::array<const char*, 7> kAttachKeys = {
    "1      view 1:1",
    "F      fit the view to the display",
    "+ -    view larger / smaller by a half",
    "S      save the screen as a PNG",
    "?      show / hide these keys",
    "Q Esc  quit",
    "(the mouse only reads the picture here)"};

// The window as the PC's second screen: its keys go to the PC, but for these.
constexpr std::array<const char*, 7> kForwardKeys = {
    "Ctrl+Alt+1      view 1:1",
    "Ctrl+Alt+F      fit the view to the display",
    "Ctrl+Alt++ -    view larger / smaller by a half",
    "Ctrl+Alt+S      save the screen as a PNG",
    "Ctrl+Alt+?      show / hide these keys",
    "Ctrl+Alt+Q      quit, ending the PC",
    "(other keys, and the mouse over the screen, go to the PC)"};

bool ReadText(const std::string& path, std::string& text) {
  std::ostringstream buffer;
  if (path == "-") {
    buffer << std::cin.rdbuf();
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    buffer << in.rdbuf();
  }
  text = buffer.str();
  return true;
}

// A host call of the view's own, written and parsed as a script line.
Script HostCall(std::string_view name, std::initializer_list<int> words) {
  std::string line(name);
  for (int w : words) line += " " + std::to_string(w);
  return ParseScript(line);
}

// A command line of the transcript, with a block's pixel words cut short.
std::string ShortCommand(const std::string& line) {
  constexpr int kShownWords = 6;
  size_t at = 0;
  int words = 0;
  while (words < kShownWords && (at = line.find(' ', at + 1)) != std::string::npos) ++words;
  if (at == std::string::npos) return line;
  const auto all = std::count(line.begin(), line.end(), ' ') + 1;
  return line.substr(0, at) + " ... (" + std::to_string(all) + " words)";
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& p : parts) {
    if (!text.empty()) text += separator;
    text += p;
  }
  return text;
}

class Viewer {
 public:
  explicit Viewer(const ViewOptions& o)
      : options_(o), name_(!o.attach.empty() ? "--attach " + o.attach : o.script == "-" ? "<stdin>" : o.script) {}
  ~Viewer();

  int Main();

 private:
  struct Pixel {
    int x = 0;
    int y = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
  };

  // The script and the machine.
  bool ReadsAgain() const;
  bool Load(std::string* error);
  bool Start(std::string* error);
  void Reload();
  bool Finished() const { return next_ >= calls_.size() || !fault_.empty(); }
  void RunNextCall();
  void RunFor(Clock::duration budget);
  void Step();
  void Call(const Script& hostCall);
  bool Breathe();
  void HideHostCursor();
  void PlaceCursor();
  std::optional<Pixel> DriverPoint(Pixel p) const;
  uint8_t ColourUnder(Pixel p) const;
  void SaveScreen();
  void WatchFile();
  const uint8_t* ScreenLine(int y) const;

  // --attach: the frame file at the path, mapped again when the path is given a new file.
  enum class Found {
    Missing,  // no file there (yet)
    Mapped,   // the file mapped is the one at the path
    Unready,  // empty, or of the right size without its magic: what a writer leaves while it makes the file
    Bad,      // not a frame file
  };
  bool Attaching() const { return !options_.attach.empty(); }
  Found MapFrameFile(std::string* error);
  void WatchFrameFile();
  void ReadFrame(bool recheck);
  void FollowFrameFile();
  std::string AttachState() const;

  // The window.
  bool OpenWindow(std::string* error);
  SDL_Rect DisplayArea() const;
  int FitHalves() const;
  void SetHalves(int halves);
  int ScreenPixels() const { return kBoardSize * halves_ / 2; }
  int FontScale() const { return ScreenPixels() >= kBoardSize ? 2 : 1; }
  int StripHeight() const { return (kStripLines * kLineHeight + 2 * kStripPad) * FontScale(); }
  void SetPointer(int wx, int wy);
  void OnKey(const SDL_KeyboardEvent& key);
  void HandleKey(const SDL_KeyboardEvent& key);
  bool Forwarding() const { return input_.IsOpen(); }
  void WatchWriter();
  std::string WindowName() const { return options_.title.empty() ? "vidi view " + name_ : options_.title; }
  std::vector<std::string> StatusLines() const;
  void DrawScreen();
  void DrawText(int x, int y, std::string_view text, uint32_t ink);
  void FillRect(int x, int y, int w, int h, uint32_t colour);
  void Present();

  const ViewOptions options_;
  const std::string name_;
  std::string source_;
  bool read_ = false;                 // source_ holds what the script gave once
  CallList calls_;
  std::shared_ptr<const DosExecutable> image_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<Session> session_;  // after machine_: destroyed first
  size_t next_ = 0;                   // index of the next call to run
  bool paused_ = false;
  std::string fault_;
  std::optional<size_t> lastCall_;
  CallReport lastReport_;
  bool styleSet_ = false;             // --cursor has been applied in this run
  std::optional<Pixel> cursorAt_;     // where the host last showed the driver's cursor
  std::optional<Pixel> pointer_;      // board pixel under the mouse
  std::string message_;
  std::optional<fs::file_time_type> written_;
  Clock::time_point nextWatch_;

  std::unique_ptr<FrameReader> reader_;
  dev_t frameDevice_ = 0;               // which file reader_ reads
  ino_t frameInode_ = 0;
  Frame frame_;                         // the frame shown
  Frame incoming_;                      // a copy in the making: whole only when Read says so
  std::optional<uint32_t> shownSequence_;
  uint64_t framesSeen_ = 0;
  bool gone_ = false;                   // the path no longer names the file mapped
  std::string frameError_;              // why the file at the path is not mapped
  std::optional<Clock::time_point> unreadySince_;
  Clock::time_point nextRecheck_;
  BoardInput input_;                    // where the pointer, buttons and keys go, when they go to the PC
  std::string writerEnded_;             // what the writer's end left to say

  SDL_Window* window_ = nullptr;
  SDL_Surface* canvas_ = nullptr;     // the window's picture, drawn here and copied in whole
  std::array<uint32_t, 16> palette_{};
  int halves_ = 2;
  bool helpShown_ = false;
  bool pointerShown_ = true;
  bool screenDirty_ = true;
  bool presentNeeded_ = true;
  std::string title_;
  bool quit_ = false;
  std::string running_;                     // the call in progress, as the strip names it
  std::vector<SDL_Event> deferred_;         // keys pressed during a call, for after it
  Clock::duration breathEvery_ = std::chrono::milliseconds(16);  // a frame of the display
  Clock::time_point nextBreath_;
  bool stopped_ = false;                    // a call was stopped to quit
};

Viewer::~Viewer() {
  if (canvas_) SDL_FreeSurface(canvas_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

// Only a regular file is read again (R, or a change of the file): standard
// input, a pipe or a device is read once, never again in the window, where a
// read could wait for a writer.
bool Viewer::ReadsAgain() const {
  struct stat st {};
  return options_.script != "-" && ::stat(options_.script.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads and parses the script (what cannot be read again, once); what is wrong
// is printed on standard error, and the first of it returned in `error`.
bool Viewer::Load(std::string* error) {
  const bool again = ReadsAgain();
  if (again) {
    std::error_code ec;
    written_ = fs::last_write_time(options_.script, ec);  // before reading: a later change is seen
  }
  if (again || !read_) {
    read_ = true;
    if (!ReadText(options_.script, source_)) {
      *error = "cannot read " + options_.script + ": " + std::strerror(errno);
      std::cerr << "vidi: " << *error << "\n";
      return false;
    }
  }
  Script script = ParseScript(source_);
  if (!script.errors.empty()) {
    for (const ScriptError& e : script.errors) std::cerr << FormatError(name_, e) << "\n";
    *error = FormatError(name_, script.errors.front());
    return false;
  }
  calls_ = std::move(script.calls);
  return true;
}

// A fresh machine with the driver loaded, paused before the first call with --step.
bool Viewer::Start(std::string* error) {
  session_.reset();
  machine_ = image_ ? std::make_unique<Machine>(image_) : std::make_unique<Machine>();
  machine_->SetPulse([this] { return Breathe(); });
  session_ = std::make_unique<Session>(*machine_);
  next_ = 0;
  paused_ = options_.step;
  fault_.clear();
  lastCall_.reset();
  lastReport_ = CallReport{};
  styleSet_ = false;
  cursorAt_.reset();
  screenDirty_ = true;

  char magic[16];
  std::snprintf(magic, sizeof magic, "0x%04X", options_.magic);
  running_ = "DriverEntry " + std::string(magic);
  CallReport r = session_->Handshake(options_.magic, running_);
  running_.clear();
  if (!r.fault.empty()) fault_ = "DriverEntry: " + r.fault;
  if (options_.freeParagraphs && !machine_->dos().LimitLargestFree(*options_.freeParagraphs)) {
    *error = "cannot leave " + std::to_string(*options_.freeParagraphs) +
             " paragraphs free: the largest free block has only " + std::to_string(machine_->dos().LargestFree());
    return false;
  }
  return true;
}

// R and a changed file: the script read again and run from the start on a new
// machine; a script that no longer parses leaves the last run on the screen.
void Viewer::Reload() {
  std::string error;
  if (!Load(&error)) {
    message_ = error;
    return;
  }
  Start(&error);
  message_ = "restarted";
}

void Viewer::Call(const Script& hostCall) {
  const ScriptCall call = hostCall.calls[0];
  CallReport r = session_->Run(call);
  if (!r.fault.empty() && fault_.empty()) {
    fault_ = std::string(call.text) + ": " + r.fault;
  }
  screenDirty_ = true;
}

// The window's moment inside a long call (Machine::SetPulse), about once a
// frame: the screen as the call has drawn it so far, and the events that need
// no call of the driver. Q, Esc and closing the window stop the call and end
// the view; the other keys wait for the call's end.
bool Viewer::Breathe() {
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

void Viewer::RunNextCall() {
  const size_t index = next_++;
  const ScriptCall& call = calls_[index];
  running_ = "line " + std::to_string(call.line) + ": " + std::string(call.text);
  lastReport_ = session_->Run(call);
  running_.clear();
  lastCall_ = index;
  if (!lastReport_.fault.empty()) {
    fault_ = "line " + std::to_string(call.line) + ": " + call.op->name + ": " +
             lastReport_.fault;
  }
  screenDirty_ = true;
}

// Runs calls for about one frame. The host takes its cursor off the screen
// while the script draws and puts it back after, as an interactive host does.
void Viewer::RunFor(Clock::duration budget) {
  if (paused_ || Finished()) return;
  const Clock::time_point end = Clock::now() + budget;
  HideHostCursor();
  do RunNextCall();
  while (!Finished() && Clock::now() < end);
  PlaceCursor();
}

void Viewer::Step() {
  paused_ = true;
  if (Finished()) {
    message_ = "no call left to run";
    return;
  }
  HideHostCursor();
  RunNextCall();
  PlaceCursor();
}

void Viewer::HideHostCursor() {
  if (!cursorAt_ || !fault_.empty()) return;
  Call(HostCall("TrackCursor", {0, 0, 0}));
  cursorAt_.reset();
}

// The logical point the driver maps to screen pixel p, computed back through
// its clip window, zoom and origin; none outside the 16-bit range.
std::optional<Viewer::Pixel> Viewer::DriverPoint(Pixel p) const {
  const DriverState s = machine_->State();
  const int x = s.clipWindow.xMin + (p.x - s.origin.x) * s.zoom;
  const int y = s.clipWindow.yMin + (p.y - s.origin.y) * s.zoom;
  if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) return std::nullopt;
  return Pixel{x, y};
}

// The host's cursor follows the mouse: TrackCursor at the driver point under
// it, or off when the mouse is not over the screen.
void Viewer::PlaceCursor() {
  if (Attaching() || !fault_.empty()) return;
  std::optional<Pixel> at = pointer_;
  std::optional<Pixel> logical = at ? DriverPoint(*at) : std::nullopt;
  if (!logical) at.reset();
  if (at == cursorAt_) return;
  if (!at) {
    HideHostCursor();
    return;
  }
  if (options_.cursorStyle && !styleSet_) {
    Call(HostCall("SetCursorStyle", {*options_.cursorStyle, kCrossSize}));
    styleSet_ = true;
  }
  Call(HostCall("TrackCursor", {1, logical->x, logical->y}));
  cursorAt_ = at;
}

// The pixel's value as drawn: under the driver's arrow it is the one the
// driver saved, so the inspector reads the picture rather than the arrow.
// A frame file's picture is read as it is: its cursor is the DOS program's.
uint8_t Viewer::ColourUnder(Pixel p) const {
  if (Attaching()) return ScreenLine(p.y)[p.x] & 15;
  const DriverState s = machine_->State();
  const int row = kBoardSize - 1 - p.y;
  const ArrowSave& a = s.arrowSave;
  const int height = std::clamp<int>(a.row, 0, 15);
  if (s.cursor.visible == 1 && s.cursor.style == 0 && p.x >= a.x && p.x < a.x + 8 && row <= a.row &&
      row >= a.row - height)
    return a.pixels[static_cast<size_t>((a.row - row) * 8 + (p.x - a.x))] & 15;
  return machine_->board().ScreenPixel(p.x, p.y);
}

// Screen line y as shown: the board's, or the last frame copied from the
// frame file (black before the first).
const uint8_t* Viewer::ScreenLine(int y) const {
  static const std::array<uint8_t, kBoardSize> blank{};
  if (Attaching())
    return frame_.pixels.empty() ? blank.data() : frame_.pixels.data() + size_t{kBoardSize} * static_cast<size_t>(y);
  return machine_->board().RowPixels(kBoardSize - 1 - y);
}

// The picture shown as `vidi render` writes it, into SCRIPT-N.png (or, with
// --attach, FILE-N.png) in the current folder, whole or not at all.
void Viewer::SaveScreen() {
  const std::string stem = Attaching()             ? fs::path(options_.attach).stem().string()
                           : options_.script == "-" ? "vidi"
                                                    : fs::path(options_.script).stem().string();
  std::string name;
  for (int n = 1;; ++n) {
    name = stem + "-" + std::to_string(n) + ".png";
    if (!fs::exists(name)) break;
  }
  std::string error;
  std::unique_ptr<Board> shown;
  if (Attaching()) {
    shown = std::make_unique<Board>();
    for (int y = 0; y < kBoardSize; ++y)
      for (int x = 0; x < kBoardSize; ++x) shown->SetScreenPixel(x, y, ScreenLine(y)[x] & 15);
  }
  message_ = WriteScreenPng(shown ? *shown : machine_->board(), name, &error) ? "saved " + name : error;
}

void Viewer::WatchFile() {
  if (Attaching() || Clock::now() < nextWatch_) return;
  nextWatch_ = Clock::now() + std::chrono::milliseconds(kWatchMs);
  if (!ReadsAgain()) return;
  std::error_code ec;
  const fs::file_time_type t = fs::last_write_time(options_.script, ec);
  if (!ec && t != written_) Reload();
}

// Opens the file at the --attach path unless it is the one open already. The
// path is looked at before and after the file is opened, so that the file
// read is known to be the one the path named. A file cut short in place is
// let go: it is no frame file any more.
Viewer::Found Viewer::MapFrameFile(std::string* error) {
  const std::string& path = options_.attach;
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) {
    if (errno == ENOENT) return Found::Missing;
    *error = "cannot open frame file '" + path + "': " + std::strerror(errno);
    return Found::Bad;
  }
  if (!S_ISREG(before.st_mode)) {
    // A FIFO or a device is never opened: its reads could block the window.
    *error = "'" + path + "' is not a VIDI frame file (not a regular file)";
    return Found::Bad;
  }
  if (reader_ && before.st_dev == frameDevice_ && before.st_ino == frameInode_) {
    if (static_cast<size_t>(before.st_size) == kFrameFileBytes) return Found::Mapped;
    reader_.reset();
  }
  auto reader = std::make_unique<FrameReader>();
  const bool opened = reader->Open(path, error);
  struct stat after {};
  if (::stat(path.c_str(), &after) != 0 || after.st_dev != before.st_dev || after.st_ino != before.st_ino)
    return Found::Missing;  // gone or replaced meanwhile: looked at again next time
  if (!opened) {
    const bool unready = before.st_size == 0 || static_cast<size_t>(before.st_size) == kFrameFileBytes;
    return unready ? Found::Unready : Found::Bad;
  }
  reader_ = std::move(reader);
  frameDevice_ = before.st_dev;
  frameInode_ = before.st_ino;
  shownSequence_.reset();
  framesSeen_ = 0;
  return Found::Mapped;
}

// Follows the path: a new file there is mapped in place of the old one; while
// the path names no frame file, the last frame copied stays on the screen.
void Viewer::WatchFrameFile() {
  std::string error;
  const FrameReader* was = reader_.get();
  const Found found = MapFrameFile(&error);
  if (found != Found::Unready) unreadySince_.reset();
  switch (found) {
    case Found::Mapped:
      if (was && reader_.get() != was) message_ = "attached to a new " + options_.attach;
      gone_ = false;
      frameError_.clear();
      break;
    case Found::Missing:
      gone_ = reader_ != nullptr;
      frameError_.clear();
      break;
    case Found::Unready:
      if (!unreadySince_) unreadySince_ = Clock::now();
      if (Clock::now() - *unreadySince_ < std::chrono::milliseconds(kUnreadyGraceMs)) break;
      [[fallthrough]];
    case Found::Bad:
      gone_ = reader_ != nullptr;
      frameError_ = error;
      break;
  }
}

// Copies the frame out when its sequence number has moved on; with `recheck`
// also when it has not, to see whether the writer has closed the file since.
// A copy the writer changed meanwhile is dropped, and made again next time.
void Viewer::ReadFrame(bool recheck) {
  if (!reader_) return;
  if (!recheck && shownSequence_ && reader_->Sequence() == *shownSequence_) return;
  if (!reader_->Read(incoming_)) return;
  const bool changed = !shownSequence_ || incoming_.sequence != *shownSequence_;
  std::swap(frame_, incoming_);
  shownSequence_ = frame_.sequence;
  if (!changed) return;
  // A new sequence number without a new frame is the writer closing the file.
  if (frame_.frames > 0 && frame_.frames != incoming_.frames) ++framesSeen_;
  screenDirty_ = true;
}

// The path is looked at before every look at the frame, so that a file cut
// short or replaced is let go first; a frame that has not moved on is copied again now and
// then, for the closed flag.
void Viewer::FollowFrameFile() {
  WatchFrameFile();
  const bool recheck = Clock::now() >= nextRecheck_;
  if (recheck) nextRecheck_ = Clock::now() + std::chrono::milliseconds(kRecheckMs);
  ReadFrame(recheck);
}

// The frame file's writer ending closes the window, or, kept open, leaves it
// showing the last frame and saying so.
void Viewer::WatchWriter() {
  if (!options_.writerEnded || !writerEnded_.empty()) return;
  writerEnded_ = options_.writerEnded();
  if (writerEnded_.empty()) return;
  input_.ReleaseAll();
  if (!options_.keepOpen) quit_ = true;
}

std::string Viewer::AttachState() const {
  if (!reader_) return frameError_.empty() ? "waiting for " + options_.attach + " to appear" : "waiting: " + frameError_;
  const auto count = [](uint64_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  std::string state = (frame_.closed ? "finished: the writer closed it; " : "attached: ") +
                      count(frame_.frames, "frame") + " published, " + std::to_string(framesSeen_) + " seen";
  if (!frameError_.empty())
    state += "; now " + frameError_;
  else if (gone_)
    state += "; " + options_.attach + " is gone";
  return state;
}

// The part of the window's display a window may take: the usable bounds
// where the system knows them (an X server without a window manager gives
// none), the whole display otherwise.
SDL_Rect Viewer::DisplayArea() const {
  const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  SDL_Rect area{0, 0, 0, 0};
  if ((SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0) &&
      SDL_GetDisplayBounds(display, &area) != 0)
    area = SDL_Rect{0, 0, kBoardSize, kBoardSize};
  return area;
}

int Viewer::FitHalves() const {
  const SDL_Rect usable = DisplayArea();
  int best = 1;
  for (int h = 1; h <= kMaxHalves; ++h) {
    const int size = kBoardSize * h / 2;
    const int strip = (kStripLines * kLineHeight + 2 * kStripPad) * (size >= kBoardSize ? 2 : 1);
    if (size <= usable.w && size + strip <= usable.h) best = h;
  }
  return best;
}

bool Viewer::OpenWindow(std::string* error) {
  // The canvas goes to the window as it is, through the video driver's own
  // framebuffer rather than a GL texture: the window shows exactly its pixels.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const auto set = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    *error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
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

void Viewer::SetHalves(int halves) {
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

void Viewer::SetPointer(int wx, int wy) {
  const bool over = wx >= 0 && wy >= 0 && wx < ScreenPixels() && wy < ScreenPixels();
  if (over)
    pointer_ = Pixel{wx * 2 / halves_, wy * 2 / halves_};
  else
    pointer_.reset();
  // The host's pointer is hidden over the screen, where the driver's cursor
  // stands for it; over a frame file's picture it stays, to point with.
  if (!Attaching() && over == pointerShown_) {
    SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
    pointerShown_ = !over;
  }
}

// With the board as the PC's screen a key goes to the PC, unless it is one of
// the window's own, pressed with Ctrl and Alt held (the two themselves go to
// the PC, and so does a release of what went there).
void Viewer::OnKey(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  const bool modifier = code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI;
  const bool own = !Forwarding() || (key.state == SDL_PRESSED && !modifier && (key.keysym.mod & KMOD_CTRL) != 0 &&
                                     (key.keysym.mod & KMOD_ALT) != 0);
  if (!own) {
    input_.Key(key);
  } else if (key.state == SDL_PRESSED) {
    HandleKey(key);
  }
}

void Viewer::HandleKey(const SDL_KeyboardEvent& key) {
  // The cursor first catches up with the mouse, so that a key acts on the
  // screen as it is shown.
  PlaceCursor();
  const SDL_Keycode k = key.keysym.sym;
  const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
  if (k == SDLK_QUESTION || k == SDLK_F1 || (k == SDLK_SLASH && shift)) {
    helpShown_ = !helpShown_;
    screenDirty_ = true;
    return;
  }
  message_.clear();
  if (Attaching() && (k == SDLK_SPACE || k == SDLK_c || k == SDLK_r)) {
    message_ = "no script runs here: the frame file's writer draws";
    return;
  }
  switch (k) {
    case SDLK_SPACE: Step(); break;
    case SDLK_c: paused_ = false; break;
    case SDLK_r: Reload(); break;
    case SDLK_1: SetHalves(2); break;
    case SDLK_f: SetHalves(FitHalves()); break;
    case SDLK_PLUS: case SDLK_KP_PLUS: case SDLK_EQUALS: SetHalves(halves_ + 1); break;
    case SDLK_MINUS: case SDLK_KP_MINUS: SetHalves(halves_ - 1); break;
    case SDLK_s: SaveScreen(); break;
    case SDLK_q: case SDLK_ESCAPE: quit_ = true; break;
    default: break;
  }
}

// The inspector, the run, the last call and what it sent, and a message.
// With --attach: the inspector without driver coordinates (the driver is the
// DOS program's), the frame file's state, and a message.
std::vector<std::string> Viewer::StatusLines() const {
  std::vector<std::string> lines;
  if (pointer_) {
    const Pixel p = *pointer_;
    const uint8_t c = ColourUnder(p);
    std::string driver;
    if (!Attaching()) {
      const std::optional<Pixel> d = DriverPoint(p);
      driver = " driver " + (d ? std::to_string(d->x) + "," + std::to_string(d->y) : std::string("out of range"));
    }
    lines.push_back("x " + std::to_string(p.x) + " y " + std::to_string(p.y) + " row " +
                    std::to_string(kBoardSize - 1 - p.y) + driver + " colour " + std::to_string(c) + " " +
                    kScreenColourNames[c]);
  } else {
    lines.push_back("pointer off the screen");
  }
  if (Attaching()) {
    // The writer's end comes first, where the title shows it too.
    lines.push_back(writerEnded_.empty() ? AttachState() : writerEnded_);
    if (Forwarding())
      lines.push_back("mouse and keys go to the PC - Ctrl+Alt+? the window's keys");
    else
      lines.push_back("frame file " + options_.attach + "; the mouse only inspects");
    lines.push_back("");
    lines.push_back(message_.empty() ? (Forwarding() ? "Ctrl+Alt+? keys" : "? keys") : message_);
    return lines;
  }

  const size_t done = running_.empty() || next_ == 0 ? next_ : next_ - 1;
  const std::string counted = std::to_string(done) + " of " + std::to_string(calls_.size()) + " calls run";
  if (!running_.empty())
    lines.push_back("running: " + counted + "; now " + running_);
  else if (!fault_.empty())
    lines.push_back("stopped: " + fault_);
  else if (Finished())
    lines.push_back("done: " + counted);
  else
    lines.push_back((paused_ ? "paused: " : "running: ") + counted);

  if (lastCall_) {
    const ScriptCall& call = calls_[*lastCall_];
    std::string called = "line " + std::to_string(call.line) + ": " + std::string(call.text);
    std::vector<std::string> commands;
    for (size_t i = 1; i < lastReport_.lines.size(); ++i) {
      const std::string& l = lastReport_.lines[i];
      if (l.rfind("= ", 0) == 0) called += "  " + l;
      else if (l.rfind("| ", 0) != 0) commands.push_back(ShortCommand(l));
    }
    lines.push_back(called);
    lines.push_back(std::to_string(commands.size()) + (commands.size() == 1 ? " command" : " commands") +
                    (commands.empty() ? "" : ": " + Joined(commands, " | ")));
  } else {
    lines.push_back("");
    lines.push_back("");
  }
  lines.push_back(message_.empty() ? "? keys" : message_);
  return lines;
}

void Viewer::FillRect(int x, int y, int w, int h, uint32_t colour) {
  SDL_Rect r{x, y, w, h};
  SDL_FillRect(canvas_, &r, colour);
}

// Text in the controller's own 8 x 8 font, cut short with "..." at the
// window's edge.
void Viewer::DrawText(int x, int y, std::string_view text, uint32_t ink) {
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
void Viewer::DrawScreen() {
  const int size = ScreenPixels();
  std::vector<int> from(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) from[i] = i * 2 / halves_;
  for (int wy = 0; wy < size; ++wy) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(canvas_->pixels) + wy * canvas_->pitch);
    const uint8_t* line = ScreenLine(from[wy]);
    for (int wx = 0; wx < size; ++wx) row[wx] = palette_[line[from[wx]] & 15];
  }
  if (helpShown_) {
    const std::span<const char* const> keys = Forwarding()  ? std::span<const char* const>(kForwardKeys)
                                            : Attaching() ? std::span<const char* const>(kAttachKeys)
                                                          : kKeys;
    const int s = FontScale();
    const int w = 50 * 8 * s, h = (static_cast<int>(keys.size()) + 2) * kLineHeight * s;
    const int x = (size - w) / 2, y = (size - h) / 2;
    FillRect(x - s, y - s, w + 2 * s, h + 2 * s, palette_[7]);
    FillRect(x, y, w, h, palette_[0]);
    for (size_t i = 0; i < keys.size(); ++i)
      DrawText(x + 8 * s, y + static_cast<int>(i + 1) * kLineHeight * s, keys[i], palette_[15]);
  }
}

void Viewer::Present() {
  const std::vector<std::string> lines = StatusLines();
  // The title carries the status lines too, where a window manager shows it.
  std::string title = WindowName() + " - " + lines[1] + " - " + lines[0];
  if (lastCall_) title += " - " + lines[2] + " - " + lines[3];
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

int Viewer::Main() {
  if (!options_.image.empty()) {
    std::string error;
    image_ = ReadDosExecutableFile(options_.image, &error);
    if (!image_) {
      std::cerr << "vidi: " << error << "\n";
      return kExitUsage;
    }
  }
  std::string error;
  if (Attaching()) {
    // A file that is not (and does not become) a frame file is refused before
    // any window opens; a missing one is waited for in the window.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kUnreadyGraceMs);
    for (;;) {
      const Found found = MapFrameFile(&error);
      if (found == Found::Missing) {
        // A writer makes the file, not its folder: a file in a folder that is not there never comes.
        const fs::path folder = fs::path(options_.attach).parent_path();
        std::error_code ec;
        if (!folder.empty() && !fs::is_directory(folder, ec)) {
          std::cerr << "vidi: cannot wait for '" << options_.attach << "': there is no folder '" << folder.string()
                    << "'\n";
          return kExitUsage;
        }
      }
      if (found == Found::Missing || found == Found::Mapped) break;
      if (found == Found::Bad || Clock::now() >= end) {
        std::cerr << "vidi: " << error << "\n";
        return kExitUsage;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kFramePollMs));
    }
  } else if (!Load(&error)) {
    return kExitUsage;
  }
  if (!options_.input.empty() && !input_.Open(options_.input, &error)) {
    std::cerr << "vidi: " << error << "\n";
    return kExitUsage;
  }
  if (!OpenWindow(&error)) {
    std::cerr << "vidi: view: " << error << "\n";
    return kExitFault;
  }
  SDL_DisplayMode mode{};
  const int rate = SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 && mode.refresh_rate > 0
                       ? mode.refresh_rate : 60;
  const auto frame = std::chrono::microseconds(1'000'000 / rate);
  breathEvery_ = frame;
  // The machine starts with the window open: a handshake that takes long is
  // watched like any call.
  if (!Attaching() && !Start(&error)) {
    std::cerr << "vidi: " << error << "\n";
    return kExitUsage;
  }

  std::string lastLines;
  while (!quit_) {
    for (const SDL_Event& key : std::exchange(deferred_, {})) HandleKey(key.key);
    const bool busy = !Attaching() && !paused_ && !Finished();
    SDL_Event e;
    bool have = busy ? SDL_PollEvent(&e) : SDL_WaitEventTimeout(&e, Attaching() ? kFramePollMs : kIdleWaitMs);
    for (; have; have = SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) quit_ = true;
      if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) OnKey(e.key);
      if (e.type == SDL_MOUSEMOTION) {
        SetPointer(e.motion.x, e.motion.y);
        if (Forwarding()) input_.Motion(e.motion.x, e.motion.y, ScreenPixels(), halves_);
      }
      if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && Forwarding())
        input_.Button(e.button, ScreenPixels(), halves_);
      if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) SetPointer(-1, -1);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_.ReleaseAll();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          presentNeeded_ = true;
      }
    }
    if (Attaching()) {
      FollowFrameFile();
      WatchWriter();
      input_.Flush();
    } else {
      PlaceCursor();
      // Calls run for most of a frame, and the screen is shown once per frame.
      RunFor(frame * 3 / 4);
      WatchFile();
    }
    const std::string lines = Joined(StatusLines(), "\n");
    if (lines != lastLines) {
      lastLines = lines;
      presentNeeded_ = true;
    }
    if (screenDirty_ || presentNeeded_) Present();
  }
  input_.ReleaseAll();
  input_.Flush();
  if (fault_.empty() || stopped_) return kExitOk;  // a call cut short by quitting is no fault
  std::cerr << "vidi: " << options_.script << ": " << fault_ << "\n";
  return kExitFault;
}

}  // namespace

int RunView(const ViewOptions& options) {
  Viewer viewer(options);
  return viewer.Main();
}

}  // namespace vidi

#if defined(__SANITIZE_ADDRESS__)
// SDL's video start opens D-Bus, whose library keeps a buffer to the end of
// the process; LeakSanitizer is told so, for that library alone.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
