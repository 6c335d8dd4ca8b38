// A freshly loaded driver holds the values stored in its image.
#include <gtest/gtest.h>

#include <algorithm>

#include "driver/arith.h"
#include "support/e2e.h"
#include "host/machine.h"

namespace vidi {
namespace {

// The state is read after the handshake, so the expected values must survive that call as well as
// loading.
TEST(DriverState, FreshlyLoadedDriverHoldsItsLoadValues) {
  const auto machine = test::NewMachine();
  Machine& m = *machine;
  m.Handshake(kMagicColours);
  const DriverState& s = m.State();
  // Widening to long lets signed, unsigned and byte fields share one table. Signedness still
  // counts: 16 one-bits read as 65535 from an unsigned field but as -1 from a signed one, which
  // would not match 0xFFFF.
  struct Field {
    const char* name;
    long actual;
    long expected;
  };
  // The savedState rows repeat the live index 15, zoom 1 and zeroed positions, so a restore before
  // any save brings back these values. colourValue starts at 0xFF although the map below turns
  // index 15 into 15. The arrowSave pixels share one row that counts non-zero bytes.
  const Field fields[] = {
      {"cursor.x", s.cursor.x, 0},
      {"cursor.y", s.cursor.y, 0},
      {"cursor.visible", s.cursor.visible, 0},
      {"cursor.style", s.cursor.style, 0},
      {"cursor.size", s.cursor.size, 10},
      {"colourIndex", s.colourIndex, 15},
      {"zoom", s.zoom, 1},
      {"lastBuiltZoom", s.lastBuiltZoom, 0xFFFF},
      {"pen.x", s.pen.x, 0},
      {"pen.y", s.pen.y, 0},
      {"clipWindow.xMin", s.clipWindow.xMin, 0},
      {"clipWindow.yMin", s.clipWindow.yMin, 0},
      {"clipWindow.xMax", s.clipWindow.xMax, 0},
      {"clipWindow.yMax", s.clipWindow.yMax, 0},
      {"origin.x", s.origin.x, 0},
      {"origin.y", s.origin.y, 0},
      {"savedState.colourIndex", s.savedState.colourIndex, 15},
      {"savedState.zoom", s.savedState.zoom, 1},
      {"savedState.pen.x", s.savedState.pen.x, 0},
      {"savedState.pen.y", s.savedState.pen.y, 0},
      {"savedState.clipWindow.xMin", s.savedState.clipWindow.xMin, 0},
      {"savedState.clipWindow.yMin", s.savedState.clipWindow.yMin, 0},
      {"savedState.clipWindow.xMax", s.savedState.clipWindow.xMax, 0},
      {"savedState.clipWindow.yMax", s.savedState.clipWindow.yMax, 0},
      {"savedState.origin.x", s.savedState.origin.x, 0},
      {"savedState.origin.y", s.savedState.origin.y, 0},
      {"zoomTable", s.zoomTable, 0},
      {"displayOpen", s.displayOpen, 0},
      {"altSetPending", s.altSetPending, 0},
      {"savedBlock.x1", s.savedBlock.x1, 0},
      {"savedBlock.row1", s.savedBlock.row1, 0},
      {"savedBlock.x2", s.savedBlock.x2, 0},
      {"savedBlock.row2", s.savedBlock.row2, 0},
      {"savedBlock.count", s.savedBlock.count, 0},
      {"savedBlock.pending", s.savedBlock.pending, 0},
      {"arrowSave.x", s.arrowSave.x, 0},
      {"arrowSave.row", s.arrowSave.row, 0},
      {"arrowSave.pixels (non-zero)", std::count_if(s.arrowSave.pixels.begin(), s.arrowSave.pixels.end(),
                                                    [](uint8_t p) { return p != 0; }), 0},
      {"lastSentColour", s.lastSentColour, 0},
      {"writeMode", s.writeMode, 0},
      {"lastSentMode", s.lastSentMode, 0},
      {"colourValue", s.colourValue, 0xFF},
      {"workBuffer.segment", s.workBuffer.segment, 0},
      {"workBuffer.offset", s.workBuffer.offset, 0},
      {"flipArea.segment", s.flipArea.segment, 0},
      {"flipArea.offset", s.flipArea.offset, 8192},
  };
  // EXPECT rather than ASSERT carries on after a mismatch, so one run names each field that
  // differs.
  for (const Field& f : fields) EXPECT_EQ(f.actual, f.expected) << f.name;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(s.colourMap[i], i) << "colourMap[" << i << "]";
}

TEST(Arith, SixteenBitHelpersWrapAndNeverTrap) {
  struct Case {
    // The product 4294836225 is above INT32_MAX, so these fields need a 64-bit long.
    long actual, expected;
  };
  // Mul16 keeps the low 16 bits: 90000 - 65536 = 24464. Negating -32768 gives 32768, which wraps
  // back to -32768. Division truncates towards zero, so -7 / 2 is -3, not -4. A zero divisor and
  // INT32_MIN / -1, both undefined for the plain C++ operator, must yield 0.
  const Case cases[] = {
      {Add16(32767, 1), -32768},
      {Sub16(-32768, 1), 32767},
      {Neg16(-32768), -32768},
      {Mul16(300, 300), static_cast<int16_t>(90000 & 0xFFFF)},
      {MulS32(-32768, -32768), 1073741824L},
      {static_cast<long>(MulU32(65535, 65535)), 4294836225L},
      {Abs16(-5), 5},
      {DivTrunc32(-7, 2), -3},
      {DivTrunc32(7, 0), 0},
      {DivTrunc32(INT32_MIN, -1), 0},
      {DivU16(7, 0), 0},
  };
  // The label is the zero-based row, so "case 8" is DivTrunc32(7, 0); inserting a row renumbers
  // those after it.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
}

}  // namespace
}  // namespace vidi
