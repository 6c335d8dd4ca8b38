// A capture decoded in layers, as a bus analyser decodes: the port accesses
// into words (WordDecoder), the words into the controller's commands as the
// board frames them (CommandDecoder), and those into the command lines
// `vidi trace --names` prints (FormatCommandLine, host/session.h).
//
// The decoder knows the board's command table (names, operand counts, which
// commands carry a block of pixel words) but never draws: it shows what the
// accesses were, whichever board answered them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "board/board.h"
#include "host/capture.h"

namespace vidi {

// Where an item of the stream lies in the capture: its first and last access
// (records numbered from 1) and their times.
struct CaptureSpan {
  uint64_t first = 0, last = 0;
  uint64_t start = 0, end = 0;  // microseconds
  uint64_t polls = 0;           // status reads among its accesses

  // Grows to take in `later`.
  void Extend(const CaptureSpan& later);
};

// The accesses as words. A word sent is the low byte written to offset 0 and
// then the high byte to offset 1, which completes it; a word read is the same
// two reads; the status reads before a word are its polls. The low byte of a
// word read is the last read of offset 0 since the word before (FF when there
// was none).
struct BusWord {
  enum class Kind : uint8_t {
    Sent,     // a word written
    Read,     // a word read
    Reset,    // the reset byte written to the control port
    Control,  // another byte written to the control port (the board ignores it)
  };
  Kind kind = Kind::Sent;
  uint16_t value = 0;  // the word, or the control byte
  CaptureSpan span;
};

class WordDecoder {
 public:
  // Takes access number `n`; true, with the word in `word`, when it completes one.
  bool Feed(const CaptureRecord& r, uint64_t n, BusWord& word);
  // The accesses taken since the last word (polls, a low byte): at the end of
  // a capture, those that no word followed. Empty when first == 0.
  const CaptureSpan& Pending() const { return pending_; }

 private:
  void Take(const CaptureRecord& r, uint64_t n);
  CaptureSpan pending_;
  uint8_t lowWritten_ = 0;
  uint8_t lowRead_ = 0xFF;
};

// What a word is to the command it belongs to.
enum class WordRole : uint8_t {
  Command,   // starts a command (or is an unknown command word alone)
  Operand,   // one of a command's operands
  Pixel,     // a pixel word of a block written
  ReadBack,  // a pixel word of a block read, which the board delivered
  Nothing,   // a word read when no block read was waiting: the board delivered nothing
  Control,   // a control byte: the reset, or another
};

// What the decoder makes of the words.
struct DecodedItem {
  enum class Kind : uint8_t {
    Command,     // a command the board completed: what `trace` shows
    Reset,       // the reset byte
    Control,     // another control byte (`value`)
    Dropped,     // a command cut off: by a reset, or a block read left by a word sent (`byReset`)
    ReadNothing, // a word read (`value`) while no block read waited
    Unfinished,  // the command the capture ends in
  };
  Kind kind = Kind::Command;
  std::vector<uint16_t> words;  // the command's words: command word, operands, block words
  uint64_t wanted = 0;          // Dropped, Unfinished: the words the command takes in all
  bool byReset = false;
  uint16_t value = 0;
  CaptureSpan span;
};

// Frames the words into commands exactly as the board does: a command word,
// its operands from the command table, then for a block write the pixel words
// written and for a block read the words read; an unknown command word is a
// command of one word. A reset drops the command under way; a word sent while
// a block read waits drops the block's rest and starts a command.
class CommandDecoder {
 public:
  using Sink = std::function<void(const DecodedItem&)>;
  explicit CommandDecoder(Sink sink) : sink_(std::move(sink)) {}

  WordRole Feed(const BusWord& word);
  // At the end of the capture: the command under way, if any, as Unfinished.
  void Finish();
  // Commands completed, by their command word (0..kCommandKinds - 1), and of any other word.
  const std::array<uint64_t, kCommandKinds>& CommandsByWord() const { return byWord_; }
  uint64_t UnknownCommands() const { return unknown_; }
  // No command partly sent, and no block read waiting.
  bool Idle() const { return phase_ == Phase::Idle; }

 private:
  enum class Phase { Idle, Operands, BlockIn, BlockOut };
  void Start(const BusWord& word);
  void Complete();
  void Drop(bool byReset);
  void Emit(DecodedItem::Kind kind, const BusWord& word);

  Sink sink_;
  Phase phase_ = Phase::Idle;
  uint64_t operands_ = 0;  // the current command's operands
  DecodedItem item_;
  DecodedItem event_;
  std::array<uint64_t, kCommandKinds> byWord_{};
  uint64_t unknown_ = 0;
};

// One recorded access made again on `board`: what drawing a capture is. A
// read's byte is the board's own, not the one recorded.
inline void PlayAccess(Board& board, const CaptureRecord& r) {
  if (r.write) {
    board.Write(r.offset, r.value);
  } else {
    board.Read(r.offset);
  }
}

// The words of a block with these operands (signed): width times height.
uint64_t BlockWords(uint16_t x1, uint16_t r1, uint16_t x2, uint16_t r2);

}  // namespace vidi
