#include "overlay/bitmap.h"

#include "controller/commands.h"
#include "controller/link.h"
#include "driver/arith.h"
#include "driver/memory.h"
#include "geometry/lines.h"
#include "geometry/view.h"

namespace vidi {

namespace {

constexpr uint16_t kRasterRowBytes = 80;

// A transform clears 2 * (((P / 8) + 1) / 2 + 1) bytes, P = (W + 8) * (H + 8).
// Below this P the clear neither wraps in 16 bits nor reaches the FlipArea, and
// the destination and the row-flipped copy both fit in their areas.
constexpr uint32_t kTransformAreaLimit = 65528;
constexpr uint32_t kScratchBytes = kFlipAreaOffset;  // the destination's area

// Stride of a row of w pixels (w >= 1): ((w - 1) / 8) + 1.
uint16_t StrideOf(uint32_t w) { return static_cast<uint16_t>((w - 1) / 8 + 1); }

// Screen pixels of a logical overhang d: 0 unless d is positive, else ZT[d + z - 1],
// d itself at zoom 1 and d / z rounded up otherwise.
int16_t Overhang(Driver& d, int16_t diff) {
  if (diff <= 0) return 0;
  return ZoomLookup(d, static_cast<uint16_t>(static_cast<uint16_t>(diff) + d.state.zoom - 1u));
}

// origin + ZT[q] for q >= 0, origin - ZT[-q] otherwise: the offset's screen
// distance truncated toward zero.
int16_t ScreenOffset(Driver& d, int16_t origin, int16_t q) {
  if (q >= 0) return Add16(origin, ZoomLookup(d, static_cast<uint16_t>(q)));
  return Sub16(origin, ZoomLookup(d, static_cast<uint16_t>(Neg16(q))));
}

// Whether any of the n bytes from p lies in the first `span` bytes of the WorkBuffer.
bool LiesInWorkBuffer(const DriverState& s, FarPtr p, uint32_t n, uint32_t span) {
  const uint32_t start = Linear(s.workBuffer);
  for (uint32_t i = 0; i < n; ++i)
    if (((Linear(Advance(p, static_cast<uint16_t>(i))) - start) & 0xFFFFFu) < span) return true;
  return false;
}

// Builds the drawn bitmap for orientation c (not 0) in the WorkBuffer and points
// `bits` at it. Returns false, writing nothing, when there is no WorkBuffer or
// the stored size is outside what the buffer areas hold (a width or height
// below 1, or P at or above kTransformAreaLimit). The transform writes only the
// buffer's first 16384 bytes; a stored bitmap that lies there is first moved
// to the buffer's last 8192 bytes, so it is read whole before it is overwritten
// and the result is the same as from anywhere else.
bool TransformBitmap(Driver& d, FarPtr& bits, int16_t widthMinus1, int16_t heightMinus1, uint8_t c) {
  DriverState& s = d.state;
  HostMemory& m = d.platform.memory;
  if (s.workBuffer.segment == 0 || widthMinus1 < 0 || heightMinus1 < 0) return false;
  const uint32_t w = static_cast<uint32_t>(widthMinus1) + 1;
  const uint32_t h = static_cast<uint32_t>(heightMinus1) + 1;
  const uint32_t p = (w + 8) * (h + 8);
  if (p >= kTransformAreaLimit) return false;
  const uint16_t sw = StrideOf(w);
  const uint16_t sh = StrideOf(h);

  // Below the area limit both the stored bitmap and the cleared destination fit
  // in the 8192 bytes before the FlipArea.
  const uint32_t sourceBytes = h * sw;
  const uint16_t q = static_cast<uint16_t>(p / 8);
  const uint32_t destBytes = 2u * ((q + 1u) / 2 + 1);
  if (sourceBytes > kScratchBytes || destBytes > kScratchBytes) return false;
  FarPtr source = bits;
  if (LiesInWorkBuffer(s, source, sourceBytes, kFlipAreaOffset + kScratchBytes)) {
    const FarPtr staged = Advance(s.workBuffer, static_cast<uint16_t>(kWorkBufferBytes - kScratchBytes));
    for (uint32_t i = 0; i < sourceBytes; ++i)
      m.Write8(Advance(staged, static_cast<uint16_t>(i)), m.Read8(Advance(source, static_cast<uint16_t>(i))));
    source = staged;
  }

  if ((c & 4) != 0) {
    // The rows in reverse order into the FlipArea; the copy becomes the source.
    for (uint32_t row = 0; row < h; ++row)
      for (uint32_t b = 0; b < sw; ++b)
        m.Write8(Advance(s.flipArea, static_cast<uint16_t>(row * sw + b)),
                 m.Read8(Advance(source, static_cast<uint16_t>((h - 1 - row) * sw + b))));
    source = s.flipArea;
    c = static_cast<uint8_t>((c ^ 2) & 3);
    if (c == 0) {
      bits = s.flipArea;
      return true;
    }
  }

  // The cleared start of the buffer, then one destination bit set per set source bit.
  for (uint32_t i = 0; i < destBytes; ++i) m.Write8(Advance(s.workBuffer, static_cast<uint16_t>(i)), 0);
  for (uint32_t sy = 0; sy < h; ++sy) {
    for (uint32_t sx = 0; sx < w; ++sx) {
      const uint8_t byte = m.Read8(Advance(source, static_cast<uint16_t>(sy * sw + sx / 8)));
      if ((byte & (0x80 >> (sx & 7))) == 0) continue;
      uint32_t x = w - 1 - sx, y = h - 1 - sy, stride = sw;  // half turn
      if (c == 1) {
        x = sy, y = w - 1 - sx, stride = sh;
      } else if (c == 3) {
        x = h - 1 - sy, y = sx, stride = sh;
      }
      const FarPtr at = Advance(s.workBuffer, static_cast<uint16_t>(y * stride + x / 8));
      if (y * stride + x / 8 < destBytes) m.Write8(at, static_cast<uint8_t>(m.Read8(at) | (0x80 >> (x & 7))));
    }
  }
  bits = s.workBuffer;
  return true;
}

// Sends rows x row bytes of bits as one pixel block with its top-left pixel at
// screen (sx, sy): eight words per byte, most significant bit first, the colour
// value (sign-extended) for a set bit and 0 for a clear one. A block without
// width, or one whose corner operands would wrap in 16 bits, is not sent: the
// controller would size it differently from the words that follow.
void SendBitBlock(Driver& d, FarPtr bits, int16_t rows, int16_t rowBytes, int16_t sx, int16_t sy) {
  const int32_t r1 = kScreenMaxY - static_cast<int32_t>(sy);
  const int32_t x2 = sx + 8 * static_cast<int32_t>(rowBytes) - 1;
  const int32_t r2 = r1 - rows + 1;
  if (rows < 1 || rowBytes < 1 || r1 > INT16_MAX || x2 > INT16_MAX || r2 < INT16_MIN) return;

  SyncAttributes(d);
  SendBlockHeader(d, kCommandWriteBlock, sx, static_cast<int16_t>(r1), static_cast<int16_t>(x2),
                  static_cast<int16_t>(r2));
  const uint16_t colour = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(d.state.colourValue)));
  const uint32_t bytes = static_cast<uint32_t>(rows) * static_cast<uint32_t>(rowBytes);
  for (uint32_t i = 0; i < bytes; ++i) {
    const uint8_t byte = d.platform.memory.Read8(Advance(bits, static_cast<uint16_t>(i)));
    for (int bit = 7; bit >= 0; --bit) SendWord(d, ((byte >> bit) & 1) != 0 ? colour : 0);
  }
}

}  // namespace

