// Captures: the format's bytes, reading one back whole, cut short, growing
// and malformed; and the decoder's framing, which must be the board's own.
#include "host/capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <cctype>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "host/capture_decode.h"
#include "host/capture_listing.h"
#include "support/slurp.h"
#include "support/test_folder.h"

namespace vidi {
namespace {

using test::Slurp;
using test::TestFolder;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

std::string Encode(const std::vector<CaptureRecord>& records, const std::string& recorder = "test") {
  std::string out = EncodeCaptureHeader({kCaptureVersion, 0x2E4, recorder});
  CaptureEncoder encoder;
  for (const CaptureRecord& r : records) encoder.Append(r, out);
  return out;
}

// Every record of `bytes`, and how reading them ended.
struct ReadBack {
  std::vector<CaptureRecord> records;
  CaptureReader::Status end = CaptureReader::Status::End;
  std::string problem;
};

ReadBack ReadAll(CaptureReader& reader) {
  ReadBack back;
  CaptureRecord r;
  while ((back.end = reader.Next(r)) == CaptureReader::Status::Record) back.records.push_back(r);
  back.problem = reader.Problem();
  return back;
}

ReadBack ReadBytes(const std::string& bytes) {
  CaptureReader reader;
  EXPECT_TRUE(reader.OpenBytes(bytes)) << reader.Problem();
  return ReadAll(reader);
}

// The bytes of the fenced example in docs/capture.md: the hex pairs that start its lines.
std::string DocumentedExample() {
  std::istringstream doc(Slurp(std::string(VIDI_SOURCE_DIR) + "/docs/capture.md"));
  std::string line, bytes;
  bool inBlock = false;
  while (std::getline(doc, line) && !(inBlock && line == "```")) {
    if (line == "```") {
      inBlock = true;
      continue;
    }
    if (!inBlock) continue;
    std::istringstream words(line);
    std::string word;
    while (words >> word && word.size() == 2 && std::isxdigit(word[0]) && std::isxdigit(word[1]))
      bytes += static_cast<char>(std::stoi(word, nullptr, 16));
  }
  return bytes;
}

// The format's bytes, which other readers and stored streams rely on: the
// documented example, and the steps around the long form's edge.
TEST(CaptureFormat, BytesAreAsDocumented) {
  EXPECT_EQ(Encode({{0, 2, false, 0xC0}, {1, 0, true, 0x34}, {2, 1, true, 0x12}, {302, 2, true, 0x01}}, "vidi"),
            DocumentedExample());
  const std::string header = EncodeCaptureHeader({kCaptureVersion, 0x2E4, ""});
  EXPECT_EQ(Encode({{30, 1, true, 0x12},          // a step of 30: still short
                    {61, 2, true, 0x01},          // a step of 31: long, one byte
                    {61 + 127, 0, false, 0x00},   // 127: one byte
                    {61 + 255, 0, false, 0x00}},  // 128: two
                   ""),
            header + Bytes({0xF5, 0x12, 0xFE, 0x01, 31, 0xF8, 0x00, 0x7F, 0xF8, 0x00, 0x80, 0x01}));
}

TEST(CaptureFormat, ReadsBackWhatWasWritten) {
  const std::vector<CaptureRecord> records = {
      {0, 2, false, 0x40}, {0, 0, true, 0xFF}, {30, 1, true, 0}, {61, 2, true, 1}, {189, 0, false, 7},
      {(uint64_t{1} << 40) + 5, 1, false, 0x80}, {(uint64_t{1} << 62) + 3, 2, false, 0xC0}};
  TestFolder dir;
  const std::string path = (dir.path() / "run.cap").string();
  CaptureWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(path, {kCaptureVersion, 0x2E4, "vidi test"}, &error)) << error;
  for (const CaptureRecord& r : records) writer.Record(r);
  ASSERT_TRUE(writer.Close(&error)) << error;
  EXPECT_EQ(writer.Records(), records.size());
  EXPECT_EQ(Slurp(path), Encode(records, "vidi test"));

