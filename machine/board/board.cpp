#include "board/board.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vidi {

namespace {

int32_t Signed(uint16_t word) { return static_cast<int16_t>(word); }

bool Inside(int32_t x, int32_t row) {
  return x >= 0 && x < kBoardSize && row >= 0 && row < kBoardSize;
}

// Pixels are stored in chunks of 1, 2, 4, 8 or 16 bytes: a segment of a row,
// n bytes, takes the widest chunk that it holds, one after another from its
// left end, the last one ending at its right end and overlapping the one
// before when n is not a multiple of the chunk. For exclusive-or the last two
// chunks are both read before either is written, so that the bytes of the
// overlap change once. The chunk is chosen once a rectangle, and once a run of
// a line's pixels, so that no segment has a loop of bytes.
using Chunk16 = uint8_t __attribute__((vector_size(16)));

template <typename Chunk> Chunk Load(const uint8_t* p) {
  Chunk c;
  std::memcpy(&c, p, sizeof c);
  return c;
}

template <typename Chunk> void Put(uint8_t* p, Chunk c) { std::memcpy(p, &c, sizeof c); }

// The chunk whose every byte is `value`.
template <typename Chunk> Chunk Spread(uint8_t value) {
  uint8_t bytes[sizeof(Chunk)];
  std::memset(bytes, value, sizeof bytes);
  return Load<Chunk>(bytes);
}

// Calls f.operator()<Chunk>() with the widest chunk that n >= 1 bytes hold.
template <typename F> void WithChunkFor(size_t n, F&& f) {
  if (n >= 16) {
    f.template operator()<Chunk16>();
  } else if (n >= 8) {
    f.template operator()<uint64_t>();
  } else if (n >= 4) {
    f.template operator()<uint32_t>();
  } else if (n >= 2) {
    f.template operator()<uint16_t>();
  } else {
    f.template operator()<uint8_t>();
  }
}

// The chunks at p and at q (p <= q <= p + sizeof(Chunk)), which may overlap.
template <typename Chunk, bool kXor> void PutTwo(uint8_t* p, uint8_t* q, Chunk v) {
  const Chunk atP = kXor ? Load<Chunk>(p) : v, atQ = kXor ? Load<Chunk>(q) : v;
  Put(p, kXor ? Chunk(atP ^ v) : v);
  Put(q, kXor ? Chunk(atQ ^ v) : v);
}

// n >= sizeof(Chunk) bytes from p set to the chunk v's byte, or exclusive-ored
// with it.
template <typename Chunk, bool kXor> void PutSegment(uint8_t* p, size_t n, Chunk v) {
  constexpr size_t kSize = sizeof(Chunk);
  const auto put = [v](uint8_t* at) { Put(at, kXor ? Chunk(Load<Chunk>(at) ^ v) : v); };
  uint8_t* const last = p + n - kSize;
  uint8_t* q = p;
  for (; q + 2 * kSize < last; q += 2 * kSize) {  // two a turn: the loop costs as much as a chunk
    put(q);
    put(q + kSize);
  }
  if (q + kSize < last) {
    put(q);
    q += kSize;
  }
  PutTwo<Chunk, kXor>(q, last, v);
}

// One segment of n >= 1 bytes, as a run of a line's pixels is stored.
template <bool kXor> void StoreSegment(uint8_t* p, size_t n, uint8_t value) {
  WithChunkFor(n, [&]<typename Chunk>() { PutSegment<Chunk, kXor>(p, n, Spread<Chunk>(value)); });
}

// Rows set by the library's memset, whose stores are the widest the processor
// has. GCC, knowing that a row is at most 1024 bytes, would put a string
// instruction in place of the call, which is slower here: it is kept from
// looking into the caller.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((noipa))
#endif
void SetRows(uint8_t* p, size_t rows, size_t n, uint8_t value) {
  for (uint8_t* const end = p + rows * Board::kRowStride; p != end; p += Board::kRowStride) std::memset(p, value, n);
}

// `rows` rows of n bytes from p, kRowStride bytes apart, set to `value` or
// exclusive-ored with it. Rows up to kMemsetRow bytes are stored here: each is
// a cache line or two of its own and a few stores, which cost less than a call
// (GCC is told not to put one, or a string instruction, in place of the
// loops).
constexpr size_t kMemsetRow = 128;

#if defined(__x86_64__) && defined(__GNUC__)
#define VIDI_WIDE_STORES 1
// Rows of 32 bytes and more in 32-byte stores, on a processor that has them
// (the build assumes only 16-byte ones): chunks one after another from the
// row's left end, the last one ending at its right end, as PutSegment lays
// them, so a row of 33 to 64 bytes is two stores, and one of 32 bytes one.
template <bool kXor> [[gnu::target("avx2"), gnu::always_inline]] inline void Put32(uint8_t* at, __m256i v) {
  __m256i* const to = reinterpret_cast<__m256i*>(at);
  _mm256_storeu_si256(to, kXor ? _mm256_xor_si256(_mm256_loadu_si256(to), v) : v);
}

template <bool kXor> [[gnu::target("avx2")]] void FillRows32(uint8_t* p, size_t rows, size_t n, uint8_t value) {
  const __m256i v = _mm256_set1_epi8(static_cast<char>(value));
  uint8_t* const end = p + rows * Board::kRowStride;
  if (n == 32) {  // each row in one store, as a 32-pixel box's rows; eight rows a turn, as a turn's count and branch
                  // cost as much as a store
    constexpr size_t kStride = Board::kRowStride, kTurn = 8;
    for (; rows >= kTurn; rows -= kTurn, p += kTurn * kStride)
      for (size_t k = 0; k < kTurn; ++k) Put32<kXor>(p + k * kStride, v);
    for (; p != end; p += kStride) Put32<kXor>(p, v);
    return;
  }
  const size_t last = n - 32;
  for (; p != end; p += Board::kRowStride) {
    size_t x = 0;
    for (; x + 32 < last; x += 32) Put32<kXor>(p + x, v);
    // The last two chunks, which may overlap, both read before either is written.
    __m256i* const a = reinterpret_cast<__m256i*>(p + x);
    __m256i* const b = reinterpret_cast<__m256i*>(p + last);
    const __m256i atA = kXor ? _mm256_xor_si256(_mm256_loadu_si256(a), v) : v;
    const __m256i atB = kXor ? _mm256_xor_si256(_mm256_loadu_si256(b), v) : v;
    _mm256_storeu_si256(a, atA);
    _mm256_storeu_si256(b, atB);
  }
}

const bool kHas32ByteStores = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// The rows in the widest chunk that n holds (WithChunkFor), 16 bytes at most.
template <bool kXor>
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif
void FillRowsInChunks(uint8_t* p, size_t rows, size_t n, uint8_t value) {
  uint8_t* const end = p + rows * Board::kRowStride;
  WithChunkFor(n, [&]<typename Chunk>() {
    const Chunk v = Spread<Chunk>(value);
    if (n > 2 * sizeof(Chunk)) {
      for (uint8_t* q = p; q != end; q += Board::kRowStride) PutSegment<Chunk, kXor>(q, n, v);
      return;
    }
    // Rows of one or two chunks, as most of a small rectangle's are.
    const size_t last = n - sizeof(Chunk);
    for (uint8_t* q = p; q != end; q += Board::kRowStride) PutTwo<Chunk, kXor>(q, q + last, v);
  });
}

template <bool kXor> void FillRows(uint8_t* p, size_t rows, size_t n, uint8_t value) {
  if (!kXor && n > kMemsetRow) {
    SetRows(p, rows, n, value);
    return;
  }
#ifdef VIDI_WIDE_STORES
  if (n >= 32 && kHas32ByteStores) {
    FillRows32<kXor>(p, rows, n, value);
    return;
  }
#endif
  FillRowsInChunks<kXor>(p, rows, n, value);
}

// A flat line whose rows hold runs of at least this many of its pixels, on
// average, is drawn a run at a time; a steeper one a pixel at a time, which
// costs less than a store of a few bytes whose width is chosen each time.
constexpr int32_t kRunsFrom = 4;

// Floor of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

}  // namespace

