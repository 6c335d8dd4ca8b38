// The board's C library as DOSBox drives it: bytes on the three ports, a tick
// each millisecond, and what the environment asked for at close; the frame
// file it publishes, as a viewer in another process reads it; and the input
// channel through which the viewer's window sends the pointer, buttons and keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "board/board.h"
#include "bridge/vidi_board.h"
#include "support/e2e.h"
#include "host/capture.h"
#include "host/frame_file.h"
#include "host/input_channel.h"
#include "support/png_file.h"
#include "support/slurp.h"
#include "support/test_folder.h"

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
    for (const char* name :
         {"VIDI_BOARD_PNG", "VIDI_BOARD_COUNTERS", "VIDI_BOARD_FRAME", "VIDI_BOARD_STALL_AFTER", "VIDI_BOARD_INPUT",
          "VIDI_BOARD_CAPTURE", "VIDI_BOARD_LIBRARY"})
      ::unsetenv(name);
  }
  void TearDown() override {
    vidi_board_close();
    vidi_board_clock(nullptr);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  const test::TestFolder dir_;
};

// A reset and a filled rectangle in colour 4, from (10, 10) to (200, 100).
constexpr std::initializer_list<uint16_t> kRectangle = {kBoardColour, 4, kBoardRectangle, 10, 10, 200, 100};

