// The board's C library as DOSBox drives it: bytes on the three ports, a tick
// each millisecond, and what the environment asked for at close; and the frame
// file it publishes, as a viewer in another process reads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "board/board.h"
#include "bridge/vidi_board.h"
#include "e2e.h"
#include "host/frame_file.h"
#include "png_file.h"
#include "slurp.h"
#include "test_folder.h"

namespace vidi {
namespace {

namespace fs = std::filesystem;

using test::Slurp;

// Words as the driver sends them: low byte, then high byte.
void SendWords(std::initializer_list<uint16_t> words) {
  for (uint16_t w : words) {
    vidi_board_out(kDataPortLow, w & 0xFF);
    vidi_board_out(kDataPortHigh, w >> 8);
  }
}

void Ticks(int n) {
  for (int i = 0; i < n; ++i) vidi_board_tick();
}

// A folder of its own, and no VIDI_BOARD_* setting left from another test.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"VIDI_BOARD_PNG", "VIDI_BOARD_COUNTERS", "VIDI_BOARD_FRAME", "VIDI_BOARD_STALL_AFTER"})
      ::unsetenv(name);
  }
  void TearDown() override { vidi_board_close(); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  const test::TestFolder dir_;
};

// A reset and a filled rectangle in colour 4, from (10, 10) to (200, 100).
constexpr std::initializer_list<uint16_t> kRectangle = {kBoardColour, 4, kBoardRectangle, 10, 10, 200, 100};

Board RectangleBoard() {
  Board board;
  board.Out(kControlPort, kResetByte);
  for (uint16_t w : kRectangle) {
    board.Out(kDataPortLow, w & 0xFF);
    board.Out(kDataPortHigh, w >> 8);
  }
  return board;
}

std::vector<uint8_t> ScreenOf(const Board& board) {
  std::vector<uint8_t> lines;
  for (int y = 0; y < kBoardSize; ++y)
    for (int x = 0; x < kBoardSize; ++x) lines.push_back(board.ScreenPixel(x, y));
  return lines;
}

TEST_F(BridgeTest, PublishesAFrameEveryTwentyTicksOnlyWhenThePictureMayHaveChanged) {
  ::setenv("VIDI_BOARD_FRAME", Path("frame").c_str(), 1);
  ASSERT_EQ(vidi_board_open(), 0);
  FrameReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(Path("frame"), &error)) << error;
  Frame frame;
  ASSERT_TRUE(reader.Read(frame));
  EXPECT_EQ(frame.frames, 1u);  // the blank screen, published at once
  EXPECT_EQ(frame.pixels, std::vector<uint8_t>(frame.pixels.size(), 0));
  EXPECT_EQ(frame.palette[9], (std::array<uint8_t, 3>{0xFF, 0x55, 0x55}));  // light red
  const uint32_t blank = reader.Sequence();

  vidi_board_out(kControlPort, kResetByte);
  SendWords(kRectangle);
  Ticks(19);
  EXPECT_EQ(reader.Sequence(), blank) << "published before 20 ms had passed";
  Ticks(1);
  ASSERT_TRUE(reader.Read(frame));
  EXPECT_NE(frame.sequence, blank);
  EXPECT_EQ(frame.frames, 2u);
  EXPECT_EQ(frame.pixels, ScreenOf(RectangleBoard()));

  Ticks(100);
  EXPECT_EQ(reader.Sequence(), frame.sequence) << "published although no word arrived";
  EXPECT_FALSE(frame.closed);
  vidi_board_close();
  ASSERT_TRUE(reader.Read(frame));
  EXPECT_TRUE(frame.closed);
  EXPECT_EQ(frame.pixels, ScreenOf(RectangleBoard()));
}