// ---- the command table -------------------------------------------------------

// Every command the board knows: its word, name and operand count, and what it
// does once its operands are in (`c` points to the command word, then the
// operands). A block command goes on to its pixel words by setting the phase;
// every other one is complete when its handler returns.
struct Board::CommandTable {
  using Words = const uint16_t*;
  struct Row {
    BoardCommandSpec spec;
    void (*run)(Board& b, Words c);
  };

  static constexpr Row kRows[] = {
      {{kBoardInit, "init", 0}, [](Board& b, Words) { b.ResetRegisters(); }},
      {{kBoardPoint, "point", 2}, [](Board& b, Words c) { b.Plot(Signed(c[1]), Signed(c[2]), b.colour_); }},
      {{kBoardLine, "line", 4},
       [](Board& b, Words c) { b.DrawLine(Signed(c[1]), Signed(c[2]), Signed(c[3]), Signed(c[4])); }},
      {{kBoardRectangle, "rectangle", 4},
       [](Board& b, Words c) { b.FillRectangle(Signed(c[1]), Signed(c[2]), Signed(c[3]), Signed(c[4])); }},
      {{kBoardColour, "colour", 1}, [](Board& b, Words c) { b.colour_ = static_cast<uint8_t>(c[1] & 0x0F); }},
      {{kBoardWriteMode, "write mode", 1}, [](Board& b, Words c) { b.mode_ = c[1]; }},
      {{kBoardReadBlock, "block read", 4},
       [](Board& b, Words c) {
         b.block_ = MakeBlock(Signed(c[1]), Signed(c[2]), Signed(c[3]), Signed(c[4]));
         b.offerWait_ = b.busyPolls_;
         b.phase_ = Phase::BlockOut;
       }},
      {{kBoardWriteBlock, "block write", 4},
       [](Board& b, Words c) {
         b.block_ = MakeBlock(Signed(c[1]), Signed(c[2]), Signed(c[3]), Signed(c[4]));
         b.phase_ = Phase::BlockIn;
       }},
      {{kBoardSolidLines, "solid lines", 1}, [](Board& b, Words) { b.pattern_.fill(0xFFFF); }},
      {{kBoardLinePattern, "line pattern", 16},
       [](Board& b, Words c) { std::copy(c + 1, c + 17, b.pattern_.begin()); }},
  };

