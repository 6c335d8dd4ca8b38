// The emulated VIDI controller board: the device on the bus, reached through
// its three ports by offset (bus/io_bus.h). It holds a 1024 x 1024 picture of 4-bit pixels, decodes the 16-bit
// command words the driver sends and delivers the words of pixel-block reads.
//
// Rows are controller rows: row 0 is the bottom line of the screen, screen line
// y shows controller row 1023 - y. A row filled whole with one colour is kept
// as a mark of that colour until it is next drawn on or the whole picture is
// read, so that a full-screen fill costs a mark a row. Any stream of port
// accesses is safe: drawing is clipped to the picture, unknown commands are
// counted and skipped, and blocks of any size are handled one word at a time
// without buffering.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "bus/io_bus.h"
#include "platform/ports.h"

namespace vidi {

constexpr int kBoardSize = 1024;

// Command words the board decodes; board.cpp's command table gives each its
// name, operand count and handler.
enum BoardCommand : uint16_t {
  kBoardInit = 0,
  kBoardPoint = 3,
  kBoardLine = 4,
  kBoardRectangle = 7,
  kBoardColour = 12,
  kBoardWriteMode = 14,
  kBoardReadBlock = 17,
  kBoardWriteBlock = 18,
  kBoardSolidLines = 28,
  kBoardLinePattern = 29,
};

constexpr uint8_t kResetByte = 1;          // written to the control port: decoder back to idle
constexpr uint8_t kNothingToRead = 0xFF;   // data port reads when no word waits
constexpr int kCommandKinds = 32;          // command words counted one by one

// A command as the board's command table declares it.
struct BoardCommandSpec {
  uint16_t word = 0;
  std::string_view name;  // "line" for 4
  int operands = 0;       // words after the command word before it runs; a block's pixel words not counted
};

struct BoardCounters {
  uint64_t wordsReceived = 0;    // words completed by a write of the high data port
  uint64_t wordsDelivered = 0;   // read words consumed by a read of the high data port
  std::array<uint64_t, kCommandKinds> commands{};  // command words 0..31 seen by the decoder
  uint64_t unknownCommands = 0;  // command words the board does not know (any value)
  uint64_t pixelsWritten = 0;    // pixels drawn inside the picture
  uint64_t resets = 0;           // reset bytes written to the control port
  uint64_t ignoredControlWrites = 0;  // control port writes other than the reset byte
  uint64_t strayPortAccesses = 0;     // reads/writes of offsets other than the three ports
  // Protocol slips, all tolerated:
  uint64_t writesWhileBusy = 0;        // word completed while the status said "not accepting"
  uint64_t readsNotOffered = 0;        // high data port read while the status said "nothing waiting"
  uint64_t wordsDroppedStalled = 0;    // words written while stalled; they are lost
  uint64_t readWordsAbandoned = 0;     // pending read words discarded by a new word or a reset
};

// The counters as `vidi --counters` prints them: two lines, and a third of
// protocol slips when there were any; each line ends in '\n'.
std::string FormatCounters(const BoardCounters& c);

class Board final : public BusDevice {
 public:
  // How far apart the picture's rows lie in the board's own memory (see pixels_).
  static constexpr size_t kRowStride = kBoardSize + 64;

  Board();

  // BusDevice: the three ports by offset. The accesses of every word sent, a
  // status read that finds the board ready and the low byte, are made here;
  // the rest in ReadOther and WriteOther.
  uint8_t Read(uint16_t offset) override {
    if (offset == kControlOffset && ReadyForWord()) return kStatusAcceptsWord | kStatusNoWordWaiting;
    return ReadOther(offset);
  }
  void Write(uint16_t offset, uint8_t value) override {
    if (offset == kDataLowOffset) {
      lowLatch_ = value;
      return;
    }
    WriteOther(offset, value);
  }
  // A word sent the way the driver sends one, in one call, when a status read
  // now would say the board accepts a word, with nothing to read.
  bool TakeWordAtOnce(uint16_t w) override {
    if (!ReadyForWord()) return false;
    lowLatch_ = static_cast<uint8_t>(w);
    acceptWait_ = busyPolls_;
    DecodeWord(w);
    return true;
  }
  // Words sent so one after another: a whole command at an idle decoder
  // that takes words without a wait goes to its handler in one step; other
  // words are taken one by one while the board is ready for them.
  size_t TakeWordsAtOnce(const uint16_t* words, size_t n) override {
    if (n != 0 && phase_ == Phase::Idle && busyPolls_ == 0 && ReadyForWord() && TakeCommand(words, n)) return n;
    return TakeWordsOneByOne(words, n);
  }
  // A word of a block being read, in one call, when a status read now would
  // say one is waiting: what that status read and the two data reads do.
  bool GiveWordAtOnce(uint16_t& word) override {
    if (stalled_ || phase_ != Phase::BlockOut || offerWait_ != 0) return false;
    if (acceptWait_ > 0) --acceptWait_;
    word = CurrentReadWord();
    ConsumeReadWord();
    return true;
  }
  Board* OwnBoard() override { return this; }

