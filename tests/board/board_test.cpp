/*
 * Checks the simulated graphics board by feeding it command words and comparing its picture,
 * registers, counters and reported commands with expected values. Most tests share a fixture that
 * works through the port interface: poll the status, write a word's low byte and then its high
 * byte, or poll until a word waits and read it in the same order. The tests of words passed in one
 * call run two boards side by side and require them to end alike. Later tests cover clipping,
 * recovery from broken-off or unknown commands, the command table and its agreement with the
 * driver's own constants. Pixels can also be set and inspected directly, past the command decoder,
 * to prepare a background or judge a result.
 */
#include "board/board.h"

#include <gtest/gtest.h>

#include "controller/commands.h"

#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace vidi {
namespace {

// Bounds every polling loop here, so that a board which stays busy or never offers a word ends the
// wait instead of hanging the test run.
constexpr int kPollLimit = 1000;

// Talks to the board through its ports the way a driver does.
class BoardTest : public ::testing::Test {
 protected:
  // Polls until the board accepts a word, then writes it; returns the polls that
  // said "not accepting".
  int Send(uint16_t word) {
    // Counts status reads that found the board busy. The read that finds it ready is not counted,
    // so a board with no waits gives 0.
    int busy = 0;
    while ((board.Read(kControlOffset) & kStatusAcceptsWord) == 0) {
      // The failure comes on busy poll 1001. The word is then not written, and the count returned
      // is above the limit, so a caller comparing counts fails too.
      if (++busy > kPollLimit) {
        ADD_FAILURE() << "board never accepted word " << word;
        return busy;
      }
    }
    // The low byte goes first because the write to the high port is what hands the word over,
    // joined with the low byte latched before it.
    board.Write(kDataLowOffset, static_cast<uint8_t>(word & 0xFF));
    board.Write(kDataHighOffset, static_cast<uint8_t>(word >> 8));
    return busy;
  }

  // Taking int lets a test write negative coordinates: the cast makes -1 the word 0xFFFF, which
  // the board reads as a signed 16-bit value.
  void SendAll(std::initializer_list<int> words) {
    for (int w : words) Send(static_cast<uint16_t>(w));
  }

  // Polls until a word waits, then reads it.
  uint16_t Receive(int* waited = nullptr) {
    // The status bit has inverse sense: set means that nothing waits. The loop therefore runs
    // while the bit is set and counts those fruitless reads.
    int polls = 0;
    while ((board.Read(kControlOffset) & kStatusNoWordWaiting) != 0) {
      if (++polls > kPollLimit) {
        ADD_FAILURE() << "board never offered a word";
        // Block pixels arrive as words 0 to 15, so this value cannot pass for an expected pixel in
        // the caller's comparison.
        return 0xDEAD;
      }
    }
    if (waited) *waited = polls;
    // Reading the high byte consumes the word, so the low byte must be fetched before it; in the
    // other order the low byte would belong to the next word.
    const uint8_t low = board.Read(kDataLowOffset);
    const uint8_t high = board.Read(kDataHighOffset);
    return static_cast<uint16_t>(high << 8 | low);
  }

  // Returns the words in the order of delivery. All of them are taken, so the block read is
  // complete and the decoder is idle again afterwards.
  std::vector<uint16_t> ReadBlock(int x1, int r1, int x2, int r2) {
    SendAll({kBoardReadBlock, x1, r1, x2, r2});
    std::vector<uint16_t> words;
    // The count is taken once, before the loop, because every Receive lowers PendingReadWords.
    // Tested against the live value, a block of four words would stop after two.
    const uint64_t count = board.PendingReadWords();
    for (uint64_t i = 0; i < count; ++i) words.push_back(Receive());
    return words;
  }

  int CountLit() const { return CountLitIn(0, 0, kBoardSize - 1, kBoardSize - 1); }
  // Both bounds are inclusive. Lit means not colour 0, so a pixel drawn in colour 0 is not
  // counted.
  int CountLitIn(int xLo, int rowLo, int xHi, int rowHi) const {
    int n = 0;
    for (int row = rowLo; row <= rowHi; ++row)
      for (int x = xLo; x <= xHi; ++x) n += board.PixelAtRow(x, row) != 0;
    return n;
  }

