// The C library around the board: the emulator's port handlers call in here.
#include "bridge/vidi_board.h"

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "board/board.h"
#include "bus/capture_observer.h"
#include "bus/io_bus.h"
#include "bus/plugin_board.h"
#include "host/capture.h"
#include "host/frame_file.h"
#include "host/input_channel.h"
#include "host/output_file.h"
#include "host/screenshot.h"

namespace vidi {
namespace {

constexpr unsigned kPublishMilliseconds = 20;
static_assert(VIDI_BOARD_LAST_PORT - VIDI_BOARD_FIRST_PORT + 1 == kBusPorts, "the emulator's ports are the bus's");

// The board as the emulator's ports reach it. Asked to (VIDI_BOARD_STALL_AFTER),
// it hangs after the Nth word, whatever board it carries: the status then
// reads 0x80 for ever (busy, nothing to read), the data ports 0xFF, and
// written words are lost and counted.
class StallingBoard final : public BusDevice {
 public:
  StallingBoard(PluginBoard& board, uint64_t after) : board_(board), after_(after) {}

  uint8_t Read(uint16_t offset) override {
    if (!stalled_) return board_.Read(offset);
    return offset == kControlOffset ? kStatusNoWordWaiting : kNothingToRead;
  }
  void Write(uint16_t offset, uint8_t value) override {
    if (stalled_) {
      dropped_ += offset == kDataHighOffset;
      return;
    }
    board_.Write(offset, value);
    if (offset != kDataHighOffset || after_ == 0 || ++words_ < after_) return;
    // Said once, so that whoever runs the emulator knows the hang is the one asked for.
    stalled_ = true;
    std::fprintf(stderr, "vidi board: stalled after %llu words, as VIDI_BOARD_STALL_AFTER asks\n",
                 static_cast<unsigned long long>(after_));
  }
  uint64_t Dropped() const { return dropped_; }

 private:
  PluginBoard& board_;
  const uint64_t after_;  // 0: never
  uint64_t words_ = 0;
  uint64_t dropped_ = 0;
  bool stalled_ = false;
};

struct Bridge {
  Bridge(std::shared_ptr<const BoardPlugin> plugin, uint64_t stallAfter)
      : board(std::move(plugin)), stalling(board, stallAfter) {}

  PluginBoard board;  // ours, or the plug-in VIDI_BOARD_LIBRARY names
  StallingBoard stalling;
  IoBus bus{VIDI_BOARD_FIRST_PORT, stalling};  // the emulator's port numbers to the board's offsets
  CaptureObserver capture;
  CaptureWriter captureFile;
  std::string capturePath;
  uint64_t ticks = 0;
  uint64_t told = 0;  // the emulated microseconds the board has been told of
  FrameWriter frame;
  InputReader input;
  std::string pngPath;
  std::string countersPath;
  unsigned sincePublishMs = 0;
  uint64_t writes = 0;       // port writes so far: the picture can have changed only when they grew
  uint64_t publishedAt = 0;  // the writes when the frame was last published
};

Bridge* bridge = nullptr;
unsigned long long (*emulatorClock)(void) = nullptr;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void Publish(Bridge& b) {
  b.frame.Publish(b.board.Picture());
  b.publishedAt = b.writes;
  b.sincePublishMs = 0;
}

// The emulator's time in microseconds: its own clock, or a millisecond a tick.
uint64_t Now(const Bridge& b) { return emulatorClock ? emulatorClock() : b.ticks * 1000; }

// The capture asked for, made at power-on: each access at the emulator's
// time; the recorder is the emulator's program.
bool StartCapture(Bridge& b, std::string* error) {
  b.bus.Attach(b.capture);
  if (b.capturePath.empty()) return true;
  const CaptureHeader header{kCaptureVersion, VIDI_BOARD_FIRST_PORT, program_invocation_short_name};
  if (!b.captureFile.Open(b.capturePath, header, error)) {
    *error = "cannot write the capture '" + b.capturePath + "': " + *error;
    return false;
  }
  b.capture.Start(&b.captureFile, [&b] { return Now(b); });
  return true;
}

bool WriteCounters(const Bridge& b) {
  BoardCounters counters;
  std::string text = "board: the board keeps no counters\n";
  if (b.board.Counters(counters)) {
    counters.wordsDroppedStalled = b.stalling.Dropped();
    text = FormatCounters(counters);
  }
  if (b.countersPath == "-") return std::fputs(text.c_str(), stderr) >= 0;
  OutputFile out;
  return out.Open(b.countersPath, nullptr) && std::fputs(text.c_str(), out.File()) >= 0 && out.Commit(nullptr);
}

// Ours, or the plug-in VIDI_BOARD_LIBRARY names; nothing when that cannot be
// loaded or makes no board (said on standard error).
Bridge* MakeBridge() {
  std::shared_ptr<const BoardPlugin> plugin = BoardPlugin::Reference();
  const std::string library = Env("VIDI_BOARD_LIBRARY");
  std::string error;
  if (!library.empty()) plugin = BoardPlugin::Load(library, &error);
  try {
    if (plugin) return new Bridge(plugin, std::strtoull(Env("VIDI_BOARD_STALL_AFTER").c_str(), nullptr, 10));
  } catch (const std::runtime_error& e) {
    error = e.what();
  }
  std::fprintf(stderr, "vidi board: %s; there is no board on the ports\n", error.c_str());
  return nullptr;
}

}  // namespace
}  // namespace vidi

