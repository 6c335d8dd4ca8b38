#include "host/script.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace vidi {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsControl(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u < 0x20 && c != '\t' && c != '\r') || u == 0x7F;
}
// Characters that end a bare token (a name, a word or a number).
bool IsDelimiter(char c) {
  return IsSpace(c) || c == '#' || c == '"' || c == '(' || c == ')' || c == ',';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string HexByte(unsigned v) {
  const char* digits = "0123456789ABCDEF";
  return {'0', 'x', digits[(v >> 4) & 0xF], digits[v & 0xF]};
}

// A character as a message shows it.
std::string Shown(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u > 0x20 && u < 0x7F) return std::string("'") + c + "'";
  return "byte " + HexByte(u);
}

// Script text quoted in a message, cut short so that huge tokens stay readable.
std::string Quoted(std::string_view text) {
  constexpr size_t kShown = 40;
  if (text.size() <= kShown) return "'" + std::string(text) + "'";
  return "'" + std::string(text.substr(0, kShown)) + "...'";
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive edit distance, or -1 when it would exceed `limit`.
int Distance(std::string_view a, std::string_view b, int limit) {
  int la = static_cast<int>(a.size()), lb = static_cast<int>(b.size());
  if (std::abs(la - lb) > limit) return -1;
  std::vector<int> prev(lb + 1), cur(lb + 1);
  for (int j = 0; j <= lb; ++j) prev[j] = j;
  for (int i = 1; i <= la; ++i) {
    cur[0] = i;
    for (int j = 1; j <= lb; ++j) {
      int cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
    }
    std::swap(prev, cur);
  }
  return prev[lb] <= limit ? prev[lb] : -1;
}

// The name closest to an unknown one, if one is close enough to be a slip.
std::optional<std::string_view> Suggestion(std::string_view name) {
  std::vector<std::string_view> names;
  for (const Operation& op : Operations()) names.push_back(op.name);
  names.push_back(kDriverEntryName);
  int limit = std::min(2, static_cast<int>(name.size()) / 3);
  std::optional<std::string_view> best;
  int bestDistance = limit + 1;
  for (std::string_view candidate : names) {
    int d = Distance(name, candidate, limit);
    if (d >= 0 && d < bestDistance) {
      best = candidate;
      bestDistance = d;
    }
  }
  return best;
}

// A number token: decimal or 0x hex, optionally negative, within -32768..65535.
enum class NumberStatus { Ok, Bad, OutOfRange };

NumberStatus ParseNumber(std::string_view text, uint16_t& word) {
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
  constexpr long kCap = 0x10000 + 1;  // anything above is out of range either way
  long value = 0;
  for (; i < text.size(); ++i) {
    int digit = base == 16 ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) return NumberStatus::Bad;
    value = std::min(kCap, value * base + digit);
  }
  if (negative) value = -value;
  if (value < -32768 || value > 65535) return NumberStatus::OutOfRange;
  word = static_cast<uint16_t>(value & 0xFFFF);
  return NumberStatus::Ok;
}

enum class Tok { Number, Word, String, Raw, Pair };

struct Token {
  Tok kind = Tok::Number;
  int column = 0;
  std::string_view text;       // the token as written (words and numbers)
  uint16_t x = 0, y = 0;       // Number: x; Pair: x and y
  std::vector<uint8_t> bytes;  // String and Raw: the bytes written
};

// Splits the arguments of one line into tokens and builds the folded call text.
// An error that loses track of where tokens begin ends the line's lexing.
class LineLexer {
 public:
  LineLexer(std::string_view line, std::vector<ScriptError>& errors, int lineNumber)
      : line_(line), errors_(errors), lineNumber_(lineNumber) {}

  // Lexes from `pos` (just after the name) to the end of the line or a comment.
  bool Run(size_t pos, std::string& folded, std::vector<Token>& tokens) {
    pos_ = pos;
    folded_ = &folded;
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
      if (c == '#') break;
      if (needSpace) {
        Error(pos_, "unexpected character " + Shown(c) + "; arguments are separated by spaces");
        return false;
      }
      if (pendingSpace) folded += ' ';
      pendingSpace = false;
      size_t start = pos_;
      Token token;
      token.column = Column(start);
      bool ok = true;
      if (c == '"') {
        token.kind = Tok::String;
        ok = LexString(token);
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
      if (token.kind != Tok::Pair) folded.append(line_.substr(start, pos_ - start));
      tokens.push_back(std::move(token));
      needSpace = true;
    }
    return errorCount_ == 0;
  }

