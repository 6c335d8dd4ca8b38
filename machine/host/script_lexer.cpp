/*
 * Splits the arguments of one script line into tokens and rebuilds the call's text as it goes,
 * with runs of blanks folded to one. Run picks a token's kind from its first character and hands
 * over to the matching Lex method; these share the position pos_ and append to the parser's byte,
 * error and text stores. A wrong number or escape is recorded and lexing goes on, so one pass can
 * report several mistakes, while an error that loses the token boundaries returns false and ends
 * the line.
 */
#include "host/script_lexer.h"

#include <algorithm>

namespace vidi {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Shows the low eight bits of v only, so 0x141 gives "0x41".
std::string HexByte(unsigned v) {
  const char* digits = "0123456789ABCDEF";
  return {'0', 'x', digits[(v >> 4) & 0xF], digits[v & 0xF]};
}

std::string Shown(char c) {
  // Where char is signed, bytes from 0x80 up are negative; the cast makes them 128 to 255, so that
  // they are shown in hex. A space also takes the hex form, since it would be hard to see between
  // quotes.
  auto u = static_cast<unsigned char>(c);
  if (u > 0x20 && u < 0x7F) return std::string("'") + c + "'";
  return "byte " + HexByte(u);
}

std::string Quoted(std::string_view text) {
  constexpr size_t kShown = 40;
  std::string quoted = "'";
  quoted.append(text.substr(0, kShown));
  if (text.size() > kShown) quoted += "...";
  quoted += '\'';
  return quoted;
}

std::string Describe(const Token& token) {
  switch (token.kind) {
    case Tok::Number: return "a number";
    case Tok::Word: return Quoted(token.text);
    case Tok::String: return "a string";
    case Tok::Raw: return "x\"...\" bytes";
    case Tok::Pair: return "a pair (x,y)";
  }
  return "?";
}

// Writes `value` only on Ok. A lone "-", a bare "0x" and a leading '+' are all Bad.
NumberStatus ReadNumber(std::string_view text, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  int base = 10;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == text.size()) return NumberStatus::Bad;
  constexpr int32_t kCap = kGreatestNumber + 2;  // anything above is out of range either way
  int32_t v = 0;
  for (; i < text.size(); ++i) {
    const int digit = base == 16 ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) return NumberStatus::Bad;
    // Holding v at the cap keeps the product far within 32 bits however many digits follow. The
    // loop still runs to the end, so "99999z" is Bad and not merely OutOfRange.
    v = std::min(kCap, v * base + digit);
  }
  if (negative) v = -v;
  if (!IsNumberInRange(v)) return NumberStatus::OutOfRange;
  value = v;
  return NumberStatus::Ok;
}

NumberStatus ParseNumber(std::string_view text, uint16_t& word) {
  int32_t value = 0;
  const NumberStatus status = ReadNumber(text, value);
  // Negative numbers wrap to their two's complement word: -1 is stored as 65535. On failure `word`
  // keeps what it held.
  if (status == NumberStatus::Ok) word = static_cast<uint16_t>(value);
  return status;
}

bool LineLexer::Run(size_t pos, std::vector<Token>& tokens, size_t keptItems, size_t& items) {
  pos_ = pos;
  items = 0;
  size_t pairs = 0;  // in the current run
  bool pendingSpace = false;
  bool needSpace = true;  // the name ends at a delimiter that must be a space
  while (pos_ < line_.size() && !Full()) {
    char c = line_[pos_];
    if (IsSpace(c)) {
      while (pos_ < line_.size() && IsSpace(line_[pos_])) ++pos_;
      pendingSpace = true;
      needSpace = false;
      continue;
    }
    // Tested before needSpace, so a comment may touch the argument before it, as in "5#note".
    if (c == '#') break;
    if (needSpace) {
      Error(pos_, "unexpected character " + Shown(c) + "; arguments are separated by spaces");
      return false;
    }
    // The blank is folded only once another token follows, so blanks at the end of the line or
    // before a comment never reach the call's text.
    if (pendingSpace) Fold(' ');
    pendingSpace = false;
    size_t start = pos_;
    Token token;
    token.column = Column(start);
    bool ok = true;
    if (c == '"') {
      token.kind = Tok::String;
      ok = LexString(token);
      token.text = line_.substr(start, pos_ - start);
    } else if (c == 'x' && pos_ + 1 < line_.size() && line_[pos_ + 1] == '"') {
      token.kind = Tok::Raw;
      ok = LexRaw(token);
    } else if (c == '(') {
      token.kind = Tok::Pair;
      ok = LexPair(token);
    } else if (IsDigit(c) || c == '-' || c == '+') {
      token.kind = Tok::Number;
      token.text = Bare();
      LexNumber(token.text, start, token.x);
    } else if (IsLetter(c)) {
      token.kind = Tok::Word;
      token.text = Bare();
    } else {
      Error(start, "unexpected character " + Shown(c));
      return false;
    }
    if (!ok) return false;
    // LexPair has already folded its own text piece by piece, because blanks inside a pair shrink
    // too.
    if (token.kind != Tok::Pair) Fold(line_.substr(start, pos_ - start));
    // "(1,2) (3,4) 5" counts as two items: the second pair leaves `items` at 1, and the 5 resets
    // the run and raises it to 2.
    pairs = token.kind == Tok::Pair ? pairs + 1 : 0;
    if (pairs <= 1) ++items;  // a pair after a pair continues its run
    if (items <= keptItems && pairs <= kKeptPairs)
      tokens.push_back(token);
    else if (token.kind == Tok::String || token.kind == Tok::Raw)
      bytes_.resize(token.bytesAt);  // nor its bytes
    needSpace = true;
  }
  return errorCount_ == 0;
}

