// The controller link, the command emitters with their attribute cache, and the
// colour operations, checked against a fake controller that records every port
// access and decodes the words written.
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controller/colour.h"
#include "controller/commands.h"
#include "controller/link.h"
#include "driver/driver.h"
#include "support/fakes.h"

namespace vidi {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using test::Access;
using test::FakePorts;
using test::NoDos;
using test::Read;
using test::StatusRead;
using test::Write;

// Runs the driver's port-level code against a fake controller and compares what reaches the ports.
// The fixture gives each test a fresh Driver on fake ports; a test sets the wanted and last-sent
// attributes, calls an emitter or colour operation, then compares either the access log or the
// words taken by Sent(). The log also shows status polls and byte order, while the words are
// enough to check commands. Sent() empties the word list, so the order of calls within a test
// matters.
class ControllerTest : public ::testing::Test {
 protected:
  // Faults the fake records fail the test here, even when its body never looks at them.
  void TearDown() override { EXPECT_THAT(ports.faults, IsEmpty()); }

  // The controller already holds this pair, and it is the one wanted.
  void Synced(uint16_t mode, uint8_t colour) {
    // With wanted and last-sent equal, the next checked command sends no attribute words ahead of
    // its own.
    d.state.writeMode = d.state.lastSentMode = mode;
    d.state.colourValue = d.state.lastSentColour = colour;
  }

  // Words sent since the last call.
  std::vector<uint16_t> Sent() {
    std::vector<uint16_t> w;
    // The swap leaves ports.words empty for the next call; ports.log is not touched and has to be
    // cleared separately.
    w.swap(ports.words);
    return w;
  }

