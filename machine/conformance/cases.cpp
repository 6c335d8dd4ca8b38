#include "conformance/cases.h"

#include <algorithm>
#include <array>
#include <random>
#include <utility>

#include "conformance/case_host.h"
#include "conformance/example_cases.h"
#include "host/capture_decode.h"

namespace vidi {

namespace {

// ---- commands as a host sends them --------------------------------------------

void Point(CaseHost& h, int x, int r) { h.Send({kBoardPoint, Word(x), Word(r)}); }
void Line(CaseHost& h, int x1, int r1, int x2, int r2) {
  h.Send({kBoardLine, Word(x1), Word(r1), Word(x2), Word(r2)});
}
void Rectangle(CaseHost& h, int x1, int r1, int x2, int r2) {
  h.Send({kBoardRectangle, Word(x1), Word(r1), Word(x2), Word(r2)});
}
void Colour(CaseHost& h, uint16_t c) { h.Send({kBoardColour, c}); }
void Mode(CaseHost& h, uint16_t m) { h.Send({kBoardWriteMode, m}); }
void Pattern(CaseHost& h, const std::array<uint16_t, 16>& words) {
  h.Send(kBoardLinePattern);
  for (uint16_t w : words) h.Send(w);
}
void SolidLines(CaseHost& h, uint16_t operand) { h.Send({kBoardSolidLines, operand}); }

uint64_t BlockPixels(int x1, int r1, int x2, int r2) { return BlockWords(Word(x1), Word(r1), Word(x2), Word(r2)); }
// A block write whose i-th pixel word is word(i).
template <typename F> void BlockWrite(CaseHost& h, int x1, int r1, int x2, int r2, F word) {
  h.Send({kBoardWriteBlock, Word(x1), Word(r1), Word(x2), Word(r2)});
  const uint64_t n = BlockPixels(x1, r1, x2, r2);
  for (uint64_t i = 0; i < n; ++i) h.Send(word(i));
}
// A block read, every word received.
std::vector<uint8_t> BlockRead(CaseHost& h, int x1, int r1, int x2, int r2) {
  h.Send({kBoardReadBlock, Word(x1), Word(r1), Word(x2), Word(r2)});
  return h.Receive(BlockPixels(x1, r1, x2, r2));
}

// Stripes of every colour across the screen's middle, for the cases that draw
// over something.
void Background(CaseHost& h) {
  for (int c = 0; c < 16; ++c) {
    Colour(h, static_cast<uint16_t>(c));
    Rectangle(h, 64 * c, 256, 64 * c + 63, 767);
  }
}

CaseStream Made(const CaseHost& h) { return {h.Records(), h.board().Picture(), h.board().Counters()}; }

// A case made by a host function against the reference board.
ConformanceCase Hosted(std::string name, std::string checks, uint32_t busyPolls, void (*drive)(CaseHost&)) {
  return {std::move(name), std::move(checks), busyPolls, [busyPolls, drive] {
            CaseHost h(busyPolls);
            drive(h);
            return Made(h);
          }};
}

// ---- the ports -----------------------------------------------------------------

void IdleStatusAndEmptyReads(CaseHost& h) {
  for (int i = 0; i < 3; ++i) h.Status();
  h.Read(kDataLowOffset);
  h.Read(kDataHighOffset);
  h.Read(kDataLowOffset);
  h.Status();
  Point(h, 5, 5);  // in the power-on colour, 15
  h.Status();
  h.Read(kDataHighOffset);
}

void WordByteOrder(CaseHost& h) {
  Point(h, 0x0102, 0x0201);
  Point(h, 0x03FF, 0x0300);
  Colour(h, 0x0A05);
  Line(h, 0x0123, 0x0010, 0x0210, 0x0321);
  Rectangle(h, 0x0301, 0x0103, 0x0310, 0x0130);
}

void LowByteLatch(CaseHost& h) {
  // A high byte first of all completes a word with the power-on latch 0:
  // command 0, which takes no operands.
  h.Write(kDataHighOffset, 0x00);
  // The command word 3 after a first low byte 0x99, then x = 5, then r =
  // 0x0105: the latch keeps its 5 for a second high byte.
  h.Write(kDataLowOffset, 0x99);
  h.Write(kDataLowOffset, 0x03);
  h.Write(kDataHighOffset, 0x00);
  h.Write(kDataLowOffset, 0x05);
  h.Write(kDataHighOffset, 0x00);
  h.Write(kDataHighOffset, 0x01);
  // A line from (16, 16) to (272, 272), each 16 written once as a low byte.
  h.WriteWord(kBoardLine);
  h.Write(kDataLowOffset, 0x10);
  h.Write(kDataHighOffset, 0x00);
  h.Write(kDataHighOffset, 0x00);
  h.Write(kDataHighOffset, 0x01);
  h.Write(kDataHighOffset, 0x01);
}

void ControlPortOtherBytes(CaseHost& h) {
  Colour(h, 9);
  h.Send({kBoardLine, 10, 10});
  for (uint8_t b : {0x00, 0x02, 0x03, 0x11, 0x81, 0xFE, 0xFF}) {
    h.Write(kControlOffset, b);
    h.Status();
  }
  h.Send({200, 100});  // the line's last operands: no reset came between
  Point(h, 300, 300);
}

// ---- commands ------------------------------------------------------------------

void InitRestoresRegisters(CaseHost& h) {
  Background(h);
  Colour(h, 3);
  Mode(h, 3);
  Pattern(h, {0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0,
              0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0});
  Line(h, 0, 300, 1023, 320);
  h.Send(kBoardInit);  // colour 15, mode 0, solid lines; the picture stays
  Line(h, 0, 400, 1023, 420);
  Rectangle(h, 100, 600, 140, 640);
  Point(h, 500, 500);
  h.Send(kBoardInit);
  h.Send(kBoardInit);
  Line(h, 0, 700, 1023, 680);
}

void PointAtEdgesAndLimits(CaseHost& h) {
  const int at[][2] = {{0, 0},         {1023, 0},       {0, 1023},       {1023, 1023},    {512, 0},
                       {0, 512},       {1023, 512},     {512, 1023},     {-1, 0},         {0, -1},
                       {1024, 0},      {0, 1024},       {1024, 1023},    {1023, 1024},    {-1, -1},
                       {32767, 5},     {5, 32767},      {-32768, 5},     {5, -32768},     {-32768, -32768},
                       {32767, 32767}, {0x7FFF, 0x7FFF}, {1000, 1000},   {20, 1003},      {1003, 20}};
  int c = 1;
  for (const auto& p : at) {
    Colour(h, static_cast<uint16_t>(c));
    c = c % 15 + 1;
    Point(h, p[0], p[1]);
  }
}

void LineAtEdgesAndLimits(CaseHost& h) {
  const int lines[][4] = {
      // along each edge, and one past it
      {0, 0, 1023, 0},           {0, 1023, 1023, 1023},   {0, 0, 0, 1023},          {1023, 0, 1023, 1023},
      {-1, 5, -1, 1000},         {1024, 5, 1024, 1000},   {5, -1, 1000, -1},        {5, 1024, 1000, 1024},
      // from off the screen onto it, across each edge and corner
      {-300, 100, 200, 150},     {1300, 200, 800, 260},   {100, -300, 150, 200},    {200, 1300, 260, 800},
      {-50, -40, 60, 70},        {1100, 1090, 990, 980},  {-100, 1100, 100, 900},   {1100, -100, 900, 100},
      // both ends off the screen, crossing it or missing it
      {-500, 200, 1500, 700},    {300, -400, 700, 1600},  {-500, -500, -10, 1500},  {1030, -500, 1500, 1500},
      {-10, 1100, 2000, 1030},   {-2000, -10, 2000, -200},
      // the 16-bit limits: the longest lines there are
      {-32768, -32768, 32767, 32767}, {-32768, 500, 32767, 520}, {500, -32768, 510, 32767},
      {32767, 32767, -32768, -32767}, {-32768, 32767, 32767, -32768}, {32767, 100, -32768, 900},
  };
  int c = 1;
  for (const auto& l : lines) {
    Colour(h, static_cast<uint16_t>(c));
    c = c % 15 + 1;
    Line(h, l[0], l[1], l[2], l[3]);
  }
}

void LineOctantsAndRounding(CaseHost& h) {
  // Short lines in every direction from many centres: every slope up to 5 in
  // each octant, the ties |dx| = |dr|, and exact halves, which round up.
  int c = 1;
  for (int dx = -5; dx <= 5; ++dx) {
    for (int dr = -5; dr <= 5; ++dr) {
      const int x = 100 + (dx + 5) * 20, r = 100 + (dr + 5) * 20;
      Colour(h, static_cast<uint16_t>(c));
      c = c % 15 + 1;
      Line(h, x, r, x + dx, r + dr);
    }
  }
  // Longer ones from a centre, some flat enough to hold runs of pixels a row,
  // some steep, with halves at many steps.
  const int ends[][2] = {{400, 1},   {400, 99},  {400, 100}, {400, 101}, {400, 133}, {399, 200}, {400, 400},
                         {200, 399}, {1, 400},   {-1, 400},  {-400, 1},  {-400, -1}, {-400, 99}, {-99, -400},
                         {8, 3},     {10, 5},    {-10, 5},   {10, -5},   {-10, -5},  {5, 10},    {-5, 10},
                         {6, 4},     {-6, 4},    {4, 6},     {4, -6},    {300, 150}, {-300, -150}, {150, -300}};
  for (const auto& e : ends) {
    Colour(h, static_cast<uint16_t>(c));
    c = c % 15 + 1;
    Line(h, 600, 600, 600 + e[0], 600 + e[1]);
  }
}

void LineBothDirections(CaseHost& h) {
  // Each line drawn from A to B in colour 9, then from B to A in exclusive-or
  // with 9: where both set the same pixels nothing is left. Then a few drawn
  // one way only, so that the picture holds something.
  const int lines[][4] = {{10, 10, 500, 300},   {10, 400, 500, 401},  {600, 20, 601, 700},   {700, 700, 650, 1020},
                          {100, 900, 900, 905}, {-100, 50, 1200, 60}, {333, -50, 350, 1100}, {1000, 10, 20, 1000},
                          {5, 7, 9, 9},         {200, 200, 203, 201}, {200, 250, 201, 253},  {-32768, 0, 32767, 1023}};
  Colour(h, 9);
  for (const auto& l : lines) {
    Mode(h, 0);
    Line(h, l[0], l[1], l[2], l[3]);
    Mode(h, 3);
    Line(h, l[2], l[3], l[0], l[1]);
  }
  Mode(h, 0);
  Colour(h, 12);
  for (const auto& l : lines) Line(h, l[0] + 3, l[1], l[2] + 3, l[3]);
}

void RectangleAtEdgesAndLimits(CaseHost& h) {
  const int rects[][4] = {
      // in each corner, touching the edges
      {0, 0, 20, 20},             {1003, 0, 1023, 20},       {0, 1003, 20, 1023},        {1003, 1003, 1023, 1023},
      // across each edge
      {-10, 100, 10, 120},        {1013, 100, 1033, 120},    {100, -10, 120, 10},        {100, 1013, 120, 1033},
      // one pixel, one row, one column
      {500, 500, 500, 500},       {400, 510, 460, 510},      {470, 400, 470, 460},       {1023, 1023, 1023, 1023},
      // wholly off each side, and just past each edge
      {-30, 200, -1, 220},        {1024, 200, 1050, 220},    {200, -30, 220, -1},        {200, 1024, 220, 1050},
      // the 16-bit limits
      {-32768, 300, -32000, 320}, {32000, 300, 32767, 320},  {300, -32768, 320, 32767},  {-32768, 600, 32767, 601},
      {700, 700, 32767, 32767},   {-32768, -32768, 40, 40},
  };
  int c = 1;
  for (const auto& r : rects) {
    Colour(h, static_cast<uint16_t>(c));
    c = c % 15 + 1;
    Rectangle(h, r[0], r[1], r[2], r[3]);
  }
}

void RectangleCornerOrder(CaseHost& h) {
  Colour(h, 2);
  Rectangle(h, 100, 100, 150, 130);
  Colour(h, 3);
  Rectangle(h, 350, 100, 300, 130);
  Colour(h, 4);
  Rectangle(h, 500, 130, 550, 100);
  Colour(h, 5);
  Rectangle(h, 750, 130, 700, 100);
  Colour(h, 6);
  Rectangle(h, 1023, 900, 0, 800);
}

void RectangleFullWidth(CaseHost& h) {
  // Rectangles as wide as the screen, the rows they fill drawn on afterwards
  // and read back.
  Colour(h, 4);
  Rectangle(h, 0, 100, 1023, 199);
  Colour(h, 6);
  Rectangle(h, -5, 300, 2000, 301);
  Colour(h, 1);
  Rectangle(h, 1023, 500, 0, 500);
  Colour(h, 14);
  Point(h, 7, 150);
  Line(h, 20, 90, 40, 210);
  Rectangle(h, 600, 120, 620, 140);
  BlockRead(h, 0, 199, 9, 195);
  BlockRead(h, 1020, 302, 1023, 299);
  BlockRead(h, 5, 150, 9, 150);
  Mode(h, 3);
  Colour(h, 5);
  Rectangle(h, 0, 180, 1023, 250);
  Mode(h, 0);
  BlockRead(h, 0, 251, 3, 178);
  Colour(h, 0);
  Rectangle(h, 0, 500, 1023, 500);
  Rectangle(h, 0, 0, 1023, 1023);
  Colour(h, 7);
  Rectangle(h, 0, 1023, 1023, 1000);
  Point(h, 1023, 1010);
  BlockRead(h, 1022, 1011, 1023, 1009);
}

void ColourLowFourBits(CaseHost& h) {
  const uint16_t values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                             16, 0x1F, 0x20, 0xFF, 0x1234, 0x8000, 0x8009, 0xFFF0, 0xFFFE, 0xFFFF};
  int i = 0;
  for (uint16_t c : values) {
    Colour(h, c);
    const int x = 30 * (i % 26), r = 100 + 40 * (i / 26);
    Rectangle(h, x, r, x + 25, r + 30);
    Point(h, x + 5, r + 35);
    Line(h, x, r + 38, x + 25, r + 38);
    ++i;
  }
}

void WriteModeValues(CaseHost& h) {
  const uint16_t modes[] = {0, 1, 2, 3, 4, 5, 0x0103, 0x0300, 0x8003, 0xFFFC, 0xFFFF, 3, 2};
  Colour(h, 6);
  Rectangle(h, 0, 200, 1023, 700);
  int i = 0;
  for (uint16_t m : modes) {
    Mode(h, m);
    Colour(h, 5);
    const int x = 10 + 70 * i;
    Rectangle(h, x, 300, x + 50, 400);
    Line(h, x, 450, x + 50, 480);
    Point(h, x + 5, 500);
    BlockWrite(h, x, 550, x + 3, 553, [](uint64_t k) { return static_cast<uint16_t>(k); });
    ++i;
  }
}

void XorEveryPrimitive(CaseHost& h) {
  Background(h);
  Mode(h, 3);
  Colour(h, 11);
  for (int twice = 0; twice < 2; ++twice) {
    // Drawn twice here: the picture is as before.
    Point(h, 100, 100);
    Line(h, 0, 300, 1023, 700);
    Rectangle(h, 200, 400, 500, 600);
    Rectangle(h, 0, 500, 1023, 520);
    BlockWrite(h, 600, 200, 615, 290, [](uint64_t k) { return static_cast<uint16_t>(k * 7); });
  }
  // Drawn once here.
  Point(h, 100, 300);
  Line(h, 0, 700, 1023, 300);
  Rectangle(h, 300, 200, 700, 800);
  Rectangle(h, 0, 600, 1023, 610);
  Rectangle(h, -100, 900, 2000, 910);
  BlockWrite(h, 800, 250, 830, 260, [](uint64_t k) { return static_cast<uint16_t>(0xFFF0 | k); });
  Line(h, 5, 5, 5, 5);
  Line(h, 5, 5, 5, 5);  // a one-point line twice: gone
  Line(h, 9, 5, 9, 5);
}

void LinePattern(CaseHost& h) {
  Background(h);
  // Each word's bits tell which word and which bit a pixel took.
  std::array<uint16_t, 16> pattern;
  for (int i = 0; i < 16; ++i) pattern[i] = static_cast<uint16_t>(0xFFFF >> (i + 1) ^ 0x8001);
  Pattern(h, pattern);
  Colour(h, 15);
  Line(h, 0, 100, 600, 100);     // 601 pixels: past the 256 that the pattern covers
  Line(h, 600, 110, 0, 110);     // counted from its first point, at the right
  Line(h, 10, 0, 10, 1023);      // steep
  Line(h, 20, 0, 300, 1023);
  Line(h, -200, 130, 900, 140);  // counted from its first point, off the screen
  Line(h, 30, 2000, 40, -1000);
  Line(h, 500, 500, 500, 500);
  Mode(h, 3);
  Line(h, 0, 350, 1023, 360);    // clear bits leave the pixels as they were, also in exclusive-or
  Mode(h, 2);
  // Points, rectangles and blocks ignore it.
  Colour(h, 13);
  Point(h, 700, 50);
  Rectangle(h, 700, 60, 760, 80);
  BlockWrite(h, 800, 60, 820, 61, [](uint64_t) { return uint16_t{9}; });
  Pattern(h, {0xFFFF, 0, 0xFFFF, 0, 0xAAAA, 0x5555, 0x0001, 0x8000, 0xFFFF, 0xFFFF, 0, 0, 0x0F0F, 0xF0F0, 0x1248,
              0x8421});
  Line(h, 0, 900, 1023, 950);
  Line(h, 0, 960, 1023, 960);
}

void LinePatternEnds(CaseHost& h) {
  const std::array<uint16_t, 16> dashes = {0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00,
                                           0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00, 0xFF00};
  int r = 100;
  for (uint16_t operand : {uint16_t{0xFFFF}, uint16_t{0}, uint16_t{0x1234}}) {
    Pattern(h, dashes);
    Line(h, 0, r, 1023, r);
    SolidLines(h, operand);
    Line(h, 0, r + 10, 1023, r + 10);
    r += 100;
  }
  Pattern(h, dashes);
  Line(h, 0, r, 1023, r);
  h.Send(kBoardInit);
  Line(h, 0, r + 10, 1023, r + 10);
}

// ---- blocks --------------------------------------------------------------------

void BlockWriteAtEdges(CaseHost& h) {
  const int blocks[][4] = {{-3, 100, 4, 96},       {1020, 100, 1027, 96},   {100, 2, 107, -3},
                           {100, 1026, 107, 1020}, {-2, -2, 3, 3},          {1021, 1021, 1026, 1026},
                           {-20, 500, -1, 490},    {1024, 500, 1040, 490},  {500, -1, 510, -9},
                           {500, 1030, 510, 1024}, {-32768, 700, -32760, 699}, {32767, 700, 32760, 699}};
  for (const auto& b : blocks)
    BlockWrite(h, b[0], b[1], b[2], b[3], [](uint64_t k) { return static_cast<uint16_t>(k % 15 + 1); });
  Point(h, 600, 600);  // the pixel words were all taken: this is a command
}

void BlockWriteOrderAndValues(CaseHost& h) {
  Colour(h, 3);  // plays no part
  const auto ramp = [](uint64_t k) { return static_cast<uint16_t>(k * 0x1111 + k / 16); };
  BlockWrite(h, 100, 300, 115, 285, ramp);   // x1 < x2, rows down
  BlockWrite(h, 215, 300, 200, 285, ramp);   // x1 > x2: columns still from the left
  BlockWrite(h, 300, 285, 315, 300, ramp);   // rows up
  BlockWrite(h, 415, 285, 400, 300, ramp);
  BlockWrite(h, 500, 300, 500, 300, [](uint64_t) { return uint16_t{0xFFF7}; });
  BlockWrite(h, 600, 300, 600, 200, [](uint64_t k) { return static_cast<uint16_t>(k); });
  BlockWrite(h, 700, 300, 800, 300, [](uint64_t k) { return static_cast<uint16_t>(k >> 2); });
  Mode(h, 2);
  BlockWrite(h, 100, 500, 131, 531, [](uint64_t k) { return static_cast<uint16_t>(k ^ (k >> 5)); });
}

void BlockReadSinglePixel(CaseHost& h) {
  for (int c = 0; c < 16; ++c) {
    Colour(h, static_cast<uint16_t>(c));
    Point(h, 10 + c, 20);
  }
  Colour(h, 9);
  Rectangle(h, 0, 0, 1023, 0);
  for (int c = 0; c < 16; ++c) {
    h.Send({kBoardReadBlock, Word(10 + c), 20, Word(10 + c), 20});
    h.Status();
    h.Read(kDataLowOffset);
    h.Read(kDataLowOffset);  // still the same word
    h.Status();
    h.Read(kDataHighOffset);
    h.Status();  // nothing waits now
    h.Read(kDataLowOffset);
  }
  const int outside[][2] = {{-1, 20}, {1024, 20}, {10, -1}, {10, 1024}, {-32768, 32767}, {0, 0}, {1023, 0}};
  for (const auto& p : outside) BlockRead(h, p[0], p[1], p[0], p[1]);
}

void BlockReadAtEdges(CaseHost& h) {
  Background(h);
  Colour(h, 10);
  Rectangle(h, 0, 0, 1023, 3);
  Rectangle(h, 0, 1020, 1023, 1023);
  Colour(h, 12);
  Line(h, 0, 0, 1023, 1023);
  Line(h, 0, 1023, 1023, 0);
  const int blocks[][4] = {{-2, 3, 2, -2},     {1021, 3, 1025, -1},  {-2, 1025, 2, 1020}, {1025, 1021, 1020, 1025},
                           {60, 260, 70, 250}, {70, 250, 60, 260},   {-10, 600, 10, 600}, {1015, 600, 1030, 600},
                           {500, 1030, 500, 1015}, {500, -5, 500, 8}, {-40, 500, -30, 505}};
  for (const auto& b : blocks) BlockRead(h, b[0], b[1], b[2], b[3]);
}

void BlockReadWriteBack(CaseHost& h) {
  Background(h);
  Colour(h, 14);
  Line(h, 40, 250, 90, 300);
  const std::vector<uint8_t> saved = BlockRead(h, 40, 300, 90, 250);
  Colour(h, 0);
  Rectangle(h, 40, 250, 90, 300);
  Mode(h, 0);
  size_t i = 0;
  BlockWrite(h, 40, 300, 90, 250, [&](uint64_t) { return uint16_t{saved[i++]}; });
  BlockRead(h, 35, 305, 45, 295);
}

void BlockReadAbandoned(CaseHost& h) {
  Background(h);
  h.Send({kBoardReadBlock, 60, 300, 69, 291});
  h.Receive(3);
  h.Read(kDataLowOffset);
  Point(h, 500, 100);  // the 97 words left are dropped
  h.Status();
  h.Read(kDataLowOffset);
  h.Read(kDataHighOffset);
  h.Send({kBoardReadBlock, 0, 400, 1023, 400});
  h.Receive(2);
  BlockRead(h, 126, 500, 130, 500);  // a new block read ends the one before
  h.Send({kBoardReadBlock, 126, 500, 130, 500});
  h.Read(kDataLowOffset);
  h.Read(kDataHighOffset);
  h.WriteWord(kBoardInit);  // written with no poll, while the word waits
  Point(h, 501, 100);
}

void BlockCountsPast32Bits(CaseHost& h) {
  Colour(h, 5);
  Rectangle(h, 0, 0, 10, 10);
  // 65536 x 65536 words: the first few are read, the rest dropped.
  h.Send({kBoardReadBlock, Word(-32768), Word(-32768), Word(32767), Word(32767)});
  h.Receive(4);
  Point(h, 20, 20);
  h.Send({kBoardReadBlock, Word(32767), Word(5), Word(-32768), Word(5)});
  h.Receive(2);
  h.Reset();
  // As many pixel words to write: a few are, then a reset ends it.
  h.Send({kBoardWriteBlock, Word(-32768), Word(32767), Word(32767), Word(-32768)});
  for (int i = 0; i < 5; ++i) h.Send(7);
  h.Reset();
  Point(h, 21, 21);
}

// ---- reset ---------------------------------------------------------------------

void ResetBeforeCommands(CaseHost& h) {
  h.Reset();
  h.Status();
  h.Reset();
  h.Reset();
  Colour(h, 12);
  Rectangle(h, 10, 10, 100, 100);
  Point(h, 200, 200);
}

void ResetInsideCommand(CaseHost& h) {
  Colour(h, 4);
  h.Send({kBoardLine, 10, 10});
  h.Reset();  // the line is dropped: 3 is a command again
  Point(h, 50, 50);
  Pattern(h, {0x00FF, 0x00FF, 0x00FF, 0x00FF, 0x00FF, 0x00FF, 0x00FF, 0x00FF, 0x00FF, 0x00FF, 0x00FF, 0x00FF,
              0x00FF, 0x00FF, 0x00FF, 0x00FF});
  h.Send({kBoardLinePattern, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA});
  h.Reset();  // the half-sent pattern is dropped: the one before holds
  Line(h, 0, 100, 1023, 100);
  SolidLines(h, 0);
  h.Send({kBoardWriteBlock, 200, 300, 209, 291});
  for (int i = 0; i < 35; ++i) h.Send(static_cast<uint16_t>(i));
  h.Reset();  // the 35 pixels stay drawn
  Point(h, 60, 60);
  h.Send({kBoardReadBlock, 200, 300, 209, 291});
  h.Receive(3);
  h.Reset();  // the words left are dropped
  h.Status();
  h.Read(kDataHighOffset);
  h.Send({kBoardWriteMode, 3});
  h.Send(kBoardWriteMode);
  h.Reset();  // the mode stays
  Rectangle(h, 300, 300, 320, 320);
  h.Write(kDataLowOffset, 0x03);
  h.Reset();  // the latch is 0 again: the next high byte makes the word 0, init
  h.Write(kDataHighOffset, 0x00);
  Point(h, 70, 70);
  h.Send(kBoardColour);
  h.Reset();
  Point(h, 80, 80);
}

void ResetAfterCommand(CaseHost& h) {
  Background(h);
  Colour(h, 9);
  Mode(h, 3);
  Pattern(h, {0xF0F0, 0xFF00, 0xF0F0, 0xFF00, 0xF0F0, 0xFF00, 0xF0F0, 0xFF00, 0xF0F0, 0xFF00, 0xF0F0, 0xFF00,
              0xF0F0, 0xFF00, 0xF0F0, 0xFF00});
  Line(h, 0, 300, 1023, 310);
  h.Reset();  // colour, mode, pattern and picture stay
  Line(h, 0, 320, 1023, 330);
  Rectangle(h, 100, 400, 200, 450);
  Point(h, 300, 300);
  h.Reset();
  h.Reset();
  Line(h, 0, 340, 1023, 350);
}

// ---- unknown words -------------------------------------------------------------

void UnknownWords(CaseHost& h) {
  const uint16_t unknown[] = {1,  2,  5,  6,  8,   9,     10,     11,     13,     15,     16,     19,    20,
                              21, 22, 23, 24, 25,  26,    27,     30,     31,     32,     33,     100,   0x0100,
                              0x0103, 0x0400, 0x0F00, 0x7FFF, 0x8000, 0x8003, 0xFFEF, 0xFFFF};
  int i = 0;
  for (uint16_t w : unknown) {
    h.Send(w);
    Colour(h, static_cast<uint16_t>(i % 15 + 1));
    Point(h, 20 + 10 * i, 100);
    ++i;
  }
  Line(h, 1, 1, 1000, 1);  // 1 as an operand is an operand
  h.Send({kBoardRectangle, 5, 200, 1, 205});
  h.Send({2, 2, 2});
}

// ---- busy ----------------------------------------------------------------------

void BusyAfterEachWord(CaseHost& h) {
  Colour(h, 13);
  Line(h, 0, 0, 1023, 1023);
  for (int i = 0; i < 4; ++i) h.Status();  // ready stays ready
  Rectangle(h, 100, 200, 300, 220);
  Point(h, 500, 500);
}

void BusyWritesRegardless(CaseHost& h) {
  Colour(h, 10);
  // Every word of a line written with no poll at all, then one after a
  // single poll that finds the board busy.
  for (uint16_t w : std::initializer_list<uint16_t>{kBoardLine, 10, 20, 900, 30}) h.WriteWord(w);
  h.Status();
  h.WriteWord(kBoardPoint);
  h.Send({40, 40});
  Rectangle(h, 50, 50, 60, 60);
}

void BusyBlockRead(CaseHost& h) {
  Background(h);
  BlockRead(h, 60, 300, 69, 297);
  h.Send({kBoardReadBlock, 130, 300, 133, 300});
  h.Read(kDataLowOffset);   // the low byte shows before the status offers the word
  h.Read(kDataHighOffset);  // taken while not offered
  h.Status();
  h.Read(kDataHighOffset);
  h.Receive(2);
  Point(h, 5, 5);
}

void BusyAfterReset(CaseHost& h) {
  h.Reset();
  for (int i = 0; i < 5; ++i) h.Status();
  Point(h, 10, 10);
  h.Status();
  h.Reset();  // inside the busy time after a word
  for (int i = 0; i < 5; ++i) h.Status();
  Point(h, 11, 11);
}

// ---- a long random stream ------------------------------------------------------

// The numbers of std::mt19937 are the same everywhere; what is made of them here too.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }
  bool OneIn(uint32_t n) { return Below(n) == 0; }
  // A coordinate: mostly on the screen, often at or near an edge, now and
  // then anywhere in 16 bits.
  int Coordinate() {
    switch (Below(10)) {
      case 0:
        return static_cast<int>(Below(7)) - 3;
      case 1:
        return 1020 + static_cast<int>(Below(7));
      case 2:
        return static_cast<int16_t>(engine_());
      case 3:
        return OneIn(2) ? -32768 + static_cast<int>(Below(3)) : 32767 - static_cast<int>(Below(3));
      default:
        return static_cast<int>(Below(1024));
    }
  }
  int Near(int v, uint32_t reach) {
    return std::clamp(v + static_cast<int>(Below(2 * reach + 1)) - static_cast<int>(reach), -32768, 32767);
  }
  uint16_t Word16() { return static_cast<uint16_t>(engine_()); }

