// The board's fast line and rectangle routines against the plain per-pixel
// ones they replaced: the same seeded stream of random commands goes to two
// boards, one drawing with the reference routines, and their pictures and
// pixel counts must agree. The stream mixes every write mode, colours, solid
// and random line patterns, and coordinates on the screen, around each of its
// edges and across the whole 16-bit range, so every clipping case is drawn.
// Flat lines long enough to be drawn a row's run at a time, and rectangles of
// every width, narrow to wider than the screen, are drawn often.
// Rectangles of whole rows, which the fast board keeps as marks of their
// colour, are drawn often, and small blocks are written over them and read
// back from both boards, which must deliver the same words. The fast board
// takes each command's words in one call, as the bus gives them to it.
//
// VIDI_ORACLE_PRIMITIVES sets how many commands are drawn: millions in an
// optimised build, fewer in the sanitizer and coverage builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "support/e2e.h"

#ifndef VIDI_ORACLE_PRIMITIVES
#define VIDI_ORACLE_PRIMITIVES 50000
#endif

namespace vidi {
namespace {

constexpr int kBatch = 1000;  // commands between two comparisons of the pictures
constexpr uint32_t kSeed = 20240612;

// A seeded source whose mapping to a range is our own, so that every standard
// library gives the same stream.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  int Below(int n) { return static_cast<int>(engine_() % static_cast<uint32_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  uint16_t Word() { return static_cast<uint16_t>(engine_()); }