  CaptureReader reader;
  ASSERT_TRUE(reader.Open(path)) << reader.Problem();
  EXPECT_EQ(reader.Header().recorder, "vidi test");
  EXPECT_EQ(reader.Header().firstPort, 0x2E4);
  const ReadBack back = ReadAll(reader);
  EXPECT_EQ(back.end, CaptureReader::Status::End) << back.problem;
  EXPECT_EQ(back.records, records);
}

// A time that goes back is kept at the last one: times never fall.
TEST(CaptureFormat, TimesNeverFall) {
  const ReadBack back = ReadBytes(Encode({{100, 0, true, 1}, {40, 1, true, 2}, {101, 2, false, 3}}));
  ASSERT_EQ(back.records.size(), 3u);
  EXPECT_EQ(back.records[1].time, 100u);
  EXPECT_EQ(back.records[2].time, 101u);
}

// Cut at every byte of its records, a capture reads up to its last whole
// record and says where it is cut; once the file grows, reading goes on.
TEST(CaptureFormat, CutShortReadsToTheLastWholeRecordAndGoesOnWhenItGrows) {
  const std::vector<CaptureRecord> records = {{0, 2, false, 0x40}, {5000, 0, true, 9}, {5001, 1, true, 0}};
  const std::string whole = Encode(records);
  const size_t header = kCaptureHeaderBytes + 4;
  const size_t ends[] = {header, header + 2, header + 2 + 4, whole.size()};  // where each record ends
  TestFolder dir;
  const std::string path = (dir.path() / "growing.cap").string();
  for (size_t cut = header + 1; cut < whole.size(); ++cut) {
    SCOPED_TRACE("cut at byte " + std::to_string(cut));
    size_t wholeRecords = 0;
    while (ends[wholeRecords + 1] <= cut) ++wholeRecords;
    std::ofstream(path, std::ios::binary) << whole.substr(0, cut);
    CaptureReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Problem();
    ReadBack back = ReadAll(reader);
    EXPECT_EQ(back.records, std::vector<CaptureRecord>(records.begin(), records.begin() + wholeRecords));
    if (ends[wholeRecords] == cut) {  // between two records: whole so far
      EXPECT_EQ(back.end, CaptureReader::Status::End);
    } else {
      EXPECT_EQ(back.end, CaptureReader::Status::Cut);
      EXPECT_EQ(back.problem, "the capture is cut short in record " + std::to_string(wholeRecords + 1) + " (byte " +
                                  std::to_string(ends[wholeRecords]) + "): read up to record " +
                                  std::to_string(wholeRecords));
    }
    std::ofstream(path, std::ios::binary | std::ios::app) << whole.substr(cut);
    const ReadBack rest = ReadAll(reader);
    EXPECT_EQ(rest.end, CaptureReader::Status::End) << rest.problem;
    back.records.insert(back.records.end(), rest.records.begin(), rest.records.end());
    EXPECT_EQ(back.records, records);
  }
}

TEST(CaptureFormat, RefusesWhatIsNoCapture) {
  const std::string header = EncodeCaptureHeader({kCaptureVersion, 0x2E4, ""});
  std::string version2 = header;
  version2[8] = 2;
  const struct {
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"> DriverEntry 0xA55A\n", "not a capture (it does not start with VIDICAPT)"},
      {"", "not a capture (it does not start with VIDICAPT)"},
      {"VIDIC", "the capture's header is cut short"},
      {header.substr(0, 12), "the capture's header is cut short"},
      {EncodeCaptureHeader({kCaptureVersion, 0x2E4, "vidi"}).substr(0, 18), "the capture's header is cut short"},
      {version2, "a capture of version 2; this vidi reads version 1"},
  };
  for (const auto& c : cases) {
    CaptureReader reader;
    EXPECT_FALSE(reader.OpenBytes(c.bytes)) << c.bytes;
    EXPECT_EQ(reader.Problem(), c.problem) << c.bytes;
  }
}

