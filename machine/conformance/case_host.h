// The host side of a conformance case: plays a host against the reference
// board, one port access at a time, and keeps each access with the byte read
// or written, the stream a case holds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "board/board.h"
#include "host/capture.h"

namespace vidi {

// A word from a signed value, as a coordinate operand is sent: -1 is 0xFFFF.
constexpr uint16_t Word(int32_t v) { return static_cast<uint16_t>(v); }

class CaseHost {
 public:
  // A board as at power-on, busy for `busyPolls` status reads after each word.
  explicit CaseHost(uint32_t busyPolls);

  // One access, kept with the byte read or written; one microsecond an access.
  uint8_t Read(uint16_t offset);
  void Write(uint16_t offset, uint8_t value);
  uint8_t Status() { return Read(kControlOffset); }
  void Reset() { Write(kControlOffset, kResetByte); }

  // A word as the driver sends one: the status read until the board accepts
  // a word, then the low byte and the high byte.
  void Send(uint16_t word);
  void Send(std::initializer_list<uint16_t> words);
  // The two bytes of a word, with no status read before them.
  void WriteWord(uint16_t word);
  // A word as the driver receives one: the status read until a word waits,
  // then its low byte and its high byte.
  uint16_t Receive();
  // Receive `n` words; their pixel values in order.
  std::vector<uint8_t> Receive(uint64_t n);

  const Board& board() const { return board_; }
  const std::vector<CaptureRecord>& Records() const { return records_; }

 private:
  // Status reads until `bit` is as wanted; a board that never gets there is a
  // fault of the case, not of the board.
  void PollUntil(uint8_t bit, bool set);

  Board board_;
  uint32_t busyPolls_;
  uint64_t time_ = 0;
  std::vector<CaptureRecord> records_;
};

}  // namespace vidi
