#include "host/script.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>

#include "driver/bytes.h"
#include "host/arg_kinds.h"

namespace vidi {
namespace {

// Copies n bytes. The short lengths of a script's lines and records are
// copied by two overlapping moves of 8 or 16 bytes, inline: a call of memcpy
// for them costs more than the copy.
void CopyBytes(void* to, const void* from, size_t n) {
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

// Character classes, by table for the quick path.
constexpr uint8_t kSpaceClass = 1, kDigitClass = 2, kLetterClass = 4, kCommentClass = 8, kControlClass = 16;

constexpr std::array<uint8_t, 256> kClasses = [] {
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

bool Is(char c, uint8_t classes) { return (kClasses[static_cast<uint8_t>(c)] & classes) != 0; }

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
  std::string quoted = "'";
  quoted.append(text.substr(0, kShown));
  if (text.size() > kShown) quoted += "...";
  quoted += '\'';
  return quoted;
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
  for (const Operation& op : HostCalls()) names.push_back(op.name);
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


enum class Tok { Number, Word, String, Raw, Pair };

struct Token {
  Tok kind = Tok::Number;
  int column = 0;
  std::string_view text;    // the token as written (words and numbers)
  uint16_t x = 0, y = 0;    // Number: x; Pair: x and y
  size_t bytesAt = 0;       // String and Raw: the bytes written, in the line's byte store
  size_t bytesCount = 0;
};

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
  bool Run(size_t pos, std::vector<Token>& tokens, size_t keptItems, size_t& items) {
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
      if (c == '#') break;
      if (needSpace) {
        Error(pos_, "unexpected character " + Shown(c) + "; arguments are separated by spaces");
        return false;
      }
      if (pendingSpace) Fold(' ');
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
      if (token.kind != Tok::Pair) Fold(line_.substr(start, pos_ - start));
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

  void AddByte(Token& token, uint8_t b) {
    bytes_.push_back(b);
    ++token.bytesCount;
  }

  // "text" with the escapes \" \\ \xNN.
  bool LexString(Token& token) {
    size_t open = pos_++;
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
    token.bytesAt = bytes_.size();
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
  bool LexPair(Token& token) {
    size_t open = pos_++;
    Fold('(');
    auto skipSpace = [&] {
      if (pos_ < line_.size() && IsSpace(line_[pos_])) {
        while (pos_ < line_.size() && IsSpace(line_[pos_])) ++pos_;
        Fold(' ');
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

// The argument specs of a call, all of them or those the script writes.
using Specs = FixedVector<ArgSpec, kMaxArgs>;

std::string ArgNames(const Specs& specs) {
  std::string names;
  for (const ArgSpec& spec : specs) {
    if (!names.empty()) names += ' ';
    names += spec.name;
  }
  return names;
}

// The names of the operations and DriverEntry, found through a hash table
// built once from the operation table.
class NameIndex {
 public:
  static constexpr int kNotFound = -1;

  NameIndex() {
    const std::span<const Operation> calls = HostCalls();
    for (size_t i = 0; i < calls.size(); ++i) Insert(calls[i].name, static_cast<int>(i));
  }

  // The call's index in HostCalls(), or kNotFound.
  int Find(std::string_view name) const {
    for (size_t at = Hash(name);; at = (at + 1) % kSlots) {
      const Slot& slot = slots_[at];
      if (slot.index == kNotFound) return kNotFound;
      if (slot.name == name) return slot.index;
    }
  }

 private:
  static constexpr size_t kSlots = 256;  // a power of two, well above the 53 names
  struct Slot {
    std::string_view name;
    int index = kNotFound;
  };

  // From the length and three letters, which tell the table's names apart
  // well enough; a name of any length costs the same.
  static size_t Hash(std::string_view name) {
    if (name.empty()) return 0;
    const auto c = [&](size_t i) { return static_cast<size_t>(static_cast<uint8_t>(name[i])); };
    return (name.size() * 37 + c(0) * 11 + c(name.size() / 2) * 5 + c(name.size() - 1)) % kSlots;
  }

  void Insert(std::string_view name, int index) {
    size_t at = Hash(name);
    while (slots_[at].index != kNotFound) at = (at + 1) % kSlots;
    slots_[at] = {name, index};
  }

  std::array<Slot, kSlots> slots_{};
};

const NameIndex& Names() {
  static const NameIndex index;
  return index;
}

// Every call's arguments in table order, with how a script writes each,
// gathered once: by the call's index in HostCalls().
constexpr size_t kHostCallCount = kSlotCount + 1;

struct ArgList {
  std::array<Arg, kMaxArgs> kinds{};
  std::array<Written, kMaxArgs> written{};
  int count = 0;
  int numbers = 0;           // of them written as numbers
  bool numbersOnly = false;  // every argument written is a number
};

using ArgLists = std::array<ArgList, kHostCallCount>;

const ArgLists& AllArgs() {
  static const ArgLists lists = [] {
    ArgLists all{};
    const std::span<const Operation> calls = HostCalls();
    for (size_t i = 0; i < calls.size(); ++i) {
      ArgList& list = all[i];
      list.count = calls[i].ArgCount();
      for (int a = 0; a < list.count; ++a) {
        list.kinds[a] = calls[i].args[a].kind;
        list.written[a] = HostKind(list.kinds[a]).written;
        list.numbers += list.written[a] == Written::Number;
      }
      list.numbersOnly = std::all_of(list.written.begin(), list.written.begin() + list.count,
                                     [](Written w) { return w == Written::Number || w == Written::Nothing; });
    }
    return all;
  }();
  return lists;
}

// Made before main, from tables that are constant data: a lookup costs no
// check that the lists are made.
const ArgLists& kArgLists = AllArgs();

const ArgList& ArgsOf(int index) { return kArgLists[static_cast<size_t>(index)]; }

}  // namespace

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

// The compact form of a call: the line (4 bytes), the call's index in
// HostCalls() (1), the text's length (4) and the text, then per argument in
// table order: a number as its word (2), data as its length (2) and its bytes,
// an argument the script leaves out as nothing.
ScriptCall DecodeCall(const uint8_t* record) {
  ScriptCall call;
  DecodeCall(record, call);
  return call;
}

void DecodeCall(const uint8_t* record, ScriptCall& call) {
  call.line = static_cast<int>(Load32(record));
  const uint8_t index = record[4];
  const uint32_t textBytes = Load32(record + 5);
  call.text = std::string_view(reinterpret_cast<const char*>(record + 9), textBytes);
  const uint8_t* p = record + 9 + textBytes;
  call.op = &HostCalls()[index];
  const ArgList& list = ArgsOf(index);
  ScriptArg* const args = call.args.ResizeForOverwrite(static_cast<size_t>(list.count));
  for (int i = 0; i < list.count; ++i) {
    const Arg kind = list.kinds[i];
    if (list.written[i] == Written::Number) {
      args[i] = ScriptArg{kind, Load16(p), {}};
      p += 2;
    } else if (list.written[i] != Written::Nothing) {
      const uint16_t bytes = Load16(p);
      args[i] = ScriptArg{kind, 0, std::span<const uint8_t>(p + 2, bytes)};
      p += 2 + bytes;
    } else {
      args[i] = ScriptArg{kind, 0, {}};
    }
  }
}

// ---- the parser --------------------------------------------------------------

class ScriptParser::Impl {
 public:
  explicit Impl(bool keepText) : keepText_(keepText) {}

  void SetQuickPath(bool on) { quickPath_ = on; }
  void SetCheckOnly(bool on) { checkOnly_ = on; }

  bool ParseLine(std::string_view line) {
    record_.clear();
    quickBytes_ = 0;
    decoded_ = false;
    if (stopped_) return false;
    ++lineNumber_;
    if (line.size() > kMaxLineBytes) {
      Refuse(line.size());
      return false;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (quickPath_ && QuickLine(line)) return true;
    record_.clear();
    lineErrors_.clear();
    ParseLineInto(line);
    if (lineErrors_.empty()) {
      const bool call = !record_.empty();
      if (checkOnly_) record_.clear();
      return call;
    }
    record_.clear();
    std::stable_sort(lineErrors_.begin(), lineErrors_.end(),
                     [](const ScriptError& a, const ScriptError& b) { return a.column < b.column; });
    for (ScriptError& error : lineErrors_) {
      if (errors_.size() == kMaxScriptErrors) {
        errors_.push_back({lineNumber_, 1, "too many errors; giving up"});
        stopped_ = true;
        break;
      }
      errors_.push_back(std::move(error));
    }
    return false;
  }

  void RefuseLongLine(size_t bytes) {
    record_.clear();
    quickBytes_ = 0;
    decoded_ = false;
    if (stopped_) return;
    ++lineNumber_;
    Refuse(bytes);
  }

  const ScriptCall& Call() {
    if (!decoded_) {
      if (Record().empty()) {
        call_ = ScriptCall{};
      } else {
        DecodeCall(Record().data(), call_);
      }
      decoded_ = true;
    }
    return call_;
  }
  std::span<const uint8_t> Record() const {
    return quickBytes_ != 0 ? std::span<const uint8_t>(quick_.data(), quickBytes_) : std::span<const uint8_t>(record_);
  }
  int LinesSeen() const { return lineNumber_; }
  const std::vector<ScriptError>& Errors() const { return errors_; }
  bool GaveUp() const { return stopped_; }
  size_t HeldBytes() const {
    return tokens_.capacity() * sizeof(Token) + items_.capacity() * sizeof(Item) + bytes_.capacity() +
           text_.capacity() + record_.capacity() + lineErrors_.capacity() * sizeof(ScriptError);
  }

 private:
  void Refuse(size_t bytes) {
    const std::string message = "line is too long (" + std::to_string(bytes) + " bytes; at most " +
                                std::to_string(kMaxLineBytes) + ")";
    if (errors_.size() == kMaxScriptErrors) {
      errors_.push_back({lineNumber_, 1, "too many errors; giving up"});
      stopped_ = true;
      return;
    }
    errors_.push_back({lineNumber_, 1, message});
  }

  void Error(size_t pos, std::string message) {
    lineErrors_.push_back({lineNumber_, static_cast<int>(pos) + 1, std::move(message)});
  }

  // The number of decimal digits at p, with their value, when there are one to
  // five; else 0. Six bytes from p can be read (the line is padded). Numbers'
  // lengths vary from one to the next, so a loop that stops at the first
  // non-digit mispredicts its end once a number: the digits are taken without
  // a branch on where they end.
  static int QuickDigits(const char* p, int32_t& value) {
    const auto digit = [&](int i) { return static_cast<uint32_t>(static_cast<uint8_t>(p[i])) - '0'; };
    uint32_t v = 0;
    int n = 0;
    bool more = true;
    for (int i = 0; i < 5; ++i) {
      const uint32_t d = digit(i);
      more = more & (d <= 9);
      v = more ? v * 10 + d : v;
      n += more;
    }
    if (more && digit(5) <= 9) return 0;
    value = static_cast<int32_t>(v);
    return n;
  }

  // A number at p, perhaps negative, of one to five digits and within 16 bits:
  // its word goes to `to`, and p and `to` move past it. False for any other
  // token, which is left to the full parse.
  static bool QuickNumber(const char*& p, uint8_t*& to) {
    const bool negative = *p == '-';
    p += negative;
    int32_t value = 0;
    const int digits = QuickDigits(p, value);
    if (digits == 0) return false;  // none, or six or more
    p += digits;
    if (negative) value = -value;
    if (value < -32768 || value > 65535) return false;
    Store16(to, static_cast<uint16_t>(value));
    to += 2;
    return true;
  }

  // The usual line: a name whose arguments are numbers written as short
  // decimal tokens and strings without escapes, between spaces, perhaps a
  // comment after them. Such a line is parsed here in one sweep into its
  // record; any other line, and any line with an error, is left to the full
  // parse, which makes the same call of every line taken here.
  bool QuickLine(std::string_view line) {
    if (line.size() > kQuickBytes) return false;
    // The line is copied with zero bytes after it. A zero byte is of no class
    // the scans look for, so they stop at the line's end without a test of
    // their own; one within the line stops them too, and such a line is left
    // to the full parse, which refuses it.
    char* const copy = quickLine_.data();
    CopyBytes(copy, line.data(), line.size());
    std::memset(copy + line.size(), 0, kQuickPad);
    const char* p = copy;
    const char* const end = copy + line.size();
    const auto tokenEnds = [&] { return p == end || Is(*p, kSpaceClass | kCommentClass); };
    while (Is(*p, kSpaceClass)) ++p;
    const char* const nameStart = p;
    int index = last_.index;
    if (last_.Matches(p)) {
      p += last_.length;
    } else {
      if (!Is(*p, kLetterClass)) return false;
      while (Is(*p, kLetterClass | kDigitClass)) ++p;
      index = names_.Find(std::string_view(nameStart, static_cast<size_t>(p - nameStart)));
      if (index == NameIndex::kNotFound) return false;
      last_.Remember(nameStart, static_cast<size_t>(p - nameStart), index);
    }
    if (!tokenEnds()) return false;
    const std::string_view name(nameStart, static_cast<size_t>(p - nameStart));
    const ArgList& list = argLists_[static_cast<size_t>(index)];

    // The record, as PutArg and the lines above it write it, in quick_: the
    // arguments go to `args` until the text before them is complete.
    uint8_t* const record = quick_.data();
    uint8_t args[kQuickArgBytes];
    Store32(record, static_cast<uint32_t>(lineNumber_));
    record[4] = static_cast<uint8_t>(index);
    uint8_t* const text = record + 9;
    uint8_t* t = text;
    uint8_t* a = args;
    if (keepText_) t = std::copy(name.begin(), name.end(), t);
    if (list.numbersOnly && !keepText_ && PlainNumbers(p, end, list.numbers, text)) return true;
    for (int i = 0; i < list.count; ++i) {
      if (list.written[i] == Written::Nothing) continue;
      if (!Is(*p, kSpaceClass)) return false;
      do ++p;
      while (Is(*p, kSpaceClass));
      const char* const token = p;
      if (list.written[i] == Written::Number) {
        if (!QuickNumber(p, a)) return false;
      } else {
        if (*p != '"') return false;
        const char* const bytes = ++p;
        while (*p != '"') {
          if (*p == '\\' || Is(*p, kControlClass)) return false;  // the zero byte after the line is a control byte
          ++p;
        }
        const auto count = static_cast<size_t>(p++ - bytes);
        const HostArgKind& kind = HostKind(list.kinds[i]);
        if (kind.countByte && count > 255) return false;
        const size_t length = count + kind.countByte + kind.terminator;
        Store16(a, static_cast<uint16_t>(length));
        a += 2;
        if (kind.countByte) *a++ = static_cast<uint8_t>(count);
        a = std::copy(bytes, bytes + count, a);
        if (kind.terminator) *a++ = 0;
      }
      if (!tokenEnds()) return false;
      if (keepText_) {
        *t++ = ' ';
        t = std::copy(token, p, t);
      }
    }
    if (!RestIsComment(p, end)) return false;
    if (checkOnly_) return true;

    Store32(record + 5, static_cast<uint32_t>(t - text));
    t = std::copy(args, a, t);
    quickBytes_ = static_cast<size_t>(t - record);
    return true;
  }

  // The commonest line of all, for a record without text: `count` numbers
  // after the name at p, each after a single space. Their words go straight
  // to `to`, the record's place after its empty text. False, with nothing
  // made, for a line written any other way, which the quick path then takes
  // as any other.
  bool PlainNumbers(const char* p, const char* end, int count, uint8_t* to) {
    uint8_t* w = to;
    for (int k = 0; k < count; ++k) {
      if (*p != ' ') return false;
      ++p;
      if (!QuickNumber(p, w)) return false;
    }
    if ((p != end && !Is(*p, kSpaceClass | kCommentClass)) || !RestIsComment(p, end)) return false;
    if (checkOnly_) return true;
    Store32(quick_.data() + 5, 0);
    quickBytes_ = static_cast<size_t>(w - quick_.data());
    return true;
  }

  // The name the quick path found last, of up to 16 letters and digits, with
  // its call's index: a script calls the same operation many lines in a row,
  // so a line's name is first compared with it, 16 bytes at once.
  struct LastName {
    uint64_t bytes[2] = {0, 0};  // the name, zero-padded
    uint64_t mask[2] = {0, 0};   // all ones over its bytes
    size_t length = 0;           // 0: none
    int index = NameIndex::kNotFound;

    // Whether the bytes at p (16 of them readable) begin with this name; that
    // the name ends there is for the caller to check.
    bool Matches(const char* p) const {
      uint64_t at[2];
      std::memcpy(at, p, 16);
      return length != 0 && ((at[0] ^ bytes[0]) & mask[0]) == 0 && ((at[1] ^ bytes[1]) & mask[1]) == 0;
    }
    void Remember(const char* name, size_t n, int call) {
      length = 0;
      if (n > 16) return;
      uint8_t padded[16] = {}, ones[16] = {};
      std::memcpy(padded, name, n);
      std::memset(ones, 0xFF, n);
      std::memcpy(bytes, padded, 16);
      std::memcpy(mask, ones, 16);
      length = n;
      index = call;
    }
  };

  // Whether the line from p on is spaces, perhaps a comment after them, and
  // no control byte.
  static bool RestIsComment(const char* p, const char* end) {
    while (Is(*p, kSpaceClass)) ++p;
    if (p != end && *p != '#') return false;
    for (; p < end; ++p)
      if (Is(*p, kControlClass)) return false;  // in the comment
    return true;
  }

  void ParseLineInto(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
      if (IsControl(line[i])) {
        Error(i, "binary data (control byte " + HexByte(static_cast<unsigned char>(line[i])) + "); a script is text");
        return;
      }
    }
    size_t pos = 0;
    while (pos < line.size() && IsSpace(line[pos])) ++pos;
    if (pos == line.size() || line[pos] == '#') return;

    size_t nameStart = pos;
    if (!IsLetter(line[pos])) {
      Error(pos, "expected an operation name, got " + Shown(line[pos]));
      return;
    }
    while (pos < line.size() && !IsDelimiter(line[pos])) ++pos;
    std::string_view name = line.substr(nameStart, pos - nameStart);

    const int index = Names().Find(name);
    if (index == NameIndex::kNotFound) {
      std::string message = "unknown operation " + Quoted(name);
      if (auto near = Suggestion(name)) message += "; did you mean '" + std::string(*near) + "'?";
      Error(nameStart, std::move(message));
      return;
    }
    const Operation& op = HostCalls()[static_cast<size_t>(index)];
    Specs all;  // every argument, in table order
    for (int i = 0; i < op.ArgCount(); ++i) all.push_back(op.args[i]);

    Specs written, outputs;  // the arguments a script writes, and those it leaves out
    for (const ArgSpec& spec : all)
      (HostKind(spec.kind).written == Written::Nothing ? outputs : written).push_back(spec);

    text_.clear();
    if (keepText_) text_.append(name);
    tokens_.clear();
    bytes_.clear();
    LineLexer lexer(line, lineErrors_, lineNumber_, bytes_, keepText_ ? &text_ : nullptr);
    size_t given = 0;  // arguments written, each kept as far as it can be used: one more than the call takes
    if (!lexer.Run(pos, tokens_, written.size() + 1, given)) return;

    items_.clear();
    for (size_t i = 0; i < tokens_.size(); ++i) {
      if (tokens_[i].kind == Tok::Pair && !items_.empty() && items_.back().kind == Tok::Pair)
        items_.back().end = i + 1;
      else
        items_.push_back({tokens_[i].kind, i, i + 1});
    }
    // A dot list written as pairs may have none; the list is then empty.
    if (!written.empty() && written.back().kind == Arg::DotList && given + 1 == written.size()) {
      items_.push_back({Tok::Pair, tokens_.size(), tokens_.size()});
      ++given;
    }

    if (given != written.size()) {
      std::string message = std::string(name) + " takes ";
      if (written.empty()) message += "no arguments";
      else message += std::to_string(written.size()) + (written.size() == 1 ? " argument (" : " arguments (") +
                      ArgNames(written) + ")";
      message += ", got " + std::to_string(given);
      if (!outputs.empty() && given == all.size())
        message += "; leave out the output arguments (" + ArgNames(outputs) + ")";
      else if (given < written.size())
        message += "; missing " + std::string(written[given].name) + ": " + written[given].meaning;
      size_t at = given > written.size() ? tokens_[items_[written.size()].first].column - 1 : nameStart;
      Error(at, std::move(message));
      return;
    }

    Append32(record_, static_cast<uint32_t>(lineNumber_));
    record_.push_back(static_cast<uint8_t>(index));
    Append32(record_, static_cast<uint32_t>(text_.size()));
    record_.insert(record_.end(), text_.begin(), text_.end());
    size_t next = 0;
    size_t total = 0;
    for (const ArgSpec& spec : all) {
      const Written form = HostKind(spec.kind).written;
      if (form == Written::Nothing) continue;
      const Item& item = items_[next++];
      size_t at = item.first < tokens_.size() ? tokens_[item.first].column - 1 : line.size();
      const size_t before = record_.size();
      if (std::optional<std::string> problem = PutArg(name, spec, item)) {
        Error(at, std::move(*problem));
        continue;
      }
      if (form == Written::Number) continue;
      const size_t bytes = record_.size() - before - 2;
      total += bytes;
      if (total > kMaxCallDataBytes && total - bytes <= kMaxCallDataBytes)
        Error(at, "data for " + std::string(name) + " is too large (" + std::to_string(total) +
                      " bytes or more; at most " + std::to_string(kMaxCallDataBytes) + ")");
    }
  }

  // Writes one argument in its compact form, or says what is wrong with it.
  std::optional<std::string> PutArg(std::string_view name, const ArgSpec& spec, const Item& item) {
    const HostArgKind& kind = HostKind(spec.kind);
    const bool fits = kind.written == Written::Number
                          ? item.kind == Tok::Number
                          : item.kind == Tok::String || item.kind == Tok::Raw ||
                                (item.kind == Tok::Pair && kind.written == Written::DataOrPairs);
    if (!fits)
      return std::string(name) + " argument " + spec.name + " must be " + kind.wanted + ", got " +
             Describe(tokens_[item.first]);
    if (item.kind == Tok::Number) {
      Append16(record_, tokens_[item.first].x);
      return std::nullopt;
    }
    const size_t lengthAt = record_.size();
    Append16(record_, 0);
    if (item.kind == Tok::Pair) {
      for (size_t i = item.first; i < item.end; ++i) {
        Append16(record_, tokens_[i].x);
        Append16(record_, tokens_[i].y);
      }
    } else {
      // A quoted string gets the count byte or terminator its kind needs; raw bytes are exact.
      const Token& token = tokens_[item.first];
      const bool quoted = item.kind == Tok::String;
      if (quoted && kind.countByte) {
        if (token.bytesCount > 255)
          return "counted string is too long (" + std::to_string(token.bytesCount) + " characters; at most 255)";
        record_.push_back(static_cast<uint8_t>(token.bytesCount));
      }
      record_.insert(record_.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(token.bytesAt),
                     bytes_.begin() + static_cast<std::ptrdiff_t>(token.bytesAt + token.bytesCount));
      if (quoted && kind.terminator) record_.push_back(0);
    }
    // Data past the limit makes an error, so its length need not fit: keep the low bits.
    const size_t bytes = record_.size() - lengthAt - 2;
    Store16(record_.data() + lengthAt, static_cast<uint16_t>(bytes));
    return std::nullopt;
  }

  const bool keepText_;
  bool quickPath_ = true;
  bool checkOnly_ = false;
  int lineNumber_ = 0;
  bool stopped_ = false;
  std::vector<ScriptError> errors_;
  std::vector<ScriptError> lineErrors_;
  // Kept from line to line for their capacity.
  std::vector<Token> tokens_;
  std::vector<Item> items_;
  std::vector<uint8_t> bytes_;
  std::string text_;
  std::vector<uint8_t> record_;
  // The record of a line the quick path took, in place of record_.
  static constexpr size_t kQuickBytes = 256;  // the longest line it takes
  static constexpr size_t kQuickArgBytes = 2 * kMaxArgs + kQuickBytes;
  std::array<uint8_t, 9 + kQuickBytes + kQuickArgBytes> quick_{};
  // Zero bytes after the line's copy: enough for the reads past a name or a
  // number that start at most at the line's end (16 bytes for a name).
  static constexpr size_t kQuickPad = 16;
  std::array<char, kQuickBytes + kQuickPad> quickLine_{};
  const NameIndex& names_ = Names();
  const ArgLists& argLists_ = AllArgs();
  LastName last_;
  size_t quickBytes_ = 0;
  ScriptCall call_;
  bool decoded_ = false;
};

ScriptParser::ScriptParser(bool keepText) : impl_(std::make_unique<Impl>(keepText)) {}
ScriptParser::~ScriptParser() = default;
bool ScriptParser::ParseLine(std::string_view line) { return impl_->ParseLine(line); }
void ScriptParser::RefuseLongLine(size_t bytes) { impl_->RefuseLongLine(bytes); }
const ScriptCall& ScriptParser::Call() const { return impl_->Call(); }
std::span<const uint8_t> ScriptParser::Record() const { return impl_->Record(); }
int ScriptParser::LinesSeen() const { return impl_->LinesSeen(); }
const std::vector<ScriptError>& ScriptParser::Errors() const { return impl_->Errors(); }
size_t ScriptParser::HeldBytes() const { return impl_->HeldBytes(); }
bool ScriptParser::GaveUp() const { return impl_->GaveUp(); }
void ScriptParser::SetQuickPath(bool on) { impl_->SetQuickPath(on); }
void ScriptParser::SetCheckOnly(bool on) { impl_->SetCheckOnly(on); }

// ---- the call list -----------------------------------------------------------

ScriptCall CallList::operator[](size_t i) const { return DecodeCall(starts_[i]); }

void CallList::Append(std::span<const uint8_t> record) {
  if (blocks_.empty() || blockUsed_ + record.size() > blockSize_) {
    blockSize_ = std::max(kBlockBytes, record.size());
    blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(blockSize_));
    blockUsed_ = 0;
    heldBytes_ += blockSize_;
  }
  uint8_t* at = blocks_.back().get() + blockUsed_;
  CopyBytes(at, record.data(), record.size());
  blockUsed_ += record.size();
  starts_.push_back(at);
}

void CallList::clear() {
  blocks_.clear();
  starts_.clear();
  blockSize_ = blockUsed_ = heldBytes_ = 0;
}

size_t CallList::BytesHeld() const { return heldBytes_ + starts_.capacity() * sizeof(const uint8_t*); }

Script ParseScript(std::string_view source, bool keepText) {
  Script script;
  ScriptParser parser(keepText);
  ForEachLine(source, [&](std::string_view line) {
    if (parser.ParseLine(line) && parser.Errors().empty()) script.calls.Append(parser.Record());
    return !parser.GaveUp();
  });
  script.errors = parser.Errors();
  if (!script.errors.empty()) script.calls.clear();  // a script with errors runs no call
  return script;
}

// ---- reading lines -------------------------------------------------------------

namespace {

// A checksum of a block's bytes, eight at a time: not against a forger, but
// any edit of a script between two readings changes it.
uint64_t BlockSum(const char* p, size_t n) {
  uint64_t h = 0x243F6A8885A308D3u ^ n;
  auto mix = [&](uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15u;
    h ^= h >> 29;
  };
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    mix(w);
  }
  uint64_t tail = 0;
  std::memcpy(&tail, p + i, n - i);
  mix(tail);
  return h;
}

}  // namespace

// Every block the input gives is summed as it arrives; the end of the input
// is checked too, for a file that has since lost or gained whole blocks.
void LineReader::Check(size_t bytes) {
  if (!kept_ && !expected_) return;
  const bool atEnd = bytes == 0;
  const uint64_t sum = atEnd ? 0 : BlockSum(buffer_.data() + end_ - bytes, bytes);
  if (kept_ && !atEnd) kept_->push_back(sum);
  if (expected_) {
    const bool same = atEnd ? blocks_ == expected_->size()
                            : blocks_ < expected_->size() && (*expected_)[blocks_] == sum;
    if (!same) {
      changed_ = true;
      eof_ = true;
    }
  }
  if (!atEnd) ++blocks_;
}

bool LineReader::Fill() {
  if (eof_) return false;
  if (begin_ == end_) begin_ = end_ = 0;
  const size_t n = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  end_ += n;
  if (n == 0) {
    eof_ = true;
    failed_ = std::ferror(file_) != 0;
  }
  if (!failed_) Check(n);
  if (changed_) begin_ = end_ = 0;  // nothing of a block that differs is given out
  return n != 0 && !changed_;
}

bool LineReader::Next(std::string_view* line, size_t* tooLong) {
  *tooLong = 0;
  long_.clear();
  size_t length = 0;  // of the line so far, kept or not
  for (;;) {
    if (begin_ == end_ && !Fill()) {
      if (length == 0 || changed_) return false;  // the end; a last line without '\n' is still a line
      break;
    }
    const char* start = buffer_.data() + begin_;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    const size_t part = newline ? static_cast<size_t>(newline - start) : end_ - begin_;
    if (newline && length == 0) {
      // The usual case: the whole line lies in the buffer.
      begin_ += part + 1;
      if (part > kMaxLineBytes) {
        *tooLong = part;
        return true;
      }
      *line = std::string_view(start, part);
      return true;
    }
    if (length + part <= kMaxLineBytes) long_.append(start, part);
    length += part;
    begin_ += part;
    if (newline) {
      ++begin_;
      break;
    }
  }
  if (length > kMaxLineBytes) {
    *tooLong = length;
    long_.clear();
  }
  *line = long_;
  return true;
}

std::string FormatError(std::string_view file, const ScriptError& error) {
  return std::string(file) + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
         error.message;
}

}  // namespace vidi
