#include "host/script.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "host/arg_kinds.h"
#include "host/script_lexer.h"
#include "text/controller_font.h"
#include "text/stroke_font.h"

namespace vidi {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

// The operation's name closest to an unknown one, if one is close enough to be a slip.
std::optional<std::string_view> Suggestion(std::string_view name) {
  std::vector<std::string_view> names;
  for (const Operation& op : HostCalls()) names.push_back(op.name);
  const std::string_view near = NearestName(name, names);
  return near.empty() ? std::nullopt : std::optional(near);
}

// One argument as written: a single token, or a run of pairs for a dot list.
struct Item {
  Tok kind = Tok::Pair;
  size_t first = 0, end = 0;  // tokens [first, end)
};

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

// The numbers each argument takes without a warning, by the call's index.
struct NumberRange {
  int32_t least = 0;
  uint32_t span = 0;  // greatest - least
  bool Holds(int32_t value) const { return static_cast<uint32_t>(value - least) <= span; }
};
using NumberRanges = std::array<NumberRange, kMaxArgs>;

// Made before main, from tables that are constant data.
const std::array<NumberRanges, kSlotCount + 1> kNumberRanges = [] {
  std::array<NumberRanges, kSlotCount + 1> all{};
  const std::span<const Operation> calls = HostCalls();
  for (size_t i = 0; i < calls.size(); ++i)
    for (int a = 0; a < calls[i].ArgCount(); ++a) {
      const HostArgKind& kind = HostKind(calls[i].args[a].kind);
      all[i][static_cast<size_t>(a)] = {kind.least, static_cast<uint32_t>(kind.greatest - kind.least)};
    }
  return all;
}();

// ---- warnings ----------------------------------------------------------------

std::string HexBytes(std::span<const uint8_t> bytes) {
  constexpr size_t kShown = 12;
  std::string s;
  for (size_t i = 0; i < bytes.size() && i < kShown; ++i) s += (i ? " " : "") + HexByte(bytes[i]);
  if (bytes.size() > kShown) s += " ...";
  return s;
}

// What becomes of a number beyond its argument's range.
std::string WrapWarning(std::string_view name, const ArgSpec& spec, const HostArgKind& kind, const Token& token) {
  const int32_t value = ValueInRange(kind, token.x);
  std::string s = std::string(name) + " argument " + spec.name + ": " + std::string(token.text) + " is beyond " +
                  std::to_string(kind.least) + " to " + std::to_string(kind.greatest);
  if (kind.greatest == 255) return s + "; its low byte, " + std::to_string(value) + ", is used";
  return s + " and becomes " + std::to_string(value);
}

// Whether a font has a glyph for a text byte (bits 0-6 choose it; bit 7 adds an
// overbar). A space is one, drawn as nothing.
bool HasGlyph(Draws font, uint8_t c) {
  const int code = c & 0x7F;
  if (font == Draws::BoardText) return code >= kControllerFontFirst;
  return code == ' ' || LookupGlyph(c, false) != kEmptyGlyph;
}

// Warnings for the characters of a text that its font cannot show: bytes it has
// no glyph for, and characters beyond ASCII written as such in the string (in
// UTF-8, say), whose bytes draw other glyphs under overbars. `written` is the
// string as the script writes it; bytes given as \xNN are meant, and pass.
std::vector<std::string> GlyphWarnings(std::string_view what, Draws font, std::span<const uint8_t> text,
                                       std::string_view written) {
  const bool board = font == Draws::BoardText;
  const std::string fontName = board ? "the 8x8 font" : "the stroke font";
  std::vector<std::string> warnings;
  std::vector<uint8_t> high;
  std::vector<std::string> characters;
  for (size_t i = 0; i < written.size(); ++i) {
    const auto b = static_cast<uint8_t>(written[i]);
    if (b < 0x80) continue;
    high.push_back(b);
    if (b >= 0xC0 || characters.empty() || static_cast<uint8_t>(written[i - 1]) < 0x80) characters.emplace_back();
    characters.back() += written[i];
  }
  if (!characters.empty()) {
    std::string list;
    for (size_t i = 0; i < characters.size() && i < 6; ++i) list += (i ? ", \"" : "\"") + characters[i] + "\"";
    if (characters.size() > 6) list += ", ...";
    warnings.push_back(std::string(what) + ": " + fontName + " has no " + list + ": its bytes (" + HexBytes(high) +
                       ") draw the glyph of the byte less 0x80 under an overbar" +
                       (board ? ", those of 0x80 to 0x9F nothing" : ""));
  }
  // Bytes without a glyph that the characters above do not account for.
  std::array<int, 256> literal{};
  for (uint8_t b : high) ++literal[b];
  std::vector<uint8_t> missing;
  for (uint8_t c : text)
    if (literal[c] > 0) --literal[c];
    else if (!HasGlyph(font, c)) missing.push_back(c);
  if (!missing.empty())
    warnings.push_back(std::string(what) + ": " + fontName + " has no glyph for " + HexBytes(missing) +
                       (board ? ": 0x00 to 0x1F and 0x80 to 0x9F draw nothing"
                              : ": 0x16 to 0x1F draw nothing, 0x96 to 0x9F an overbar"));
  return warnings;
}

}  // namespace