TEST_F(BridgeTest, WritesThePictureAndTheCountersAtClose) {
  ::setenv("VIDI_BOARD_PNG", Path("screen.png").c_str(), 1);
  ::setenv("VIDI_BOARD_COUNTERS", Path("counters.txt").c_str(), 1);
  ASSERT_EQ(vidi_board_open(), 0);
  vidi_board_out(kControlPort, kResetByte);
  SendWords(kRectangle);
  EXPECT_EQ(vidi_board_in(0x2E7), kNothingToRead);  // not one of the board's ports
  vidi_board_close();
  vidi_board_close();  // again: nothing more happens

  const Board expected = RectangleBoard();
  const test::DecodedPng png = test::DecodePng(Path("screen.png"));
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.indices, ScreenOf(expected));
  BoardCounters counters = expected.Counters();
  counters.strayPortAccesses = 1;
  EXPECT_EQ(Slurp(Path("counters.txt")), FormatCounters(counters));
  EXPECT_EQ(Slurp(Path("counters.txt")),
            "board: 7 words received, 0 delivered, 17381 pixels written, 1 resets\n"
            "board: commands by word 7:1 12:1; 0 unknown\n");
}

TEST_F(BridgeTest, AStalledBoardTakesNoWordAfterTheLastItWasAllowed) {
  ::setenv("VIDI_BOARD_STALL_AFTER", "2", 1);
  ::setenv("VIDI_BOARD_COUNTERS", Path("counters.txt").c_str(), 1);
  ASSERT_EQ(vidi_board_open(), 0);
  EXPECT_NE(vidi_board_in(kControlPort) & kStatusAcceptsWord, 0);
  SendWords({kBoardColour, 4});
  EXPECT_EQ(vidi_board_in(kControlPort) & kStatusAcceptsWord, 0) << "the stalled board still takes words";
  SendWords({kBoardRectangle});
  vidi_board_close();
  EXPECT_NE(Slurp(Path("counters.txt")).find("1 words dropped"), std::string::npos) << Slurp(Path("counters.txt"));
}

TEST_F(BridgeTest, AFrameFileThatCannotBeMadeLeavesABoardThatWorks) {
  ::setenv("VIDI_BOARD_FRAME", Path("no/such/folder/frame").c_str(), 1);
  ::setenv("VIDI_BOARD_COUNTERS", Path("counters.txt").c_str(), 1);
  EXPECT_EQ(vidi_board_open(), -1);
  SendWords({kBoardColour, 4});
  Ticks(40);
  vidi_board_close();
  EXPECT_NE(Slurp(Path("counters.txt")).find("2 words received"), std::string::npos);
}

TEST_F(BridgeTest, AReaderRefusesFilesThatAreNotFrameFiles) {
  const struct {
    const char* name;
    std::string content;
    const char* says;
  } cases[] = {
      {"short", "VIDIFRM1", "its size is not"},
      {"other", std::string(kFrameFileBytes, 'x'), "is not a VIDI frame file"},
  };
  for (const auto& c : cases) {
    std::ofstream(Path(c.name), std::ios::binary) << c.content;
    FrameReader reader;
    std::string error;
    EXPECT_FALSE(reader.Open(Path(c.name), &error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  FrameReader reader;
  std::string error;
  EXPECT_FALSE(reader.Open(Path("missing"), &error));
  EXPECT_NE(error.find("cannot open frame file"), std::string::npos) << error;
}

TEST_F(BridgeTest, AReaderTakesNoFrameWhileOneIsWrittenAndFollowsTheNextWriter) {
  FrameWriter first;
  std::string error;
  ASSERT_TRUE(first.Open(Path("frame"), &error)) << error;
  first.Publish(Board{});
  FrameReader reader;
  ASSERT_TRUE(reader.Open(Path("frame"), &error)) << error;

  // A writer that stopped inside a frame leaves the sequence odd.
  const uint32_t odd = reader.Sequence() + 1;
  {
    std::fstream f(Path("frame"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offsetof(FrameHeader, sequence));
    f.write(reinterpret_cast<const char*>(&odd), sizeof odd);
  }
  Frame frame;
  EXPECT_FALSE(reader.Read(frame));
  first.Close();

  // The next writer takes the same file over; the mapped reader sees its frames.
  FrameWriter second;
  ASSERT_TRUE(second.Open(Path("frame"), &error)) << error;
  second.Publish(RectangleBoard());
  ASSERT_TRUE(reader.Read(frame));
  EXPECT_GT(frame.sequence, odd);
  EXPECT_FALSE(frame.closed);
  EXPECT_EQ(frame.pixels, ScreenOf(RectangleBoard()));
}

}  // namespace
}  // namespace vidi