 private:
  std::mt19937 engine_;
};

// A coordinate: mostly on the screen, often just around one of its edges,
// sometimes anywhere in 16 bits.
int Coordinate(Random& r) {
  switch (r.Below(8)) {
    case 0: return r.Between(-48, 47);                                  // around 0
    case 1: return r.Between(kBoardSize - 48, kBoardSize + 47);         // around 1023
    case 2: return static_cast<int16_t>(r.Word());                      // anywhere
    default: return r.Below(kBoardSize);
  }
}

// A second point near, far from or anywhere around the first.
int Near(Random& r, int a) {
  switch (r.Below(16)) {
    case 0: return static_cast<int16_t>(r.Word());
    case 1:
    case 2:
    case 3: return a + r.Between(-1100, 1100);
    default: return a + r.Between(-40, 40);
  }
}

// One random command as its words.
std::vector<int> Command(Random& r) {
  const int kind = r.Below(100);
  if (kind < 3) return {kBoardWriteMode, r.Below(8) == 0 ? r.Word() : r.Below(4)};
  if (kind < 8) return {kBoardColour, r.Below(16)};
  if (kind < 9) return {kBoardSolidLines, r.Word()};
  if (kind < 10) return {kBoardInit};
  if (kind < 12) {
    std::vector<int> pattern = {kBoardLinePattern};
    const bool sparse = r.Below(2) == 0;
    for (int i = 0; i < 16; ++i) pattern.push_back(sparse ? 1 << r.Below(16) : r.Word());
    return pattern;
  }
  const int x1 = Coordinate(r), r1 = Coordinate(r);
  const int x2 = Near(r, x1), r2 = Near(r, r1);
  if (kind < 14) {  // whole rows, from a side on or past the left edge to one on or past the right
    const int left = -r.Below(3), right = kBoardSize - 1 + r.Below(3);
    return {kBoardRectangle, r.Below(2) ? left : right, r1, r.Below(2) ? right : left, Near(r, r1)};
  }
  if (kind < 16) {  // a small block read or written, its corners in any order
    const int x2b = x1 + r.Between(-6, 6), r2b = r1 + r.Between(-6, 6);
    if (r.Below(2) == 0) return {kBoardReadBlock, x1, r1, x2b, r2b};
    std::vector<int> block = {kBoardWriteBlock, x1, r1, x2b, r2b};
    const int count = (std::abs(x2b - x1) + 1) * (std::abs(r2b - r1) + 1);
    for (int i = 0; i < count; ++i) block.push_back(r.Below(4) == 0 ? r.Word() : r.Below(16));
    return block;
  }
  if (kind < 66) return {kBoardLine, x1, r1, x2, r2};
  if (kind < 70) return {kBoardLine, x1, r1, x1 + r.Between(-1100, 1100), r1 + r.Between(-40, 40)};  // flat, long runs
  if (kind < 72) return {kBoardLine, x1, r1, x1, r1};  // a single point
  if (kind < 75) return {kBoardLine, x1, r1, x2, r1};  // axis-parallel
  if (kind < 78) return {kBoardLine, x1, r1, x1, r2};
  if (kind < 80) {
    const int d = r.Between(-300, 300);
    return {kBoardLine, x1, r1, x1 + d, r1 + (r.Below(2) ? d : -d)};  // diagonal
  }
  // Rectangles: mostly small, some whose sides lie on or just past the screen's
  // edges (whole rows included), a few of any size.
  if (r.Below(20) == 0) {
    const int edges[] = {-3, -1, 0, 1, 2, kBoardSize - 3, kBoardSize - 2, kBoardSize - 1, kBoardSize, kBoardSize + 5};
    auto edge = [&] { return r.Below(3) == 0 ? r.Below(kBoardSize) : edges[r.Below(10)]; };
    const int xa = edge(), ra = edge();
    return {kBoardRectangle, xa, ra, edge(), r.Below(8) == 0 ? edge() : ra + r.Between(-70, 70)};
  }
  if (r.Below(10) == 0) return {kBoardRectangle, x1, r1, x1 + r.Between(-1100, 1100), r1 + r.Between(-6, 6)};  // wide
  if (r.Below(200) == 0) return {kBoardRectangle, x1, r1, x2, r2};
  return {kBoardRectangle, x1, r1, x1 + r.Between(-70, 70), r1 + r.Between(-70, 70)};
}

void Send(Board& board, const std::vector<int>& words) {
  for (int w : words) {
    board.Write(kDataLowOffset, static_cast<uint8_t>(w & 0xFF));
    board.Write(kDataHighOffset, static_cast<uint8_t>((w >> 8) & 0xFF));
  }
}

// The words as the bus gives them to our board when nothing watches it: the
// command's own words in one call, a block's pixel words in another.
void SendAtOnce(Board& board, const std::vector<int>& words) {
  const std::vector<uint16_t> w(words.begin(), words.end());
  const BoardCommandSpec* spec = Board::FindCommand(w[0]);
  const size_t head = spec ? std::min(w.size(), static_cast<size_t>(spec->operands) + 1) : w.size();
  size_t taken = board.TakeWordsAtOnce(w.data(), head);
  if (taken == head) taken += board.TakeWordsAtOnce(w.data() + head, w.size() - head);
  EXPECT_EQ(taken, w.size()) << "a board without waits takes every word of a command at once";
}

// The words a block read delivers, read to its end.
std::vector<uint16_t> ReadBack(Board& board) {
  std::vector<uint16_t> words;
  while (board.PendingReadWords() != 0) {
    const uint8_t low = board.Read(kDataLowOffset);
    words.push_back(static_cast<uint16_t>(board.Read(kDataHighOffset) << 8 | low));
  }
  return words;
}

// Some batches start from a cleared picture: rows marked by fills before must
// then show 0.
void StartBatch(int batch, Board& fast, Board& reference) {
  if (batch % 8 != 5) return;
  fast.Clear();
  reference.Clear();
}

// Sends a command to both boards; false when they deliver different words.
bool SendToBoth(Board& fast, Board& reference, const std::vector<int>& words) {
  SendAtOnce(fast, words);
  Send(reference, words);
  return ReadBack(fast) == ReadBack(reference);
}

std::string Describe(const std::vector<int>& words) {
  std::string text;
  for (int w : words) text += (text.empty() ? "" : " ") + std::to_string(static_cast<int16_t>(w));
  return text;
}

uint64_t Checksum(const Board& board) {
  uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a over the picture and the pixel count
  for (uint8_t p : board.Picture()) hash = (hash ^ p) * 0x100000001b3u;
  return hash ^ board.Counters().pixelsWritten;
}

bool Same(const Board& a, const Board& b) {
  return a.Counters().pixelsWritten == b.Counters().pixelsWritten &&
         std::memcmp(a.Picture().data(), b.Picture().data(), a.Picture().size()) == 0;
}

// Names the first command of batch `failed` after which the two boards differ,
// by drawing the stream again and comparing after every command of that batch.
std::string FirstDifferingCommand(int failed) {
  Board fast, reference;
  reference.SetReferenceDrawing(true);
  for (int batch = 0; batch <= failed; ++batch) {
    Random r(kSeed + static_cast<uint32_t>(batch));
    StartBatch(batch, fast, reference);
    for (int i = 0; i < kBatch; ++i) {
      const std::vector<int> words = Command(r);
      const bool sameRead = SendToBoth(fast, reference, words);
      if (batch == failed && (!sameRead || !Same(fast, reference)))
        return "command " + std::to_string(batch * kBatch + i) + ": " + Describe(words) + " (colour " +
               std::to_string(reference.Colour()) + ", mode " + std::to_string(reference.WriteMode()) + ")";
    }
  }
  return "no single command differs";
}

TEST(BoardOracle, FastLinesAndRectanglesDrawWhatThePerPixelRoutinesDraw) {
  Board fast, reference;
  reference.SetReferenceDrawing(true);
  const int batches = (VIDI_ORACLE_PRIMITIVES + kBatch - 1) / kBatch;
  for (int batch = 0; batch < batches; ++batch) {
    Random r(kSeed + static_cast<uint32_t>(batch));
    StartBatch(batch, fast, reference);
    bool sameReads = true;
    for (int i = 0; i < kBatch; ++i) sameReads = SendToBoth(fast, reference, Command(r)) && sameReads;
    if (!sameReads || !Same(fast, reference)) {
      ADD_FAILURE() << "the boards differ in batch " << batch << "; " << FirstDifferingCommand(batch);
      return;
    }
  }
  EXPECT_EQ(Checksum(fast), Checksum(reference));
  EXPECT_TRUE(fast.DecoderIdle());
  EXPECT_EQ(fast.Counters().unknownCommands, 0u);
  // The stream drew: most of the picture was written at some time.
  EXPECT_GT(fast.Counters().pixelsWritten, static_cast<uint64_t>(batches) * kBatch * 10);
  ::testing::Test::RecordProperty("commands", batches * kBatch);
  ::testing::Test::RecordProperty("checksum", std::to_string(Checksum(fast)));
}

}  // namespace
}  // namespace vidi
