// Packs and results: the records are the calls as the session lays them out,
// the reader refuses what is not a whole pack, and the reference replay on the
// emulated machine draws what the session draws and reports what the calls
// returned, with the segments DOS handed out relative to where it put things.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/examples.h"
#include "host/pack.h"

namespace vidi {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// The pack of `script`: the handshake with `magic`, then its calls.
std::string PackOf(const std::string& script, uint16_t magic = kMagicQuiet) {
  Script parsed = ParseScript(script, false);
  for (const ScriptError& e : parsed.errors) ADD_FAILURE() << FormatError("script", e);
  std::ostringstream out;
  PackWriter writer(out, static_cast<uint32_t>(parsed.calls.size() + 1));
  writer.Handshake(magic);
  for (const ScriptCall& call : parsed.calls) writer.Write(call);
  EXPECT_FALSE(writer.Failed());
  return out.str();
}

std::vector<PackRecord> RecordsOf(const std::string& pack) {
  std::istringstream in(pack);
  PackReader reader(in);
  EXPECT_TRUE(reader.Start()) << reader.Error();
  std::vector<PackRecord> records;
  for (PackRecord r; reader.Next(r);) records.push_back(r);
  EXPECT_EQ(reader.Error(), "");
  EXPECT_EQ(records.size(), reader.Records());
  return records;
}

TEST(Pack, RecordsHoldTheCallsAsTheSessionLaysThemOut) {
  const std::vector<PackRecord> r = RecordsOf(PackOf(
      "BoardLabel \"Hi\" 10 20\nOpenDisplay 1\n\nDrawDots 2 (1,2) (3,-4)\nPrepareRasterRows 1000 50\n", 0xA55B));
  ASSERT_EQ(r.size(), 5u);

  // The handshake: the HostBlock's far pointer, its magic as data, the block kept as it is.
  EXPECT_EQ(r[0].call, kPackHandshake);
  EXPECT_EQ(r[0].line, 0u);
  EXPECT_EQ(r[0].result, Result::Word);
  EXPECT_THAT(r[0].words, ElementsAre(0, kHostBlockOffset));
  EXPECT_EQ(r[0].segmentWords, 1);
  EXPECT_THAT(r[0].data, ElementsAre(PackRecord::Data{kHostBlockOffset + kHostBlockMagic, 2}));
  EXPECT_THAT(r[0].bytes, ElementsAre(0x5B, 0xA5));
  EXPECT_THAT(r[0].outputs, ElementsAre(PackRecord::Output{kHostBlockOffset, 10, PackOutput::HostBlock, false}));

  // A counted string at the data area's start, then two words.
  EXPECT_EQ(r[1].call, 37);
  EXPECT_EQ(r[1].line, 1u);
  EXPECT_THAT(r[1].words, ElementsAre(0, kHostDataOffset, 10, 20));
  EXPECT_EQ(r[1].segmentWords, 1);
  EXPECT_THAT(r[1].data, ElementsAre(PackRecord::Data{kHostDataOffset, 3}));
  EXPECT_THAT(r[1].bytes, ElementsAre(2, 'H', 'i'));
  EXPECT_TRUE(r[1].outputs.empty());

  // Two outputs, 8 bytes apart in the output area, zeroed before the call.
  EXPECT_EQ(r[2].call, 0);
  EXPECT_EQ(r[2].line, 2u);
  EXPECT_THAT(r[2].words, ElementsAre(0, kHostOutputOffset, 1, 0, kHostOutputOffset + 8));
  EXPECT_EQ(r[2].segmentWords, 0b01001);
  EXPECT_THAT(r[2].outputs, ElementsAre(PackRecord::Output{kHostOutputOffset, 2, PackOutput::Segment, true},
                                        PackRecord::Output{kHostOutputOffset + 8, 1, PackOutput::Byte, true}));

  // A dot list: the pairs as bytes, the line counted with the blank one.
  EXPECT_EQ(r[3].line, 4u);
  EXPECT_THAT(r[3].words, ElementsAre(2, 0, kHostDataOffset));
  EXPECT_EQ(r[3].segmentWords, 0b010);
  EXPECT_THAT(r[3].bytes, ElementsAre(1, 0, 2, 0, 3, 0, 0xFC, 0xFF));

  EXPECT_EQ(r[4].call, 51);
  EXPECT_THAT(r[4].outputs, ElementsAre(PackRecord::Output{kHostOutputOffset, 6, PackOutput::RasterRecord, true}));
}

TEST(Pack, TheReaderRefusesWhatIsNotAWholePack) {
  const std::string good = PackOf("SetColour 3\nGetColour\n");
  auto error = [](const std::string& bytes) {
    std::istringstream in(bytes);
    PackReader reader(in);
    if (!reader.Start()) return reader.Error();
    for (PackRecord r; reader.Next(r);) {
    }
    return reader.Error();
  };
  EXPECT_EQ(error(good), "");
  EXPECT_EQ(error("VIDIPAKK" + good.substr(8)), "not a pack: it does not start with VIDIPACK");
  std::string v2 = good;
  v2[8] = 2;
  EXPECT_EQ(error(v2), "a pack of version 2; this reads version 1");
  EXPECT_EQ(error(good.substr(0, good.size() - 1)), "bad pack: record 3 is cut short");
  EXPECT_EQ(error(good.substr(0, kPackHeaderBytes + 5)), "bad pack: record 1 is cut short");
  EXPECT_EQ(error(good + "x"), "bad pack: bytes follow the last record");
  std::string slot = good;
  slot[kPackHeaderBytes + 26] = 52;  // the second record's call, after the handshake's 12 + 4 + 4 + 4 + 2 bytes
  slot[kPackHeaderBytes + 27] = 0;
  EXPECT_EQ(error(slot), "bad pack: record 2 calls slot 52, which does not exist");
}

TEST(Pack, ResultsReadBackAsWritten) {
  std::stringstream s;
  ResultsWriter w(s);
  w.Loaded(0x1234, 0x0100, 0x9FFF);
  w.Call(1, 2, {3, 4, 5});
  w.Call(0xFFFF, 0, {});
  w.End(ReplayStatus::CallFailed, 2, "it broke");
  ReplayResults r;
  std::string why;
  ASSERT_TRUE(ReadResults(s, r, &why)) << why;
  EXPECT_TRUE(r.loaded);
  EXPECT_EQ(r.loadSegment, 0x1234);
  EXPECT_EQ(r.workSegment, 0x0100);
  EXPECT_EQ(r.freeTop, 0x9FFF);
  ASSERT_EQ(r.calls.size(), 2u);
  EXPECT_EQ(r.calls[0].ax, 1);
  EXPECT_EQ(r.calls[0].dx, 2);
  EXPECT_THAT(r.calls[0].outputs, ElementsAre(3, 4, 5));
  EXPECT_EQ(r.calls[1].ax, 0xFFFF);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.status, ReplayStatus::CallFailed);
  EXPECT_EQ(r.callsDone, 2u);
  EXPECT_EQ(r.message, "it broke");

