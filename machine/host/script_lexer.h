// The script parser's lexer: character classes, numbers, and the tokens of a
// line's arguments (numbers, words, "strings", x"..." bytes and (x,y) pairs)
// with the call's text folded as they are read. The parser's own; hosts use
// host/script.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/script.h"

namespace vidi {

// ---- characters --------------------------------------------------------------

// Character classes, by table for the quick path.
constexpr uint8_t kSpaceClass = 1, kDigitClass = 2, kLetterClass = 4, kCommentClass = 8, kControlClass = 16;

inline constexpr std::array<uint8_t, 256> kClasses = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    if (c == ' ' || c == '\t' || c == '\r') t[c] |= kSpaceClass;
    if (c >= '0' && c <= '9') t[c] |= kDigitClass;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') t[c] |= kLetterClass;
    if (c == '#') t[c] |= kCommentClass;
    if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) t[c] |= kControlClass;
  }
  return t;
}();

inline bool Is(char c, uint8_t classes) { return (kClasses[static_cast<uint8_t>(c)] & classes) != 0; }
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
inline bool IsControl(char c) { return Is(c, kControlClass); }
// Characters that end a bare token (a name, a word or a number).
inline bool IsDelimiter(char c) {
  return IsSpace(c) || c == '#' || c == '"' || c == '(' || c == ')' || c == ',';
}

// ---- numbers -----------------------------------------------------------------

// The numbers a script may write: any 16-bit word, signed or not.
constexpr int32_t kLeastNumber = -32768, kGreatestNumber = 65535;
constexpr bool IsNumberInRange(int32_t value) { return value >= kLeastNumber && value <= kGreatestNumber; }
// The word a number gives an argument: its value modulo 2^16.
constexpr uint16_t WordOf(int32_t value) { return static_cast<uint16_t>(value); }

// A number as written (decimal or 0x hex, perhaps negative), within the range
// above, as its value.
NumberStatus ReadNumber(std::string_view text, int32_t& value);

// ---- messages ----------------------------------------------------------------

std::string HexByte(unsigned v);
// A character as a message shows it.
std::string Shown(char c);
// Script text quoted in a message, cut short so that huge tokens stay readable.
std::string Quoted(std::string_view text);

// ---- tokens ------------------------------------------------------------------

enum class Tok { Number, Word, String, Raw, Pair };

struct Token {
  Tok kind = Tok::Number;
  int column = 0;
  std::string_view text;    // the token as written (words, numbers and strings)
  int32_t x = 0, y = 0;     // Number: its value in x; Pair: x and y
  size_t bytesAt = 0;       // String and Raw: the bytes written, in the line's byte store
  size_t bytesCount = 0;
};

// What an error says a token is.
std::string Describe(const Token& token);

// Splits the arguments of one line into tokens and builds the folded call text.
// An error that loses track of where tokens begin ends the line's lexing. The
// tokens, their bytes and the text go to stores that the parser keeps from line
// to line, so that a line allocates nothing once they have grown.
class LineLexer {
 public:
  LineLexer(std::string_view line, std::vector<ScriptError>& errors, int lineNumber, std::vector<uint8_t>& bytes,
            std::string* folded)
      : line_(line), errors_(errors), lineNumber_(lineNumber), bytes_(bytes), folded_(folded) {}

  // Lexes from `pos` (just after the name) to the end of the line or a
  // comment, counting the arguments as written in `items` (a run of pairs is
  // one). Only the tokens of the first `keptItems` of them are kept, and of a
  // run of pairs no more than a call's data can hold and one: a line of two
  // million numbers takes the memory of a few, and is refused for its count.
  // False when the line had an error.
  bool Run(size_t pos, std::vector<Token>& tokens, size_t keptItems, size_t& items);

 private:
  int Column(size_t pos) const { return static_cast<int>(pos) + 1; }
  // More errors on one line than a script may report: stop looking.
  bool Full() const { return errorCount_ > kMaxScriptErrors; }
  void Fold(char c) {
    if (folded_) *folded_ += c;
  }
  void Fold(std::string_view text) {
    if (folded_) folded_->append(text);
  }
  void Error(size_t pos, std::string message);
  std::string_view Bare();
  void LexNumber(std::string_view text, size_t start, int32_t& value);
  void AddByte(Token& token, uint8_t b) {
    bytes_.push_back(b);
    ++token.bytesCount;
  }
  bool LexString(Token& token);
  bool LexRaw(Token& token);
  bool LexPair(Token& token);

  // A run of pairs longer than this holds more data than a call may have.
  static constexpr size_t kKeptPairs = kMaxCallDataBytes / 4 + 1;

  std::string_view line_;
  std::vector<ScriptError>& errors_;
  int lineNumber_;
  std::vector<uint8_t>& bytes_;
  std::string* folded_;
  size_t pos_ = 0;
  size_t errorCount_ = 0;
};

}  // namespace vidi
