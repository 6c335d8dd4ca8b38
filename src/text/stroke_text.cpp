#include "text/stroke_text.h"

#include "driver/arith.h"
#include "geometry/lines.h"
#include "text/board_text.h"
#include "text/label_buffer.h"
#include "text/stroke_font.h"

namespace vidi {

namespace {

constexpr int16_t kAdvance = 8;      // glyph units from one character to the next
constexpr int16_t kLineHeight = 10;  // glyph units from one row of vertical text to the next
constexpr int16_t kOverbarRise = 8;  // glyph units from the baseline up to the overbar

// The escape record: a counted string of count 0 followed by the byte 0xFF.
bool IsEscape(const HostMemory& m, FarPtr text) {
  return m.Read8(text) == 0 && m.Read8(Advance(text, 1)) == 0xFF;
}

// Size 1 at zoom 1 goes to the controller font, except a text of exactly one
// control character (0x00 to 0x20), which only the stroke font has glyphs for.
bool HandOff(const Driver& d, FarPtr text, int16_t size) {
  if (size != 1 || d.state.zoom != 1) return false;
  const HostMemory& m = d.platform.memory;
  return !(m.Read8(text) == 1 && m.Read8(Advance(text, 1)) <= 0x20);
}

// Runs one glyph record at scale s from the pen.
void RunGlyph(Driver& d, const uint16_t* record, int16_t s) {
  for (; *record != 0; ++record) {
    const StrokeStep step = DecodeStrokeWord(*record);
    const int16_t dx = Mul16(step.dx, s);
    const int16_t dy = Mul16(step.dy, s);
    if (step.draw) {
      LineRel(d, dx, dy);
    } else {
      MoveRel(d, dx, dy);
    }
  }
}

// Draws the counted string from S = the pen, which is where it is left.
void DrawStrokeString(Driver& d, FarPtr text, int16_t size) {
  const HostMemory& m = d.platform.memory;
  const Point16 start = d.state.pen;
  const uint8_t n = m.Read8(text);
  if (n != 0 && size != 0) {
    const int16_t s = Abs16(size);
    int16_t stepX = 0;
    int16_t stepY = 0;
    if (size < 0) {
      // Each character starts at the previous record's end plus this step; the
      // pen is first moved back so that the first one starts at S.
      stepX = Neg16(Mul16(kAdvance, s));
      stepY = Mul16(kLineHeight, s);
      MoveRel(d, Neg16(stepX), Neg16(stepY));
    }
    for (int k = 0; k < n; ++k) {
      const uint8_t c = m.Read8(Advance(text, static_cast<uint16_t>(1 + k)));
      MoveRel(d, stepX, stepY);
      if (c & 0x80) {
        const Point16 kept = d.state.pen;
        d.state.pen.y = Sub16(d.state.pen.y, Mul16(kOverbarRise, s));
        LineRel(d, Mul16(kAdvance, s), 0);
        d.state.pen = kept;
      }
      // A pending escape is consumed by the next character whatever its code.
      const bool alternate = d.state.altSetPending == 1;
      if (alternate) d.state.altSetPending = 0;
      RunGlyph(d, LookupGlyph(static_cast<uint8_t>(c & 0x7F), alternate), s);
    }
  }
  d.state.pen = start;
  d.state.altSetPending = 0;
}

// The absolute form; `escapeAllowed` is false for the LabelBuffer, since a
// NUL-terminated string never forms the escape record.
void StrokeLabelAt(Driver& d, FarPtr text, int16_t x, int16_t y, int16_t size,
                   bool escapeAllowed) {
  if (escapeAllowed && IsEscape(d.platform.memory, text)) {
    d.state.altSetPending = 1;
    return;
  }
  if (HandOff(d, text, size)) {
    BoardLabel(d, text, x, y);
    d.state.altSetPending = 0;
    return;
  }
  d.state.pen = Point16{x, y};
  DrawStrokeString(d, text, size);
}

void StrokeTextAtPen(Driver& d, int16_t limit, FarPtr text, int16_t size) {
  const FarPtr label = CopyToLabelBuffer(d, text, limit);
  StrokeLabelAt(d, label, d.state.pen.x, d.state.pen.y, size, false);
}

}  // namespace

void StrokeLabel(Driver& d, FarPtr text, int16_t x, int16_t y, int16_t size) {
  StrokeLabelAt(d, text, x, y, size, true);
}

// No escape test: the escape record is an empty text here.
void StrokeLabelRel(Driver& d, FarPtr text, int16_t dx, int16_t dy, int16_t size) {
  if (HandOff(d, text, size)) {
    BoardLabelRel(d, text, dx, dy);
    d.state.altSetPending = 0;
    return;
  }
  MoveRel(d, dx, dy);
  DrawStrokeString(d, text, size);
}

void StrokeText(Driver& d, int16_t limit, FarPtr text, int16_t x, int16_t y, int16_t size) {
  d.state.pen = Point16{x, y};
  StrokeTextAtPen(d, limit, text, size);
}

void StrokeTextRel(Driver& d, int16_t limit, FarPtr text, int16_t dx, int16_t dy,
                   int16_t size) {
  MoveRel(d, dx, dy);
  StrokeTextAtPen(d, limit, text, size);
}

}  // namespace vidi
