// The C library around the board: the emulator's port handlers call in here.
#include "bridge/vidi_board.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "board/board.h"
#include "bus/capture_observer.h"
#include "bus/io_bus.h"
#include "host/capture.h"
#include "host/frame_file.h"
#include "host/input_channel.h"
#include "host/output_file.h"
#include "host/screenshot.h"

namespace vidi {
namespace {

constexpr unsigned kPublishMilliseconds = 20;
static_assert(VIDI_BOARD_LAST_PORT - VIDI_BOARD_FIRST_PORT + 1 == kBusPorts, "the emulator's ports are the bus's");

struct Bridge {
  Board board;
  IoBus bus{VIDI_BOARD_FIRST_PORT, board};  // the emulator's port numbers to the board's offsets
  CaptureObserver capture;
  CaptureWriter captureFile;
  std::string capturePath;
  uint64_t ticks = 0;
  FrameWriter frame;
  InputReader input;
  std::string pngPath;
  std::string countersPath;
  uint64_t stallAfter = 0;  // 0: never
  bool stalled = false;
  unsigned sincePublishMs = 0;
  uint64_t publishedAt = 0;  // the change mark of the frame last published
};

Bridge* bridge = nullptr;
unsigned long long (*emulatorClock)(void) = nullptr;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Grows with every word and reset, so the picture can have changed only when it moved.
uint64_t ChangeMark(const Board& board) { return board.Counters().wordsReceived + board.Counters().resets; }

void Publish(Bridge& b) {
  b.frame.Publish(b.board);
  b.publishedAt = ChangeMark(b.board);
  b.sincePublishMs = 0;
}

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
  b.capture.Start(&b.captureFile, [&b] { return emulatorClock ? emulatorClock() : b.ticks * 1000; });
  return true;
}

bool WriteCounters(const Bridge& b) {
  const std::string text = FormatCounters(b.board.Counters());
  if (b.countersPath == "-") return std::fputs(text.c_str(), stderr) >= 0;
  OutputFile out;
  return out.Open(b.countersPath, nullptr) && std::fputs(text.c_str(), out.File()) >= 0 && out.Commit(nullptr);
}

}  // namespace
}  // namespace vidi

using vidi::bridge;

extern "C" int vidi_board_open(void) {
  if (bridge) return 0;
  bridge = new vidi::Bridge;
  static const bool closesAtExit = std::atexit(vidi_board_close) == 0;
  (void)closesAtExit;
  bridge->pngPath = vidi::Env("VIDI_BOARD_PNG");
  bridge->countersPath = vidi::Env("VIDI_BOARD_COUNTERS");
  bridge->stallAfter = std::strtoull(vidi::Env("VIDI_BOARD_STALL_AFTER").c_str(), nullptr, 10);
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
  bridge->bus.Out(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
  // Said once, so that whoever runs the emulator knows the hang is the one asked for.
  if (bridge->stallAfter != 0 && !bridge->stalled && bridge->board.Counters().wordsReceived >= bridge->stallAfter) {
    bridge->board.SetStalled(true);
    bridge->stalled = true;
    std::fprintf(stderr, "vidi board: stalled after %llu words, as VIDI_BOARD_STALL_AFTER asks\n",
                 static_cast<unsigned long long>(bridge->stallAfter));
  }
}

extern "C" void vidi_board_clock(unsigned long long (*microseconds)(void)) { vidi::emulatorClock = microseconds; }

// The capture is handed to its file as often as the frame is published.
extern "C" void vidi_board_tick(void) {
  if (!bridge) return;
  ++bridge->ticks;
  if (++bridge->sincePublishMs < vidi::kPublishMilliseconds) return;
  bridge->sincePublishMs = 0;
  bridge->captureFile.Flush();
  if (!bridge->frame.IsOpen()) return;
  if (vidi::ChangeMark(bridge->board) != bridge->publishedAt) vidi::Publish(*bridge);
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
  if (!b->pngPath.empty() && !vidi::WriteScreenPng(b->board, b->pngPath, &error))
    std::fprintf(stderr, "vidi board: %s\n", error.c_str());
  if (!b->countersPath.empty() && !vidi::WriteCounters(*b))
    std::fprintf(stderr, "vidi board: cannot write the counters to '%s'\n", b->countersPath.c_str());
  delete b;
}