  static_assert(
      [] {
        for (size_t i = 0; i < std::size(kRows); ++i) {
          if (kRows[i].spec.word >= kCommandKinds) return false;
          for (size_t j = 0; j < i; ++j)
            if (kRows[j].spec.word == kRows[i].spec.word) return false;
        }
        return true;
      }(),
      "every command word is below kCommandKinds and declared once");

  // The row of each command word below kCommandKinds, or -1.
  static constexpr std::array<int8_t, kCommandKinds> kRowOf = [] {
    std::array<int8_t, kCommandKinds> rowOf{};
    rowOf.fill(-1);
    for (size_t i = 0; i < std::size(kRows); ++i) rowOf[kRows[i].spec.word] = static_cast<int8_t>(i);
    return rowOf;
  }();

  static const Row* Find(uint16_t word) {
    if (word >= kCommandKinds || kRowOf[word] < 0) return nullptr;
    return &kRows[kRowOf[word]];
  }
};

const BoardCommandSpec* Board::FindCommand(uint16_t word) {
  const CommandTable::Row* row = CommandTable::Find(word);
  return row ? &row->spec : nullptr;
}

Board::Board()
    : pixels_(static_cast<size_t>(kBoardSize) * kRowStride, 0), picture_(static_cast<size_t>(kBoardSize) * kBoardSize, 0) {
  rowMark_.fill(kStored);
  ResetRegisters();
}

void Board::ResetRegisters() {
  colour_ = 15;
  mode_ = 0;
  pattern_.fill(0xFFFF);
}

// ---- marked rows -------------------------------------------------------------

void Board::StoreRow(int32_t row) const {
  SetRows(&pixels_[static_cast<size_t>(row) * kRowStride], 1, kBoardSize, rowMark_[row]);
  rowMark_[row] = kStored;
  --markedRows_;
}

void Board::StoreMarkedRows(int32_t lo, int32_t hi) const {
  for (int32_t row = std::max(lo, 0); row <= std::min(hi, kBoardSize - 1); ++row)
    if (rowMark_[row] != kStored) StoreRow(row);
}

void Board::MarkRows(int32_t lo, int32_t hi, uint8_t colour) {
  int32_t marked = 0;
  for (int32_t row = lo; row <= hi; ++row) {
    marked += rowMark_[row] == kStored;
    rowMark_[row] = colour;
  }
  markedRows_ += marked;
}

const std::vector<uint8_t>& Board::Picture() const {
  StoreRows(0, kBoardSize - 1);
  for (size_t row = 0; row < kBoardSize; ++row)
    std::memcpy(&picture_[row * kBoardSize], &pixels_[row * kRowStride], kBoardSize);
  return picture_;
}