TEST(CaptureFormat, MalformedRecordIsNamed) {
  const std::string header = EncodeCaptureHeader({kCaptureVersion, 0x2E4, ""});
  const struct {
    std::string records;
    std::string problem;
  } cases[] = {
      {Bytes({0x04, 1, 0x07, 2}), "record 2 (byte 18): offset 3 is no port of the controller"},
      {Bytes({0xFC, 1, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}),
       "record 1 (byte 16): its time step runs past 9 bytes"},
      {Bytes({0xFC, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFC, 1, 0xFF, 0xFF, 0xFF, 0xFF,
              0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFC, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
       "record 3 (byte 38): its time runs past 2^64 microseconds"},
  };
  for (const auto& c : cases) {
    CaptureReader reader;
    ASSERT_TRUE(reader.OpenBytes(header + c.records));
    const ReadBack back = ReadAll(reader);
    EXPECT_EQ(back.end, CaptureReader::Status::Malformed);
    EXPECT_EQ(back.problem, c.problem);
    CaptureRecord r;
    EXPECT_EQ(reader.Next(r), CaptureReader::Status::Malformed) << "and it stays so";
  }
}

TEST(CaptureFormat, WriterSaysWhyItCannotWrite) {
  TestFolder dir;
  CaptureWriter writer;
  std::string error;
  EXPECT_FALSE(writer.Open(dir.path().string(), {}, &error));
  EXPECT_EQ(error, "Is a directory");
  EXPECT_FALSE(writer.Open((dir.path() / "no" / "such.cap").string(), {}, &error));
  EXPECT_EQ(error, "No such file or directory");
  // A FIFO whose reader goes away: the write fails, and the capture stops.
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(writer.Open(fifo, {}, &error)) << error;
  ::close(reader);
  void (*const before)(int) = ::signal(SIGPIPE, SIG_IGN);
  writer.Record({0, 0, true, 1});
  writer.Flush();
  ::signal(SIGPIPE, before);
  EXPECT_TRUE(writer.Failed());
  EXPECT_FALSE(writer.Close(&error));
  EXPECT_EQ(error, "Broken pipe");
}

// ---- the decoder -------------------------------------------------------------

// A board that records every access as a capture record while it answers it.
struct RecordedBoard {
  Board board;
  std::vector<CaptureRecord> records;
  std::vector<std::vector<uint16_t>> commands;  // as the board's observer saw them

  RecordedBoard() {
    board.SetCommandObserver([this](const std::vector<uint16_t>& c) { commands.push_back(c); });
  }
  uint8_t In(uint8_t offset) {
    const uint8_t v = board.Read(offset);
    records.push_back({records.size(), offset, false, v});
    return v;
  }
  void Out(uint8_t offset, uint8_t v) {
    board.Write(offset, v);
    records.push_back({records.size(), offset, true, v});
  }
  // Polls as a driver does, until the board takes a word.
  void Send(uint16_t w) {
    for (int polls = 0; (In(2) & kStatusAcceptsWord) == 0;) ASSERT_LT(++polls, 100) << "the board takes no word";
    Out(0, static_cast<uint8_t>(w));
    Out(1, static_cast<uint8_t>(w >> 8));
  }
  uint16_t Receive() {
    In(2);
    const uint8_t low = In(0);
    return static_cast<uint16_t>(In(1) << 8 | low);
  }
};

struct Decoded {
  std::vector<DecodedItem> items;
  std::vector<std::vector<uint16_t>> commands;
  std::vector<WordRole> roles;
};

Decoded Decode(const std::vector<CaptureRecord>& records) {
  Decoded d;
  CommandDecoder commands([&](const DecodedItem& item) {
    d.items.push_back(item);
    if (item.kind == DecodedItem::Kind::Command) d.commands.push_back(item.words);
  });
  WordDecoder words;
  BusWord w;
  for (size_t i = 0; i < records.size(); ++i)
    if (words.Feed(records[i], i + 1, w)) d.roles.push_back(commands.Feed(w));
  commands.Finish();
  return d;
}

// Random traffic, a driver's and not: commands of every kind with small
// blocks, blocks read whole or left, resets and stray bytes in the middle of
// commands, reads with nothing waiting. What the decoder frames as commands
// is what the board completed.
TEST(CaptureDecoder, FramesCommandsAsTheBoardDoes) {
  std::mt19937 random(27);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const uint16_t known[] = {0, 3, 4, 7, 12, 14, 17, 18, 28, 29};
  RecordedBoard b;
  for (int step = 0; step < 20000; ++step) {
    const int what = pick(100);
    if (what < 60) {
      const uint16_t word = pick(8) == 0 ? static_cast<uint16_t>(random()) : known[pick(10)];
      b.Send(word);
      if (word == kBoardReadBlock || word == kBoardWriteBlock) {
        const int x = pick(1024), r = pick(1024), x2 = x + pick(7) - 3, r2 = r + pick(5) - 2;  // up to 4 x 3
        for (int v : {x, r, x2, r2}) b.Send(static_cast<uint16_t>(v));
        // Most blocks whole, the rest cut anywhere.
        const int count = (std::abs(x2 - x) + 1) * (std::abs(r2 - r) + 1);
        const int move = pick(3) == 0 ? pick(count + 1) : count;
        for (int i = 0; i < move; ++i) word == kBoardReadBlock ? (void)b.Receive() : b.Send(static_cast<uint16_t>(pick(16)));
      }
    } else if (what < 80) {
      b.Send(static_cast<uint16_t>(pick(16)));
    } else if (what < 93) {
      b.Receive();
    } else if (what < 97) {
      b.Out(2, kResetByte);
    } else if (what < 98) {
      b.Out(2, static_cast<uint8_t>(2 + pick(254)));
    } else {
      b.Out(static_cast<uint8_t>(pick(2)), static_cast<uint8_t>(random()));  // a low or a high byte alone
    }
  }
  const Decoded d = Decode(b.records);
  EXPECT_GT(b.commands.size(), 5000u);
  EXPECT_EQ(d.commands, b.commands);
  uint64_t byWord[kCommandKinds] = {};
  for (const DecodedItem& item : d.items)
    if (item.kind == DecodedItem::Kind::Command && item.words[0] < kCommandKinds) ++byWord[item.words[0]];
  EXPECT_GT(byWord[kBoardReadBlock], 100u);
  EXPECT_GT(byWord[kBoardWriteBlock], 100u);
}

// What is not a command is said, where it lies and what it cut off.
TEST(CaptureDecoder, SaysWhatIsNoCommand) {
  RecordedBoard b;
  for (uint16_t w : {4, 10, 20}) b.Send(w);  // a line cut by a reset after 3 of its 5 words
  b.Out(2, kResetByte);
  b.Out(2, 0x55);
  b.Receive();                                // nothing waits
  for (uint16_t w : {17, 0, 0, 1, 0}) b.Send(w);  // a block read of 2 pixels, left after 1
  b.Receive();
  b.Send(12);                                 // ... by this colour command
  b.Send(3);
  b.In(2);
  b.In(2);
  b.Send(7);                                  // unfinished: a rectangle's word alone
  const Decoded d = Decode(b.records);
  using K = DecodedItem::Kind;
  ASSERT_EQ(d.items.size(), 7u);
  EXPECT_EQ(d.items[0].kind, K::Dropped);
  EXPECT_TRUE(d.items[0].byReset);
  EXPECT_EQ(d.items[0].words, (std::vector<uint16_t>{4, 10, 20}));
  EXPECT_EQ(d.items[0].wanted, 5u);
  EXPECT_EQ(d.items[0].span.first, 1u);
  EXPECT_EQ(d.items[0].span.last, 9u);
  EXPECT_EQ(d.items[0].span.polls, 3u);
  EXPECT_EQ(d.items[1].kind, K::Reset);
  EXPECT_EQ(d.items[1].span.first, 10u);
  EXPECT_EQ(d.items[2].kind, K::Control);
  EXPECT_EQ(d.items[2].value, 0x55);
  EXPECT_EQ(d.items[3].kind, K::ReadNothing);
  EXPECT_EQ(d.items[3].value, 0xFFFF);
  EXPECT_EQ(d.items[4].kind, K::Dropped);
  EXPECT_FALSE(d.items[4].byReset);
  EXPECT_EQ(d.items[4].words, (std::vector<uint16_t>{17, 0, 0, 1, 0, 0}));
  EXPECT_EQ(d.items[4].wanted, 7u);
  EXPECT_EQ(d.items[5].kind, K::Command);
  EXPECT_EQ(d.items[5].words, (std::vector<uint16_t>{12, 3}));
  EXPECT_EQ(d.items[5].span.polls, 2u);
  EXPECT_EQ(d.items[6].kind, K::Unfinished);
  EXPECT_EQ(d.items[6].words, (std::vector<uint16_t>{7}));
  EXPECT_EQ(d.items[6].span.polls, 3u) << "the status reads before the word are its polls";
  EXPECT_EQ(d.roles, (std::vector<WordRole>{WordRole::Command, WordRole::Operand, WordRole::Operand,
                                            WordRole::Control, WordRole::Control, WordRole::Nothing,
                                            WordRole::Command, WordRole::Operand, WordRole::Operand,
                                            WordRole::Operand, WordRole::Operand, WordRole::ReadBack,
                                            WordRole::Command, WordRole::Operand, WordRole::Command}));
}

// ---- the listing -------------------------------------------------------------

std::string List(const std::vector<CaptureRecord>& records, const ListingOptions& options,
                 CaptureReader::Status* status = nullptr) {
  CaptureReader reader;
  EXPECT_TRUE(reader.OpenBytes(Encode(records)));
  std::ostringstream out;
  const CaptureReader::Status s = ListCapture(reader, options, out);
  if (status) *status = s;
  return out.str();
}

// A reset, a colour after a busy poll, a line cut by a reset, a stray
// control byte, a point, and a rectangle the capture ends in.
std::vector<CaptureRecord> SmallStream() {
  RecordedBoard b;
  b.Out(2, kResetByte);
  b.board.SetBusyPolls(1);
  b.Send(12);  // the board is busy at the first poll: 2 polls
  b.board.SetBusyPolls(0);
  b.Send(3);
  for (uint16_t w : {4, 10, 20}) b.Send(w);
  b.Out(2, kResetByte);
  b.Out(2, 0x55);
  for (uint16_t w : {3, 100, 923}) b.Send(w);
  b.Send(7);
  return b.records;
}

TEST(CaptureListing, CommandsAsTraceNamesShowsThem) {
  EXPECT_EQ(List(SmallStream(), {}),
            "~ reset\n"
            "12 3 # colour\n"
            "~ dropped by a reset: 4 10 20 # line, 3 of its 5 words\n"
            "~ reset\n"
            "~ control byte 55, which the board ignores\n"
            "3 100 923 # point\n"
            "~ unfinished where the listing ends: 7 # rectangle, 1 of its 5 words\n"
            "~ end: 31 accesses, 2 commands, 2 resets, 10 polls\n");
}

TEST(CaptureListing, WordsShowTheirAccessesPollsAndPart) {
  ListingOptions words;
  words.words = true;
  words.to = 10;
  EXPECT_EQ(List(SmallStream(), words),
            "1 @0us reset\n"
            "5 @4us sent 12, 2 polls: colour\n"
            "8 @7us sent 3, 1 poll: operand 1 of colour\n"
            "~ end: 10 accesses, 1 command, 1 reset, 4 polls up to access 10\n");
}

TEST(CaptureListing, JsonIsAnObjectALine) {
  ListingOptions json;
  json.json = true;
  json.from = 9;
  json.to = 21;
  EXPECT_EQ(List(SmallStream(), json),
            "{\"kind\":\"dropped\",\"name\":\"line\",\"words\":[4,10,20],\"wanted\":5,\"by\":\"reset\","
            "\"first\":9,\"last\":17,\"start_us\":8,\"end_us\":16,\"polls\":3}\n"
            "{\"kind\":\"reset\",\"first\":18,\"last\":18,\"start_us\":17,\"end_us\":17,\"polls\":0}\n"
            "{\"kind\":\"control\",\"byte\":85,\"first\":19,\"last\":19,\"start_us\":18,\"end_us\":18,\"polls\":0}\n"
            "{\"kind\":\"end\",\"accesses\":21,\"commands\":1,\"resets\":2,\"polls\":7,\"whole\":false}\n");
  json.words = true;
  json.from = 5;
  json.to = 5;
  EXPECT_EQ(List(SmallStream(), json),
            "{\"kind\":\"sent\",\"word\":12,\"role\":\"colour\",\"first\":2,\"last\":5,\"start_us\":1,\"end_us\":4,"
            "\"polls\":2}\n"
            "{\"kind\":\"end\",\"accesses\":5,\"commands\":0,\"resets\":1,\"polls\":2,\"whole\":false}\n");
}

}  // namespace
}  // namespace vidi
