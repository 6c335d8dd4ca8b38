// The script language of the `vidi` tool: one host call per line, the
// operation's name from the OperationTable followed by its arguments. Far
// pointers to data an operation reads are written as that data; far pointers to
// memory an operation writes are left out, the tool provides that memory.
//
// A parsed call is kept in a compact form, its words and bytes back to back:
// a CallList holds any number of them in blocks that grow without copying, and
// a ScriptCall is a view of one of them. ScriptParser parses one line at a time,
// so that a script of any length can be checked and run as it is read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/operation_table.h"
#include "host/fixed_vector.h"

namespace vidi {

// Limits of what the parser accepts.
constexpr size_t kMaxLineBytes = 4 * 1024 * 1024;  // one line of a script, its end of line not counted
constexpr size_t kMaxCallDataBytes = 32768;        // all pointer data of one call together
constexpr size_t kMaxScriptErrors = 100;           // parsing stops after this many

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

// Reads a call back from its compact form, into `call` or as a new one.
void DecodeCall(const uint8_t* record, ScriptCall& call);
ScriptCall DecodeCall(const uint8_t* record);

// Calls in their compact form. Views taken from a list stay valid while it
// lives, also when the list grows or is moved.
class CallList {
 public:
  // Each call is read into the iterator's own view, which the next one
  // replaces: copy a call to keep it.
  class Iterator {
   public:
    Iterator(const CallList* list, size_t index) : list_(list), index_(index) {}
    const ScriptCall& operator*() const {
      DecodeCall(list_->starts_[index_], call_);
      return call_;
    }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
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

  // Adds a call in the compact form ScriptParser::Record gives.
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

struct ScriptError {
  int line = 0;    // 1-based
  int column = 0;  // 1-based byte column of the offending token or character
  std::string message;
};

// Parses a script line by line. Every error is kept (in line order, at most
// kMaxScriptErrors + 1, the last saying that parsing gave up); a line with an
// error gives no call.
class ScriptParser {
 public:
  // Without `keepText` the calls carry no text, which only a transcript needs.
  explicit ScriptParser(bool keepText = true);
  ~ScriptParser();
  ScriptParser(const ScriptParser&) = delete;
  ScriptParser& operator=(const ScriptParser&) = delete;

  // Parses the next line, given without its '\n' (a '\r' before it is
  // dropped). Returns true when the line holds a call free of errors; Call()
  // and Record() show it until the next line. A line longer than
  // kMaxLineBytes is refused.
  bool ParseLine(std::string_view line);
  // Refuses the next line, too long to be handed over whole, of `bytes` bytes.
  void RefuseLongLine(size_t bytes);

  const ScriptCall& Call() const;
  std::span<const uint8_t> Record() const;

  int LinesSeen() const;
  const std::vector<ScriptError>& Errors() const;
  // Too many errors: the rest of the script is not looked at.
  bool GaveUp() const;
  // The memory the parser keeps from line to line for a line's parts: a
  // small multiple of the longest line it has parsed, whatever that held (a
  // line's arguments are kept only as far as its call can use them).
  size_t HeldBytes() const;

  // Plain lines (a name, numbers and strings without escapes) take a quicker
  // path that gives the same calls; for tests, every line can be sent through
  // the full parse instead.
  void SetQuickPath(bool on);
  // Only checks the lines: ParseLine says as ever whether a line holds a call
  // free of errors, and every error is kept, but the call is not made, so
  // Call() and Record() show none. What a first pass over a script needs.
  void SetCheckOnly(bool on);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

struct Script {
  CallList calls;                   // empty whenever there are errors
  std::vector<ScriptError> errors;  // in line order, at most kMaxScriptErrors + 1
};

// The whole script at once, its calls in the compact form.
Script ParseScript(std::string_view source, bool keepText = true);

// Calls `line` with each line of `source`, without its '\n'; stops early when
// it returns false.
template <typename F>
void ForEachLine(std::string_view source, F&& line) {
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    if (!line(source.substr(start, end - start))) return;
    start = end + 1;
  }
}

// Reads a script's lines from a file or a pipe in large blocks, holding one
// block and at most one line in memory however long the script is.
//
// A file read twice is told to be the same both times by its content: the
// first reading keeps a checksum of each block it reads (KeepSums), the
// second compares each block with it as it reads it (CompareSums) and ends
// the input at the first block that differs, before any line of it is given
// out, or at a block more or fewer than the first reading had (Changed()).
class LineReader {
 public:
  explicit LineReader(std::FILE* file) : file_(file), buffer_(kBlockBytes) {}

  void KeepSums(std::vector<uint64_t>* sums) { kept_ = sums; }
  void CompareSums(const std::vector<uint64_t>* sums) { expected_ = sums; }

  // The next line, without its '\n', valid until the next call; or, for a line
  // longer than kMaxLineBytes, nothing but its length in `tooLong` (its bytes
  // are read and dropped). False at the end of the input, when reading fails
  // or when the input is not what it was at the first reading.
  bool Next(std::string_view* line, size_t* tooLong);
  bool Failed() const { return failed_; }
  bool Changed() const { return changed_; }

  static constexpr size_t kBlockBytes = 1 << 20;

 private:
  bool Fill();
  void Check(size_t bytes);

  std::FILE* file_;
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;  // unread bytes of the buffer
  std::string long_;            // a line that runs past the end of the buffer
  bool eof_ = false;
  bool failed_ = false;
  std::vector<uint64_t>* kept_ = nullptr;
  const std::vector<uint64_t>* expected_ = nullptr;
  size_t blocks_ = 0;  // read so far
  bool changed_ = false;
};

// "FILE:LINE:COLUMN: message"
std::string FormatError(std::string_view file, const ScriptError& error);

// A number as a script writes it: decimal or 0x hex, optionally negative,
// within -32768..65535, stored as its 16-bit word.
enum class NumberStatus { Ok, Bad, OutOfRange };
NumberStatus ParseNumber(std::string_view text, uint16_t& word);

}  // namespace vidi