const uint8_t* Board::RowPixels(int row) const {
  StoreRows(row, row);
  return &pixels_[static_cast<size_t>(row) * kRowStride];
}

// ---- picture ---------------------------------------------------------------

uint8_t Board::PixelAtRow(int x, int row) const {
  if (!Inside(x, row)) return 0;
  if (rowMark_[row] != kStored) return rowMark_[row];
  return pixels_[static_cast<size_t>(row) * kRowStride + x];
}

uint8_t Board::ScreenPixel(int x, int y) const { return PixelAtRow(x, kBoardSize - 1 - y); }

void Board::SetPixelAtRow(int x, int row, uint8_t value) {
  if (!Inside(x, row)) return;
  if (rowMark_[row] != kStored) StoreRow(row);
  pixels_[static_cast<size_t>(row) * kRowStride + x] = value & 0x0F;
}

void Board::SetScreenPixel(int x, int y, uint8_t value) {
  SetPixelAtRow(x, kBoardSize - 1 - y, value);
}

void Board::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
  rowMark_.fill(kStored);
  markedRows_ = 0;
}

void Board::PowerOn() {
  Clear();
  ResetRegisters();
  lowLatch_ = 0;
  busyPolls_ = 0;
  acceptWait_ = 0;
  offerWait_ = 0;
  stalled_ = false;
  phase_ = Phase::Idle;
  operandsWanted_ = 0;
  command_.clear();
  block_ = Block{};
  counters_ = BoardCounters{};
}

// The pixel with major coordinate a + k * step gets the minor coordinate nearest
// to the exact line, halves rounded up: floor(minorA + dMinor * k / L + 1/2).
// That value depends only on the exact point, not on which end the line starts
// from, so A->B and B->A set the same pixels; k = 0 and k = L give the ends.
//
// The drawer keeps the fraction as an error term instead of dividing for every
// pixel: with V(k) = 2 * dMinor * k + L, the minor offset is floor(V / 2L) and
// err = V mod 2L (0 <= err < 2L). Each step adds 2 * dMinor to V, so err moves by
// 2|dMinor| <= 2L and the offset by at most one. For a falling minor coordinate
// the term is kept mirrored, as 2L - 1 - err, so that both directions count it
// upwards and wrap at 2L.
void Board::DrawLine(int32_t x1, int32_t r1, int32_t x2, int32_t r2) {
  if (referenceDrawing_) {
    DrawLineReference(x1, r1, x2, r2);
    return;
  }
  const int32_t dx = x2 - x1;
  const int32_t dr = r2 - r1;
  const bool xMajor = std::abs(dx) >= std::abs(dr);
  const int32_t length = std::max(std::abs(dx), std::abs(dr));
  const int32_t majorStep = (xMajor ? dx : dr) < 0 ? -1 : 1;
  const int32_t dMinor = xMajor ? dr : dx;
  const int32_t minorStep = dMinor < 0 ? -1 : 1;
  const bool solid = std::all_of(pattern_.begin(), pattern_.end(), [](uint16_t w) { return w == 0xFFFF; });
  StoreRows(std::min(r1, r2), std::max(r1, r2));

  // Both ends on the screen: so is every pixel between them.
  if (solid && Inside(x1, r1) && Inside(x2, r2)) {
    if (xMajor && length >= kRunsFrom * std::abs(dMinor)) {
      XorMode() ? DrawFlatLineRuns<true>(x1, r1, majorStep, length, dMinor)
                : DrawFlatLineRuns<false>(x1, r1, majorStep, length, dMinor);
      counters_.pixelsWritten += static_cast<uint64_t>(length) + 1;
      return;
    }
    const int32_t majorStride = majorStep * (xMajor ? 1 : kRowStride);
    if (xMajor) {
      XorMode() ? DrawSolidLineOnScreen<true, true>(x1, r1, majorStride, length, dMinor)
                : DrawSolidLineOnScreen<false, true>(x1, r1, majorStride, length, dMinor);
    } else {
      XorMode() ? DrawSolidLineOnScreen<true, false>(x1, r1, majorStride, length, dMinor)
                : DrawSolidLineOnScreen<false, false>(x1, r1, majorStride, length, dMinor);
    }
    counters_.pixelsWritten += static_cast<uint64_t>(length) + 1;
    return;
  }

  // Otherwise only the steps whose major coordinate lies on the screen are
  // walked; the error term of the first one takes one division.
  const int32_t majorA = xMajor ? x1 : r1;
  const int32_t minorA = xMajor ? r1 : x1;
  int32_t kLo = 0, kHi = length;
  if (majorStep > 0) {
    kLo = std::max(kLo, -majorA);
    kHi = std::min(kHi, kBoardSize - 1 - majorA);
  } else {
    kLo = std::max(kLo, majorA - (kBoardSize - 1));
    kHi = std::min(kHi, majorA);
  }
  if (kLo > kHi) return;
  const int64_t twoL = 2 * static_cast<int64_t>(std::max(length, 1));
  const int64_t v = 2 * static_cast<int64_t>(dMinor) * kLo + length;
  const int64_t offset = FloorDiv(v, twoL);
  const int64_t rest = v - offset * twoL;
  int64_t err = dMinor < 0 ? twoL - 1 - rest : rest;
  const int64_t step = 2 * static_cast<int64_t>(std::abs(dMinor));
  int32_t major = majorA + majorStep * kLo;
  int32_t minor = minorA + static_cast<int32_t>(offset);
  const bool xorMode = XorMode();
  for (int32_t k = kLo;; ++k) {
    const bool drawn = solid || ((pattern_[static_cast<size_t>((k / 16) % 16)] >> (15 - k % 16)) & 1) != 0;
    if (drawn && minor >= 0 && minor < kBoardSize) {
      const int32_t x = xMajor ? major : minor;
      const int32_t row = xMajor ? minor : major;
      uint8_t& p = pixels_[static_cast<size_t>(row) * kRowStride + x];
      p = xorMode ? static_cast<uint8_t>(p ^ colour_) : colour_;
      ++counters_.pixelsWritten;
    }
    if (k == kHi) break;
    major += majorStep;
    err += step;
    if (err >= twoL) {
      err -= twoL;
      minor += minorStep;
    }
  }
}

