// The script language of the `vidi` tool: one host call per line, the
// operation's name from the OperationTable followed by its arguments. Far
// pointers to data an operation reads are written as that data; far pointers to
// memory an operation writes are left out, the tool provides that memory.
//
// ScriptParser parses one line at a time, so that a script of any length can
// be checked and run as it is read, and gives each call in the compact form
// of host/call_list.h. The parser's parts: host/script_lexer.* (characters,
// numbers, tokens), host/call_list.* (the calls it makes), host/line_reader.*
// (the lines it is given).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/call_list.h"
#include "host/line_reader.h"

namespace vidi {

// Limits of what the parser accepts (and kMaxLineBytes, host/line_reader.h).
constexpr size_t kMaxCallDataBytes = 32768;  // all pointer data of one call together
constexpr size_t kMaxScriptErrors = 100;     // parsing stops after this many
constexpr size_t kMaxScriptWarnings = 100;   // the rest are not kept

struct ScriptError {
  int line = 0;    // 1-based
  int column = 0;  // 1-based byte column of the offending token or character
  std::string message;
};

// What is legal but almost surely not meant (a number that wraps, a text byte
// that the font has no glyph for), where it stands; the call is made all the
// same, as written.
using ScriptWarning = ScriptError;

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

  // Parses the next line, given without its end (a '\r' left before it is
  // dropped, and a UTF-8 byte-order mark before the first line). Returns true
  // when the line holds a call free of errors; Call() and Record() show it
  // until the next line. A line longer than kMaxLineBytes is refused.
  bool ParseLine(std::string_view line);
  // Refuses the next line, too long to be handed over whole, of `bytes` bytes.
  void RefuseLongLine(size_t bytes);

  const ScriptCall& Call() const;
  std::span<const uint8_t> Record() const;

  int LinesSeen() const;
  const std::vector<ScriptError>& Errors() const;
  // The warnings of the line last parsed; none for a line with an error. Of
  // a script's warnings the first kMaxScriptWarnings are given, then one
  // saying that no more are.
  const std::vector<ScriptWarning>& LineWarnings() const;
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
  // Records of the usual calls are written in the room at the end of `calls`
  // (CallList::Room), where their Append takes them without a copy.
  void WriteRecordsAt(CallList* calls);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

struct Script {
  CallList calls;                       // empty whenever there are errors
  std::vector<ScriptError> errors;      // in line order, at most kMaxScriptErrors + 1
  std::vector<ScriptWarning> warnings;  // in line order, at most kMaxScriptWarnings + 1
};

// The whole script at once, its calls in the compact form.
Script ParseScript(std::string_view source, bool keepText = true);

// Of `names`, the one closest to `name` (case aside) if it is close enough to
// be a slip of the keyboard; else "".
std::string_view NearestName(std::string_view name, std::span<const std::string_view> names);

// "FILE:LINE:COLUMN: message"
std::string FormatError(std::string_view file, const ScriptError& error);
// "FILE:LINE:COLUMN: warning: message"
std::string FormatWarning(std::string_view file, const ScriptWarning& warning);

// A number as a script writes it: decimal or 0x hex, optionally negative,
// within -32768..65535, stored as its 16-bit word.
enum class NumberStatus { Ok, Bad, OutOfRange };
NumberStatus ParseNumber(std::string_view text, uint16_t& word);

}  // namespace vidi