std::string_view NearestName(std::string_view name, std::span<const std::string_view> names) {
  const int limit = std::min(2, static_cast<int>(name.size()) / 3);
  std::string_view best;
  int bestDistance = limit + 1;
  for (std::string_view candidate : names) {
    const int d = Distance(name, candidate, limit);
    if (d >= 0 && d < bestDistance) {
      best = candidate;
      bestDistance = d;
    }
  }
  return best;
}

// ---- the parser --------------------------------------------------------------

class ScriptParser::Impl {
 public:
  explicit Impl(bool keepText) : keepText_(keepText) {}

  void SetQuickPath(bool on) { quickPath_ = on; }
  void SetCheckOnly(bool on) { checkOnly_ = on; }
  void WriteRecordsAt(CallList* calls) { calls_ = calls; }

  bool ParseLine(std::string_view line) {
    if (!StartLine()) return false;
    if (line.size() > kMaxLineBytes) {
      Refuse(line.size());
      return false;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A UTF-8 byte-order mark, which some editors put first, is not the script's:
    // columns count from after it.
    if (lineNumber_ == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    if (quickPath_ && QuickLine(line)) return true;
    lineErrors_.clear();
    ParseLineInto(line);
    if (lineErrors_.empty()) {
      KeepWarnings();
      const bool call = !record_.empty();
      if (checkOnly_) record_.clear();
      return call;
    }
    lineWarnings_.clear();
    record_.clear();
    std::stable_sort(lineErrors_.begin(), lineErrors_.end(),
                     [](const ScriptError& a, const ScriptError& b) { return a.column < b.column; });
    for (ScriptError& error : lineErrors_)
      if (!Report(std::move(error))) break;
    return false;
  }

  void RefuseLongLine(size_t bytes) {
    if (StartLine()) Refuse(bytes);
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
    return quickBytes_ != 0 ? std::span<const uint8_t>(quickRecord_, quickBytes_) : std::span<const uint8_t>(record_);
  }
  int LinesSeen() const { return lineNumber_; }
  const std::vector<ScriptError>& Errors() const { return errors_; }
  const std::vector<ScriptWarning>& LineWarnings() const { return lineWarnings_; }
  bool GaveUp() const { return stopped_; }
  size_t HeldBytes() const {
    return tokens_.capacity() * sizeof(Token) + items_.capacity() * sizeof(Item) + bytes_.capacity() +
           text_.capacity() + record_.capacity() + lineErrors_.capacity() * sizeof(ScriptError);
  }

 private:
  // Drops the last line's call and counts the next line; false once the
  // parser has given up.
  bool StartLine() {
    record_.clear();
    lineWarnings_.clear();
    quickBytes_ = 0;
    decoded_ = false;
    if (stopped_) return false;
    ++lineNumber_;
    return true;
  }

  // Every error of the script passes here, in order; false when it is one
  // too many, and the parser gives up instead.
  bool Report(ScriptError&& error) {
    if (errors_.size() == kMaxScriptErrors) {
      GiveUp();
      return false;
    }
    errors_.push_back(std::move(error));
    return true;
  }
  [[gnu::cold]] void GiveUp() {
    errors_.push_back({lineNumber_, 1, "too many errors; giving up"});
    stopped_ = true;
  }

  // The line's warnings, as far as the script may have more.
  void KeepWarnings() {
    if (lineWarnings_.empty()) return;
    const size_t room = kMaxScriptWarnings - std::min(warningsKept_, kMaxScriptWarnings);
    if (lineWarnings_.size() > room) {
      lineWarnings_.resize(room);
      if (!warningsCut_) lineWarnings_.push_back({lineNumber_, 1, "too many warnings; no more are shown"});
      warningsCut_ = true;
    }
    warningsKept_ += lineWarnings_.size();
  }

  void Warn(size_t pos, std::string message) {
    lineWarnings_.push_back({lineNumber_, static_cast<int>(pos) + 1, std::move(message)});
  }

  void Refuse(size_t bytes) {
    Report({lineNumber_, 1,
            "line is too long (" + std::to_string(bytes) + " bytes; at most " + std::to_string(kMaxLineBytes) + ")"});
  }

  // An error of the line being parsed, at byte `pos`.
  void Error(size_t pos, std::string message) {
    lineErrors_.push_back({lineNumber_, static_cast<int>(pos) + 1, std::move(message)});
  }

  // ---- the quick path: the usual line, in one sweep -------------------------

  // The usual line: a name whose arguments are numbers written as short
  // decimal tokens and strings without escapes, each after a single space,
  // perhaps a comment after them. Such a line is parsed here in one sweep into its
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
    while (Is(*p, kSpaceClass)) ++p;
    const char* const name = p;
    const auto nameEnds = [&](const char* q) { return q == end || Is(*q, kSpaceClass | kCommentClass); };
    int index = last_.index;
    // The name is compared where the line lies when 16 bytes of it follow
    // there, as they usually do: the copy was just written in overlapping
    // pieces, and 16 bytes of it read back at once would wait for them.
    const auto at = static_cast<size_t>(p - copy);
    const char* const compared = line.size() - at >= 16 ? line.data() + at : p;
    if (last_.Matches(compared) && nameEnds(p + last_.length)) {
      p += last_.length;
    } else {
      if (!Is(*p, kLetterClass)) return false;
      while (Is(*p, kLetterClass | kDigitClass)) ++p;
      if (!nameEnds(p)) return false;
      index = names_.Find(std::string_view(name, static_cast<size_t>(p - name)));
      if (index == NameIndex::kNotFound) return false;
      last_.Remember(name, static_cast<size_t>(p - name), index);
    }
    if (!keepText_ && ArgsOf(index).numbers) return QuickNumbersLine(p, end, index);
    return QuickMixedLine(p, end, name, index);
  }

  // The rest of any other line the quick path takes, from p after the name
  // at `name`: out of line, so that the usual line's path, inlined where
  // lines are read, stays short.
  [[gnu::noinline]] bool QuickMixedLine(const char* p, const char* end, const char* name, int index) {
    // Copies of what the loop reads, which its byte stores could otherwise
    // change for all the compiler knows.
    const ArgList list = ArgsOf(index);
    const bool keepText = keepText_;

    // The record goes to quick_, its text after the head (whose length is
    // written last). The arguments wait in `args` until the text is complete;
    // without a text they go straight to their place.
    uint8_t* const record = quick_.data();
    uint8_t* const text = record + kRecordHeadBytes;
    StoreRecordHead(record, lineNumber_, index, 0);
    uint8_t args[kQuickArgBytes];
    uint8_t* a = keepText ? args : text;
    uint8_t* t = text;
    if (keepText) t = std::copy(name, p, t);
    for (int i = 0; i < list.count; ++i) {
      const Written form = list.written[i];
      if (form == Written::Nothing) continue;
      if (*p != ' ') return false;  // one space; a wider gap is the full parse's
      ++p;
      const char* const token = p;
      const HostArgKind& kind = HostKind(list.kinds[i]);
      if (!(form == Written::Number ? QuickNumber(p, kind, a) : QuickString(p, kind, a))) return false;
      if (keepText) {
        *t++ = ' ';
        t = std::copy(token, p, t);
      }
    }
    if (!RestIsComment(p, end)) return false;
    if (checkOnly_) return true;
    const size_t textBytes = static_cast<size_t>(t - text);
    uint8_t* const recordEnd = keepText ? std::copy(args, a, t) : a;
    StoreRecordTextBytes(record, textBytes);
    quickRecord_ = record;
    quickBytes_ = static_cast<size_t>(recordEnd - record);
    return true;
  }

  // The rest of a line, from p after the name, of a call whose arguments are
  // all numbers, the usual line, when the parser keeps no text. Each word
  // goes straight to the record, which is nowhere read before the line is
  // done (a parser that only checks writes it to its own store, unused).
  bool QuickNumbersLine(const char* p, const char* end, int index) {
    const int count = ArgsOf(index).count;
    const NumberRanges& ranges = kNumberRanges[static_cast<size_t>(index)];
    uint8_t* const record = calls_ && !checkOnly_ ? calls_->Room(kRecordHeadBytes + 2 * kMaxArgs) : quick_.data();
    uint8_t* const words = record + kRecordHeadBytes;
    for (int i = 0; i < count; ++i) {
      if (*p != ' ') return false;
      ++p;
      int32_t value = 0;
      if (!QuickValue(p, value)) return false;
      if (!ranges[static_cast<size_t>(i)].Holds(value)) return false;  // the full parse's, which warns
      StoreWord(words + 2 * i, WordOf(value));
    }
    if (!RestIsComment(p, end)) return false;
    if (checkOnly_) return true;
    StoreRecordHead(record, lineNumber_, index, 0);
    quickRecord_ = record;
    quickBytes_ = kRecordHeadBytes + 2 * static_cast<size_t>(count);
    return true;
  }
  // Store16 in one store, where the compiler would make two of it.
  static void StoreWord(uint8_t* to, uint16_t word) {
    if constexpr (std::endian::native == std::endian::big) word = static_cast<uint16_t>(word << 8 | word >> 8);
    std::memcpy(to, &word, 2);
  }

  // A number at p, perhaps negative, of one to five decimal digits: its value,
  // and p moves past it. False for any other token. A script's numbers are
  // seldom negative: their sign is taken apart from the usual number's path.
  static bool QuickValue(const char*& p, int32_t& value) {
    if (*p == '-') [[unlikely]] {
      ++p;
      if (!QuickDigits(p, value)) return false;
      value = -value;
      return true;
    }
    return QuickDigits(p, value);
  }

  // One to five decimal digits at p: their value, and p moves past them.
  // Six bytes from p can be read (the line is padded). Numbers' lengths vary
  // from one to the next, so the digits are written to be taken without a
  // branch on where they end.
  static bool QuickDigits(const char*& p, int32_t& value) {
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
    if (n == 0 || (more && digit(5) <= 9)) return false;  // none, or six or more
    value = static_cast<int32_t>(v);
    p += n;
    return true;
  }

  // A number at p, as QuickValue takes it, within the range of its
  // argument's kind: its word goes to `to`, and p and `to` move past it.
  static bool QuickNumber(const char*& p, const HostArgKind& kind, uint8_t*& to) {
    int32_t value = 0;
    if (!QuickValue(p, value)) return false;
    if (value < kind.least || value > kind.greatest) return false;  // the full parse's, which warns
    Store16(to, WordOf(value));
    to += 2;
    return true;
  }

  // A string without escapes at p, for an argument of `kind`: its data, with
  // the count byte or terminator the kind adds, goes to `to`, and p and `to`
  // move past it. False for any other token.
  static bool QuickString(const char*& p, const HostArgKind& kind, uint8_t*& to) {
    if (*p != '"') return false;
    const char* const bytes = ++p;
    while (*p != '"') {
      // A control byte (the zero byte after the line is one), or one beyond
      // ASCII, is refused or may be warned of.
      const auto c = static_cast<uint8_t>(*p);
      if (*p == '\\' || c < 0x20 || c >= 0x7F) return false;
      ++p;
    }
    const auto count = static_cast<size_t>(p++ - bytes);
    if (kind.countByte && count > 255) return false;
    Store16(to, static_cast<uint16_t>(count + kind.countByte + kind.terminator));
    to += 2;
    if (kind.countByte) *to++ = static_cast<uint8_t>(count);
    to = std::copy(bytes, bytes + count, to);
    if (kind.terminator) *to++ = 0;
    return true;
  }

  // Whether the line from p on is spaces, perhaps a comment after them, and
  // no control byte.
  static bool RestIsComment(const char* p, const char* end) {
    while (Is(*p, kSpaceClass)) ++p;
    if (p != end && *p != '#') return false;
    for (; p < end; ++p)
      if (Is(*p, kControlClass)) return false;  // in the comment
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

  // ---- the full parse: any line, every error -------------------------------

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

    const int index = names_.Find(name);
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

    record_.resize(kRecordHeadBytes);
    StoreRecordHead(record_.data(), lineNumber_, index, text_.size());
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
      WarnOfArg(name, op.text.draws, spec, item, at, std::span<const uint8_t>(record_).subspan(before + 2));
      if (form == Written::Number) continue;
      const size_t bytes = record_.size() - before - 2;
      total += bytes;
      if (total > kMaxCallDataBytes && total - bytes <= kMaxCallDataBytes)
        Error(at, "data for " + std::string(name) + " is too large (" + std::to_string(total) +
                      " bytes or more; at most " + std::to_string(kMaxCallDataBytes) + ")");
    }
  }