// The solid line from (x1, r1), every pixel on the screen, walked with an
// index into the picture. Each pixel's minor offset is worked out on its own,
// not from the one before, so that the pixels need not wait for each other:
// with bias = |dMinor| for a falling minor coordinate (else 0), the offset is
// floor(N(k) / 2L) - bias for N(k) = 2 * dMinor * k + L + 2 * bias * L, which
// is never negative and below 2^21 on the screen. For m = ceil(2^40 / 2L),
// floor(N / 2L) = (N * m) >> 40 exactly: N * m exceeds N * 2^40 / 2L by less
// than 2^-19 * 2^40, and the fraction of N / 2L is at most 1 - 1 / 2L, with
// 1 / 2L above 2^-11. N(k) * m grows by 2 * dMinor * m a step.
template <bool kXor, bool kXMajor>
void Board::DrawSolidLineOnScreen(int32_t x1, int32_t r1, int32_t majorStride, int32_t length, int32_t dMinor) {
  // A flat line's rows are rowStride_ apart: read from the board, not written
  // as the constant, the distance is multiplied in one instruction, not the
  // four shifts and adds the compiler makes of 1088.
  const int64_t minorStride = kXMajor ? static_cast<int64_t>(rowStride_) : 1;
  constexpr int kShift = 40;
  const uint8_t colour = colour_;
  uint8_t* const pixels = pixels_.data();
  const int64_t twoL = 2 * static_cast<int64_t>(std::max(length, 1));
  const int64_t m = ((int64_t{1} << kShift) + twoL - 1) / twoL;
  const int64_t bias = dMinor < 0 ? -static_cast<int64_t>(dMinor) : 0;
  const int64_t stepScaled = 2 * static_cast<int64_t>(dMinor) * m;
  int64_t scaled = (length + 2 * bias * length) * m;  // N(0) * m
  int64_t at = static_cast<int64_t>(r1) * kRowStride + x1 - bias * minorStride;
  // Four pixels a turn of the loop: its count and branch cost as much as a
  // pixel's own work when the pixels share their cache lines.
#pragma GCC unroll 4
  for (int32_t k = 0; k <= length; ++k) {
    uint8_t& p = pixels[at + (scaled >> kShift) * minorStride];
    p = kXor ? static_cast<uint8_t>(p ^ colour) : colour;
    at += majorStride;
    scaled += stepScaled;
  }
}