  // Picture access. Positions outside the picture read 0 and are not written.
  uint8_t PixelAtRow(int x, int row) const;
  uint8_t ScreenPixel(int x, int y) const;
  void SetPixelAtRow(int x, int row, uint8_t value);
  void SetScreenPixel(int x, int y, uint8_t value);
  // The whole picture, row 0 first, 1024 bytes a row: a copy, made anew by
  // each call.
  const std::vector<uint8_t>& Picture() const;
  // The 1024 pixels of one row (0..1023), valid until the board next draws.
  const uint8_t* RowPixels(int row) const;
  void Clear();
  // Power-on state: picture cleared, decoder idle, registers and counters reset,
  // no busy pattern, not stalled. The command observer and the choice of
  // reference drawing stay.
  void PowerOn();

  // Drawing registers as the commands left them.
  uint8_t Colour() const { return colour_; }
  uint16_t WriteMode() const { return mode_; }
  bool XorMode() const { return mode_ == 3; }
  const std::array<uint16_t, 16>& LinePattern() const { return pattern_; }

  // Test hooks.
  void SetBusyPolls(uint32_t n);
  void SetStalled(bool stalled);
  // Lines and rectangles drawn pixel by pixel with the plain formulas instead of
  // the fast routines: the reference the fast ones are checked against.
  void SetReferenceDrawing(bool on) { referenceDrawing_ = on; }

  // The command table's entry for a command word; null for a word the board
  // does not know.
  static const BoardCommandSpec* FindCommand(uint16_t word);

  // Observation.
  const BoardCounters& Counters() const { return counters_; }
  void ResetCounters() { counters_ = BoardCounters{}; }
  void SetCommandObserver(std::function<void(const std::vector<uint16_t>&)> observer);
  bool DecoderIdle() const;
  std::vector<uint16_t> PartialCommand() const { return command_; }
  // Read words of the current block not yet consumed (up to 65536 * 65536).
  uint64_t PendingReadWords() const;

 private:
  // A pixel block: columns xLo..xHi, rows r1 stepping toward r2, and the
  // place of the next pixel word, moved on a word at a time.
  struct Block {
    int32_t xLo = 0;
    int32_t rowStep = 1;
    uint64_t width = 1;
    uint64_t count = 0;
    uint64_t next = 0;    // index of the next pixel word
    uint64_t column = 0;  // next % width
    int32_t row = 0;      // r1 + rowStep * (next / width)
    int32_t X() const { return xLo + static_cast<int32_t>(column); }
    void Advance() {
      ++next;
      if (++column == width) {
        column = 0;
        row += rowStep;
      }
    }
  };

  enum class Phase { Idle, Operands, BlockIn, BlockOut };

  struct CommandTable;  // every command the board knows, with its handler (board.cpp)

  bool ReadyForWord() const { return !stalled_ && acceptWait_ == 0 && phase_ != Phase::BlockOut; }
  uint8_t ReadOther(uint16_t offset);
  void WriteOther(uint16_t offset, uint8_t value);
  uint8_t Status();
  // A word the driver completed on the data ports, into the decoder. An
  // operand that is not a command's last and a pixel word of a block being
  // written are taken here; the rest in DecodeOtherWord.
  void DecodeWord(uint16_t word) {
    ++counters_.wordsReceived;
    if (phase_ == Phase::Operands && command_.size() < operandsWanted_) {
      command_.push_back(word);
      return;
    }
    if (phase_ == Phase::BlockIn && block_.next + 1 < block_.count) {
      command_.push_back(word);
      Plot(block_.X(), block_.row, static_cast<uint8_t>(word & 0x0F));
      block_.Advance();
      return;
    }
    DecodeOtherWord(word);
  }
  void DecodeOtherWord(uint16_t word);
  bool TakeCommand(const uint16_t* words, size_t n);
  size_t TakeWordsOneByOne(const uint16_t* words, size_t n);
  void StartCommand(uint16_t word);
  void Execute();
  void Complete();
  void DropCommand();
  uint16_t CurrentReadWord() const;
  void ConsumeReadWord();