  // GoogleTest builds a new fixture for each test, so every test starts with a fresh board. The
  // exact counter values expected below rely on that.
  Board board;
};

// ---- ports and status ------------------------------------------------------

TEST_F(BoardTest, StatusShowsAcceptingAndWhetherAWordWaits) {
  EXPECT_EQ(board.Read(kControlOffset), kStatusAcceptsWord | kStatusNoWordWaiting);
  // Nothing to read: both data ports give 0xFF and nothing is consumed.
  EXPECT_EQ(board.Read(kDataLowOffset), kNothingToRead);
  EXPECT_EQ(board.Read(kDataHighOffset), kNothingToRead);
  EXPECT_EQ(board.Counters().wordsDelivered, 0u);
  // The low and the high read together count as one read that was not offered, since the count is
  // by word and not by port access.
  EXPECT_EQ(board.Counters().readsNotOffered, 1u);

  // Setting a pixel directly sends no words. The total of 5 received words below is therefore just
  // the block read: its command word and four operands.
  board.SetPixelAtRow(3, 4, 0x0B);
  SendAll({kBoardReadBlock, 3, 4, 3, 4});
  EXPECT_EQ(board.Read(kControlOffset), kStatusAcceptsWord);  // bit 7 clear: a word waits
  EXPECT_EQ(board.Read(kDataLowOffset), 0x0B);
  EXPECT_EQ(board.Read(kDataLowOffset), 0x0B);  // the low byte does not consume
  EXPECT_EQ(board.PendingReadWords(), 1u);
  EXPECT_EQ(board.Read(kDataHighOffset), 0x00);  // the high byte does
  EXPECT_EQ(board.PendingReadWords(), 0u);
  EXPECT_EQ(board.Read(kControlOffset), kStatusAcceptsWord | kStatusNoWordWaiting);
  EXPECT_EQ(board.Counters().wordsReceived, 5u);
  EXPECT_EQ(board.Counters().wordsDelivered, 1u);
}

// A half-sent line is left in the decoder on purpose. If one of the odd control values acted as a
// reset, or a stray port access passed as data, the partial command checked at the end would
// differ.
TEST_F(BoardTest, OtherControlValuesAndPortsAreIgnored) {
  SendAll({kBoardLine, 1, 2});
  board.Write(kControlOffset, 0);
  board.Write(kControlOffset, 2);
  // This write and the read of 0xFFFF below address no port of the board, which makes the two
  // stray accesses counted.
  board.Write(kBusPorts, 1);
  EXPECT_EQ(board.Read(0xFFFF), kNothingToRead);
  EXPECT_EQ(board.Counters().ignoredControlWrites, 2u);
  EXPECT_EQ(board.Counters().strayPortAccesses, 2u);
  EXPECT_EQ(board.PartialCommand(), (std::vector<uint16_t>{kBoardLine, 1, 2}));
}

// With n busy polls, n status reads must say "not ready" before each word in either direction. The
// five command words and both pixel words are checked one by one, so a wait that is applied to the
// first word alone would be noticed.
TEST_F(BoardTest, BusyPatternHoldsOffEachWordForTheGivenPolls) {
  for (uint32_t n : {0u, 1u, 3u}) {
    SCOPED_TRACE(n);
    board.SetBusyPolls(n);
    board.SetPixelAtRow(0, 0, 6);
    board.SetPixelAtRow(1, 0, 9);
    for (int w : std::initializer_list<int>{kBoardReadBlock, 0, 0, 1, 0}) {
      EXPECT_EQ(Send(static_cast<uint16_t>(w)), static_cast<int>(n));
    }
    // Starts at a value that no wait can have, so a Receive that failed to store its poll count
    // could not match even n = 0.
    int waited = -1;
    EXPECT_EQ(Receive(&waited), 6);
    EXPECT_EQ(waited, static_cast<int>(n));
    EXPECT_EQ(Receive(&waited), 9);
    EXPECT_EQ(waited, static_cast<int>(n));
    EXPECT_TRUE(board.DecoderIdle());
  }
  EXPECT_EQ(board.Counters().writesWhileBusy, 0u);
  EXPECT_EQ(board.Counters().readsNotOffered, 0u);
}

// The words are written with no status read at all. Each of the five counts as written while busy,
// yet the block read still runs and delivers the pixel's value 5, whose unpolled read counts once
// as not offered.
TEST_F(BoardTest, IgnoringTheBusyStatusIsToleratedButCounted) {
  board.SetBusyPolls(2);
  board.SetPixelAtRow(4, 4, 5);
  for (int w : std::initializer_list<int>{kBoardReadBlock, 4, 4, 4, 4}) {
    board.Write(kDataLowOffset, static_cast<uint8_t>(w));
    // A constant 0 will do for the high byte because these five words fit in the low one.
    board.Write(kDataHighOffset, 0);
  }
  EXPECT_EQ(board.Counters().writesWhileBusy, 5u);
  EXPECT_EQ(board.Read(kDataLowOffset), 5);
  EXPECT_EQ(board.Read(kDataHighOffset), 0);
  EXPECT_EQ(board.Counters().readsNotOffered, 1u);
  EXPECT_TRUE(board.DecoderIdle());
}

// A stall hides the two waiting words without losing them. The high-byte read gives 0xFF and
// consumes nothing, the high-byte write is counted as a dropped word, and the pending count is
// still 2 before the stall is lifted.
TEST_F(BoardTest, StalledBoardNeitherAcceptsNorOffers) {
  SendAll({kBoardReadBlock, 0, 0, 1, 0});
  board.SetStalled(true);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(board.Read(kControlOffset), kStatusNoWordWaiting);
  EXPECT_EQ(board.Read(kDataHighOffset), kNothingToRead);
  board.Write(kDataHighOffset, 0);
  EXPECT_EQ(board.Counters().wordsDroppedStalled, 1u);
  EXPECT_EQ(board.PendingReadWords(), 2u);
  board.SetStalled(false);
  EXPECT_EQ(ReadBlock(5, 5, 5, 5).size(), 1u);  // the two pending words were abandoned
  EXPECT_EQ(board.Counters().readWordsAbandoned, 2u);
}

// ---- drawing ---------------------------------------------------------------

// A word taken or given at once, in one call, does what its accesses do. Two
// boards get the same words: one through its ports alone, as the driver's
// accesses, the other in one call wherever it says it can, which must be
// only where a status read on the first finds it ready, with nothing to read
// (to send) or with a word waiting (to receive); after each word the two are
// alike. Also while busy, offering a block or stalled.
TEST(BoardAtOnce, AWordTakenOrGivenAtOnceDoesWhatItsAccessesDo) {
  // Status reads until `bit` is as wanted, the first of them already made (`status`).
  const auto poll = [](Board& b, uint8_t status, uint8_t bit, bool set) {
    // The caller passes in a status it has already read, so both boards make the same number of
    // status reads and their counters stay comparable. Reaching the limit raises no failure: that
    // is how a send to a stalled board gets past the wait.
    for (int polls = 0; ((status & bit) != 0) != set && polls < kPollLimit; ++polls) status = b.Read(kControlOffset);
  };
  for (uint32_t busy : {0u, 1u, 3u}) {
    SCOPED_TRACE(busy);
    Board ports, atOnce;
    for (Board* b : {&ports, &atOnce}) b->SetBusyPolls(busy);
    int takenAtOnce = 0, givenAtOnce = 0;
    // Run after every word, so a difference is caught at the word that caused it. The counters are
    // compared as text, which makes a failure print their values.
    const auto alike = [&] {
      EXPECT_EQ(ports.PartialCommand(), atOnce.PartialCommand());
      EXPECT_EQ(FormatCounters(ports.Counters()), FormatCounters(atOnce.Counters()));
    };
    const auto send = [&](int word) {
      const uint16_t w = static_cast<uint16_t>(word);
      // A status read more than the driver makes: on a board busy for one
      // poll, the next word can then be taken at once.
      EXPECT_EQ(ports.Read(kControlOffset), atOnce.Read(kControlOffset));
      // The one call stands for a status read and both byte writes. The other board's status read
      // follows, and if the word was taken it must show ready with nothing waiting.
      const bool taken = atOnce.TakeWordAtOnce(w);
      const uint8_t status = ports.Read(kControlOffset);
      if (taken) EXPECT_EQ(status, kStatusAcceptsWord | kStatusNoWordWaiting) << "word " << w;
      takenAtOnce += taken;
      for (Board* b : {&ports, &atOnce}) {
        // The word is already in this board; writing it through the ports as well would send it
        // twice.
        if (b == &atOnce && taken) continue;
        // The port board reuses the status read made above, while the other board makes its first
        // one here. Reading again on both would give the port board one poll too many.
        poll(*b, b == &ports ? status : b->Read(kControlOffset), kStatusAcceptsWord, true);
        b->Write(kDataLowOffset, static_cast<uint8_t>(w));
        b->Write(kDataHighOffset, static_cast<uint8_t>(w >> 8));
      }
      alike();
    };
    const auto receive = [&] {
      uint16_t words[2] = {0, 0};
      // Fills the second slot when a word is given. Otherwise the loop below fills it through the
      // ports, so slot 0 holds the port board's word and slot 1 the other's in both cases.
      const bool given = atOnce.GiveWordAtOnce(words[1]);
      const uint8_t status = ports.Read(kControlOffset);
      if (given) EXPECT_EQ(status & kStatusNoWordWaiting, 0);
      givenAtOnce += given;
      for (Board* b : {&ports, &atOnce}) {
        if (b == &atOnce && given) continue;
        poll(*b, b == &ports ? status : b->Read(kControlOffset), kStatusNoWordWaiting, false);
        const uint8_t low = b->Read(kDataLowOffset);
        words[b == &atOnce] = static_cast<uint16_t>(b->Read(kDataHighOffset) << 8 | low);
      }
      EXPECT_EQ(words[0], words[1]);
      alike();
      return words[0];
    };
    // The rectangle covers columns 0 to 3 of rows 0 and 1 in colour 5. The block read spans
    // columns 2 to 5 of the same rows, so each row delivers 5, 5, 0, 0.
    for (int w : std::initializer_list<int>{kBoardColour, 5, kBoardRectangle, 0, 0, 3, 1, kBoardReadBlock, 2, 0, 5, 1})
      send(w);
    std::vector<uint16_t> read;  // seven of the block's eight words, the eighth abandoned
    for (int i = 0; i < 7; ++i) read.push_back(receive());
    EXPECT_EQ(read, (std::vector<uint16_t>{5, 5, 0, 0, 5, 5, 0}));
    // The first of these words arrives while the eighth pixel word still waits. It must go through
    // the ports, since a word may be taken at once only with nothing left to read.
    for (int w : std::initializer_list<int>{kBoardWriteBlock, 0, 0, 1, 0, 9, 10}) send(w);
    for (Board* b : {&ports, &atOnce}) b->SetStalled(true);
    // Neither board accepts this word: the polls run to their limit, the write is made all the
    // same, and both boards must record it alike.
    send(kBoardPoint);
    EXPECT_EQ(ports.Picture(), atOnce.Picture());
    // In all 27 words pass, 20 sent and 7 received, so this asks for more than half. With three
    // busy polls the extra status read is not enough to make the next word ready, so no such share
    // is required.
    if (busy < 3) EXPECT_GT(takenAtOnce + givenAtOnce, 15) << "the most of the words go at once";
  }
}

// Words taken at once, in one call, do what they do sent one by one through
// the ports: a whole command at an idle board that makes no wait goes to its
// handler in one step, other words go one by one while the board is ready.
// Two boards get the same words: one through its ports, the other in one call
// and through its ports for what it did not take. The words `after` go to both
// through their ports, a block's words are read to its end, and a lone high
// byte then shows the low byte each board latched.
TEST(BoardAtOnce, WordsTakenAtOnceDoWhatTheirAccessesDo) {
  // Writes even when the poll limit is reached and reports nothing; a board that never became
  // ready would show in the comparisons that follow.
  const auto send = [](Board& b, uint16_t w) {
    for (int polls = 0; (b.Read(kControlOffset) & kStatusAcceptsWord) == 0 && polls < kPollLimit; ++polls) {
    }
    b.Write(kDataLowOffset, static_cast<uint8_t>(w));
    b.Write(kDataHighOffset, static_cast<uint8_t>(w >> 8));
  };
  using Words = std::vector<uint16_t>;
  // One scenario: `before` brings both boards to a state through their ports, `words` is offered
  // in one call to one of them, and `after` finishes or follows up what that left behind.
  struct Case {
    const char* name;
    uint32_t busy;
    Words before, words, after;
    size_t taken;  // of `words`, at once
  };
  const Words pattern = {kBoardLinePattern, 0xF0F0, 0xFF00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  // The expected counts show where a call must stop. A board that makes no wait takes 17 words of
  // a line pattern, two commands in a row, or the tail of a half-sent line. One that is busy for
  // one poll takes a single word, as just one status read came before. A board still offering a
  // block takes none.
  const Case cases[] = {
      {"rectangle", 0, {kBoardColour, 6}, {kBoardRectangle, 3, 4, 40, 9}, {}, 5},
      {"rectangle of whole rows", 0, {}, {kBoardRectangle, 0, 4, 1023, 6}, {kBoardPoint, 5, 5}, 5},
      {"exclusive-or rectangle", 0, {kBoardWriteMode, 3, kBoardRectangle, 0, 0, 9, 9}, {kBoardRectangle, 5, 5, 50, 7},
       {}, 5},
      {"point", 0, {}, {kBoardPoint, 7, 8}, {}, 3},
      {"line", 0, {}, {kBoardLine, 0xFFF0, 3, 900, 40}, {}, 5},
      {"init", 0, {kBoardColour, 3, kBoardWriteMode, 3}, {kBoardInit}, {}, 1},
      {"line pattern", 0, {}, pattern, {kBoardLine, 0, 0, 500, 1}, 17},
      {"block read", 0, {kBoardColour, 4, kBoardRectangle, 0, 0, 1, 0}, {kBoardReadBlock, 0, 0, 2, 1}, {}, 5},
      {"block write", 0, {}, {kBoardWriteBlock, 1, 1, 2, 2}, {5, 6, 7, 0x0108}, 5},
      {"block write with its pixels", 0, {}, {kBoardWriteBlock, 1, 1, 2, 2, 5, 6, 7, 8}, {}, 9},
      {"two commands", 0, {}, {kBoardColour, 9, kBoardPoint, 1, 1}, {}, 5},
      {"part of a command", 0, {}, {kBoardLine, 1, 2}, {30, 40}, 3},
      {"the rest of a command", 0, {kBoardLine, 1, 2}, {30, 40}, {}, 2},
      {"an unknown command", 0, {}, {99, 0x1234, 2}, {}, 3},
      {"a command and more", 0, {}, {kBoardColour, 9, 0x3412}, {}, 3},
      {"while a block is offered", 0, {kBoardReadBlock, 0, 0, 1, 0}, {kBoardPoint, 3, 3}, {}, 0},
      {"busy", 1, {}, {kBoardRectangle, 3, 4, 40, 9}, {}, 1},
      {"no words", 0, {kBoardColour}, {}, {2}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board ports, atOnce;
    // The completed commands reported by each board, index 0 for the port board. The observer
    // holds a reference to its own list, so commands from all three groups of words collect there
    // in order.
    std::vector<Words> seen[2];
    for (Board* b : {&ports, &atOnce}) {
      std::vector<Words>& mine = seen[b == &atOnce];
      b->SetCommandObserver([&mine](const Words& w) { mine.push_back(w); });
      b->SetBusyPolls(c.busy);
      for (uint16_t w : c.before) send(*b, w);
      (void)b->Read(kControlOffset);  // a busy board then takes its next word
    }
    for (uint16_t w : c.words) send(ports, w);
    // The call may stop early and returns how many words it used. The loop below sends the rest
    // from that index, so no word is lost or repeated.
    const size_t taken = atOnce.TakeWordsAtOnce(c.words.data(), c.words.size());
    EXPECT_EQ(taken, c.taken);
    for (size_t i = taken; i < c.words.size(); ++i) send(atOnce, c.words[i]);
    Words read[2];
    for (Board* b : {&ports, &atOnce}) {
      for (uint16_t w : c.after) send(*b, w);
      while (b->PendingReadWords() != 0) {
        const uint8_t low = b->Read(kDataLowOffset);
        read[b == &atOnce].push_back(static_cast<uint16_t>(b->Read(kDataHighOffset) << 8 | low));
      }
      // With no low byte written before it, this completes a word from whatever low byte the board
      // last latched. A board that took words in one call without updating its latch would then
      // differ in its partial or reported commands.
      b->Write(kDataHighOffset, 0);
    }
    EXPECT_EQ(read[0], read[1]);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(ports.PartialCommand(), atOnce.PartialCommand());
    EXPECT_EQ(FormatCounters(ports.Counters()), FormatCounters(atOnce.Counters()));
    EXPECT_EQ(ports.Colour(), atOnce.Colour());
    EXPECT_EQ(ports.WriteMode(), atOnce.WriteMode());
    EXPECT_EQ(ports.LinePattern(), atOnce.LinePattern());
    EXPECT_EQ(ports.Picture(), atOnce.Picture());
  }
}

// Command rows count up from the bottom, while ScreenPixel counts down from the top: point (700,
// 3) is found at screen row 1020. Three of the points are corners, where an offset of one would
// show.
TEST_F(BoardTest, PointLandsOnTheControllerRowCountedFromTheBottom) {
  struct Case { int x, row; };
  for (Case c : {Case{0, 0}, Case{1023, 1023}, Case{0, 1023}, Case{700, 3}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.row);
    board.Clear();
    SendAll({kBoardColour, 9, kBoardPoint, c.x, c.row});
    EXPECT_EQ(board.PixelAtRow(c.x, c.row), 9);
    EXPECT_EQ(board.ScreenPixel(c.x, 1023 - c.row), 9);
    EXPECT_EQ(CountLit(), 1);
  }
}

// The same pixel is painted in each case, so the last one also shows that colour 0 is really
// drawn: it must replace the 8 left by the case before.
TEST_F(BoardTest, ColourUsesTheLowFourBitsOfTheWord) {
  struct Case { uint16_t word; uint8_t colour; };
  for (Case c : {Case{0xFFFF, 15}, Case{0x0013, 3}, Case{0xFFF8, 8}, Case{0, 0}}) {
    SendAll({kBoardColour, c.word, kBoardPoint, 10, 10});
    EXPECT_EQ(board.Colour(), c.colour);
    EXPECT_EQ(board.PixelAtRow(10, 10), c.colour);
  }
}

TEST_F(BoardTest, LineSetsTheNearestPixelInEachMajorStep) {
  // Halves round up: (0,0)-(4,2) passes through row 0.5 at x = 1 and 1.5 at x = 3.
  SendAll({kBoardLine, 0, 0, 4, 2});
  const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}};
  // No colour was sent, so this also relies on a new board drawing in colour 15.
  for (auto [x, row] : expected) EXPECT_EQ(board.PixelAtRow(x, row), 15) << x << "," << row;
  EXPECT_EQ(CountLit(), 5);
}

// Tries all 225 end offsets from -7 to 7, including the single point at (0, 0). A second board
// draws each line from its other end, so both pictures exist at once and can be compared pixel by
// pixel.
TEST_F(BoardTest, LinesIncludeBothEndsAndAreTheSameInEitherDirection) {
  Board reverse;
  const int x0 = 100, r0 = 200;
  for (int dx = -7; dx <= 7; ++dx) {
    for (int dr = -7; dr <= 7; ++dr) {
      SCOPED_TRACE(testing::Message() << "dx=" << dx << " dr=" << dr);
      board.Clear();
      SendAll({kBoardLine, x0, r0, x0 + dx, r0 + dr});
      reverse.Clear();
      // Written to the ports directly because Send speaks to the fixture's board alone.
      for (int w : std::initializer_list<int>{kBoardLine, x0 + dx, r0 + dr, x0, r0}) {
        reverse.Write(kDataLowOffset, static_cast<uint8_t>(w & 0xFF));
        reverse.Write(kDataHighOffset, static_cast<uint8_t>(w >> 8));
      }
      EXPECT_EQ(board.PixelAtRow(x0, r0), 15);
      EXPECT_EQ(board.PixelAtRow(x0 + dx, r0 + dr), 15);
      // A line has one pixel for each step along its longer axis, plus the starting one: dx = 7
      // and dr = -3 must light 8 pixels.
      const int length = std::max(std::abs(dx), std::abs(dr));
      // Counting a 17 by 17 window avoids scanning the whole picture 225 times; the offsets reach
      // 7 at most, so the line and a margin around it fit.
      ASSERT_EQ(CountLitIn(x0 - 8, r0 - 8, x0 + 8, r0 + 8), length + 1);  // one per major step
      for (int row = r0 - 8; row <= r0 + 8; ++row)
        for (int x = x0 - 8; x <= x0 + 8; ++x)
          ASSERT_EQ(board.PixelAtRow(x, row), reverse.PixelAtRow(x, row)) << x << "," << row;
    }
  }
}

// The four cases name the same rectangle by each of its corners in turn: columns 10 to 13 and rows
// 20 to 22, which is 12 pixels with both edges included.
TEST_F(BoardTest, RectangleFillsBothCornersInAnyOrder) {
  struct Case { int x1, r1, x2, r2; };
  for (Case c : {Case{10, 20, 13, 22}, Case{13, 22, 10, 20}, Case{10, 22, 13, 20}, Case{13, 20, 10, 22}}) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.r1 << " " << c.x2 << "," << c.r2);
    board.Clear();
    SendAll({kBoardColour, 4, kBoardRectangle, c.x1, c.r1, c.x2, c.r2});
    EXPECT_EQ(CountLit(), 4 * 3);
    for (int row = 20; row <= 22; ++row)
      for (int x = 10; x <= 13; ++x) EXPECT_EQ(board.PixelAtRow(x, row), 4);
  }
}