  // The three fakes must stay declared before d, because members are initialised in declaration
  // order and d is built from them.
  HostMemory memory;
  NoDos dos;
  FakePorts ports;
  Driver d{Platform{memory, dos, ports}};
};

std::vector<uint16_t> Cat(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---- Port protocol ----

using LinkTest = ControllerTest;

TEST_F(LinkTest, SendWordPollsThenWritesLowAndHighByte) {
  SendWord(d, 0x1234);
  EXPECT_THAT(ports.log, ElementsAre(StatusRead(0xC0), Write(kDataPortLow, 0x34),
                                     Write(kDataPortHigh, 0x12)));
}

TEST_F(LinkTest, SendWordWaitsForAcceptStatusAndIgnoresOtherBits) {
  struct Case {
    const char* name;
    std::vector<uint8_t> statuses;  // the last one lets the word through
  };
  // Ten thousand refusals before bit 6 is set: a poll loop that gave up after fewer tries would
  // write too early and fail the log comparison.
  std::vector<uint8_t> longWait(10000, 0x80);
  longWait.push_back(0x40);
  // Only bit 6 (0x40) lets a word through. 0xBF has every other bit set and must still be refused.
  const Case cases[] = {
      {"bit 6 alone", {0x40}},
      {"all bits set", {0xFF}},
      {"bit 7 and others do not count", {0x00, 0x80, 0xBF, 0x3F, 0x01, 0x40}},
      {"no time-out", longWait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ports.log.clear();
    ports.statusScript.assign(c.statuses.begin(), c.statuses.end());
    SendWord(d, 0xBEEF);
    std::vector<Access> expected;
    for (uint8_t s : c.statuses) expected.push_back(StatusRead(s));
    expected.push_back(Write(kDataPortLow, 0xEF));
    expected.push_back(Write(kDataPortHigh, 0xBE));
    EXPECT_THAT(ports.log, ElementsAreArray(expected));
  }
  // The loop clears the log but not the words, so one 0xBEEF per case has gathered here.
  EXPECT_THAT(Sent(), ElementsAre(0xBEEF, 0xBEEF, 0xBEEF, 0xBEEF));
}

TEST_F(LinkTest, ReceiveWordWaitsForWordThenReadsLowAndHighByte) {
  struct Case {
    const char* name;
    std::vector<uint8_t> statuses;  // the last one says a word is waiting
    uint16_t word;
  };
  // Receiving looks at bit 7, and a clear bit means a word is waiting: 0x80, 0xFF and 0xC0 keep
  // the driver polling, 0x7F ends the wait.
  const Case cases[] = {
      {"high byte first in the result", {0x40}, 0xFF00},
      {"bit 6 does not count", {0x00}, 0x1234},
      {"other bits ignored", {0x80, 0xFF, 0xC0, 0x7F}, 0x00FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ports.log.clear();
    ports.statusScript.assign(c.statuses.begin(), c.statuses.end());
    ports.offered = {c.word};
    EXPECT_EQ(ReceiveWord(d), c.word);
    std::vector<Access> expected;
    for (uint8_t s : c.statuses) expected.push_back(StatusRead(s));
    expected.push_back(Read(kDataPortLow, static_cast<uint8_t>(c.word)));
    expected.push_back(Read(kDataPortHigh, static_cast<uint8_t>(c.word >> 8)));
    EXPECT_THAT(ports.log, ElementsAreArray(expected));
  }
}

TEST_F(LinkTest, ResetIsOneControlByteThenCommandZero) {
  ResetSequence(d);
  // The control byte goes out without a status poll; the command word after it is polled for like
  // any other.
  EXPECT_THAT(ports.log, ElementsAre(Write(kControlPort, 1), StatusRead(0xC0),
                                     Write(kDataPortLow, 0), Write(kDataPortHigh, 0)));
  EXPECT_THAT(Sent(), ElementsAre(kCommandInit));
}

// ---- Rows and emitters ----

using CommandsTest = ControllerTest;

TEST(ControllerRowTest, CountsFromTheBottomAndWraps) {
  struct Case {
    int16_t y, row;
  };
  // The row is 1023 - y kept in 16 bits. For y = -32768 that is 33791, which wraps to -31745; y =
  // 32767 gives -31744 without wrapping.
  const Case cases[] = {{0, 1023}, {1023, 0}, {1024, -1}, {-1, 1024},
                        {-32768, -31745}, {32767, -31744}};
  for (const Case& c : cases) EXPECT_EQ(ControllerRow(c.y), c.row) << "y " << c.y;
}

TEST_F(CommandsTest, PointSendsXAndRow) {
  struct Case {
    int16_t x, y;
    std::vector<uint16_t> words;
  };
  // Coordinates are not clipped: x = -1 goes out as 0xFFFF, and y = 1024 becomes row -1, also
  // 0xFFFF.
  const Case cases[] = {
      {0, 0, {3, 0, 1023}},
      {1023, 1023, {3, 1023, 0}},
      {-1, 1024, {3, 0xFFFF, 0xFFFF}},
      {100, -32768, {3, 100, 0x83FF}},
  };
  Synced(kWriteModeNormal, 6);
  for (const Case& c : cases) {
    EmitPoint(d, c.x, c.y);
    EXPECT_EQ(Sent(), c.words) << c.x << "," << c.y;
  }
}

TEST_F(CommandsTest, CheckedCommandSendsOnlyTheAttributesThatDiffer) {
  struct Case {
    const char* name;
    uint16_t mode, lastMode;
    uint8_t colour, lastColour;
    std::vector<uint16_t> attributes;
  };
  // A default-constructed state supplies the load values: its modes already agree, but its colour
  // value does not match the last one sent, so the first command sends a colour.
  const DriverState load;
  // Command 14 carries the mode and 12 the colour, mode first. The colour byte is sign-extended to
  // a word, so 0x80 is sent as 0xFF80 while 0x7F stays 0x7F.
  const Case cases[] = {
      {"load values", load.writeMode, load.lastSentMode, load.colourValue,
       load.lastSentColour, {12, 0xFFFF}},
      {"after opening", 2, 0, 15, 0, {14, 2, 12, 15}},
      {"mode only", 3, 2, 6, 6, {14, 3}},
      {"colour only", 2, 2, 6, 15, {12, 6}},
      {"nothing differs", 2, 2, 6, 6, {}},
      {"colour sign-extended", 2, 2, 0x80, 6, {12, 0xFF80}},
      {"colour below 0x80 kept", 2, 2, 0x7F, 6, {12, 0x7F}},
      {"mode compared in 16 bits", 0x0102, 0x0002, 6, 6, {14, 0x0102}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.state.writeMode = c.mode;
    d.state.lastSentMode = c.lastMode;
    d.state.colourValue = c.colour;
    d.state.lastSentColour = c.lastColour;
    EmitLine(d, 10, 20, 30, 40);
    // The attributes precede the line's own words: command 4, then x and row of both ends, with
    // 1023 - 20 = 1003 and 1023 - 40 = 983.
    EXPECT_EQ(Sent(), Cat(c.attributes, {4, 10, 1003, 30, 983}));
    EXPECT_EQ(d.state.lastSentMode, c.mode);
    EXPECT_EQ(d.state.lastSentColour, c.colour);
    // The first line updated the last-sent pair, so a second one must send its five words alone.
    EmitLine(d, 1, 2, 3, 4);
    EXPECT_THAT(Sent(), ElementsAre(4, 1, 1021, 3, 1019));
  }
}

TEST_F(CommandsTest, RectangleAndPointUseTheCheck) {
  Synced(kWriteModeNormal, 6);
  d.state.colourValue = 9;
  EmitRectCurrent(d, 5, 6, 7, 8);
  EXPECT_THAT(Sent(), ElementsAre(12, 9, 7, 5, 1017, 7, 1015));
  d.state.writeMode = kWriteModeXor;
  EmitPoint(d, 1, 2);
  // The first 3 is the xor mode, the second the point command. Colour 9 went out with the
  // rectangle and is not repeated.
  EXPECT_THAT(Sent(), ElementsAre(14, 3, 3, 1, 1021));
}

TEST_F(CommandsTest, UnsyncedPointLeavesAttributesAlone) {
  Synced(kWriteModeNormal, 6);
  d.state.writeMode = kWriteModeXor;
  d.state.colourValue = 15;
  EmitPointUnsynced(d, 7, 8);
  // Mode and colour both differ from what was sent, yet neither goes out, and the last-sent pair
  // stays as it was so that a later checked command still sends them.
  EXPECT_THAT(Sent(), ElementsAre(3, 7, 1015));
  EXPECT_EQ(d.state.lastSentMode, kWriteModeNormal);
  EXPECT_EQ(d.state.lastSentColour, 6);
}

TEST_F(CommandsTest, ForcedRectanglesRestoreTheWantedPairUnsent) {
  using Emit = void (*)(Driver&, int16_t, int16_t, int16_t, int16_t);
  struct Case {
    const char* name;
    Emit emit;
    uint16_t mode;
    uint8_t colour;
    std::vector<uint16_t> forced, after;  // attribute words of the box, then of a fill
    uint16_t sentMode;
    uint8_t sentColour;
  };
  // Erase forces the pair 0, 0 and invert forces 3, 15. Just the halves that differ from the
  // last-sent pair are sent, both before the box and before the fill that follows.
  const Case cases[] = {
      {"erase", EmitRectErase, 2, 6, {14, 0, 12, 0}, {14, 2, 12, 6}, 0, 0},
      {"invert", EmitRectInvert, 2, 6, {14, 3, 12, 15}, {14, 2, 12, 6}, 3, 15},
      {"erase in xor mode", EmitRectErase, 3, 6, {14, 0, 12, 0}, {14, 3, 12, 6}, 0, 0},
      {"erase, pair already sent", EmitRectErase, 0, 0, {}, {}, 0, 0},
      {"invert, mode already sent", EmitRectInvert, 3, 4, {12, 15}, {12, 4}, 3, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Synced(c.mode, c.colour);
    c.emit(d, 10, 20, 30, 40);
    EXPECT_EQ(Sent(), Cat(c.forced, {7, 10, 1003, 30, 983}));
    // The wanted pair is back in the state, while the last-sent pair still records the forced one;
    // that difference makes the next fill send the wanted pair again.
    EXPECT_EQ(d.state.writeMode, c.mode);
    EXPECT_EQ(d.state.colourValue, c.colour);
    EXPECT_EQ(d.state.lastSentMode, c.sentMode);
    EXPECT_EQ(d.state.lastSentColour, c.sentColour);
    EmitRectCurrent(d, 0, 0, 1, 1);
    EXPECT_EQ(Sent(), Cat(c.after, {7, 0, 1023, 1, 1022}));
  }
}

TEST_F(CommandsTest, PatternedLineChecksAttributesAfterThePattern) {
  std::vector<uint16_t> pattern = {29};
  // Command 29 is followed by sixteen pattern words, the group of four repeated four times.
  for (int i = 0; i < 4; ++i)
    for (uint16_t w : {0xCCCC, 0xCCCC, 0x3333, 0x3333}) pattern.push_back(w);
  const std::vector<uint16_t> line = {4, 10, 1003, 30, 983, 28, 0xFFFF};

  Synced(kWriteModeNormal, 6);
  EmitPatternedLine(d, 10, 20, 30, 40);
  EXPECT_EQ(Sent(), Cat(pattern, line));

  d.state.writeMode = kWriteModeXor;
  d.state.colourValue = 15;
  EmitPatternedLine(d, 10, 20, 30, 40);
  // The attribute words must fall between the pattern and the line command, not ahead of the
  // pattern.
  EXPECT_EQ(Sent(), Cat(Cat(pattern, {14, 3, 12, 15}), line));
}

TEST_F(CommandsTest, BlockHeaderSendsOperandsAsGivenWithoutCheck) {
  Synced(kWriteModeNormal, 6);
  d.state.colourValue = 9;
  SendBlockHeader(d, kCommandReadBlock, -1, 1023, 1024, -32768);
  // The operands are not turned into rows: y = 1023 is sent as 1023, not 0, and -32768 as 0x8000.
  EXPECT_THAT(Sent(), ElementsAre(17, 0xFFFF, 1023, 1024, 0x8000));
  EXPECT_EQ(d.state.lastSentColour, 6);
}

TEST_F(CommandsTest, ForcedAttributesWrapAWholeSendingStep) {
  Synced(kWriteModeNormal, 6);
  // The forced attributes have to go out before the step runs, because neither a block header nor
  // a plain word checks them.
  WithForcedAttributes(d, kWriteModeErase, 0, [&] {
    SendBlockHeader(d, kCommandWriteBlock, 1, 2, 3, 4);
    SendWord(d, 0x0A);
    // Inside the step the forced pair is the wanted one.
    EXPECT_EQ(d.state.writeMode, kWriteModeErase);
    EXPECT_EQ(d.state.colourValue, 0);
  });
  // Nothing follows 0x0A: putting the wanted pair back sends no words.
  EXPECT_THAT(Sent(), ElementsAre(14, 0, 12, 0, 18, 1, 2, 3, 4, 0x0A));
  EXPECT_EQ(d.state.writeMode, kWriteModeNormal);
  EXPECT_EQ(d.state.colourValue, 6);
}

// ---- Colour and write modes ----

using ColourTest = ControllerTest;

// Colour value of a colour index: bits 0 and 2 exchanged below 8, index 8 is 7,
// and 9..15 are 8 plus the value of index - 8.
uint8_t ExpectedValue(int index) {
  if (index == 8) return 7;
  // One level of recursion is enough, as index - 8 lies in 1..7 here. Index 9 gives 8 + 4 = 12.
  if (index > 8) return static_cast<uint8_t>(8 + ExpectedValue(index - 8));
  // Bit 1 stays in place: index 3 (binary 011) becomes 2 + 4 = 6, and index 4 becomes 1.
  return static_cast<uint8_t>((index & 2) | (index & 1) << 2 | (index & 4) >> 2);
}

TEST_F(ColourTest, SetColourSelectsMappedIndexAndItsValue) {
  for (int i = 0; i < 16; ++i) {
    SetColour(d, static_cast<uint8_t>(i));
    EXPECT_EQ(GetColour(d), i);
    EXPECT_EQ(d.state.colourValue, ExpectedValue(i)) << "index " << i;
  }
  SetColour(d, 3);
  EXPECT_EQ(d.state.colourValue, 6);
  SetColour(d, 8);
  EXPECT_EQ(d.state.colourValue, 7);
}

TEST_F(ColourTest, IndexAbove15ChangesNothing) {
  SetColour(d, 9);
  // 16 is the first index refused and 255 the largest a byte can hold; both must leave index 9 and
  // its value 12 selected.
  for (uint8_t bad : {uint8_t{16}, uint8_t{255}}) {
    SetColour(d, bad);
    EXPECT_EQ(d.state.colourIndex, 9) << int{bad};
    EXPECT_EQ(d.state.colourValue, 12) << int{bad};
  }
}

TEST_F(ColourTest, GhostModeMapsEveryColourButZeroTo15) {
  SetColour(d, 6);
  d.state.writeMode = kWriteModeNormal;
  SetGhostMode(d);
  EXPECT_EQ(d.state.writeMode, kWriteModeXor);
  EXPECT_EQ(d.state.colourValue, 15);
  // Ghost mode changes the current value but not the selected index, which passes through the new
  // map only at the next SetColour.
  EXPECT_EQ(GetColour(d), 6);
  EXPECT_EQ(d.state.colourMap[0], 0);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(d.state.colourMap[i], 15) << i;

  SetColour(d, 5);
  EXPECT_EQ(GetColour(d), 15);
  EXPECT_EQ(d.state.colourValue, 15);
  SetColour(d, 0);
  EXPECT_EQ(GetColour(d), 0);
  EXPECT_EQ(d.state.colourValue, 0);
}

TEST_F(ColourTest, NormalAndXorRestoreTheMapAndKeepTheColour) {
  struct Case {
    const char* name;
    void (*op)(Driver&);
    uint16_t mode;
  };
  const Case cases[] = {{"normal", SetNormalMode, 2}, {"xor", SetXorMode, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second case depends on the first having restored the map; under the ghost map this call
    // would select index 15.
    SetColour(d, 4);  // index 4, value 1
    SetGhostMode(d);  // value 15, index still 4
    c.op(d);
    EXPECT_EQ(d.state.writeMode, c.mode);
    EXPECT_EQ(d.state.colourMap, kDefaultColourMap);
    // The operation restores the map without recomputing the value, so 15 stays until the next
    // SetColour.
    EXPECT_EQ(d.state.colourValue, 15);
    EXPECT_EQ(GetColour(d), 4);
    SetColour(d, 5);
    EXPECT_EQ(d.state.colourValue, 5);
  }
  EXPECT_THAT(ports.log, IsEmpty());  // none of these talks to the controller
}

TEST_F(ColourTest, ChangesReachTheControllerWithTheNextCheckedCommand) {
  Synced(kWriteModeNormal, 15);
  SetColour(d, 3);
  EXPECT_THAT(Sent(), IsEmpty());
  EmitLine(d, 10, 20, 30, 40);
  // Index 3 has the value 6, and that value is what the controller receives.
  EXPECT_THAT(Sent(), ElementsAre(12, 6, 4, 10, 1003, 30, 983));

  SetXorMode(d);
  EmitLine(d, 10, 20, 30, 40);
  // Colour 6 is already at the controller, so just the mode is sent.
  EXPECT_THAT(Sent(), ElementsAre(14, 3, 4, 10, 1003, 30, 983));
}

}  // namespace
}  // namespace vidi