 private:
  std::mt19937 engine_;
};

void RandomCommand(CaseHost& h, Random& rnd) {
  switch (rnd.Below(20)) {
    case 0:
    case 1:
      Point(h, rnd.Coordinate(), rnd.Coordinate());
      return;
    case 2:
    case 3:
    case 4:
    case 5: {
      const int x = rnd.Coordinate(), r = rnd.Coordinate();
      if (rnd.OneIn(3)) {
        Line(h, x, r, rnd.Coordinate(), rnd.Coordinate());
      } else {
        Line(h, x, r, rnd.Near(x, 200), rnd.Near(r, 200));
      }
      return;
    }
    case 6:
    case 7:
    case 8: {
      const int x = rnd.Coordinate(), r = rnd.Coordinate();
      const uint32_t reach = rnd.OneIn(40) ? 1200 : 40;
      Rectangle(h, x, r, rnd.Near(x, reach), rnd.Near(r, reach));
      return;
    }
    case 9:
    case 10:
      Colour(h, rnd.OneIn(4) ? rnd.Word16() : static_cast<uint16_t>(rnd.Below(16)));
      return;
    case 11: {
      const uint16_t modes[] = {0, 2, 3, 3, 1, 0x0103, 0xFFFF};
      Mode(h, modes[rnd.Below(std::size(modes))]);
      return;
    }
    case 12:
      if (rnd.OneIn(2)) {
        std::array<uint16_t, 16> p;
        for (uint16_t& w : p) w = rnd.Word16();
        Pattern(h, p);
      } else {
        SolidLines(h, rnd.Word16());
      }
      return;
    case 13:
    case 14: {
      const int x = rnd.Coordinate(), r = rnd.Coordinate();
      const int x2 = rnd.Near(x, 12), r2 = rnd.Near(r, 12);
      BlockWrite(h, x, r, x2, r2, [&](uint64_t) { return rnd.Word16(); });
      return;
    }
    case 15:
    case 16: {
      const int x = rnd.Coordinate(), r = rnd.Coordinate();
      const int x2 = rnd.Near(x, 10), r2 = rnd.Near(r, 10);
      const uint64_t n = BlockPixels(x, r, x2, r2);
      h.Send({kBoardReadBlock, Word(x), Word(r), Word(x2), Word(r2)});
      h.Receive(rnd.OneIn(4) ? rnd.Below(static_cast<uint32_t>(n)) : n);  // some left to a new word
      return;
    }
    case 17: {
      // Command 0, or a word the board does not know: a known command's
      // operands would take the words of the commands after it.
      uint16_t w = kBoardInit;
      if (!rnd.OneIn(3)) {
        do {
          w = static_cast<uint16_t>(rnd.OneIn(2) ? rnd.Below(40) : rnd.Word16());
        } while (Board::FindCommand(w) != nullptr);
      }
      h.Send(w);
      return;
    }
    case 18:
      // A reset, now and then in the middle of a command.
      if (rnd.OneIn(2)) h.Send({kBoardLine, Word(rnd.Coordinate())});
      h.Reset();
      return;
    default:
      h.Write(kControlOffset, static_cast<uint8_t>(rnd.Below(256)));
      h.Status();
      h.Read(static_cast<uint16_t>(rnd.Below(2)));
      return;
  }
}