// The solid flat line from (x1, r1), every pixel on the screen, drawn a run
// of pixels at a time, the pixels it has in one row, each run stored as one
// segment. With d = |dr| > 0 the run of the j-th row on (j >= 1) starts at the
// step k whose offset floor((2 dr k + L) / 2L) first reaches j for a rising
// row, ceil(L (2j - 1) / 2d), or first falls to -j for a falling one,
// floor(L (2j - 1) / 2d) + 1: both floor(N / 2d) for N = L (2j - 1) + 2d, less
// one for a rising row. N grows by 2L a row, so the start steps on by L / d
// and its remainder without a division.
template <bool kXor>
void Board::DrawFlatLineRuns(int32_t x1, int32_t r1, int32_t xStep, int32_t length, int32_t dr) {
  const int32_t d = std::abs(dr);
  const ptrdiff_t rowStep = dr < 0 ? -static_cast<ptrdiff_t>(kRowStride) : static_cast<ptrdiff_t>(kRowStride);
  const uint8_t colour = colour_;
  uint8_t* row = pixels_.data() + static_cast<size_t>(r1) * kRowStride;
  const auto run = [&](int32_t from, int32_t to) {  // steps from .. to - 1, on `row`
    const int32_t x = xStep > 0 ? x1 + from : x1 - (to - 1);
    StoreSegment<kXor>(row + x, static_cast<size_t>(to - from), colour);
  };
  int32_t from = 0;
  if (d > 0) {
    const int32_t twoD = 2 * d;
    const int32_t first = length + twoD - (dr > 0 ? 1 : 0);
    int32_t next = first / twoD, rest = first % twoD;
    const int32_t whole = length / d, part = 2 * (length % d);
    for (int32_t j = 0; j < d; ++j) {
      run(from, next);
      from = next;
      next += whole;
      rest += part;
      if (rest >= twoD) {
        rest -= twoD;
        ++next;
      }
      row += rowStep;
    }
  }
  run(from, length + 1);
}

void Board::FillRectangle(int32_t x1, int32_t r1, int32_t x2, int32_t r2) {
  if (referenceDrawing_) {
    FillRectangleReference(x1, r1, x2, r2);
    return;
  }
  const int32_t xLo = std::max(std::min(x1, x2), 0);
  const int32_t xHi = std::min(std::max(x1, x2), kBoardSize - 1);
  const int32_t rLo = std::max(std::min(r1, r2), 0);
  const int32_t rHi = std::min(std::max(r1, r2), kBoardSize - 1);
  if (xLo > xHi || rLo > rHi) return;
  const size_t width = static_cast<size_t>(xHi - xLo + 1);
  const size_t rows = static_cast<size_t>(rHi - rLo + 1);
  uint8_t* first = &pixels_[static_cast<size_t>(rLo) * kRowStride + xLo];
  const uint8_t colour = colour_;
  if (width == kBoardSize && !XorMode()) {
    MarkRows(rLo, rHi, colour);
    counters_.pixelsWritten += static_cast<uint64_t>(width) * rows;
    return;
  }
  StoreRows(rLo, rHi);
  XorMode() ? FillRows<true>(first, rows, width, colour) : FillRows<false>(first, rows, width, colour);
  counters_.pixelsWritten += static_cast<uint64_t>(width) * rows;
}

// ---- the reference drawers -------------------------------------------------

// Each pixel of the line from the formula itself, one division per pixel.
void Board::DrawLineReference(int32_t x1, int32_t r1, int32_t x2, int32_t r2) {
  const int32_t dx = x2 - x1;
  const int32_t dr = r2 - r1;
  const bool xMajor = std::abs(dx) >= std::abs(dr);
  const int64_t length = std::max(std::abs(dx), std::abs(dr));
  const int32_t majorA = xMajor ? x1 : r1;
  const int32_t minorA = xMajor ? r1 : x1;
  const int32_t majorStep = (xMajor ? dx : dr) < 0 ? -1 : 1;
  const int64_t dMinor = xMajor ? dr : dx;
  for (int64_t k = 0; k <= length; ++k) {
    const uint16_t patternWord = pattern_[static_cast<size_t>((k / 16) % 16)];
    if (((patternWord >> (15 - k % 16)) & 1) == 0) continue;
    const int32_t major = majorA + majorStep * static_cast<int32_t>(k);
    const int32_t minor =
        length == 0 ? minorA
                    : static_cast<int32_t>(FloorDiv(2 * minorA * length + 2 * dMinor * k + length,
                                                    2 * length));
    if (xMajor) {
      Plot(major, minor, colour_);
    } else {
      Plot(minor, major, colour_);
    }
  }
}