// Only mode 3 combines with the picture: 6 xor 3 gives 5, and 5 xor 3 gives 6 again. The second
// write is a rectangle of one pixel, so points and fills are both held to the mode.
TEST_F(BoardTest, WriteModesReplaceOrExclusiveOr) {
  struct Case { uint16_t mode; uint8_t afterOnce; uint8_t afterTwice; };
  // Background 0b0110, colour 0b0011.
  const Case cases[] = {
      {0, 3, 3}, {2, 3, 3}, {3, 5, 6},  // xor twice restores the background
      {1, 3, 3}, {0xFFFF, 3, 3},        // other modes replace
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Set again for every case, as the case before leaves its own colour in this pixel.
    board.SetPixelAtRow(7, 7, 6);
    SendAll({kBoardWriteMode, c.mode, kBoardColour, 3, kBoardPoint, 7, 7});
    EXPECT_EQ(board.PixelAtRow(7, 7), c.afterOnce);
    SendAll({kBoardRectangle, 7, 7, 7, 7});
    EXPECT_EQ(board.PixelAtRow(7, 7), c.afterTwice);
  }
}

TEST_F(BoardTest, XorLineDrawnTwiceRestoresThePicture) {
  board.SetPixelAtRow(5, 5, 12);
  SendAll({kBoardWriteMode, 3, kBoardColour, 9, kBoardLine, 0, 0, 20, 13});
  EXPECT_NE(board.PixelAtRow(20, 13), 0);
  // Drawn back from the other end, so the picture is restored only if both directions touch the
  // same pixels. One left lit by either line would raise the count above the single pixel set at
  // the start.
  SendAll({kBoardLine, 20, 13, 0, 0});
  EXPECT_EQ(board.PixelAtRow(5, 5), 12);
  EXPECT_EQ(CountLit(), 1);
}

