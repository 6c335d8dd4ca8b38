// The window's live run: the script runs on a machine of the window's own
// (host/host_run.h) a frame's worth of calls a turn, or a call a key in step
// mode; the mouse moves the driver's own cursor, as an interactive host does,
// and a change of the script's file runs it again.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "board/board.h"
#include "host/host_run.h"
#include "host/script.h"
#include "picture_source.h"

namespace vidi {
namespace {

namespace fs = std::filesystem;

constexpr int16_t kCrossSize = 16;  // arm length of the --cursor cross, logical units
constexpr int kWatchMs = 250;       // how often the script file is looked at
constexpr int kIdleWaitMs = 100;    // longest wait for an event while nothing runs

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

// A host call of the window's own, written and parsed as a script line.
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

class Live final : public PictureSource {
 public:
  Live(const ViewOptions& o, std::string& message, std::function<bool()> breathe)
      : options_(o), name_(o.script == "-" ? "<stdin>" : o.script), message_(message), breathe_(std::move(breathe)) {}

  std::string Name() const override { return name_; }
  bool Prepare() override;
  bool Start() override;
  void Turn(Clock::duration budget) override;
  bool Busy() const override { return !paused_ && !Finished(); }
  int WaitMs() const override { return kIdleWaitMs; }
  int Close(bool stopped) override;

  const uint8_t* ScreenLine(int y) const override { return run_->machine().board().RowPixels(kBoardSize - 1 - y); }
  bool TakeChanged() override { return std::exchange(changed_, false); }
  uint8_t ColourUnder(Pixel p) const override;
  std::string DriverPoint(Pixel p) const override;
  std::array<std::string, 3> StateLines() const override;
  size_t TitleLines() const override { return lastCall_ ? 3 : 1; }
  std::string KeysHint() const override { return "? keys"; }
  std::span<const char* const> Keys() const override { return kKeys; }
  std::string SaveStem() const override {
    return options_.script == "-" ? "vidi" : fs::path(options_.script).stem().string();
  }

  void Follow(std::optional<Pixel> pointer) override;
  bool HidesPointer() const override { return true; }
  void Key(SDL_Keycode key) override;

 private:
  bool ReadsAgain() const;
  bool Load(std::string* error);
  bool Restart(std::string* error);
  void Reload();
  bool Finished() const { return next_ >= calls_.size() || !fault_.empty(); }
  void RunNextCall();
  void Step();
  void Call(const Script& hostCall);
  void HideHostCursor();
  void WearCursorOption();
  std::optional<Pixel> LogicalPoint(Pixel p) const;
  void WatchFile();