// Each pixel of the rectangle on its own.
void Board::FillRectangleReference(int32_t x1, int32_t r1, int32_t x2, int32_t r2) {
  const int32_t xLo = std::max(std::min(x1, x2), 0);
  const int32_t xHi = std::min(std::max(x1, x2), kBoardSize - 1);
  const int32_t rLo = std::max(std::min(r1, r2), 0);
  const int32_t rHi = std::min(std::max(r1, r2), kBoardSize - 1);
  for (int32_t row = rLo; row <= rHi; ++row)
    for (int32_t x = xLo; x <= xHi; ++x) Plot(x, row, colour_);
}

Board::Block Board::MakeBlock(int32_t x1, int32_t r1, int32_t x2, int32_t r2) {
  Block b;
  b.xLo = std::min(x1, x2);
  b.row = r1;
  b.rowStep = r2 < r1 ? -1 : 1;
  b.width = static_cast<uint64_t>(std::abs(x2 - x1)) + 1;
  const uint64_t height = static_cast<uint64_t>(std::abs(r2 - r1)) + 1;
  b.count = b.width * height;
  return b;
}

// ---- ports -----------------------------------------------------------------

uint8_t Board::Status() {
  if (stalled_) return kStatusNoWordWaiting;
  uint8_t status = 0;
  if (acceptWait_ == 0) {
    status |= kStatusAcceptsWord;
  } else {
    --acceptWait_;
  }
  if (phase_ != Phase::BlockOut) {
    status |= kStatusNoWordWaiting;
  } else if (offerWait_ > 0) {
    --offerWait_;
    status |= kStatusNoWordWaiting;
  }
  return status;
}

uint8_t Board::ReadOther(uint16_t offset) {
  switch (offset) {
    case kControlOffset:
      return Status();
    case kDataLowOffset:
      if (stalled_ || phase_ != Phase::BlockOut) return kNothingToRead;
      return static_cast<uint8_t>(CurrentReadWord() & 0xFF);
    case kDataHighOffset: {
      if (stalled_ || phase_ != Phase::BlockOut) {
        ++counters_.readsNotOffered;
        return kNothingToRead;
      }
      if (offerWait_ > 0) ++counters_.readsNotOffered;
      const uint8_t high = static_cast<uint8_t>(CurrentReadWord() >> 8);
      ConsumeReadWord();
      return high;
    }
    default:
      ++counters_.strayPortAccesses;
      return kNothingToRead;
  }
}

void Board::WriteOther(uint16_t offset, uint8_t value) {
  switch (offset) {
    case kDataLowOffset:
      lowLatch_ = value;
      return;
    case kDataHighOffset: {
      if (stalled_) {
        ++counters_.wordsDroppedStalled;
        return;
      }
      if (acceptWait_ > 0) ++counters_.writesWhileBusy;
      acceptWait_ = busyPolls_;
      DecodeWord(static_cast<uint16_t>((value << 8) | lowLatch_));
      return;
    }
    case kControlOffset:
      if (value != kResetByte) {
        ++counters_.ignoredControlWrites;
        return;
      }
      ++counters_.resets;
      counters_.readWordsAbandoned += PendingReadWords();
      DropCommand();
      lowLatch_ = 0;
      acceptWait_ = busyPolls_;
      return;
    default:
      ++counters_.strayPortAccesses;
      return;
  }
}

void Board::SetBusyPolls(uint32_t n) {
  busyPolls_ = n;
  acceptWait_ = n;
  offerWait_ = n;
}

void Board::SetStalled(bool stalled) { stalled_ = stalled; }

void Board::SetCommandObserver(std::function<void(const std::vector<uint16_t>&)> observer) {
  observer_ = std::move(observer);
}

bool Board::DecoderIdle() const { return phase_ == Phase::Idle; }

uint64_t Board::PendingReadWords() const {
  return phase_ == Phase::BlockOut ? block_.count - block_.next : 0;
}

// ---- command decoder -------------------------------------------------------

