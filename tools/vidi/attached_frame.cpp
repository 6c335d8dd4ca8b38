// The window attached to a frame file (host/frame_file.h): the picture
// another process publishes, DOSBox with the board, followed as it changes
// and as the path is given new files. With an input channel the window is
// the PC's second screen: its pointer, buttons and keys go to the PC.
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>
#include <utility>

#include "board/board.h"
#include "board_input.h"
#include "host/frame_file.h"
#include "picture_source.h"

namespace vidi {
namespace {

namespace fs = std::filesystem;

constexpr int kFramePollMs = 10;       // how often the path and the sequence number are looked at
constexpr int kRecheckMs = 100;        // how often a frame that has not moved on is read again
constexpr int kUnreadyGraceMs = 1000;  // how long a writer may take to make the file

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

class Attached final : public PictureSource {
 public:
  Attached(const ViewOptions& o, std::string& message) : options_(o), message_(message) {}

  std::string Name() const override { return "--attach " + options_.attach; }
  bool Prepare() override;
  bool Start() override { return true; }
  void Turn(Clock::duration) override;
  bool Busy() const override { return false; }
  int WaitMs() const override { return kFramePollMs; }
  bool Ended() const override { return !writerEnded_.empty() && !options_.keepOpen; }
  int Close(bool) override {
    input_.ReleaseAll();
    input_.Flush();
    return kExitOk;
  }

  // The last frame copied from the frame file (black before the first).
  const uint8_t* ScreenLine(int y) const override {
    static const std::array<uint8_t, kBoardSize> blank{};
    return frame_.pixels.empty() ? blank.data() : frame_.pixels.data() + size_t{kBoardSize} * static_cast<size_t>(y);
  }
  bool TakeChanged() override { return std::exchange(changed_, false); }
  // Read as it is: its cursor is the DOS program's, and so is its driver.
  uint8_t ColourUnder(Pixel p) const override { return ScreenLine(p.y)[p.x] & 15; }
  std::string DriverPoint(Pixel) const override { return ""; }
  std::array<std::string, 3> StateLines() const override;
  size_t TitleLines() const override { return 1; }
  std::string KeysHint() const override { return Forwarding() ? "Ctrl+Alt+? keys" : "? keys"; }
  std::span<const char* const> Keys() const override {
    return Forwarding() ? std::span<const char* const>(kForwardKeys) : std::span<const char* const>(kAttachKeys);
  }
  std::string SaveStem() const override { return fs::path(options_.attach).stem().string(); }

  void Follow(std::optional<Pixel>) override {}
  bool HidesPointer() const override { return false; }  // over a frame file's picture it stays, to point with
  void Key(SDL_Keycode key) override {
    if (key == SDLK_SPACE || key == SDLK_c || key == SDLK_r) message_ = "no script runs here: the frame file's writer draws";
  }
  bool Forward(const SDL_Event& e, int size, int halves) override;

 private:
  // The file at the path, mapped again when the path is given a new file.
  enum class Found {
    Missing,  // no file there (yet)
    Mapped,   // the file mapped is the one at the path
    Unready,  // empty, or of the right size without its magic: what a writer leaves while it makes the file
    Bad,      // not a frame file
  };
  Found MapFrameFile(std::string* error);
  void WatchFrameFile();
  void ReadFrame(bool recheck);
  void WatchWriter();
  std::string AttachState() const;
  bool Forwarding() const { return input_.IsOpen(); }