  const ViewOptions options_;
  const std::string name_;
  std::string& message_;
  const std::function<bool()> breathe_;
  std::shared_ptr<const DosExecutable> image_;
  std::string source_;
  bool read_ = false;  // source_ holds what the script gave once
  CallList calls_;
  std::unique_ptr<HostRun> run_;
  size_t next_ = 0;  // index of the next call to run
  bool paused_ = false;
  std::string fault_;
  std::optional<size_t> lastCall_;
  CallReport lastReport_;
  std::string running_;             // the call in progress, as the strip names it
  // The script's own cursor style and size while the host's cursor wears the
  // one --cursor asks for; given back before the script's next call.
  std::optional<std::pair<uint8_t, int16_t>> scriptStyle_;
  std::optional<Pixel> pointer_;    // board pixel under the mouse
  std::optional<Pixel> cursorAt_;   // where the host last showed the driver's cursor
  bool changed_ = true;
  std::optional<fs::file_time_type> written_;
  Clock::time_point nextWatch_;
};

// Only a regular file is read again (R, or a change of the file): standard
// input, a pipe or a device is read once, never again in the window, where a
// read could wait for a writer.
bool Live::ReadsAgain() const {
  struct stat st {};
  return options_.script != "-" && ::stat(options_.script.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads and parses the script (what cannot be read again, once); what is wrong
// is printed on standard error, and the first of it returned in `error`.
bool Live::Load(std::string* error) {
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
  if (!options_.quiet && !script.warnings.empty()) {
    for (const ScriptWarning& w : script.warnings) std::cerr << FormatWarning(name_, w) << "\n";
    const ScriptWarning& first = script.warnings.front();
    message_ = "line " + std::to_string(first.line) + ": warning: " + first.message;
    if (script.warnings.size() > 1) message_ += " (and more on standard error)";
  }
  return true;
}

bool Live::Prepare() {
  if (!options_.image.empty()) {
    std::string error;
    image_ = ReadDosExecutableFile(options_.image, &error);
    if (!image_) {
      std::cerr << "vidi: " << error << "\n";
      return false;
    }
  }
  std::string error;
  return Load(&error);
}

// The machine starts with the window open: a handshake that takes long is
// watched like any call.
bool Live::Start() {
  std::string error;
  if (Restart(&error)) return true;
  std::cerr << "vidi: " << error << "\n";
  return false;
}

// A fresh run with the driver loaded, paused before the first call with --step.
bool Live::Restart(std::string* error) {
  run_.reset();
  run_ = std::make_unique<HostRun>(RunSettings{image_, options_.magic, options_.freeParagraphs});
  run_->machine().SetPulse(breathe_);
  next_ = 0;
  paused_ = options_.step;
  fault_.clear();
  lastCall_.reset();
  lastReport_ = CallReport{};
  scriptStyle_.reset();
  cursorAt_.reset();
  changed_ = true;

  char magic[16];
  std::snprintf(magic, sizeof magic, "0x%04X", options_.magic);
  running_ = "DriverEntry " + std::string(magic);
  const CallReport r = run_->Start(error);
  running_.clear();
  if (!r.fault.empty()) fault_ = "DriverEntry: " + r.fault;
  return error->empty();
}

// R and a changed file: the script read again and run from the start on a new
// machine; a script that no longer parses leaves the last run on the screen.
void Live::Reload() {
  std::string error;
  message_.clear();
  if (!Load(&error)) {
    message_ = error;
    return;
  }
  Restart(&error);
  message_ = message_.empty() ? "restarted" : "restarted; " + message_;
}

// Runs calls for about one frame, the cursor placed already (Follow). The host
// takes its cursor off the screen while the script draws and puts it back
// after, as an interactive host does.
void Live::Turn(Clock::duration budget) {
  if (!paused_ && !Finished()) {
    const Clock::time_point end = Clock::now() + budget;
    HideHostCursor();
    do RunNextCall();
    while (!Finished() && Clock::now() < end);
    Follow(pointer_);
  }
  WatchFile();
}

int Live::Close(bool stopped) {
  if (fault_.empty() || stopped) return kExitOk;  // a call cut short by quitting is no fault
  std::cerr << "vidi: " << options_.script << ": " << fault_ << "\n";
  return kExitFault;
}

// A call of the window's own, made by the session itself: what the run warns
// of is the script's.
void Live::Call(const Script& hostCall) {
  const ScriptCall call = hostCall.calls[0];
  CallReport r = run_->session().Run(call);
  if (!r.fault.empty() && fault_.empty()) fault_ = std::string(call.text) + ": " + r.fault;
  changed_ = true;
}

void Live::RunNextCall() {
  const size_t index = next_++;
  const ScriptCall& call = calls_[index];
  running_ = "line " + std::to_string(call.line) + ": " + std::string(call.text);
  lastReport_ = run_->Run(call);
  running_.clear();
  lastCall_ = index;
  if (!run_->Warning().empty() && !options_.quiet) {
    std::cerr << name_ << ":" << call.line << ": warning: " << run_->Warning() << "\n";
    message_ = "line " + std::to_string(call.line) + ": warning: " + run_->Warning();
  }
  if (!lastReport_.fault.empty())
    fault_ = "line " + std::to_string(call.line) + ": " + call.op->name + ": " + lastReport_.fault;
  changed_ = true;
}

void Live::Step() {
  paused_ = true;
  if (Finished()) {
    message_ = "no call left to run";
    return;
  }
  HideHostCursor();
  RunNextCall();
  Follow(pointer_);
}

void Live::Key(SDL_Keycode key) {
  switch (key) {
    case SDLK_SPACE: Step(); break;
    case SDLK_c: paused_ = false; break;
    case SDLK_r: Reload(); break;
    default: break;
  }
}

void Live::HideHostCursor() {
  if (!cursorAt_ || !fault_.empty()) return;
  Call(HostCall("TrackCursor", {0, 0, 0}));
  cursorAt_.reset();
  if (scriptStyle_) Call(HostCall("SetCursorStyle", {scriptStyle_->first, scriptStyle_->second}));
  scriptStyle_.reset();
}

// The style --cursor asks for, on the host's cursor only: the script's own
// style, whatever SetCursorStyle it calls, is kept aside for its own calls.
void Live::WearCursorOption() {
  if (!options_.cursorStyle) return;
  const CursorState c = run_->machine().State().cursor;
  const bool cross = *options_.cursorStyle != 0;
  if ((c.style != 0) == cross && (!cross || c.size == kCrossSize)) return;
  if (!scriptStyle_) scriptStyle_ = std::pair{c.style, c.size};
  Call(HostCall("SetCursorStyle", {*options_.cursorStyle, cross ? kCrossSize : c.size}));
}

// The logical point the driver maps to screen pixel p, computed back through
// its clip window, zoom and origin; none outside the 16-bit range.
std::optional<Pixel> Live::LogicalPoint(Pixel p) const {
  const DriverState s = run_->machine().State();
  const int x = s.clipWindow.xMin + (p.x - s.origin.x) * s.zoom;
  const int y = s.clipWindow.yMin + (p.y - s.origin.y) * s.zoom;
  if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) return std::nullopt;
  return Pixel{x, y};
}

std::string Live::DriverPoint(Pixel p) const {
  const std::optional<Pixel> d = LogicalPoint(p);
  return " driver " + (d ? std::to_string(d->x) + "," + std::to_string(d->y) : std::string("out of range"));
}

// The host's cursor follows the mouse: TrackCursor at the driver point under
// it, or off when the mouse is not over the screen.
void Live::Follow(std::optional<Pixel> pointer) {
  pointer_ = pointer;
  if (!fault_.empty()) return;
  std::optional<Pixel> at = pointer;
  const std::optional<Pixel> logical = at ? LogicalPoint(*at) : std::nullopt;
  if (!logical) at.reset();
  if (at == cursorAt_) return;
  if (!at) {
    HideHostCursor();
    return;
  }
  WearCursorOption();
  Call(HostCall("TrackCursor", {1, logical->x, logical->y}));
  cursorAt_ = at;
}

// The pixel's value as drawn: under the driver's arrow it is the one the
// driver saved, so the inspector reads the picture rather than the arrow.
uint8_t Live::ColourUnder(Pixel p) const {
  const DriverState s = run_->machine().State();
  const int row = kBoardSize - 1 - p.y;
  const ArrowSave& a = s.arrowSave;
  const int height = std::clamp<int>(a.row, 0, 15);
  if (s.cursor.visible == 1 && s.cursor.style == 0 && p.x >= a.x && p.x < a.x + 8 && row <= a.row &&
      row >= a.row - height)
    return a.pixels[static_cast<size_t>((a.row - row) * 8 + (p.x - a.x))] & 15;
  return run_->machine().board().ScreenPixel(p.x, p.y);
}

void Live::WatchFile() {
  if (Clock::now() < nextWatch_) return;
  nextWatch_ = Clock::now() + std::chrono::milliseconds(kWatchMs);
  if (!ReadsAgain()) return;
  std::error_code ec;
  const fs::file_time_type t = fs::last_write_time(options_.script, ec);
  if (!ec && t != written_) Reload();
}

// The run, the last call and what it sent.
std::array<std::string, 3> Live::StateLines() const {
  std::array<std::string, 3> lines;
  const size_t done = running_.empty() || next_ == 0 ? next_ : next_ - 1;
  const std::string counted = std::to_string(done) + " of " + std::to_string(calls_.size()) + " calls run";
  if (!running_.empty())
    lines[0] = "running: " + counted + "; now " + running_;
  else if (!fault_.empty())
    lines[0] = "stopped: " + fault_;
  else if (Finished())
    lines[0] = "done: " + counted;
  else
    lines[0] = (paused_ ? "paused: " : "running: ") + counted;
  if (!lastCall_) return lines;

  const ScriptCall& call = calls_[*lastCall_];
  lines[1] = "line " + std::to_string(call.line) + ": " + std::string(call.text);
  std::string commands;
  size_t count = 0;
  for (size_t i = 1; i < lastReport_.lines.size(); ++i) {
    const std::string& l = lastReport_.lines[i];
    if (l.rfind("= ", 0) == 0) {
      lines[1] += "  " + l;
    } else if (l.rfind("| ", 0) != 0) {
      commands += (count++ == 0 ? ": " : " | ") + ShortCommand(l);
    }
  }
  lines[2] = std::to_string(count) + (count == 1 ? " command" : " commands") + commands;
  return lines;
}

}  // namespace

std::unique_ptr<PictureSource> LiveRun(const ViewOptions& options, std::string& message,
                                       std::function<bool()> breathe) {
  return std::make_unique<Live>(options, message, std::move(breathe));
}

}  // namespace vidi