  // Writes the bytes of marked rows lo..hi (clipped to the picture).
  void StoreRows(int32_t lo, int32_t hi) const {
    if (markedRows_ != 0) StoreMarkedRows(lo, hi);
  }
  void StoreMarkedRows(int32_t lo, int32_t hi) const;
  void StoreRow(int32_t row) const;
  // Marks rows lo..hi (on the picture) as filled whole with `colour`.
  void MarkRows(int32_t lo, int32_t hi, uint8_t colour);

  // One pixel set (or xored) to `value`; nothing outside the picture.
  void Plot(int32_t x, int32_t row, uint8_t value) {
    if (x < 0 || x >= kBoardSize || row < 0 || row >= kBoardSize) return;
    if (rowMark_[row] != kStored) StoreRow(row);
    uint8_t& p = pixels_[static_cast<size_t>(row) * kRowStride + x];
    p = XorMode() ? static_cast<uint8_t>(p ^ value) : value;
    ++counters_.pixelsWritten;
  }
  void DrawLine(int32_t x1, int32_t r1, int32_t x2, int32_t r2);
  template <bool kXor, bool kXMajor>
  void DrawSolidLineOnScreen(int32_t x1, int32_t r1, int32_t majorStride, int32_t length, int32_t dMinor);
  template <bool kXor>
  void DrawFlatLineRuns(int32_t x1, int32_t r1, int32_t xStep, int32_t length, int32_t dr);
  void FillRectangle(int32_t x1, int32_t r1, int32_t x2, int32_t r2);
  void DrawLineReference(int32_t x1, int32_t r1, int32_t x2, int32_t r2);
  void FillRectangleReference(int32_t x1, int32_t r1, int32_t x2, int32_t r2);
  static Block MakeBlock(int32_t x1, int32_t r1, int32_t x2, int32_t r2);
  void ResetRegisters();

  // pixels_[row * kRowStride + x], for a row whose mark is kStored; any other
  // mark is the colour of every pixel of its row, whose bytes are not yet
  // written. Marked rows are written when they are drawn on and when Picture()
  // is read, which is why the picture may change in a const call. Rows lie a
  // cache line more than their 1024 bytes apart: at a power-of-two distance
  // the pixels of a steep line all fall in a few sets of the cache, which
  // made drawing one take nearly twice as long. Picture() gives the rows back
  // to back, in picture_.
  static constexpr uint8_t kStored = 0xFF;
  // Memory on cache-line boundaries, so that every row starts a cache line
  // (kRowStride is a multiple of 64) and a row of n bytes takes as few lines
  // as n bytes can.
  template <typename T> struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlignment{64};
    CacheLineAllocator() = default;
    template <typename U> CacheLineAllocator(const CacheLineAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
    void deallocate(T* p, size_t) { ::operator delete(p, kAlignment); }
    bool operator==(const CacheLineAllocator&) const { return true; }
  };
  static_assert(kRowStride % 64 == 0);
  mutable std::vector<uint8_t, CacheLineAllocator<uint8_t>> pixels_;
  mutable std::vector<uint8_t> picture_;
  const size_t rowStride_ = kRowStride;  // see DrawSolidLineOnScreen
  mutable std::array<uint8_t, kBoardSize> rowMark_;
  mutable int32_t markedRows_ = 0;
  uint8_t colour_ = 15;
  uint16_t mode_ = 0;
  std::array<uint16_t, 16> pattern_{};

  uint8_t lowLatch_ = 0;
  uint32_t busyPolls_ = 0;
  uint32_t acceptWait_ = 0;  // status polls left before the next word is accepted
  uint32_t offerWait_ = 0;   // status polls left before the waiting word shows
  bool stalled_ = false;
  bool referenceDrawing_ = false;

  Phase phase_ = Phase::Idle;
  size_t operandsWanted_ = 0;  // words the command takes before it runs
  std::vector<uint16_t> command_;  // command word, operands, block pixel words so far
  Block block_;

  BoardCounters counters_;
  std::function<void(const std::vector<uint16_t>&)> observer_;
};

}  // namespace vidi
