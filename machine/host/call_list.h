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
      DecodeCall(list_->starts_[index_], call_);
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
  };

  size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  ScriptCall operator[](size_t i) const;
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, starts_.size()); }
  void clear();

  // Adds a call's record, as ScriptParser::Record gives it.
  void Append(std::span<const uint8_t> record);
  // Bytes held, for the calls and their index.
  size_t BytesHeld() const;

 private:
  static constexpr size_t kBlockBytes = 1 << 20;

  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  size_t blockSize_ = 0;  // of the last block
  size_t blockUsed_ = 0;
  size_t heldBytes_ = 0;
  std::vector<const uint8_t*> starts_;
};

}  // namespace vidi