Board RectangleBoard() {
  Board board;
  board.Write(kControlOffset, kResetByte);
  for (uint16_t w : kRectangle) {
    board.Write(kDataLowOffset, w & 0xFF);
    board.Write(kDataHighOffset, w >> 8);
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

unsigned long long emulatedMicroseconds = 0;
unsigned long long EmulatedTime() { return emulatedMicroseconds; }

// Every access, at the emulator's time, in the file as the board runs (every
// 20 ms of ticks) and whole once it closes; without the emulator's clock, at
// the ticks'.
TEST_F(BridgeTest, CapturesEveryAccessAtTheEmulatorsTime) {
  ::setenv("VIDI_BOARD_CAPTURE", Path("run.cap").c_str(), 1);
  vidi_board_clock(&EmulatedTime);
  emulatedMicroseconds = 5;
  ASSERT_EQ(vidi_board_open(), 0);
  vidi_board_out(kControlPort, kResetByte);
  emulatedMicroseconds = 900;
  EXPECT_EQ(vidi_board_in(kControlPort), kStatusAcceptsWord | kStatusNoWordWaiting);
  SendWords({kBoardColour});
  vidi_board_in(0x2E7);  // no port of the board's: not recorded
  Ticks(20);
  CaptureReader reader;
  ASSERT_TRUE(reader.Open(Path("run.cap"))) << reader.Problem();
  EXPECT_EQ(reader.Header().recorder, program_invocation_short_name);
  std::vector<CaptureRecord> records;
  CaptureRecord r;
  while (reader.Next(r) == CaptureReader::Status::Record) records.push_back(r);
  EXPECT_EQ(records, (std::vector<CaptureRecord>{{5, 2, true, kResetByte},
                                                 {900, 2, false, kStatusAcceptsWord | kStatusNoWordWaiting},
                                                 {900, 0, true, kBoardColour},
                                                 {900, 1, true, 0}}));
  emulatedMicroseconds = 1000;
  SendWords({4});
  vidi_board_close();
  EXPECT_EQ(reader.Next(r), CaptureReader::Status::Record) << "the capture goes on where the reader stopped";
  EXPECT_EQ(r, (CaptureRecord{1000, 0, true, 4}));

  vidi_board_clock(nullptr);
  ASSERT_EQ(vidi_board_open(), 0);
  Ticks(3);
  SendWords({12});
  vidi_board_close();
  ASSERT_TRUE(reader.Open(Path("run.cap"))) << reader.Problem();
  ASSERT_EQ(reader.Next(r), CaptureReader::Status::Record);
  EXPECT_EQ(r.time, 3000u);

  ::setenv("VIDI_BOARD_CAPTURE", Path("no/such/folder/run.cap").c_str(), 1);
  EXPECT_EQ(vidi_board_open(), -1) << "the board works on without its capture";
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

// VIDI_BOARD_LIBRARY puts a board plug-in on the ports instead of ours: here
// one whose rectangles leave out their right column, hung after its words as
// ours would be.
TEST_F(BridgeTest, TheBoardIsThePlugInTheEnvironmentNames) {
  ::setenv("VIDI_BOARD_LIBRARY", VIDI_FAULTY_SHORT_RECTANGLE_PATH, 1);
  ::setenv("VIDI_BOARD_PNG", Path("screen.png").c_str(), 1);
  ::setenv("VIDI_BOARD_COUNTERS", Path("counters.txt").c_str(), 1);
  ::setenv("VIDI_BOARD_STALL_AFTER", "7", 1);
  ASSERT_EQ(vidi_board_open(), 0);
  vidi_board_out(kControlPort, kResetByte);
  SendWords(kRectangle);
  SendWords({kBoardPoint, 300, 300});
  EXPECT_EQ(vidi_board_in(kControlPort), kStatusNoWordWaiting);
  vidi_board_close();
  Board expected = RectangleBoard();
  for (int row = 10; row <= 100; ++row) expected.SetPixelAtRow(200, row, 0);
  const test::DecodedPng png = test::DecodePng(Path("screen.png"));
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.indices, ScreenOf(expected));
  EXPECT_EQ(Slurp(Path("counters.txt")),
            "board: 7 words received, 0 delivered, 17381 pixels written, 1 resets\n"
            "board: commands by word 7:1 12:1; 0 unknown\n"
            "board: protocol slips: 0 writes while busy, 0 reads not offered, 3 words dropped, 0 read words abandoned\n");
}

TEST_F(BridgeTest, APlugInThatCannotBeLoadedLeavesThePortsWithoutABoard) {
  for (const std::string& library : {std::string(VIDI_BROKEN_VERSION_PATH), Path("missing.so")}) {
    SCOPED_TRACE(library);
    ::setenv("VIDI_BOARD_LIBRARY", library.c_str(), 1);
    ::setenv("VIDI_BOARD_PNG", Path("screen.png").c_str(), 1);
    EXPECT_EQ(vidi_board_open(), VIDI_BOARD_NO_BOARD);
    SendWords(kRectangle);
    EXPECT_EQ(vidi_board_in(kControlPort), kNothingToRead);
    vidi_board_close();
    EXPECT_FALSE(fs::exists(Path("screen.png")));
  }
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

constexpr InputEvent kPointer{InputKind::Pointer, false, 0, 1023, 7};
constexpr InputEvent kLeftDown{InputKind::Button, true, 0, 0, 0};
constexpr InputEvent kKeyA{InputKind::Key, true, 0x04, 0, 0};
constexpr InputEvent kCtrlUp{InputKind::Key, false, 0xE0, 0, 0};

// What the window sends before DOSBox has opened the channel, and what the
// pipe cannot take at once, waits; every event arrives once, in order.
TEST_F(BridgeTest, InputArrivesWholeAndInOrderHoweverTheReaderKeepsUp) {
  InputWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(Path("input"), &error)) << error;
  writer.Send(kPointer);
  writer.Send(kLeftDown);

  ::setenv("VIDI_BOARD_INPUT", Path("input").c_str(), 1);
  ASSERT_EQ(vidi_board_open(), 0);
  vidi_board_input e{};
  ASSERT_EQ(vidi_board_next_input(&e), 1);
  EXPECT_EQ((std::array<unsigned, 5>{e.kind, e.down, e.code, e.x, e.y}),
            (std::array<unsigned, 5>{VIDI_BOARD_POINTER, 0, 0, 1023, 7}));
  ASSERT_EQ(vidi_board_next_input(&e), 1);
  EXPECT_EQ((std::array<unsigned, 3>{e.kind, e.down, e.code}), (std::array<unsigned, 3>{VIDI_BOARD_BUTTON, 1, 0}));
  EXPECT_EQ(vidi_board_next_input(&e), 0) << "an event that was never sent";

  // More than a pipe holds, sent while nobody reads: the rest waits in the writer.
  constexpr uint16_t kMany = 20000;
  for (uint16_t i = 0; i < kMany; ++i) writer.Send(InputEvent{InputKind::Pointer, false, 0, uint16_t(i % 1024), 5});
  EXPECT_GT(writer.Waiting(), 0u);
  uint16_t got = 0;
  bool inOrder = true;
  while (got < kMany) {
    writer.Flush();
    while (vidi_board_next_input(&e) == 1) {
      if (e.x != got % 1024) inOrder = false;
      ++got;
    }
  }
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(got, kMany);
  EXPECT_TRUE(writer.Flush());
  EXPECT_EQ(vidi_board_next_input(&e), 0);
}

// A record the window never makes (a stranger's, or a broken one) is passed
// over; the records around it arrive.
TEST_F(BridgeTest, InputRecordsOfNoKnownFormAreSkipped) {
  InputReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(Path("input"), &error)) << error;
  const int fd = ::open(Path("input").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  auto record = [](std::array<uint8_t, 8> r) { return r; };
  const std::array<uint8_t, 8> bad[] = {
      record({0, 0, 0, 0, 0, 0, 0, 0}),        // kind 0
      record({4, 0, 0, 0, 0, 0, 0, 0}),        // kind 4
      record({1, 0, 0, 0, 0, 4, 0, 0}),        // x 1024
      record({1, 0, 0, 0, 0, 0, 0, 4}),        // y 1024
      record({2, 1, 3, 0, 0, 0, 0, 0}),        // button 3
      record({3, 1, 0, 1, 0, 0, 0, 0}),        // key 256
      record({3, 2, 4, 0, 0, 0, 0, 0}),        // down 2
  };
  std::vector<uint8_t> bytes;
  const auto good = EncodeInput(kKeyA);
  bytes.insert(bytes.end(), good.begin(), good.end());
  for (const auto& r : bad) bytes.insert(bytes.end(), r.begin(), r.end());
  const auto last = EncodeInput(kCtrlUp);
  bytes.insert(bytes.end(), last.begin(), last.end());
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
  EXPECT_EQ(reader.Next(), kKeyA);
  EXPECT_EQ(reader.Next(), kCtrlUp);
  EXPECT_EQ(reader.Next(), std::nullopt);
  EXPECT_EQ(reader.Skipped(), std::size(bad));
}

// What arrives there is typed into the PC: only a FIFO of the user's own that
// nobody else may write to is taken, and no link to one.
TEST_F(BridgeTest, TheInputChannelIsAPrivateFifo) {
  std::ofstream(Path("plain")) << "not a FIFO";
  ASSERT_EQ(::mkfifo(Path("open").c_str(), 0622), 0);
  ::chmod(Path("open").c_str(), 0622);  // whatever the umask left
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_symlink(Path("fifo"), Path("link"));
  const struct {
    const char* name;
    const char* says;
  } cases[] = {{"plain", "not a FIFO"}, {"open", "others may write to it"}, {"link", "Too many levels of symbolic links"}};
  for (const auto& c : cases) {
    InputReader reader;
    InputWriter writer;
    std::string readerError, writerError;
    EXPECT_FALSE(reader.Open(Path(c.name), &readerError)) << c.name;
    EXPECT_FALSE(writer.Open(Path(c.name), &writerError)) << c.name;
    EXPECT_EQ(readerError, "input channel '" + Path(c.name) + "': " + c.says);
    EXPECT_EQ(writerError, readerError);
  }
  ::setenv("VIDI_BOARD_INPUT", Path("plain").c_str(), 1);
  EXPECT_EQ(vidi_board_open(), -1) << "the board works on without its input";
  vidi_board_input e{};
  EXPECT_EQ(vidi_board_next_input(&e), 0);

  // A path that names nothing is made a FIFO of the user's alone.
  InputReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(Path("new"), &error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat(Path("new").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace vidi