void Board::DecodeOtherWord(uint16_t word) {
  if (phase_ == Phase::BlockOut) {
    // The host moved on before reading the whole block: the rest is dropped and
    // the word starts a new command.
    counters_.readWordsAbandoned += PendingReadWords();
    DropCommand();
  }
  switch (phase_) {
    case Phase::Idle:
      StartCommand(word);
      return;
    case Phase::Operands:
      command_.push_back(word);
      if (command_.size() == operandsWanted_ + 1) Execute();
      return;
    case Phase::BlockIn:
      command_.push_back(word);
      Plot(block_.X(), block_.row, static_cast<uint8_t>(word & 0x0F));
      block_.Advance();
      if (block_.next == block_.count) Complete();
      return;
    case Phase::BlockOut:
      return;  // not reached: handled above
  }
}

void Board::StartCommand(uint16_t word) {
  if (word < kCommandKinds) ++counters_.commands[word];
  command_.assign(1, word);
  const CommandTable::Row* row = CommandTable::Find(word);
  if (row == nullptr) {
    ++counters_.unknownCommands;
    Complete();
    return;
  }
  operandsWanted_ = static_cast<size_t>(row->spec.operands);
  if (operandsWanted_ == 0) {
    Execute();
  } else {
    phase_ = Phase::Operands;
  }
}

void Board::Execute() {
  CommandTable::Find(command_[0])->run(*this, command_.data());
  if (phase_ != Phase::BlockIn && phase_ != Phase::BlockOut) Complete();
}

// What the words of a whole command, given one by one to an idle decoder
// with no wait between them, would do: false, and nothing done, where they
// are not one command the board knows, with all its operands. The words are
// kept in command_ only for a block that follows and for the observer.
bool Board::TakeCommand(const uint16_t* words, size_t n) {
  const CommandTable::Row* row = CommandTable::Find(words[0]);
  if (row == nullptr || static_cast<size_t>(row->spec.operands) + 1 != n) return false;
  counters_.wordsReceived += n;
  ++counters_.commands[words[0]];
  lowLatch_ = static_cast<uint8_t>(words[n - 1]);
  operandsWanted_ = n - 1;
  row->run(*this, words);
  if (phase_ == Phase::Idle && !observer_) return true;  // command_ is empty at an idle decoder, and stays so
  command_.assign(words, words + n);
  if (phase_ == Phase::Idle) Complete();
  return true;
}

// Kept out of TakeWordsAtOnce, so that a whole command's path there saves no
// registers for this loop.
[[gnu::noinline]] size_t Board::TakeWordsOneByOne(const uint16_t* words, size_t n) {
  size_t taken = 0;
  while (taken < n && TakeWordAtOnce(words[taken])) ++taken;
  return taken;
}

void Board::Complete() {
  phase_ = Phase::Idle;
  if (observer_) observer_(command_);
  command_.clear();  // keeps its capacity for the next command
}

void Board::DropCommand() {
  phase_ = Phase::Idle;
  command_.clear();
}

uint16_t Board::CurrentReadWord() const {
  return PixelAtRow(block_.X(), block_.row);
}

void Board::ConsumeReadWord() {
  command_.push_back(CurrentReadWord());
  ++counters_.wordsDelivered;
  offerWait_ = busyPolls_;
  block_.Advance();
  if (block_.next == block_.count) Complete();
}

std::string FormatCounters(const BoardCounters& c) {
  const auto n = [](uint64_t v) { return std::to_string(v); };
  std::string text = "board: " + n(c.wordsReceived) + " words received, " + n(c.wordsDelivered) + " delivered, " +
                     n(c.pixelsWritten) + " pixels written, " + n(c.resets) + " resets\n";
  std::string kinds;
  for (size_t w = 0; w < c.commands.size(); ++w)
    if (c.commands[w] != 0) kinds += " " + n(w) + ":" + n(c.commands[w]);
  text += "board: commands by word" + (kinds.empty() ? std::string(" none") : kinds) + "; " + n(c.unknownCommands) +
          " unknown\n";
  if (c.writesWhileBusy + c.readsNotOffered + c.wordsDroppedStalled + c.readWordsAbandoned != 0)
    text += "board: protocol slips: " + n(c.writesWhileBusy) + " writes while busy, " + n(c.readsNotOffered) +
            " reads not offered, " + n(c.wordsDroppedStalled) + " words dropped, " + n(c.readWordsAbandoned) +
            " read words abandoned\n";
  return text;
}

}  // namespace vidi
