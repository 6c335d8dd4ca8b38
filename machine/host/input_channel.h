// Input from the board's window to the PC the board sits in: the pointer over
// the board's screen, its buttons and the keys typed there, as 8-byte records
// through a FIFO. One writer (vidi's window), one reader (the board inside
// DOSBox, which hands each record to the PC's mouse or keyboard).
//
// A record, little-endian: kind (1 pointer, 2 button, 3 key), down (1 pressed,
// 0 released), code (a button: 0 left, 1 right, 2 middle; a key: its USB HID
// usage on the keyboard page, which names the key's place, not its symbol), x
// and y (a pointer: the board pixel under it, 0..1023 each, y downwards as on
// the board's screen).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vidi {

enum class InputKind : uint8_t { Pointer = 1, Button = 2, Key = 3 };

struct InputEvent {
  InputKind kind = InputKind::Pointer;
  bool down = false;
  uint16_t code = 0;
  uint16_t x = 0;
  uint16_t y = 0;

  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

constexpr size_t kInputRecordBytes = 8;
constexpr uint16_t kInputButtons = 3;
constexpr uint16_t kInputKeyCodes = 256;  // HID keyboard usages 0..0xFF

std::array<uint8_t, kInputRecordBytes> EncodeInput(const InputEvent& event);
// The event a record holds; none for a record no writer of ours makes (an
// unknown kind, a pointer off the board, a button or key out of range).
std::optional<InputEvent> DecodeInput(const uint8_t* record);

// Both ends make the FIFO when the path names nothing (mode 0600), and refuse
// a path that is no FIFO, or one that is not the user's own or that others
// may write to: what arrives there is typed into the PC.

// The window's end. It holds the FIFO open for reading too, so that a write
// neither blocks nor fails while no reader has it open: records sent before
// the reader opens the FIFO, or while it is busy, wait in the pipe, and what
// the pipe cannot take waits here until Flush.
class InputWriter {
 public:
  InputWriter() = default;
  ~InputWriter();
  InputWriter(const InputWriter&) = delete;
  InputWriter& operator=(const InputWriter&) = delete;

  bool Open(const std::string& path, std::string* error);
  bool IsOpen() const { return fd_ >= 0; }
  // Queues the event and writes what the pipe takes.
  void Send(const InputEvent& event);
  // Writes what waits; true when nothing is left.
  bool Flush();
  size_t Waiting() const { return (queued_.size() - sent_) / kInputRecordBytes; }

 private:
  int fd_ = -1;
  std::vector<uint8_t> queued_;
  size_t sent_ = 0;  // bytes of queued_ already in the pipe
};

// The board's end: takes the records as they come, never waiting.
class InputReader {
 public:
  InputReader() = default;
  ~InputReader();
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

  bool Open(const std::string& path, std::string* error);
  bool IsOpen() const { return fd_ >= 0; }
  // The next event, or none when no whole record waits. Records no writer of
  // ours makes are skipped, and counted.
  std::optional<InputEvent> Next();
  uint64_t Skipped() const { return skipped_; }

 private:
  int fd_ = -1;
  std::array<uint8_t, 64 * kInputRecordBytes> buffer_{};
  size_t begin_ = 0, end_ = 0;
  uint64_t skipped_ = 0;
};

}  // namespace vidi
