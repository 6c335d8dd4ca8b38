// The stroke font: word decoding, the fixed records, how the tables share
// records, the lookup, and the drawn extent and end point of every glyph.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/stroke_font.h"

namespace vidi {
namespace {

// No record is anywhere near this long; reading stops here if a terminator
// is missing.
constexpr size_t kMaxWords = 64;

// The words of a record, without its terminator.
std::vector<uint16_t> Words(const uint16_t* record) {
  // The size test comes first, so no word past the bound is read. A result of the full 64 words
  // therefore means that no terminator was met, which callers can test for.
  std::vector<uint16_t> words;
  while (words.size() < kMaxWords && record[words.size()] != 0) words.push_back(record[words.size()]);
  return words;
}

// Both ends are inclusive. y is 0 on the baseline and negative above it: a capital spans -7..0,
// while a descender reaches +2.
struct Box {
  int x0, x1, y0, y1;
  bool operator==(const Box&) const = default;
};

// The box means nothing while drew is false. The field order matters, because the expected traces
// below are built as {drew, box, x, y}.
struct Trace {
  bool drew = false;
  Box box{0, 0, 0, 0};  // over the start and end points of the drawn strokes
  int x = 0, y = 0;     // where the pen ends
};

// Replays a record from the origin as a pen would. For 'A' the strokes go up to (0, -6), over (1,
// -7), (3, -7) and (4, -6), and down to (4, 0); a move to (4, -3) and a stroke to (0, -3) make the
// bar, and the last move ends at (8, 0). The box is x 0..4, y -7..0.
Trace RunRecord(const uint16_t* record) {
  Trace t;
  auto take = [&t](int x, int y) {
    // The first point seeds the box. Widening from the initial zeros instead would pull the origin
    // into glyphs that stay clear of it, such as '-', which lies wholly at y -3.
    if (!t.drew) {
      t.box = {x, x, y, y};
      t.drew = true;
    }
    t.box = {std::min(t.box.x0, x), std::max(t.box.x1, x), std::min(t.box.y0, y),
             std::max(t.box.y1, y)};
  };
  for (uint16_t w : Words(record)) {
    const StrokeStep s = DecodeStrokeWord(w);
    // Both ends count, since after a move the start of a stroke has not been covered by the stroke
    // before. The target of a move alone leaves no ink and stays out of the box.
    if (s.draw) {
      take(t.x, t.y);
      take(t.x + s.dx, t.y + s.dy);
    }
    t.x += s.dx;
    t.y += s.dy;
  }
  return t;
}

std::string Describe(const Trace& t) {
  return (t.drew ? "x " + std::to_string(t.box.x0) + ".." + std::to_string(t.box.x1) + " y " +
                       std::to_string(t.box.y0) + ".." + std::to_string(t.box.y1)
                 : std::string("nothing drawn")) +
         ", ends (" + std::to_string(t.x) + ", " + std::to_string(t.y) + ")";
}

// Bit 15 is the draw flag, bits 8 to 14 are dy as a signed 7-bit number, and the low byte is dx as
// a signed 8-bit number. In 0xFA00 the high byte without its flag is 0x7A, 122, which stands for
// 122 - 128 = -6. The cases include both ends of each range: dy -64 and 63, dx -128 and 127.
TEST(StrokeFont, DecodesWords) {
  const struct {
    uint16_t word;
    int dx, dy;
    bool draw;
  } cases[] = {
      {0xFA00, 0, -6, true},   {0x7D00, 0, -3, false},   {0xFFFF, -1, -1, true},
      {0x0607, 7, 6, false},   {0x4000, 0, -64, false},  {0x3F00, 0, 63, false},
      {0x007F, 127, 0, false}, {0x0080, -128, 0, false}, {0x8000, 0, 0, true},
  };
  for (const auto& c : cases) {
    const StrokeStep s = DecodeStrokeWord(c.word);
    EXPECT_EQ(s.dx, c.dx) << std::hex << c.word;
    EXPECT_EQ(s.dy, c.dy) << std::hex << c.word;
    EXPECT_EQ(s.draw, c.draw) << std::hex << c.word;
  }
}

// Compares the words themselves, so a record that draws the same shape by other strokes fails here
// even if its extent and end point still match.
TEST(StrokeFont, FixedRecordsWordForWord) {
  const struct {
    const char* name;
    const uint16_t* record;
    std::vector<uint16_t> words;
  } cases[] = {
      {"A", kStrokeGlyphTable['A'], {0xFA00, 0xFF01, 0x8002, 0x8101, 0x8600, 0x7D00, 0x80FC, 0x0308}},
      {"O", kStrokeGlyphTable['O'],
       {0x0001, 0x8002, 0xFF01, 0xFB00, 0xFFFF, 0x80FE, 0x81FF, 0x8500, 0x8101, 0x0007}},
      {"1", kStrokeGlyphTable['1'], {0x0001, 0x8002, 0x00FF, 0xF900, 0x81FF, 0x0607}},
      {"g", kStrokeGlyphTable['g'],
       {0x0201, 0x8002, 0xFF01, 0xFB00, 0x80FD, 0x81FF, 0x8200, 0x8101, 0x8003, 0x0004}},
      {"symbol 20", kStrokeGlyphTable[20], {0x800A, 0xFEFC, 0x8400, 0xFE04}},
      {"empty", kEmptyGlyph, {0x0008}},
      // One stroke across the whole advance, so that runs of underscores join.
      {"_", kStrokeGlyphTable['_'], {0x8008}},
  };
  for (const auto& c : cases) EXPECT_EQ(Words(c.record), c.words) << c.name;
}

TEST(StrokeFont, TablesShareOnlyTheEmptyGlyph) {
  // Keyed by address, not content: two separate records with equal words count as two.
  std::map<const uint16_t*, int> uses;
  for (const uint16_t* r : kStrokeGlyphTable) ++uses[r];
  for (const uint16_t* r : kAlternateGlyphTable) ++uses[r];
  // 160 entries, of which 11 in the main table and 5 in the alternate one are empty, leave 144
  // records of their own plus the shared empty one.
  EXPECT_EQ(uses.size(), 145u);
  EXPECT_EQ(uses[kEmptyGlyph], 16);

  for (int i = 0; i < 128; ++i) {
    const bool empty = i >= 22 && i <= 32;
    EXPECT_EQ(kStrokeGlyphTable[i] == kEmptyGlyph, empty) << "main " << i;
    if (!empty) {
      // The count covers both tables, so 1 also rules out a main record being reused by the
      // alternate table.
      EXPECT_EQ(uses[kStrokeGlyphTable[i]], 1) << "main " << i;
    }
  }
  for (int i = 0; i < 32; ++i) {
    const bool empty = i >= 27;
    EXPECT_EQ(kAlternateGlyphTable[i] == kEmptyGlyph, empty) << "alternate " << i;
    if (!empty) {
      EXPECT_EQ(uses[kAlternateGlyphTable[i]], 1) << "alternate " << i;
    }
  }

  // Every record is ended by the word 0 well within the bound, draws no
  // zero-length stroke and never follows a move with another move.
  for (const auto& [record, n] : uses) {
    const std::vector<uint16_t> words = Words(record);
    // Must stop the test here: with 64 words and no terminator, the next check would read beyond
    // what Words examined.
    ASSERT_LT(words.size(), kMaxWords);
    ASSERT_EQ(record[words.size()], 0);
    for (size_t k = 0; k < words.size(); ++k) {
      EXPECT_NE(words[k], 0x8000);
      if (k > 0) {
        // Bit 15 clear in both neighbours would mean two moves in a row.
        EXPECT_TRUE((words[k - 1] & 0x8000) || (words[k] & 0x8000)) << std::hex << words[k];
      }
    }
  }
}

// Bit 7 of the code is ignored: 200 is 0x48 + 0x80 and finds 'H'. The alternate flag matters only
// when the remaining code is below 32, so 0x84 gives alternate entry 4, but 'A' still comes from
// the main table.
TEST(StrokeFont, Lookup) {
  const struct {
    uint8_t c;
    bool alternate;
    const uint16_t* record;
  } cases[] = {
      {'H', false, kStrokeGlyphTable['H']},  {200, false, kStrokeGlyphTable['H']},
      {200, true, kStrokeGlyphTable['H']},   {4, false, kStrokeGlyphTable[4]},
      {4, true, kAlternateGlyphTable[4]},    {0x84, true, kAlternateGlyphTable[4]},
      {0x84, false, kStrokeGlyphTable[4]},   {0, true, kAlternateGlyphTable[0]},
      {26, true, kAlternateGlyphTable[26]},  {31, true, kEmptyGlyph},
      {32, true, kEmptyGlyph},               {'A', true, kStrokeGlyphTable['A']},
      {0xFF, true, kStrokeGlyphTable[127]},  {0x7F, false, kStrokeGlyphTable[127]},
  };
  // The code is widened to int for the message, as a uint8_t would print as a character.
  for (const auto& c : cases)
    EXPECT_EQ(LookupGlyph(c.c, c.alternate), c.record) << int{c.c} << " " << c.alternate;
}

// Glyph classes of the printable set: the drawn extent and the end point.
struct PrintableClass {
  const char* chars;
  Box box;
  // The default end is the usual advance of 8 columns, back on the baseline. Only a class that
  // ends elsewhere spells it out, as ',' and ';' do with 9.
  int x = 8, y = 0;
};

// Each code from 33 to 127 must stand in exactly one class; the test below fails on a repeat or a
// gap. Space is left out because its entry is the empty glyph.
const PrintableClass kPrintable[] = {
    {"ABCDEFGHJKLMNOPQRSTUVWXYZ023456789", {0, 4, -7, 0}},  // capitals and digits
    {"I1l", {1, 3, -7, 0}},                                  // narrow
    {"acemnorsuvwxz", {0, 4, -4, 0}},                        // x-height
    {"bdfhk", {0, 4, -7, 0}},                                // ascenders
    {"gpqy", {0, 4, -4, 2}},                                 // descenders
    {"t", {0, 4, -6, 0}},
    {"i", {1, 3, -6, 0}},
    {"j", {0, 4, -6, 2}},
    {"#%&/?@\\", {0, 4, -7, 0}},
    {"()[]{}", {1, 3, -7, 0}},
    {"!|", {2, 2, -7, 0}},
    {"'", {2, 2, -7, -5}},
    {"\"`", {1, 3, -7, -5}},
    {"^", {0, 4, -7, -5}},
    {"$", {0, 4, -6, 0}},
    {"<>", {0, 4, -6, 0}},
    {"*", {0, 4, -6, -2}},
    {"+", {0, 4, -5, -1}},
    {"=~", {0, 4, -4, -2}},
    {"-", {0, 4, -3, -3}},
    {":", {2, 2, -4, 0}},
    {".", {2, 2, -1, 0}},
    {",", {1, 2, -1, 1}, 9, 0},
    {";", {1, 2, -4, 1}, 9, 0},
    {"_", {0, 8, 0, 0}},
    {"\x7f", {0, 6, -7, 0}},  // spiral
};

// Symbols have no common advance, so each row gives its own end point.
struct SymbolCase {
  int entry;
  bool alternate;
  Box box;
  int x, y;
};

// Entry 20 of the main table shows how a row follows from its record: the pen draws to (10, 0),
// (6, -2), (6, 2) and back to (10, 0), hence x 0..10, y -2..2 and the end (10, 0).
const SymbolCase kSymbols[] = {
    // Codes 0..21 of the main table.
    {0, false, {0, 8, -3, 0}, 0, 0},     {1, false, {0, 8, -3, 0}, 0, 0},
    {2, false, {0, 8, -6, 0}, 8, -3},    {3, false, {0, 8, -6, 0}, 0, -3},
    {4, false, {0, 18, -6, 0}, 0, -3},   {5, false, {0, 8, -6, 0}, 0, -6},
    {6, false, {0, 8, -6, 0}, 8, -6},    {7, false, {0, 6, -6, 0}, 6, 0},
    {8, false, {0, 4, -6, 0}, 4, 0},     {9, false, {0, 6, -6, 0}, 0, -6},
    {10, false, {0, 6, -6, 0}, 0, 0},    {11, false, {0, 6, -6, 0}, 0, -3},
    {12, false, {0, 6, -6, 0}, 6, -3},   {13, false, {0, 6, -6, 0}, 6, -3},
    {14, false, {0, 6, -6, 0}, 3, 0},    {15, false, {0, 6, -6, 0}, 3, 0},
    {16, false, {0, 6, -6, 0}, 3, 0},    {17, false, {0, 6, -6, 0}, 6, 0},
    {18, false, {0, 10, -6, 0}, 10, -6}, {19, false, {0, 18, -6, 0}, 18, 0},
    {20, false, {0, 10, -2, 2}, 10, 0},  {21, false, {0, 10, -2, 2}, 0, 0},
    // The same symbols larger, from the alternate table.
    {0, true, {0, 12, -6, 0}, 0, 0},     {1, true, {0, 12, -6, 0}, 0, 0},
    {2, true, {0, 12, -8, 0}, 12, -4},   {3, true, {0, 12, -8, 0}, 0, -4},
    {4, true, {0, 26, -8, 0}, 0, -4},    {5, true, {0, 12, -8, 0}, 0, -8},
    {6, true, {0, 12, -8, 0}, 12, -8},   {7, true, {0, 8, -8, 0}, 8, 0},
    {8, true, {0, 6, -8, 0}, 6, 0},      {9, true, {0, 8, -8, 0}, 0, -8},
    {10, true, {0, 8, -8, 0}, 0, 0},     {11, true, {0, 8, -8, 0}, 0, -4},
    {12, true, {0, 8, -8, 0}, 8, -4},    {13, true, {0, 8, -8, 0}, 8, -4},
    {14, true, {0, 8, -8, 0}, 4, 0},     {15, true, {0, 8, -8, 0}, 4, 0},
    {16, true, {0, 8, -8, 0}, 4, 0},     {17, true, {0, 8, -8, 0}, 8, 0},
    {18, true, {0, 16, -8, 0}, 16, -8},  {19, true, {0, 24, -8, 0}, 24, 0},
    {20, true, {0, 12, -2, 2}, 12, 0},   {21, true, {0, 12, -2, 2}, 0, 0},
    // Mathematical signs: <=, >=, not equal, sigma, pi.
    {22, true, {0, 4, -6, -1}, 4, -6},   {23, true, {0, 4, -6, -1}, 0, -6},
    {24, true, {0, 6, -6, 0}, 1, 0},     {25, true, {0, 7, -6, 0}, 7, -5},
    {26, true, {0, 7, -6, 0}, 5, 0},
};

// Every one of the 160 entries, against the metrics of its class or symbol.
TEST(StrokeFont, EveryGlyphHasItsExtentAndEndPoint) {
  // An optional tells an entry nobody listed from one expected to draw nothing.
  std::optional<Trace> expected[160];  // main 0..127, then alternate 0..31
  auto expect = [&expected](int slot, Trace t) {
    // ASSERT leaves only the lambda, so after a repeat the first expectation stays and the test
    // goes on, already failed.
    ASSERT_FALSE(expected[slot].has_value()) << "listed twice: " << slot;
    expected[slot] = t;
  };
  // The empty glyph is the single word 0x0008: no stroke, but the pen still advances 8 columns.
  const Trace nothing{false, {0, 0, 0, 0}, 8, 0};
  for (int i = 22; i <= 32; ++i) expect(i, nothing);
  for (int i = 27; i < 32; ++i) expect(128 + i, nothing);
  for (const PrintableClass& c : kPrintable)
    for (const char* p = c.chars; *p; ++p) expect(static_cast<unsigned char>(*p), {true, c.box, c.x, c.y});
  for (const SymbolCase& c : kSymbols) expect((c.alternate ? 128 : 0) + c.entry, {true, c.box, c.x, c.y});

  for (int slot = 0; slot < 160; ++slot) {
    const bool alternate = slot >= 128;
    const int entry = alternate ? slot - 128 : slot;
    const std::string name = (alternate ? "alternate " : "code ") + std::to_string(entry);
    // Ends the test at the first gap, because the expectation is dereferenced below.
    ASSERT_TRUE(expected[slot].has_value()) << "not listed: " << name;
    const uint16_t* record = alternate ? kAlternateGlyphTable[entry] : kStrokeGlyphTable[entry];
    const Trace got = RunRecord(record);
    const Trace& want = *expected[slot];
    // Boxes are compared only when something was drawn; the end point counts in either case.
    EXPECT_TRUE(got.drew == want.drew && (!got.drew || got.box == want.box) && got.x == want.x &&
                got.y == want.y)
        << name << ": got " << Describe(got) << ", want " << Describe(want);
  }
}

// Code 127 starts at its outer corner, the origin, and winds inwards: axis-
// aligned strokes, all turning the same way, each shorter than the one
// parallel to it before.
TEST(StrokeFont, SpiralWindsInwards) {
  // One run of strokes from the origin, then the move to the advance.
  const std::vector<uint16_t> words = Words(kStrokeGlyphTable[127]);
  // Guards the use of back() below and leaves at least six strokes, enough for the length
  // comparison to run.
  ASSERT_GE(words.size(), 7u);
  std::vector<StrokeStep> strokes;
  for (size_t k = 0; k + 1 < words.size(); ++k) {
    strokes.push_back(DecodeStrokeWord(words[k]));
    ASSERT_TRUE(strokes.back().draw) << k;
  }
  EXPECT_FALSE(DecodeStrokeWord(words.back()).draw);
  int turn = 0;
  for (size_t k = 0; k < strokes.size(); ++k) {
    const StrokeStep& s = strokes[k];
    // Exactly one of the two is nonzero, which rejects diagonals and zero-length strokes alike.
    EXPECT_TRUE((s.dx == 0) != (s.dy == 0)) << k;
    if (k == 0) continue;
    // The sign of the cross product gives the direction of the turn, and 0 means no turn at all.
    // Going up by (0, -6) and then right by (6, 0) gives 0 * 0 - (-6) * 6 = 36, a positive turn.
    const int cross = strokes[k - 1].dx * s.dy - strokes[k - 1].dy * s.dx;
    ASSERT_NE(cross, 0) << k;
    // The first corner sets the direction that the later ones must keep.
    if (turn == 0) turn = cross > 0 ? 1 : -1;
    EXPECT_EQ(cross > 0 ? 1 : -1, turn) << k;
    // Stroke k runs parallel to stroke k - 2, and as one component is zero, |dx + dy| is the
    // length. Starting at 3 leaves strokes 0 and 2 uncompared, so these two may be equally long.
    if (k >= 3) {
      EXPECT_LT(std::abs(s.dx + s.dy), std::abs(strokes[k - 2].dx + strokes[k - 2].dy)) << k;
    }
  }
}

}  // namespace
}  // namespace vidi