using vidi::bridge;

extern "C" int vidi_board_open(void) {
  if (bridge) return 0;
  static const bool closesAtExit = std::atexit(vidi_board_close) == 0;
  (void)closesAtExit;
  bridge = vidi::MakeBridge();
  if (!bridge) return VIDI_BOARD_NO_BOARD;
  bridge->pngPath = vidi::Env("VIDI_BOARD_PNG");
  bridge->countersPath = vidi::Env("VIDI_BOARD_COUNTERS");
  bridge->capturePath = vidi::Env("VIDI_BOARD_CAPTURE");
  int status = 0;
  const std::string framePath = vidi::Env("VIDI_BOARD_FRAME");
  std::string error;
  if (!vidi::StartCapture(*bridge, &error)) {
    std::fprintf(stderr, "vidi board: %s\n", error.c_str());
    status = -1;
  }
  if (!framePath.empty()) {
    if (bridge->frame.Open(framePath, &error)) {
      vidi::Publish(*bridge);
    } else {
      std::fprintf(stderr, "vidi board: %s\n", error.c_str());
      status = -1;
    }
  }
  const std::string inputPath = vidi::Env("VIDI_BOARD_INPUT");
  if (!inputPath.empty() && !bridge->input.Open(inputPath, &error)) {
    std::fprintf(stderr, "vidi board: %s\n", error.c_str());
    status = -1;
  }
  return status;
}

extern "C" unsigned vidi_board_in(unsigned port) {
  if (!bridge) return vidi::kNothingToRead;
  return bridge->bus.In(static_cast<uint16_t>(port));
}

extern "C" void vidi_board_out(unsigned port, unsigned value) {
  if (!bridge) return;
  ++bridge->writes;
  bridge->bus.Out(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
}

extern "C" void vidi_board_clock(unsigned long long (*microseconds)(void)) { vidi::emulatorClock = microseconds; }

// The board is told of the time that passed; the capture is handed to its
// file as often as the frame is published.
extern "C" void vidi_board_tick(void) {
  if (!bridge) return;
  ++bridge->ticks;
  const uint64_t now = vidi::Now(*bridge);
  for (uint64_t step = now > bridge->told ? now - bridge->told : 0; step > 0;) {
    const uint32_t part = static_cast<uint32_t>(std::min<uint64_t>(step, UINT32_MAX));
    bridge->board.Advance(part);
    step -= part;
  }
  bridge->told = std::max(bridge->told, now);
  if (++bridge->sincePublishMs < vidi::kPublishMilliseconds) return;
  bridge->sincePublishMs = 0;
  bridge->captureFile.Flush();
  if (bridge->frame.IsOpen() && bridge->writes != bridge->publishedAt) vidi::Publish(*bridge);
}

extern "C" int vidi_board_next_input(struct vidi_board_input* event) {
  if (!bridge || !event) return 0;
  const std::optional<vidi::InputEvent> e = bridge->input.Next();
  if (!e) return 0;
  event->kind = static_cast<unsigned char>(e->kind);
  event->down = e->down ? 1 : 0;
  event->code = e->code;
  event->x = e->x;
  event->y = e->y;
  return 1;
}

extern "C" void vidi_board_close(void) {
  if (!bridge) return;
  vidi::Bridge* b = bridge;
  bridge = nullptr;
  if (b->frame.IsOpen()) {
    vidi::Publish(*b);
    b->frame.Close();
  }
  std::string error;
  b->capture.Stop();
  if (!b->capturePath.empty() && !b->captureFile.Close(&error))
    std::fprintf(stderr, "vidi board: cannot write the capture '%s': %s\n", b->capturePath.c_str(), error.c_str());
  if (!b->pngPath.empty() && !vidi::WritePicturePng(b->board.Picture(), b->pngPath, &error))
    std::fprintf(stderr, "vidi board: %s\n", error.c_str());
  if (!b->countersPath.empty() && !vidi::WriteCounters(*b))
    std::fprintf(stderr, "vidi board: cannot write the counters to '%s'\n", b->countersPath.c_str());
  delete b;
}