template <uint32_t kSeed, int kCommands> void RandomStream(CaseHost& h) {
  Random rnd(kSeed);
  for (int i = 0; i < kCommands; ++i) RandomCommand(h, rnd);
}

}  // namespace

const std::vector<ConformanceCase>& ConformanceCases() {
  static const std::vector<ConformanceCase> cases = [] {
    std::vector<ConformanceCase> c = {
        Hosted("idle-status-and-empty-reads",
               "the status of an idle board, data reads with no word waiting, the power-on colour", 0,
               IdleStatusAndEmptyReads),
        Hosted("word-byte-order", "words are the high byte times 256 plus the low byte", 0, WordByteOrder),
        Hosted("low-byte-latch",
               "the low byte is latched until replaced, kept for a second high byte, and 0 at power-on", 0,
               LowByteLatch),
        Hosted("control-port-other-bytes", "control writes other than 1 change nothing", 0, ControlPortOtherBytes),
        Hosted("init-restores-registers", "command 0 sets colour 15, mode 0 and solid lines, and keeps the picture",
               0, InitRestoresRegisters),
        Hosted("point-at-edges-and-limits", "points at the corners and edges, one past them, at the 16-bit limits",
               0, PointAtEdgesAndLimits),
        Hosted("line-at-edges-and-limits",
               "lines along, across and past every edge, and the longest lines the 16 bits allow", 0,
               LineAtEdgesAndLimits),
        Hosted("line-octants-and-rounding", "lines in every direction and slope, halves rounded up", 0,
               LineOctantsAndRounding),
        Hosted("line-both-directions", "a line from B to A sets the pixels of the line from A to B", 0,
               LineBothDirections),
        Hosted("rectangle-at-edges-and-limits",
               "rectangles in the corners, across and past every edge, of one pixel, row or column, at the limits", 0,
               RectangleAtEdgesAndLimits),
        Hosted("rectangle-corner-order", "a rectangle's corners in any order", 0, RectangleCornerOrder),
        Hosted("rectangle-full-width", "rectangles as wide as the screen, drawn on and read back", 0,
               RectangleFullWidth),
        Hosted("colour-low-four-bits", "the colour is its operand's low four bits", 0, ColourLowFourBits),
        Hosted("write-mode-values", "mode 3 is exclusive-or, every other value replaces", 0, WriteModeValues),
        Hosted("xor-every-primitive", "points, lines, rectangles and blocks in exclusive-or, once and twice", 0,
               XorEveryPrimitive),
        Hosted("line-pattern", "the line pattern's bits, words and repeat, counted from a line's first point", 0,
               LinePattern),
        Hosted("line-pattern-ends", "command 28 with any operand, and command 0, make lines solid again", 0,
               LinePatternEnds),
        Hosted("block-write-at-edges", "block writes across and past every edge and at the limits", 0,
               BlockWriteAtEdges),
        Hosted("block-write-order-and-values",
               "a block's pixel order for any corners, the low four bits of each word, the colour unused", 0,
               BlockWriteOrderAndValues),
        Hosted("block-read-single-pixel", "one-pixel block reads, the status and data ports during and after them",
               0, BlockReadSinglePixel),
        Hosted("block-read-at-edges", "block reads across and past every edge, 0 outside the picture", 0,
               BlockReadAtEdges),
        Hosted("block-read-write-back", "a block read and written back restores the picture", 0, BlockReadWriteBack),
        Hosted("block-read-abandoned", "a word written during a block read drops the words left and is a command",
               0, BlockReadAbandoned),
        Hosted("block-counts-past-32-bits", "blocks of 65536 x 65536 pixels, begun and left", 0,
               BlockCountsPast32Bits),
        Hosted("reset-before-commands", "resets before any command", 0, ResetBeforeCommands),
        Hosted("reset-inside-command",
               "a reset inside a command, a pattern, a block write or read, and after a low byte", 0,
               ResetInsideCommand),
        Hosted("reset-after-command", "a reset keeps the picture, the colour, the mode and the pattern", 0,
               ResetAfterCommand),
        Hosted("unknown-words", "unknown command words are skipped one word each", 0, UnknownWords),
        Hosted("busy-after-each-word", "busy for two status reads after each word", 2, BusyAfterEachWord),
        Hosted("busy-writes-regardless", "words written while busy are taken", 2, BusyWritesRegardless),
        Hosted("busy-block-read", "block read words offered after the busy reads, taken early all the same", 2,
               BusyBlockRead),
        Hosted("busy-after-reset", "busy for three status reads after a reset", 3, BusyAfterReset),
    };
    for (ConformanceCase& e : ExampleCases()) c.push_back(std::move(e));
    c.push_back(Hosted("random-stream", "a long seeded random stream of commands, reads and resets", 0,
                       RandomStream<1, 6000>));
    c.push_back(Hosted("random-stream-busy", "a seeded random stream on a board busy for one status read", 1,
                       RandomStream<2, 2000>));
    return c;
  }();
  return cases;
}

}  // namespace vidi
