// The window's playback of a capture (docs/capture.md): its accesses made
// again on a board of the window's own, no driver involved, a frame's worth a
// turn or a command a key in step mode, the strip naming the last command. A
// capture still being written is followed as it grows.
#include <array>
#include <filesystem>
#include <iostream>
#include <memory>
#include <utility>

#include "board/board.h"
#include "host/capture.h"
#include "host/capture_decode.h"
#include "host/session.h"
#include "picture_source.h"

namespace vidi {
namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 20;  // how often a capture that has ended is looked at again, should it grow

constexpr std::array<const char*, 9> kKeys = {
    "Space  play the next command, then pause",
    "C      continue to the end",
    "R      play again from the start",
    "1      view 1:1",
    "F      fit the view to the display",
    "+ -    view larger / smaller by a half",
    "S      save the screen as a PNG",
    "?      show / hide these keys",
    "Q Esc  quit"};

class Playback final : public PictureSource {
 public:
  Playback(const ViewOptions& o, std::string& message) : options_(o), message_(message) {}

  std::string Name() const override { return options_.capture; }
  bool Prepare() override { return Restart(); }
  bool Start() override { return true; }
  void Turn(Clock::duration budget) override;
  bool Busy() const override { return !paused_ && !AtEnd(); }
  int WaitMs() const override { return kWaitMs; }
  int Close(bool) override { return status_ == CaptureReader::Status::Malformed ? kExitUsage : kExitOk; }

  const uint8_t* ScreenLine(int y) const override { return board_->RowPixels(kBoardSize - 1 - y); }
  bool TakeChanged() override { return std::exchange(changed_, false); }
  uint8_t ColourUnder(Pixel p) const override { return board_->ScreenPixel(p.x, p.y); }
  std::string DriverPoint(Pixel) const override { return ""; }
  std::array<std::string, 3> StateLines() const override;
  size_t TitleLines() const override { return last_.words.empty() ? 1 : 2; }
  std::string KeysHint() const override { return "? keys"; }
  std::span<const char* const> Keys() const override { return kKeys; }
  std::string SaveStem() const override { return fs::path(options_.capture).stem().string(); }

  void Follow(std::optional<Pixel>) override {}
  bool HidesPointer() const override { return false; }
  void Key(SDL_Keycode key) override;

 private:
  bool Restart();
  // Plays records until a command is complete, or there are no more for now;
  // true when a command was.
  bool PlayCommand();
  bool AtEnd() const { return status_ != CaptureReader::Status::Record; }

  const ViewOptions options_;
  std::string& message_;
  std::unique_ptr<CaptureReader> reader_;
  std::unique_ptr<Board> board_;
  WordDecoder words_;
  std::unique_ptr<CommandDecoder> commands_;
  CaptureReader::Status status_ = CaptureReader::Status::Record;
  bool paused_ = false;
  bool completed_ = false;  // the decoder has just completed a command
  uint64_t commandCount_ = 0;
  DecodedItem last_;        // the last command played
  bool changed_ = true;
};

bool Playback::Restart() {
  reader_ = std::make_unique<CaptureReader>();
  if (!reader_->Open(options_.capture)) {
    std::cerr << "vidi: " << options_.capture << ": " << reader_->Problem() << "\n";
    return false;
  }
  board_ = std::make_unique<Board>();
  words_ = WordDecoder{};
  commands_ = std::make_unique<CommandDecoder>([this](const DecodedItem& item) {
    if (item.kind != DecodedItem::Kind::Command) return;
    last_ = item;
    ++commandCount_;
    completed_ = true;
  });
  status_ = CaptureReader::Status::Record;
  paused_ = options_.step;
  commandCount_ = 0;
  last_ = DecodedItem{};
  changed_ = true;
  return true;
}

bool Playback::PlayCommand() {
  completed_ = false;
  CaptureRecord r;
  while (!completed_) {
    status_ = reader_->Next(r);
    if (status_ != CaptureReader::Status::Record) {
      if (status_ == CaptureReader::Status::Malformed) message_ = reader_->Problem();
      return false;
    }
    PlayAccess(*board_, r);
    BusWord w;
    if (words_.Feed(r, reader_->Count(), w)) commands_->Feed(w);
  }
  changed_ = true;
  return true;
}

// A capture at its end is looked at again: one still being written goes on.
void Playback::Turn(Clock::duration budget) {
  if (paused_) return;
  if (AtEnd() && status_ != CaptureReader::Status::Malformed) status_ = CaptureReader::Status::Record;
  const Clock::time_point end = Clock::now() + budget;
  while (!AtEnd() && Clock::now() < end) PlayCommand();
}

void Playback::Key(SDL_Keycode key) {
  switch (key) {
    case SDLK_SPACE:
      paused_ = true;
      if (status_ != CaptureReader::Status::Malformed) status_ = CaptureReader::Status::Record;
      if (!PlayCommand()) message_ = status_ == CaptureReader::Status::Malformed ? reader_->Problem()
                                                                                 : "no command left to play";
      break;
    case SDLK_c: paused_ = false; break;
    case SDLK_r:
      if (Restart()) message_ = "playing again from the start";
      break;
    default: break;
  }
}

// How far the playback is, the last command as trace --names shows it (cut
// short as --brief does), and the accesses it came from.
std::array<std::string, 3> Playback::StateLines() const {
  std::array<std::string, 3> lines;
  const std::string counted = std::to_string(commandCount_) + (commandCount_ == 1 ? " command" : " commands") +
                              " played, " + std::to_string(reader_->Count()) + " accesses";
  switch (status_) {
    case CaptureReader::Status::Record: lines[0] = (paused_ ? "paused: " : "playing: ") + counted; break;
    case CaptureReader::Status::End: lines[0] = "at the end: " + counted; break;
    case CaptureReader::Status::Cut: lines[0] = "at a cut: " + counted + "; " + reader_->Problem(); break;
    case CaptureReader::Status::Malformed: lines[0] = "stopped: " + reader_->Problem(); break;
  }
  if (last_.words.empty()) return lines;
  lines[1] = "command " + std::to_string(commandCount_) + ": " + FormatCommandLine(last_.words, true, true);
  const CaptureSpan& s = last_.span;
  lines[2] = "accesses " + std::to_string(s.first) + "-" + std::to_string(s.last) + " at " + std::to_string(s.start) +
             "-" + std::to_string(s.end) + " us, " + std::to_string(s.polls) + (s.polls == 1 ? " poll" : " polls");
  return lines;
}

}  // namespace

std::unique_ptr<PictureSource> CapturePlayback(const ViewOptions& options, std::string& message) {
  return std::make_unique<Playback>(options, message);
}

}  // namespace vidi