void PutBitmap(Driver& d, FarPtr bits, int16_t rows, int16_t rowBytes, int16_t dx, int16_t dy, int16_t widthMinus1,
               int16_t heightMinus1, uint8_t orientation) {
  DriverState& s = d.state;
  MoveRel(d, dx, dy);
  const int16_t x = s.pen.x;
  const int16_t y = s.pen.y;
  const ClipWindow& win = s.clipWindow;
  const int16_t z = static_cast<int16_t>(s.zoom);

  // Extent of the bitmap in logical units, kept modulo 2^16.
  const int16_t width = Mul16(Mul16(8, rowBytes), z);
  const int16_t height = Mul16(rows, z);
  if (x > win.xMax || y > win.yMax || Add16(x, width) < win.xMin || Add16(y, height) < win.yMin) return;

  const int16_t b = Overhang(d, Sub16(Sub16(Add16(y, height), 1), win.yMax));
  const int16_t t = Overhang(d, Sub16(win.yMin, y));
  const int16_t r = Overhang(d, Sub16(Sub16(Add16(x, width), 1), win.xMax));
  const int16_t l = Overhang(d, Sub16(win.xMin, x));

  const int16_t sy0 = ScreenOffset(d, s.origin.y, Sub16(y, win.yMin));
  const int16_t sx0 = ScreenOffset(d, s.origin.x, Sub16(x, win.xMin));

  if (l == 0 && r == 0) {
    const int16_t n = Sub16(Sub16(rows, t), b);
    if (n <= 0) return;
    if (orientation != 0 && !TransformBitmap(d, bits, widthMinus1, heightMinus1, orientation)) return;
    SendBitBlock(d, Advance(bits, MulU16(static_cast<uint16_t>(t), static_cast<uint16_t>(rowBytes))), n, rowBytes,
                 sx0, Add16(sy0, t));
    return;
  }

  // A side overhangs: whole bytes are dropped at each side, rounding up.
  const uint16_t lb = static_cast<uint16_t>(static_cast<uint16_t>(l + 7) / 8);
  const uint16_t rb = static_cast<uint16_t>(static_cast<uint16_t>(r + 7) / 8);
  const int16_t v = Sub16(Sub16(rowBytes, static_cast<int16_t>(lb)), static_cast<int16_t>(rb));
  if (v <= 0) return;
  const int16_t n = Sub16(Sub16(rows, b), t);
  if (n <= 0) return;
  if (orientation != 0 && !TransformBitmap(d, bits, widthMinus1, heightMinus1, orientation)) return;
  const int16_t sx = Add16(sx0, static_cast<int16_t>(MulU16(8, lb)));
  for (int16_t i = 0; i < n; ++i) {
    const int16_t k = Add16(t, i);
    const uint16_t at = static_cast<uint16_t>(MulU16(static_cast<uint16_t>(k), static_cast<uint16_t>(rowBytes)) + lb);
    SendBitBlock(d, Advance(bits, at), 1, v, sx, Add16(sy0, k));
  }
}

// The band is handed over cleared: the rows the copy step covers (the row
// count, cut at screen row 1023) have no source, so nothing is copied into it.
void PrepareRasterRows(Driver& d, int16_t /*firstRow*/, int16_t rowCount, FarPtr record) {
  const FarPtr band = d.state.workBuffer;
  HostMemory& m = d.platform.memory;
  m.WriteFar(record, band);
  m.Write16(Advance(record, 4), kRasterRowBytes);
  if (band.segment == 0) return;  // no WorkBuffer: nothing to clear
  uint32_t clear = MulU16(kRasterRowBytes, static_cast<uint16_t>(rowCount));
  if (clear > kWorkBufferBytes) clear = kWorkBufferBytes;
  for (uint32_t i = 0; i < clear; ++i) m.Write8(Advance(band, static_cast<uint16_t>(i)), 0);
}

}  // namespace vidi