  const ViewOptions options_;
  std::string& message_;
  std::unique_ptr<FrameReader> reader_;
  dev_t frameDevice_ = 0;  // which file reader_ reads
  ino_t frameInode_ = 0;
  Frame frame_;            // the frame shown
  Frame incoming_;         // a copy in the making: whole only when Read says so
  std::optional<uint32_t> shownSequence_;
  uint64_t framesSeen_ = 0;
  bool gone_ = false;      // the path no longer names the file mapped
  std::string frameError_; // why the file at the path is not mapped
  std::optional<Clock::time_point> unreadySince_;
  Clock::time_point nextRecheck_;
  bool changed_ = true;
  BoardInput input_;         // where the pointer, buttons and keys go, when they go to the PC
  std::string writerEnded_;  // what the writer's end left to say
};

// A file that is not (and does not become) a frame file is refused before any
// window opens; a missing one is waited for in the window.
bool Attached::Prepare() {
  std::string error;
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
        return false;
      }
    }
    if (found == Found::Missing || found == Found::Mapped) break;
    if (found == Found::Bad || Clock::now() >= end) {
      std::cerr << "vidi: " << error << "\n";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kFramePollMs));
  }
  if (!options_.input.empty() && !input_.Open(options_.input, &error)) {
    std::cerr << "vidi: " << error << "\n";
    return false;
  }
  return true;
}

// The path is looked at before every look at the frame, so that a file cut
// short or replaced is let go first; a frame that has not moved on is copied
// again now and then, for the closed flag.
void Attached::Turn(Clock::duration) {
  WatchFrameFile();
  const bool recheck = Clock::now() >= nextRecheck_;
  if (recheck) nextRecheck_ = Clock::now() + std::chrono::milliseconds(kRecheckMs);
  ReadFrame(recheck);
  WatchWriter();
  input_.Flush();
}

// Opens the file at the path unless it is the one open already. The path is
// looked at before and after the file is opened, so that the file read is
// known to be the one the path named. A file cut short in place is let go: it
// is no frame file any more.
Attached::Found Attached::MapFrameFile(std::string* error) {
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
void Attached::WatchFrameFile() {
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
void Attached::ReadFrame(bool recheck) {
  if (!reader_) return;
  if (!recheck && shownSequence_ && reader_->Sequence() == *shownSequence_) return;
  if (!reader_->Read(incoming_)) return;
  const bool changed = !shownSequence_ || incoming_.sequence != *shownSequence_;
  std::swap(frame_, incoming_);
  shownSequence_ = frame_.sequence;
  if (!changed) return;
  // A new sequence number without a new frame is the writer closing the file.
  if (frame_.frames > 0 && frame_.frames != incoming_.frames) ++framesSeen_;
  changed_ = true;
}

// The frame file's writer ending closes the window, or, kept open, leaves it
// showing the last frame and saying so.
void Attached::WatchWriter() {
  if (!options_.writerEnded || !writerEnded_.empty()) return;
  writerEnded_ = options_.writerEnded();
  if (!writerEnded_.empty()) input_.ReleaseAll();
}

std::string Attached::AttachState() const {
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

// The frame file's state (the writer's end first, where the title shows it
// too) and where the mouse and keys go.
std::array<std::string, 3> Attached::StateLines() const {
  return {writerEnded_.empty() ? AttachState() : writerEnded_,
          Forwarding() ? "mouse and keys go to the PC - Ctrl+Alt+? the window's keys"
                       : "frame file " + options_.attach + "; the mouse only inspects",
          ""};
}

// With the board as the PC's screen a key goes to the PC, unless it is one of
// the window's own, pressed with Ctrl and Alt held (the two themselves go to
// the PC, and so does a release of what went there); the pointer over the
// screen and its buttons go there too, and what is held is let go when the
// window loses the keyboard.
bool Attached::Forward(const SDL_Event& e, int size, int halves) {
  if (!Forwarding()) return false;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Scancode code = e.key.keysym.scancode;
      const bool modifier = code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI;
      const bool own = e.key.state == SDL_PRESSED && !modifier && (e.key.keysym.mod & KMOD_CTRL) != 0 &&
                       (e.key.keysym.mod & KMOD_ALT) != 0;
      if (own) return false;
      input_.Key(e.key);
      return true;
    }
    case SDL_MOUSEMOTION: input_.Motion(e.motion.x, e.motion.y, size, halves); return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: input_.Button(e.button, size, halves); return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_.ReleaseAll();
      return false;
    default: return false;
  }
}

}  // namespace

std::unique_ptr<PictureSource> AttachedFrame(const ViewOptions& options, std::string& message) {
  return std::make_unique<Attached>(options, message);
}

}  // namespace vidi