 private:
  int Column(size_t pos) const { return static_cast<int>(pos) + 1; }
  // More errors on one line than a script may report: stop looking.
  bool Full() const { return errorCount_ > kMaxScriptErrors; }

  void Error(size_t pos, std::string message) {
    errors_.push_back({lineNumber_, Column(pos), std::move(message)});
    ++errorCount_;
  }

  std::string_view Bare() {
    size_t start = pos_;
    while (pos_ < line_.size() && !IsDelimiter(line_[pos_])) ++pos_;
    return line_.substr(start, pos_ - start);
  }

  void LexNumber(std::string_view text, size_t start, uint16_t& word) {
    switch (ParseNumber(text, word)) {
      case NumberStatus::Ok: break;
      case NumberStatus::Bad: Error(start, "bad number " + Quoted(text)); break;
      case NumberStatus::OutOfRange:
        Error(start, "number " + Quoted(text) + " is out of the 16-bit range (-32768 to 65535)");
        break;
    }
  }

  // "text" with the escapes \" \\ \xNN.
  bool LexString(Token& token) {
    size_t open = pos_++;
    while (pos_ < line_.size()) {
      if (Full()) return false;
      char c = line_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c != '\\') {
        token.bytes.push_back(static_cast<uint8_t>(c));
        ++pos_;
        continue;
      }
      if (pos_ + 1 >= line_.size()) break;
      char e = line_[pos_ + 1];
      if (e == '"' || e == '\\') {
        token.bytes.push_back(static_cast<uint8_t>(e));
        pos_ += 2;
      } else if (e == 'x' && pos_ + 3 < line_.size() && HexValue(line_[pos_ + 2]) >= 0 &&
                 HexValue(line_[pos_ + 3]) >= 0) {
        token.bytes.push_back(static_cast<uint8_t>(HexValue(line_[pos_ + 2]) * 16 + HexValue(line_[pos_ + 3])));
        pos_ += 4;
      } else if (e == 'x') {
        Error(pos_, "bad escape: \\x needs two hex digits");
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
  bool LexRaw(Token& token) {
    size_t open = pos_;
    pos_ += 2;
    size_t half = std::string::npos;  // position of a first digit awaiting its second
    auto unpaired = [&] {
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
        half = std::string::npos;
      } else if (half != std::string::npos) {
        token.bytes.push_back(static_cast<uint8_t>(HexValue(line_[half]) * 16 + HexValue(c)));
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
  bool LexPair(Token& token) {
    size_t open = pos_++;
    std::string& folded = *folded_;
    folded += '(';
    auto skipSpace = [&] {
      if (pos_ < line_.size() && IsSpace(line_[pos_])) {
        while (pos_ < line_.size() && IsSpace(line_[pos_])) ++pos_;
        folded += ' ';
      }
    };
    auto malformed = [&](std::string_view what) {
      if (pos_ >= line_.size() || line_[pos_] == '#')
        Error(open, "malformed pair: missing ')'");
      else
        Error(pos_, "malformed pair: expected " + std::string(what) + ", got " + Shown(line_[pos_]));
      return false;
    };
    auto number = [&](uint16_t& word) {
      skipSpace();
      if (pos_ >= line_.size() || IsDelimiter(line_[pos_])) return false;
      size_t start = pos_;
      std::string_view text = Bare();
      LexNumber(text, start, word);
      folded.append(text);
      skipSpace();
      return true;
    };
    if (!number(token.x)) return malformed("a number");
    if (pos_ >= line_.size() || line_[pos_] != ',') return malformed("','");
    folded += ',';
    ++pos_;
    if (!number(token.y)) return malformed("a number");
    if (pos_ >= line_.size() || line_[pos_] != ')') return malformed("')'");
    folded += ')';
    ++pos_;
    return true;
  }

  std::string_view line_;
  std::vector<ScriptError>& errors_;
  int lineNumber_;
  size_t pos_ = 0;
  std::string* folded_ = nullptr;
  size_t errorCount_ = 0;
};

// One argument as written: a single token, or a run of pairs for a dot list.
struct Item {
  Tok kind = Tok::Pair;
  size_t first = 0, end = 0;  // tokens [first, end)
};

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

std::string_view Wanted(Arg kind) {
  switch (kind) {
    case Arg::CountedText:
    case Arg::Text: return "a string or x\"...\" bytes";
    case Arg::Bitmap: return "x\"...\" bytes or a string";
    case Arg::DotList: return "(x,y) pairs, x\"...\" bytes or a string";
    default: return "a number";
  }
}

std::string ArgNames(const std::vector<ArgSpec>& specs) {
  std::string names;
  for (const ArgSpec& spec : specs) {
    if (!names.empty()) names += ' ';
    names += spec.name;
  }
  return names;
}

class Parser {
 public:
  Script Run(std::string_view source) {
    if (source.size() > kMaxScriptBytes) {
      script_.errors.push_back({1, 1, "script is too large (" + std::to_string(source.size()) +
                                          " bytes; at most " + std::to_string(kMaxScriptBytes) + ")"});
      return std::move(script_);
    }
    int lineNumber = 0;
    size_t start = 0;
    while (start < source.size() && !stopped_) {
      size_t end = source.find('\n', start);
      if (end == std::string_view::npos) end = source.size();
      std::string_view line = source.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ParseLine(line, ++lineNumber);
      start = end + 1;
    }
    if (!script_.errors.empty()) script_.calls.clear();  // a script with errors runs no call
    return std::move(script_);
  }

 private:
  void ParseLine(std::string_view line, int lineNumber) {
    std::vector<ScriptError> errors;
    ParseLineInto(line, lineNumber, errors);
    std::stable_sort(errors.begin(), errors.end(),
                     [](const ScriptError& a, const ScriptError& b) { return a.column < b.column; });
    for (ScriptError& error : errors) {
      if (script_.errors.size() == kMaxScriptErrors) {
        script_.errors.push_back({lineNumber, 1, "too many errors; giving up"});
        stopped_ = true;
        return;
      }
      script_.errors.push_back(std::move(error));
    }
  }

  void ParseLineInto(std::string_view line, int lineNumber, std::vector<ScriptError>& errors) {
    auto error = [&](size_t pos, std::string message) {
      errors.push_back({lineNumber, static_cast<int>(pos) + 1, std::move(message)});
    };
    for (size_t i = 0; i < line.size(); ++i) {
      if (IsControl(line[i])) {
        error(i, "binary data (control byte " + HexByte(static_cast<unsigned char>(line[i])) +
                     "); a script is text");
        return;
      }
    }
    size_t pos = 0;
    while (pos < line.size() && IsSpace(line[pos])) ++pos;
    if (pos == line.size() || line[pos] == '#') return;

    size_t nameStart = pos;
    if (!IsLetter(line[pos])) {
      error(pos, "expected an operation name, got " + Shown(line[pos]));
      return;
    }
    while (pos < line.size() && !IsDelimiter(line[pos])) ++pos;
    std::string_view name = line.substr(nameStart, pos - nameStart);

    ScriptCall call;
    call.line = lineNumber;
    std::vector<ArgSpec> all;  // every argument, in table order
    if (name == kDriverEntryName) {
      all.push_back({Arg::Unsigned, "magic"});
    } else {
      call.op = FindOperation(name);
      if (call.op == nullptr) {
        std::string message = "unknown operation " + Quoted(name);
        if (auto near = Suggestion(name)) message += "; did you mean '" + std::string(*near) + "'?";
        error(nameStart, std::move(message));
        return;
      }
      for (int i = 0; i < call.op->ArgCount(); ++i) all.push_back(call.op->args[i]);
    }

    call.text = std::string(name);
    std::vector<Token> tokens;
    LineLexer lexer(line, errors, lineNumber);
    if (!lexer.Run(pos, call.text, tokens)) return;

    std::vector<ArgSpec> written, outputs;  // the arguments a script writes, and those it leaves out
    for (const ArgSpec& spec : all) (IsOutput(spec.kind) ? outputs : written).push_back(spec);

    std::vector<Item> items;
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].kind == Tok::Pair && !items.empty() && items.back().kind == Tok::Pair)
        items.back().end = i + 1;
      else
        items.push_back({tokens[i].kind, i, i + 1});
    }
    // A dot list written as pairs may have none; the list is then empty.
    if (!written.empty() && written.back().kind == Arg::DotList && items.size() + 1 == written.size())
      items.push_back({Tok::Pair, tokens.size(), tokens.size()});

    if (items.size() != written.size()) {
      std::string message = std::string(name) + " takes ";
      if (written.empty()) message += "no arguments";
      else message += std::to_string(written.size()) + (written.size() == 1 ? " argument (" : " arguments (") +
                      ArgNames(written) + ")";
      message += ", got " + std::to_string(items.size());
      if (!outputs.empty() && items.size() == all.size())
        message += "; leave out the output arguments (" + ArgNames(outputs) + ")";
      size_t at = items.size() > written.size() ? tokens[items[written.size()].first].column - 1 : nameStart;
      error(at, std::move(message));
      return;
    }

    size_t next = 0;
    size_t total = 0;
    for (const ArgSpec& spec : all) {
      ScriptArg arg;
      arg.kind = spec.kind;
      if (!IsOutput(spec.kind)) {
        const Item& item = items[next++];
        size_t at = item.first < tokens.size() ? tokens[item.first].column - 1 : line.size();
        if (std::optional<std::string> problem = FillArg(name, spec, item, tokens, arg)) {
          error(at, std::move(*problem));
          continue;
        }
        total += arg.data.size();
        if (total > kMaxCallDataBytes && total - arg.data.size() <= kMaxCallDataBytes)
          error(at, "data for " + std::string(name) + " is too large (" + std::to_string(total) +
                        " bytes or more; at most " + std::to_string(kMaxCallDataBytes) + ")");
      }
      call.args.push_back(std::move(arg));
    }
    if (errors.empty()) script_.calls.push_back(std::move(call));
  }

  // Converts one written argument to its value, or says what is wrong with it.
  static std::optional<std::string> FillArg(std::string_view name, const ArgSpec& spec, const Item& item,
                                            const std::vector<Token>& tokens, ScriptArg& arg) {
    bool fits = IsPointer(spec.kind) ? item.kind == Tok::String || item.kind == Tok::Raw ||
                                           (item.kind == Tok::Pair && spec.kind == Arg::DotList)
                                     : item.kind == Tok::Number;
    if (!fits)
      return std::string(name) + " argument " + spec.name + " must be " + std::string(Wanted(spec.kind)) +
             ", got " + Describe(tokens[item.first]);
    if (item.kind == Tok::Number) {
      arg.word = tokens[item.first].x;
    } else if (item.kind == Tok::Pair) {
      for (size_t i = item.first; i < item.end; ++i) {
        for (uint16_t v : {tokens[i].x, tokens[i].y}) {
          arg.data.push_back(static_cast<uint8_t>(v & 0xFF));
          arg.data.push_back(static_cast<uint8_t>(v >> 8));
        }
      }
    } else {
      // A quoted string gets the count byte or terminator its kind needs; raw bytes are exact.
      const std::vector<uint8_t>& bytes = tokens[item.first].bytes;
      bool quoted = item.kind == Tok::String;
      if (quoted && spec.kind == Arg::CountedText) {
        if (bytes.size() > 255)
          return "counted string is too long (" + std::to_string(bytes.size()) + " characters; at most 255)";
        arg.data.push_back(static_cast<uint8_t>(bytes.size()));
      }
      arg.data.insert(arg.data.end(), bytes.begin(), bytes.end());
      if (quoted && spec.kind == Arg::Text) arg.data.push_back(0);
    }
    return std::nullopt;
  }

  Script script_;
  bool stopped_ = false;
};

}  // namespace

Script ParseScript(std::string_view source) { return Parser().Run(source); }

std::string FormatError(std::string_view file, const ScriptError& error) {
  return std::string(file) + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
         error.message;
}

}  // namespace vidi