  std::istringstream cut(s.str().substr(0, s.str().size() - 2));
  EXPECT_FALSE(ReadResults(cut, r, &why));
  EXPECT_EQ(why, "the results' end record is cut short");
}

// The reference replay of every example, on this run's back-end, leaves the
// board as running the script in a session does.
TEST(Pack, TheReferenceReplayDrawsWhatTheSessionDraws) {
  for (const fs::path& script : test::ExampleScripts()) {
    SCOPED_TRACE(script.filename().string());
    std::ifstream file(script);
    std::stringstream text;
    text << file.rdbuf();

    test::Emulation session;
    session.Run(text.str());
    std::unique_ptr<Machine> machine = test::NewMachine();
    std::istringstream pack(PackOf(text.str()));
    std::stringstream results;
    EXPECT_EQ(ReplayOnMachine(*machine, pack, results), ReplayStatus::Done);
    EXPECT_TRUE(machine->board().Picture() == session.machine().board().Picture()) << "the pictures differ";
    EXPECT_EQ(FormatCounters(machine->board().Counters()), FormatCounters(session.machine().board().Counters()));

    ReplayResults r;
    ASSERT_TRUE(ReadResults(results, r, nullptr));
    EXPECT_EQ(r.loadSegment, machine->imageSegment());
    EXPECT_EQ(r.workSegment, machine->hostSegment());
    EXPECT_EQ(r.freeTop, 0xA000) << "the emulated DOS's arena ends at 640 KiB, all of it free above the driver";
    EXPECT_EQ(r.status, ReplayStatus::Done);
    EXPECT_EQ(r.callsDone, r.calls.size());
  }
}