TEST_F(BoardTest, PatternLineStartsAtTheFirstPointAndSolidLinesReturn) {
  // Word 0 = 0xF0F0, the other 15 words all set: pixels 4..7 and 12..15 stay unset.
  SendAll({kBoardLinePattern, 0xF0F0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
           0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
  // At 300 pixels each line runs past the 256-bit pattern and shows it wrapping. The second line
  // is drawn right to left to show that the pattern begins at the first point given, not at the
  // left end.
  SendAll({kBoardLine, 0, 0, 299, 0, kBoardLine, 299, 2, 0, 2});
  for (int k = 0; k < 300; ++k) {
    // Word 0 is used from its highest bit down, so 0xF0F0 draws pixels 0 to 3 and skips 4 to 7.
    // After the wrap the gap returns: k = 260 gives 4, again a gap.
    const bool gap = (k % 256 >= 4 && k % 256 < 8) || (k % 256 >= 12 && k % 256 < 16);
    EXPECT_EQ(board.PixelAtRow(k, 0), gap ? 0 : 15) << "forward k=" << k;
    EXPECT_EQ(board.PixelAtRow(299 - k, 2), gap ? 0 : 15) << "backward k=" << k;
  }
  // Zero pattern bits leave the pixel alone.
  board.Clear();
  // Clearing the picture leaves the pattern in force, so x = 5 falls on an unset bit and must keep
  // its 2 rather than be painted 0.
  board.SetPixelAtRow(5, 4, 2);
  SendAll({kBoardLine, 0, 4, 9, 4});
  EXPECT_EQ(board.PixelAtRow(5, 4), 2);

  SendAll({kBoardSolidLines, 0xFFFF, kBoardLine, 0, 6, 299, 6});
  for (int x = 0; x < 300; ++x) ASSERT_EQ(board.PixelAtRow(x, 6), 15) << x;
}

// All three drawing registers are moved off their defaults first, so that each value checked after
// the init can only come from it.
TEST_F(BoardTest, InitRestoresTheDrawingRegistersButKeepsThePicture) {
  board.SetPixelAtRow(1, 1, 7);
  SendAll({kBoardColour, 2, kBoardWriteMode, 3, kBoardLinePattern, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
           13, 14, 15, 16});
  SendAll({kBoardInit});
  EXPECT_EQ(board.Colour(), 15);
  EXPECT_EQ(board.WriteMode(), 0);
  for (uint16_t w : board.LinePattern()) EXPECT_EQ(w, 0xFFFF);
  EXPECT_EQ(board.PixelAtRow(1, 1), 7);
}

// ---- pixel blocks ----------------------------------------------------------

TEST_F(BoardTest, BlockReadGoesFromTheFirstRowTowardTheSecond) {
  // Gives the nine pixels the values 0 to 8, so the delivered words show the path of the read.
  // From row 22 to row 20 it must give 6, 7, 8 first and 0, 1, 2 last.
  for (int row = 0; row < 3; ++row)
    for (int x = 0; x < 3; ++x) board.SetPixelAtRow(10 + x, 20 + row, static_cast<uint8_t>(row * 3 + x));
  struct Case { int x1, r1, x2, r2; std::vector<uint16_t> words; };
  const Case cases[] = {
      {10, 20, 12, 21, {0, 1, 2, 3, 4, 5}},
      {10, 22, 12, 20, {6, 7, 8, 3, 4, 5, 0, 1, 2}},
      {12, 20, 11, 20, {1, 2}},  // columns always run left to right
      {11, 21, 11, 21, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.r1 << " " << c.x2 << "," << c.r2);
    EXPECT_EQ(ReadBlock(c.x1, c.r1, c.x2, c.r2), c.words);
    EXPECT_TRUE(board.DecoderIdle());
  }
}

TEST_F(BoardTest, BlockReadAndWrittenBackInReplaceModeRestoresExactly) {
  for (int row = 100; row < 110; ++row)
    for (int x = 50; x < 58; ++x) board.SetPixelAtRow(x, row, static_cast<uint8_t>((x * 7 + row) & 15));
  // A copy of the whole board, kept as the picture to compare with once the drawing below has
  // changed the fixture's own.
  const Board original = board;

  // Read from row 109 down to 100. The write below names the same corners in the same order, so
  // each saved word returns to the pixel it came from.
  const std::vector<uint16_t> saved = ReadBlock(50, 109, 57, 100);
  ASSERT_EQ(saved.size(), 80u);
  // Covers the whole block and a border around it. The border must stay 13 afterwards, which shows
  // that the write back stays within its own corners.
  SendAll({kBoardColour, 13, kBoardRectangle, 45, 95, 60, 112});
  SendAll({kBoardColour, 1});  // the colour register plays no part in block writes
  SendAll({kBoardWriteBlock, 50, 109, 57, 100});
  for (uint16_t w : saved) Send(w);
  EXPECT_TRUE(board.DecoderIdle());

  for (int row = 90; row < 120; ++row) {
    for (int x = 40; x < 70; ++x) {
      const bool inBlock = x >= 50 && x < 58 && row >= 100 && row < 110;
      const bool inRectangle = x >= 45 && x <= 60 && row >= 95 && row <= 112;
      // Three regions are told apart: the block is restored, the rest of the rectangle is 13, and
      // the margin outside was never touched.
      const uint8_t want = inBlock || !inRectangle ? original.PixelAtRow(x, row) : 13;
      ASSERT_EQ(board.PixelAtRow(x, row), want) << x << "," << row;
    }
  }
}

// The words 0xFFF3 and 0x0109 must store 3 and 9, replacing what was there. In mode 3 the columns
// are named right to left, yet the first word still goes to column 2: 0011 xor 0001 gives 0010,
// and 1001 xor 0110 gives 1111.
TEST_F(BoardTest, BlockWriteUsesTheLowFourBitsAndTheWriteMode) {
  board.SetPixelAtRow(2, 3, 0b0101);
  board.SetPixelAtRow(3, 3, 0b0101);
  SendAll({kBoardWriteBlock, 2, 3, 3, 3, 0xFFF3, 0x0109});
  EXPECT_EQ(board.PixelAtRow(2, 3), 3);
  EXPECT_EQ(board.PixelAtRow(3, 3), 9);
  SendAll({kBoardWriteMode, 3, kBoardWriteBlock, 3, 3, 2, 3, 0b0001, 0b0110});
  EXPECT_EQ(board.PixelAtRow(2, 3), 0b0010);
  EXPECT_EQ(board.PixelAtRow(3, 3), 0b1111);
}

// One of ten words is read, so nine are abandoned. The word that causes this is not lost: it is
// decoded as the start of the point command, which then draws.
TEST_F(BoardTest, NewWordWhileReadWordsWaitAbandonsThem) {
  SendAll({kBoardReadBlock, 0, 0, 9, 0});
  Receive();
  SendAll({kBoardPoint, 1, 1});
  EXPECT_EQ(board.Counters().readWordsAbandoned, 9u);
  EXPECT_EQ(board.PixelAtRow(1, 1), 15);
  EXPECT_TRUE(board.DecoderIdle());
}

// ---- decoder robustness ----------------------------------------------------

TEST_F(BoardTest, ResetDropsAHalfCommandAndPendingReadsButKeepsThePicture) {
  board.SetPixelAtRow(500, 500, 3);
  SendAll({kBoardLine, 10, 10});
  EXPECT_FALSE(board.DecoderIdle());
  EXPECT_EQ(board.PartialCommand(), (std::vector<uint16_t>{kBoardLine, 10, 10}));
  board.Write(kControlOffset, kResetByte);
  EXPECT_TRUE(board.DecoderIdle());
  EXPECT_TRUE(board.PartialCommand().empty());
  SendAll({kBoardPoint, 1, 1});  // a new command, not the rest of the line
  // The two lit pixels are the one set at the start and the new point. A line finished with the
  // point's words would have lit others.
  EXPECT_EQ(CountLit(), 2);
  EXPECT_EQ(board.PixelAtRow(1, 1), 15);

  SendAll({kBoardReadBlock, 0, 0, 3, 0});
  board.Write(kControlOffset, kResetByte);
  EXPECT_EQ(board.PendingReadWords(), 0u);
  EXPECT_EQ(board.Read(kControlOffset), kStatusAcceptsWord | kStatusNoWordWaiting);
  EXPECT_EQ(board.Counters().resets, 2u);
  // The reset came before any word of the four-pixel block was read, so all four count as
  // abandoned.
  EXPECT_EQ(board.Counters().readWordsAbandoned, 4u);
  EXPECT_EQ(board.PixelAtRow(500, 500), 3);
}

// An unknown command takes no operands, so the decoder looks at the very next word as a command.
// The five unknown words are reported one by one, and the point after them is still drawn.
TEST_F(BoardTest, UnknownCommandsAreCountedAndSkipped) {
  std::vector<std::vector<uint16_t>> seen;
  board.SetCommandObserver([&](const std::vector<uint16_t>& w) { seen.push_back(w); });
  SendAll({1, 2, 31, 99, 0x8000, kBoardPoint, 1, 2});
  EXPECT_EQ(board.Counters().unknownCommands, 5u);
  EXPECT_EQ(board.Counters().commands[1], 1u);
  EXPECT_EQ(board.Counters().commands[31], 1u);
  EXPECT_EQ(board.Counters().commands[kBoardPoint], 1u);
  EXPECT_EQ(board.PixelAtRow(1, 2), 15);
  EXPECT_TRUE(board.DecoderIdle());
  EXPECT_EQ(seen, (std::vector<std::vector<uint16_t>>{{1}, {2}, {31}, {99}, {0x8000}, {kBoardPoint, 1, 2}}));
}

TEST_F(BoardTest, OffScreenCoordinatesAreClipped) {
  struct Case {
    const char* what;
    std::vector<uint16_t> words;
    uint64_t pixels;  // drawn inside the picture
  };
  // Coordinates are signed 16-bit words: 0xFFFF is -1 and 0x8000 is -32768. The line up from row
  // 1000 keeps rows 1000 to 1023, 24 pixels; the corner rectangle keeps columns 1020 to 1023 of
  // rows 0 and 1. The half-off block has columns -2 to 1, so just its last two words land.
  const Case cases[] = {
      {"point left", {kBoardPoint, 0xFFFF, 0}, 0},
      {"point right", {kBoardPoint, 1024, 0}, 0},
      {"point far", {kBoardPoint, 0x7FFF, 0x8000}, 0},
      {"line across everything", {kBoardLine, 0x8000, 0x8000, 0x7FFF, 0x7FFF}, 1024},
      {"line beside the screen", {kBoardLine, 0xFFFF, 0, 0xFFFF, 1023}, 0},
      {"line clipped at the top", {kBoardLine, 5, 1000, 5, 2000}, 24},
      {"huge rectangle", {kBoardRectangle, 0x8000, 0x8000, 0x7FFF, 0x7FFF}, 1024 * 1024},
      {"rectangle off the corner", {kBoardRectangle, 1020, 0xFFFE, 1030, 1}, 4 * 2},
      {"write block half off", {kBoardWriteBlock, 0xFFFE, 0, 1, 0, 1, 2, 3, 4}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    board.Clear();
    // Reset for each case so that the pixel count belongs to that case alone. On a cleared
    // picture, with no pixel written twice and no colour 0, it must equal the number of lit
    // pixels.
    board.ResetCounters();
    for (uint16_t w : c.words) Send(w);
    EXPECT_TRUE(board.DecoderIdle());
    EXPECT_EQ(board.Counters().pixelsWritten, c.pixels);
    EXPECT_EQ(CountLit(), static_cast<int>(c.pixels));
  }
  // The on-screen part of the long diagonal is the screen diagonal.
  board.Clear();
  SendAll({kBoardLine, 0x8000, 0x8000, 0x7FFF, 0x7FFF});
  for (int i = 0; i < kBoardSize; ++i) ASSERT_EQ(board.PixelAtRow(i, i), 15) << i;
}

TEST_F(BoardTest, OffScreenBlockReadDeliversZeroesAndHugeBlocksStartAtOnce) {
  board.SetPixelAtRow(0, 0, 8);
  EXPECT_EQ(ReadBlock(-1, 0, 1, 0), (std::vector<uint16_t>{0, 8, 0}));

  SendAll({kBoardReadBlock, 0x8000, 0x8000, 0x7FFF, 0x7FFF});
  // The block has 2^32 words, one more than 32 bits can count, so the product is widened before it
  // is multiplied.
  EXPECT_EQ(board.PendingReadWords(), uint64_t{65536} * 65536);
  EXPECT_EQ(Receive(), 0);
  EXPECT_EQ(board.PendingReadWords(), uint64_t{65536} * 65536 - 1);
  // Reading such a block to its end is out of the question; the reset drops the rest and leaves
  // the decoder idle.
  board.Write(kControlOffset, kResetByte);
  EXPECT_TRUE(board.DecoderIdle());
}

// ---- the command table -----------------------------------------------------

// Each command's name and operand count as the table declares them, and the
// decoder's doing as they say: the command word and that many operands (and a
// 1x1 block's one pixel word) make one complete command.
TEST_F(BoardTest, CommandTableDeclaresEachCommandAsTheDecoderTakesIt) {
  // `blockWords` is the number of pixel words that follow the operands when those are all 0, which
  // names the one-pixel block at (0, 0).
  struct Case {
    uint16_t word;
    const char* name;
    int operands;
    int blockWords;
  };
  const Case cases[] = {
      {kBoardInit, "init", 0, 0},           {kBoardPoint, "point", 2, 0},
      {kBoardLine, "line", 4, 0},           {kBoardRectangle, "rectangle", 4, 0},
      {kBoardColour, "colour", 1, 0},       {kBoardWriteMode, "write mode", 1, 0},
      {kBoardReadBlock, "block read", 4, 1}, {kBoardWriteBlock, "block write", 4, 1},
      {kBoardSolidLines, "solid lines", 1, 0}, {kBoardLinePattern, "line pattern", 16, 0},
  };
  std::vector<std::vector<uint16_t>> seen;
  board.SetCommandObserver([&](const std::vector<uint16_t>& w) { seen.push_back(w); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BoardCommandSpec* spec = Board::FindCommand(c.word);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->word, c.word);
    EXPECT_EQ(spec->name, c.name);
    EXPECT_EQ(spec->operands, c.operands);

    seen.clear();
    Send(c.word);
    for (int i = 0; i < c.operands; ++i) {
      // Checked before every operand, so a command that completes with fewer words than the table
      // declares is caught.
      EXPECT_TRUE(seen.empty());
      Send(0);
    }
    // A block read is not reported until its last word has been read, and a block write not until
    // its last pixel word has arrived.
    if (c.word == kBoardReadBlock) Receive();
    if (c.word == kBoardWriteBlock) Send(0);
    EXPECT_TRUE(board.DecoderIdle());
    ASSERT_EQ(seen.size(), 1u);
    // The report holds the command word, the operands and the block's pixel word, whichever way
    // that one went: 1 + 4 + 1 = 6 for both block commands, 17 for a line pattern.
    EXPECT_EQ(seen[0].size(), static_cast<size_t>(1 + c.operands + c.blockWords));
  }
  int known = 0;
  // Tries every 16-bit word. The counter is wider than that, as a 16-bit one would wrap to 0 and
  // never end the loop.
  for (uint32_t word = 0; word <= 0xFFFF; ++word) known += Board::FindCommand(static_cast<uint16_t>(word)) != nullptr;
  EXPECT_EQ(known, static_cast<int>(std::size(cases))) << "a command the table holds is missing here";
}

// The driver keeps its own list of command words and of the reset byte
// (controller/commands.h): the board, an independent model of the device,
// knows every one of them, the reset byte at the driver's control port.
TEST(BoardCommands, TheBoardKnowsEveryCommandTheDriverSends) {
  for (uint16_t word : {kCommandInit, kCommandPoint, kCommandLine, kCommandFilledRect, kCommandColour,
                        kCommandWriteMode, kCommandReadBlock, kCommandWriteBlock, kCommandSolidLines,
                        kCommandLinePattern})
    EXPECT_NE(Board::FindCommand(word), nullptr) << word;
  Board board;
  // The bus places the board at the driver's own base port, so the write below tests the port
  // numbers as well as the reset byte.
  IoBus bus(kDataPortLow, board);
  bus.Out(kControlPort, kControlReset);
  EXPECT_EQ(board.Counters().resets, 1u);
  EXPECT_EQ(board.Counters().ignoredControlWrites, 0u);
}

// ---- observation -----------------------------------------------------------

TEST_F(BoardTest, ObserverReportsEachCompletedCommandWithItsWords) {
  board.SetPixelAtRow(0, 0, 4);
  board.SetPixelAtRow(1, 0, 5);
  std::vector<std::vector<uint16_t>> seen;
  board.SetCommandObserver([&](const std::vector<uint16_t>& w) { seen.push_back(w); });

  SendAll({kBoardInit, kBoardColour, 0xFFFF, kBoardSolidLines, 0xFFFF, kBoardReadBlock, 0, 0, 1, 0});
  EXPECT_EQ(seen.size(), 3u);
  // The block read has had its five words but still waits for its pixels to be read, so it counts
  // as partial and is missing from the three reports.
  EXPECT_EQ(board.PartialCommand(), (std::vector<uint16_t>{kBoardReadBlock, 0, 0, 1, 0}));
  Receive();
  EXPECT_EQ(seen.size(), 3u);  // a block read is complete with its last word
  Receive();
  SendAll({kBoardWriteBlock, 2, 0, 2, 0, 0x0107});
  SendAll({kBoardLine, 1, 2});

  const std::vector<std::vector<uint16_t>> expected = {
      {kBoardInit},
      {kBoardColour, 0xFFFF},
      {kBoardSolidLines, 0xFFFF},
      {kBoardReadBlock, 0, 0, 1, 0, 4, 5},
      {kBoardWriteBlock, 2, 0, 2, 0, 0x0107},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(board.PartialCommand(), (std::vector<uint16_t>{kBoardLine, 1, 2}));
  const BoardCounters& n = board.Counters();
  // The sum of the words sent: 10 in the first group, 6 for the block write and 3 for the
  // unfinished line.
  EXPECT_EQ(n.wordsReceived, 19u);
  EXPECT_EQ(n.wordsDelivered, 2u);
  EXPECT_EQ(n.commands[kBoardReadBlock], 1u);
  // The line is counted although two of its operands never came, so this count does not wait for
  // completion as the observer does.
  EXPECT_EQ(n.commands[kBoardLine], 1u);
  // Just the block write's pixel. The two pixels set directly at the start are not counted.
  EXPECT_EQ(n.pixelsWritten, 1u);
}

}  // namespace
}  // namespace vidi