  // Warns of a number that wraps, and of a quoted text that its font cannot
  // show; `data` is what the argument placed.
  void WarnOfArg(std::string_view name, Draws draws, const ArgSpec& spec, const Item& item, size_t at,
                 std::span<const uint8_t> data) {
    const HostArgKind& kind = HostKind(spec.kind);
    const Token& token = tokens_[std::min(item.first, tokens_.size() - 1)];
    if (item.kind == Tok::Number) {
      if (token.x < kind.least || token.x > kind.greatest) Warn(at, WrapWarning(name, spec, kind, token));
      return;
    }
    const bool text = spec.kind == Arg::CountedText || spec.kind == Arg::Text;
    if (!text || item.kind != Tok::String || (draws != Draws::BoardText && draws != Draws::StrokeText)) return;
    std::span<const uint8_t> characters = data.subspan(kind.countByte ? 1 : 0);
    if (kind.terminator)  // as far as the text goes: to its first 0 byte
      characters = characters.first(static_cast<size_t>(
          std::find(characters.begin(), characters.end(), uint8_t{0}) - characters.begin()));
    for (std::string& w : GlyphWarnings(std::string(name) + " argument " + spec.name, draws, characters, token.text))
      Warn(at, std::move(w));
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
      Append16(record_, WordOf(tokens_[item.first].x));
      return std::nullopt;
    }
    const size_t lengthAt = record_.size();
    Append16(record_, 0);
    if (item.kind == Tok::Pair) {
      for (size_t i = item.first; i < item.end; ++i) {
        Append16(record_, WordOf(tokens_[i].x));
        Append16(record_, WordOf(tokens_[i].y));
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
  std::vector<ScriptWarning> lineWarnings_;
  size_t warningsKept_ = 0;
  bool warningsCut_ = false;
  const NameIndex& names_ = Names();
  // Kept from line to line for their capacity.
  std::vector<Token> tokens_;
  std::vector<Item> items_;
  std::vector<uint8_t> bytes_;
  std::string text_;
  std::vector<uint8_t> record_;
  // The record of a line the quick path took, in place of record_.
  static constexpr size_t kQuickBytes = 256;  // the longest line it takes
  static constexpr size_t kQuickArgBytes = 2 * kMaxArgs + kQuickBytes;
  std::array<uint8_t, kRecordHeadBytes + kQuickBytes + kQuickArgBytes> quick_{};
  // Zero bytes after the line's copy: enough for the reads past a name or a
  // number that start at most at the line's end (16 bytes for a name).
  static constexpr size_t kQuickPad = 16;
  std::array<char, kQuickBytes + kQuickPad> quickLine_{};
  LastName last_;
  const uint8_t* quickRecord_ = nullptr;  // quick_, or the room at the end of calls_
  size_t quickBytes_ = 0;
  CallList* calls_ = nullptr;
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
const std::vector<ScriptWarning>& ScriptParser::LineWarnings() const { return impl_->LineWarnings(); }
size_t ScriptParser::HeldBytes() const { return impl_->HeldBytes(); }
bool ScriptParser::GaveUp() const { return impl_->GaveUp(); }
void ScriptParser::SetQuickPath(bool on) { impl_->SetQuickPath(on); }
void ScriptParser::SetCheckOnly(bool on) { impl_->SetCheckOnly(on); }
void ScriptParser::WriteRecordsAt(CallList* calls) { impl_->WriteRecordsAt(calls); }

Script ParseScript(std::string_view source, bool keepText) {
  Script script;
  ScriptParser parser(keepText);
  parser.WriteRecordsAt(&script.calls);
  ForEachLine(source, [&](std::string_view line) {
    if (parser.ParseLine(line) && parser.Errors().empty()) script.calls.Append(parser.Record());
    const std::vector<ScriptWarning>& warnings = parser.LineWarnings();
    script.warnings.insert(script.warnings.end(), warnings.begin(), warnings.end());
    return !parser.GaveUp();
  });
  script.errors = parser.Errors();
  if (!script.errors.empty()) script.calls.clear();  // a script with errors runs no call
  return script;
}

std::string FormatError(std::string_view file, const ScriptError& error) {
  return std::string(file) + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
         error.message;
}

std::string FormatWarning(std::string_view file, const ScriptWarning& warning) {
  return FormatError(file, {warning.line, warning.column, "warning: " + warning.message});
}

}  // namespace vidi