// What the calls returned and wrote, with the segments DOS handed out shown
// relative to the driver and the top of free memory: the work buffer's 2049
// paragraphs (and its memory control block) at the top.
TEST(Pack, DescribedResultsShowSegmentsRelativeToWhereDosPutThings) {
  const std::string pack =
      PackOf("OpenDisplay 1\nGetScreenExtent\nSetColour 3\nGetColour\nGetWorkBuffer\nPrepareRasterRows 1000 50\n");
  std::unique_ptr<Machine> machine = test::NewMachine();
  std::istringstream in(pack);
  std::stringstream out;
  ASSERT_EQ(ReplayOnMachine(*machine, in, out), ReplayStatus::Done);
  ReplayResults r;
  ASSERT_TRUE(ReadResults(out, r, nullptr));
  std::istringstream again(pack);
  std::vector<std::string> lines;
  std::string why;
  ASSERT_TRUE(DescribeResults(again, r, lines, &why)) << why;
  char size[8];
  std::snprintf(size, sizeof size, "%04X", machine->RunsImage() ? 2232 : 1348);
  EXPECT_THAT(lines,
              ElementsAre("#1 line 0 DriverEntry ax=" + std::string(size) +
                              " dx=0000 driverCode=000D operations=driver+0000:0080 magic=A55A colourCount=0010",
                          "#2 line 1 OpenDisplay ax=0000 dx=0000 bufferSegment=top-0801 status=00",
                          "#3 line 2 GetScreenExtent ax=0000 dx=0000 maxX=03FF maxY=03FF",
                          "#4 line 3 SetColour ax=0000 dx=0000", "#5 line 4 GetColour ax=0003 dx=0000",
                          "#6 line 5 GetWorkBuffer ax=0000 dx=top-0801",
                          "#7 line 6 PrepareRasterRows ax=0000 dx=0000 record.band=top-0801:0000 "
                          "record.rowBytes=0050",
                          "end status=0 calls=7 message=\"\""));
}

// A pack that calls an operation before any handshake has no table to call
// it through: the replay stops there, as REPLAY.COM does.
TEST(Pack, ACallBeforeAnyHandshakeStopsTheReplay) {
  std::ostringstream bytes;
  PackWriter writer(bytes, 1);
  writer.Write(Place(*FindOperation("GetColour"), ScriptArgs{}), 1);
  std::unique_ptr<Machine> machine = test::NewMachine();
  std::istringstream in(bytes.str());
  std::stringstream out;
  EXPECT_EQ(ReplayOnMachine(*machine, in, out), ReplayStatus::BadPack);
  ReplayResults r;
  ASSERT_TRUE(ReadResults(out, r, nullptr));
  EXPECT_EQ(r.message, "bad pack: record 1 calls slot 7 before any handshake");
  EXPECT_EQ(r.callsDone, 0u);
}

}  // namespace
}  // namespace vidi