void LineLexer::Error(size_t pos, std::string message) {
  errors_.push_back({lineNumber_, Column(pos), std::move(message)});
  ++errorCount_;
}

// Stops only at a delimiter, so "12ab" stays one token and is reported whole as a bad number.
std::string_view LineLexer::Bare() {
  size_t start = pos_;
  while (pos_ < line_.size() && !IsDelimiter(line_[pos_])) ++pos_;
  return line_.substr(start, pos_ - start);
}

void LineLexer::LexNumber(std::string_view text, size_t start, int32_t& value) {
  switch (ReadNumber(text, value)) {
    case NumberStatus::Ok: break;
    case NumberStatus::Bad: Error(start, "bad number " + Quoted(text)); break;
    case NumberStatus::OutOfRange:
      Error(start, "number " + Quoted(text) + " is out of the 16-bit range (" + std::to_string(kLeastNumber) +
                       " to " + std::to_string(kGreatestNumber) + ")");
      break;
  }
}

// "text" with the escapes \" \\ \xNN.
bool LineLexer::LexString(Token& token) {
  size_t open = pos_++;
  // An offset and not a pointer, since the store may move as it grows.
  token.bytesAt = bytes_.size();
  while (pos_ < line_.size()) {
    if (Full()) return false;
    char c = line_[pos_];
    if (c == '"') {
      ++pos_;
      return true;
    }
    if (c != '\\') {
      AddByte(token, static_cast<uint8_t>(c));
      ++pos_;
      continue;
    }
    // A backslash ending the line has nothing to escape, and the string is then reported as
    // unterminated.
    if (pos_ + 1 >= line_.size()) break;
    char e = line_[pos_ + 1];
    if (e == '"' || e == '\\') {
      AddByte(token, static_cast<uint8_t>(e));
      pos_ += 2;
    } else if (e == 'x' && pos_ + 3 < line_.size() && HexValue(line_[pos_ + 2]) >= 0 &&
               HexValue(line_[pos_ + 3]) >= 0) {
      AddByte(token, static_cast<uint8_t>(HexValue(line_[pos_ + 2]) * 16 + HexValue(line_[pos_ + 3])));
      pos_ += 4;
    } else if (e == 'x') {
      Error(pos_, "bad escape: \\x needs two hex digits");
      // Only the backslash and the x are skipped, so in "\x4" the closing quote is still seen and
      // ends the string.
      pos_ += 2;
    } else {
      Error(pos_, "bad escape '\\" + std::string(1, e) + "'; use \\\", \\\\ or \\xNN");
      pos_ += 2;
    }
  }
  Error(open, "unterminated string");
  return false;
}

// x"00 FF 41": hex pairs, optionally separated by spaces.
bool LineLexer::LexRaw(Token& token) {
  size_t open = pos_;
  pos_ += 2;
  token.bytesAt = bytes_.size();
  size_t half = std::string::npos;  // position of a first digit awaiting its second
  auto unpaired = [&] {
    // A blank or the closing quote may not split a byte: x"4 1" gives two errors, one for each
    // digit.
    if (half != std::string::npos) Error(half, "bad hex in x\"...\": unpaired digit");
    half = std::string::npos;
  };
  while (pos_ < line_.size()) {
    if (Full()) return false;
    char c = line_[pos_];
    if (c == '"') {
      unpaired();
      ++pos_;
      return true;
    }
    if (IsSpace(c)) {
      unpaired();
    } else if (HexValue(c) < 0) {
      Error(pos_, "bad hex in x\"...\": " + Shown(c));
      // Forgets the waiting digit, so that one bad character does not also cause an unpaired digit
      // error.
      half = std::string::npos;
    } else if (half != std::string::npos) {
      AddByte(token, static_cast<uint8_t>(HexValue(line_[half]) * 16 + HexValue(c)));
      half = std::string::npos;
    } else {
      half = pos_;
    }
    ++pos_;
  }
  Error(open, "unterminated x\"...\"");
  return false;
}

// (x,y) with spaces allowed inside; whitespace runs fold to one space.
bool LineLexer::LexPair(Token& token) {
  size_t open = pos_++;
  Fold('(');
  auto skipSpace = [&] {
    if (pos_ < line_.size() && IsSpace(line_[pos_])) {
      while (pos_ < line_.size() && IsSpace(line_[pos_])) ++pos_;
      Fold(' ');
    }
  };
  auto malformed = [&](std::string_view what) {
    // With no character left to blame, the error points at the opening parenthesis.
    if (pos_ >= line_.size() || line_[pos_] == '#')
      Error(open, "malformed pair: missing ')'");
    else
      Error(pos_, "malformed pair: expected " + std::string(what) + ", got " + Shown(line_[pos_]));
    return false;
  };
  // False only when no number stands here. A bad or out-of-range one is recorded and still gives
  // true, so "(99999,7z)" reports both halves.
  auto number = [&](int32_t& value) {
    skipSpace();
    if (pos_ >= line_.size() || IsDelimiter(line_[pos_])) return false;
    size_t start = pos_;
    std::string_view text = Bare();
    LexNumber(text, start, value);
    Fold(text);
    skipSpace();
    return true;
  };
  if (!number(token.x)) return malformed("a number");
  if (pos_ >= line_.size() || line_[pos_] != ',') return malformed("','");
  Fold(',');
  ++pos_;
  if (!number(token.y)) return malformed("a number");
  if (pos_ >= line_.size() || line_[pos_] != ')') return malformed("')'");
  Fold(')');
  ++pos_;
  return true;
}

}  // namespace vidi
