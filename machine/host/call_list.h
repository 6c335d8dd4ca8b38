// Calls as the parser makes them, in a compact form: a call's line, its
// operation, its text and its arguments' words and bytes back to back in one
// record. A CallList holds any number of records in blocks that grow without
// copying; a ScriptCall is a view of one.
//
// A record: the line (4 bytes), the call's index in HostCalls() (1), the
// text's length (4) and the text, then per argument in table order: a number
// as its word (2), data as its length (2) and its bytes, an argument the
// script leaves out as nothing; little-endian throughout.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "driver/bytes.h"
#include "driver/operation_table.h"
#include "host/arg_kinds.h"
#include "host/fixed_vector.h"

namespace vidi {

struct ScriptArg {
  Arg kind = Arg::None;           // from the table
  uint16_t word = 0;              // for kinds written as a number (DriverEntry's magic too)
  std::span<const uint8_t> data;  // for kinds written as data: the bytes to place in host memory
};                                // for output kinds: nothing (the tool provides the memory)

// The arguments of one call, at most kMaxArgs.
using ScriptArgs = FixedVector<ScriptArg, kMaxArgs>;

// One call; its text and data are views into the list or parser that holds it.
struct ScriptCall {
  int line = 0;
  std::string_view text;          // the call as written: comment removed, whitespace
                                  // runs outside strings folded to one space, trimmed
                                  // (empty when the parser was told to keep no text)
  const Operation* op = nullptr;  // one of HostCalls(): an operation or DriverEntry
  ScriptArgs args;                // one per table argument, in table order (outputs included)
};

// ---- the record ------------------------------------------------------------

constexpr size_t kRecordHeadBytes = 9;  // the line, the call's index, the text's length

// Writes a record's head, or only the text's length in it; the text follows
// at record + kRecordHeadBytes.
inline void StoreRecordTextBytes(uint8_t* record, size_t textBytes) {
  Store32(record + 5, static_cast<uint32_t>(textBytes));
}
inline void StoreRecordHead(uint8_t* record, int line, int index, size_t textBytes) {
  Store32(record, static_cast<uint32_t>(line));
  record[4] = static_cast<uint8_t>(index);
  StoreRecordTextBytes(record, textBytes);
}

// Every call's arguments in table order, with how a script writes each: by
// the call's index in HostCalls(). What a record holds of each argument
// follows from it.
struct ArgList {
  std::array<Arg, kMaxArgs> kinds{};
  std::array<Written, kMaxArgs> written{};
  int count = 0;
  bool numbers = false;  // every argument written as a number, as most calls' are
};
const ArgList& ArgsOf(int index);

// Reads a call back from its record, into `call` or as a new one.
void DecodeCall(const uint8_t* record, ScriptCall& call);
ScriptCall DecodeCall(const uint8_t* record);
// Reads the line, the text and the words of a record into `call`, which holds
// a call decoded from a record of the same operation, all of whose arguments
// are numbers: all else of it is the same.
inline void DecodeWords(const uint8_t* record, ScriptCall& call) {
  call.line = static_cast<int>(Load32(record));
  const uint32_t textBytes = Load32(record + 5);
  call.text = std::string_view(reinterpret_cast<const char*>(record + kRecordHeadBytes), textBytes);
  const uint8_t* const words = record + kRecordHeadBytes + textBytes;
  ScriptArg* const args = call.args.data();
  for (size_t i = 0; i < call.args.size(); ++i) args[i].word = Load16(words + 2 * i);
}

// Copies n bytes. The short lengths of a script's lines and records are
// copied by two overlapping moves of 8 or 16 bytes, inline: a call of memcpy
// for them costs more than the copy.
inline void CopyBytes(void* to, const void* from, size_t n) {
  auto* d = static_cast<uint8_t*>(to);
  const auto* s = static_cast<const uint8_t*>(from);
  if (n >= 16 && n <= 32) {
    std::memcpy(d, s, 16);
    std::memcpy(d + n - 16, s + n - 16, 16);
  } else if (n >= 8 && n < 16) {
    std::memcpy(d, s, 8);
    std::memcpy(d + n - 8, s + n - 8, 8);
  } else {
    std::memcpy(d, s, n);
  }
}

// ---- the list --------------------------------------------------------------

// Records of calls. Views taken from a list stay valid while it lives, also
// when the list grows or is moved.
class CallList {
 public:
  // Each call is read into the iterator's own view, which the next one
  // replaces: copy a call to keep it.
  class Iterator {
   public:
    Iterator(const CallList* list, size_t index) : list_(list), index_(index) {}
    const ScriptCall& operator*() const {
      // Records are read in order but far apart in time, each call's drawing
      // between two: the record some calls ahead is asked for now, so that it
      // is in the cache when its turn comes.
      if (index_ + kAhead < list_->starts_.size()) __builtin_prefetch(list_->starts_[index_ + kAhead]);
      const uint8_t* const record = list_->starts_[index_];
      // A script calls the same operation many times in a row: of its calls
      // of numbers only, all but the first take only their words.
      const int index = record[4];
      if (index == decoded_ && ArgsOf(index).numbers) {
        DecodeWords(record, call_);
      } else {
        DecodeCall(record, call_);
        decoded_ = index;
      }
      return call_;
    }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    static constexpr size_t kAhead = 8;
    const CallList* list_;
    size_t index_;
    mutable ScriptCall call_;
    mutable int decoded_ = -1;  // the index in HostCalls() of the call in call_
  };

  size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  ScriptCall operator[](size_t i) const;
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, starts_.size()); }
  void clear();

  // Adds a call's record, as ScriptParser::Record gives it: one written in
  // the list's Room is taken where it lies.
  void Append(std::span<const uint8_t> record) {
    uint8_t* at = block_ + blockUsed_;
    if (record.data() != at) {
      if (record.size() > blockSize_ - blockUsed_) NewBlock(record.size());
      at = block_ + blockUsed_;
      CopyBytes(at, record.data(), record.size());
    }
    blockUsed_ += record.size();
    starts_.push_back(at);
  }
  // Room for a record of up to `bytes` at the list's end, where a parser
  // writes the record it makes, to be appended without a copy; valid until
  // the list changes.
  uint8_t* Room(size_t bytes) {
    if (bytes > blockSize_ - blockUsed_) NewBlock(bytes);
    return block_ + blockUsed_;
  }
  // Bytes held, for the calls and their index.
  size_t BytesHeld() const;

 private:
  static constexpr size_t kBlockBytes = 1 << 20;

  // Starts a block with room for a record of `bytes`.
  void NewBlock(size_t bytes);

  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  uint8_t* block_ = nullptr;  // the last block
  size_t blockSize_ = 0;      // of the last block, 0 before the first
  size_t blockUsed_ = 0;
  size_t heldBytes_ = 0;
  std::vector<const uint8_t*> starts_;
};

}  // namespace vidi
