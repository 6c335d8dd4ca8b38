// The proof: every example, packed by `vidi pack` and replayed by REPLAY.COM
// against VIDI.EXE under DOSBox with the VIDI board on its ports
// (build-dosbox/dosbox-vidi, `make dosbox`), draws the picture `vidi render`
// draws, makes the board count what it counts, and returns what the reference
// (the same pack on the emulated machine with the same VIDI.EXE) returns. And
// what must fail does so with a message, never a hang: a broken VIDI.EXE, a
// pack cut short, a board that stalls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/pack.h"
#include "support/cli.h"
#include "support/command_lines.h"
#include "support/dosbox_run.h"
#include "support/e2e.h"
#include "support/examples.h"
#include "support/png_file.h"
#include "support/slurp.h"
#include "support/test_folder.h"

namespace vidi {
namespace {

namespace fs = std::filesystem;

using test::CommandLines;
using test::Slurp;
using test::TestFolder;
using ::testing::HasSubstr;

// The first number of the board's counters ("board: N words received, ...").
std::string WordsReceived(const std::string& counters) {
  const std::string head = "board: ";
  if (counters.rfind(head, 0) != 0) return "";
  const size_t end = counters.find(' ', head.size());
  return counters.substr(head.size(), end - head.size());
}

// The board's lines of `vidi render --counters` (its stderr also has a
// driver: line with --image).
std::string BoardLines(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind("board: ", 0) == 0) out += line + "\n";
  return out;
}

struct Replay {
  std::string error;  // empty when REPLAY.COM replayed the whole pack; else what went wrong
  std::string console;
  fs::path results, png, counters, capture;
};

// Runs REPLAY.COM on `pack` with `image` as VIDI.EXE under dosbox-vidi in
// `dir`, with `environment` (NAME=VALUE) added; when `stopAt` is given, DOSBox
// is stopped once it prints that.
Replay ReplayUnderDosBox(const fs::path& dir, const fs::path& pack, const fs::path& image,
                         const std::vector<std::string>& environment = {}, const std::string& stopAt = "") {
  Replay r;
  const fs::path c = dir / "c";
  fs::create_directories(c);
  fs::copy_file(VIDI_REPLAY_PATH, c / "REPLAY.COM", fs::copy_options::overwrite_existing);
  fs::copy_file(image, c / "VIDI.EXE", fs::copy_options::overwrite_existing);
  fs::copy_file(pack, c / "CALLS.PAK", fs::copy_options::overwrite_existing);
  // REPLAY's exit code into EXIT.TXT: DOSBox itself exits 0 whatever a program did.
  std::string batch = "@ECHO OFF\r\nREPLAY.COM CALLS.PAK RESULTS.BIN > CONSOLE.TXT\r\n";
  for (int code = 9; code >= 1; --code)
    batch += "IF ERRORLEVEL " + std::to_string(code) + " GOTO E" + std::to_string(code) + "\r\n";
  batch += "ECHO 0> EXIT.TXT\r\nGOTO DONE\r\n";
  for (int code = 1; code <= 9; ++code)
    batch += ":E" + std::to_string(code) + "\r\nECHO " + std::to_string(code) + "> EXIT.TXT\r\nGOTO DONE\r\n";
  batch += ":DONE\r\n";
  std::ofstream(c / "RUN.BAT", std::ios::binary) << batch;
  r.results = c / "RESULTS.BIN";
  r.png = dir / "screen.png";
  r.counters = dir / "counters.txt";
  r.capture = dir / "board.cap";

  std::vector<std::string> env = {"VIDI_BOARD_PNG=" + r.png.string(), "VIDI_BOARD_COUNTERS=" + r.counters.string(),
                                  "VIDI_BOARD_CAPTURE=" + r.capture.string()};
  env.insert(env.end(), environment.begin(), environment.end());
  const test::DosBoxRun run = test::RunDosBox(dir, c, "CALL RUN.BAT\n", env, stopAt);
  r.console = Slurp(c / "CONSOLE.TXT");
  if (!run.Exited()) {
    const std::string words = WordsReceived(Slurp(r.counters));
    r.error = (run.end == test::DosBoxRun::End::Stopped ? "DOSBox was stopped when it said '" + stopAt + "'"
                                                        : run.Trouble()) +
              "; " + (words.empty() ? std::string("the board wrote no counters")
                                    : "the board had received " + words + " words");
    return r;
  }
  const std::string exitText = Slurp(c / "EXIT.TXT");
  if (!fs::exists(r.results)) {
    r.error = "REPLAY.COM wrote no results; it said: " + r.console;
    return r;
  }
  std::ifstream in(r.results, std::ios::binary);
  ReplayResults results;
  std::string why;
  if (!ReadResults(in, results, &why)) {
    r.error = "REPLAY.COM's results are broken: " + why;
    return r;
  }
  if (!results.ended) {
    r.error = "REPLAY.COM's results have no end record; it said: " + r.console;
    return r;
  }
  const std::string code = std::to_string(static_cast<unsigned>(results.status));
  if (exitText.rfind(code, 0) != 0) {
    r.error = "REPLAY.COM's exit code (" + exitText + ") is not the status of its end record (" + code + ")";
    return r;
  }
  if (results.status != ReplayStatus::Done) r.error = "REPLAY.COM: " + results.message;
  return r;
}

// The reference: the pack on the emulated machine running the same VIDI.EXE.
ReplayResults Reference(const fs::path& pack) {
  Machine machine(test::DosImage());
  std::ifstream in(pack, std::ios::binary);
  std::stringstream out;
  ReplayOnMachine(machine, in, out);
  ReplayResults results;
  std::string why;
  EXPECT_TRUE(ReadResults(out, results, &why)) << why;
  return results;
}

std::vector<std::string> Described(const fs::path& pack, const ReplayResults& results) {
  std::ifstream in(pack, std::ios::binary);
  std::vector<std::string> lines;
  std::string why;
  EXPECT_TRUE(DescribeResults(in, results, lines, &why)) << why;
  return lines;
}

// Two PNGs of the screen show the same colour at every pixel.
void ExpectSamePicture(const fs::path& got, const fs::path& want) {
  const test::DecodedPng a = test::DecodePng(got.string());
  const test::DecodedPng b = test::DecodePng(want.string());
  ASSERT_TRUE(a.ok) << got << " is not a 1024 x 1024 palette PNG";
  ASSERT_TRUE(b.ok) << want << " is not a 1024 x 1024 palette PNG";
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < a.indices.size(); ++i) {
    if (a.palette[a.indices[i]] != b.palette[b.indices[i]]) {
      if (differ++ == 0) first = i;
    }
  }
  EXPECT_EQ(differ, 0u) << differ << " pixels differ, the first at x " << first % test::kSide << ", y "
                        << first / test::kSide;
}

// `vidi ARGS` in `dir` (support/cli.h); its exit status, and its standard error in `err`.
int VidiStatus(const fs::path& dir, const std::string& args, std::string* err = nullptr) {
  const test::CliRun r = test::Vidi(dir, args);
  if (err) *err = r.err;
  return r.status;
}

std::vector<std::string> Examples() {
  std::vector<std::string> names;
  for (const fs::path& script : test::ExampleScripts()) names.push_back(script.stem().string());
  return names;
}

// Packs `script`, replays it under DOSBox and checks it against `vidi render`
// (picture and counters) and the reference (results, also as `vidi results`
// tells them); and the board's capture, and `vidi trace --capture` natively
// and on the x86 back-end, decoded, against `vidi trace --names`: the same
// command lines. Returns DOSBox's results.
ReplayResults ExpectReplayLikeRender(const fs::path& dir, const fs::path& script) {
  const fs::path pack = dir / "calls.pak";
  std::string err;
  EXPECT_EQ(VidiStatus(dir, "pack " + script.string() + " -o " + pack.string(), &err), 0) << err;
  EXPECT_EQ(VidiStatus(dir, "render --counters " + script.string() + " -o " + (dir / "render.png").string(), &err), 0)
      << err;
  const std::string renderCounters = BoardLines(err);

  const Replay replay = ReplayUnderDosBox(dir, pack, VIDI_DOS_IMAGE_PATH);
  EXPECT_EQ(replay.error, "");
  if (!replay.error.empty()) return {};
  ExpectSamePicture(replay.png, dir / "render.png");
  EXPECT_EQ(Slurp(replay.counters), renderCounters);
  const test::CliRun trace = test::Vidi(dir, "trace --names " + script.string());
  EXPECT_EQ(trace.status, 0) << trace.err;
  const std::vector<std::string> traced = CommandLines(trace.out);
  EXPECT_FALSE(traced.empty());
  const auto decoded = [&](const fs::path& capture) {
    const test::CliRun decode = test::Vidi(dir, "decode " + capture.string());
    EXPECT_EQ(decode.status, 0) << decode.err;
    return CommandLines(decode.out);
  };
  EXPECT_EQ(decoded(replay.capture), traced) << "the board's capture under DOSBox";
  for (const std::string& image : {std::string(), "--image " + std::string(VIDI_DOS_IMAGE_PATH) + " "}) {
    const fs::path capture = dir / "trace.cap";
    EXPECT_EQ(VidiStatus(dir, "trace " + image + "--capture " + capture.string() + " " + script.string(), &err), 0)
        << err;
    EXPECT_EQ(decoded(capture), traced) << "vidi trace " << image << "--capture";
  }
  const test::CliRun said = test::Vidi(dir, "results " + replay.results.string() + " --pack " + pack.string());
  EXPECT_EQ(said.status, 0) << said.err << said.out;
  EXPECT_THAT(said.out, ::testing::StartsWith(replay.results.string() + " agrees with " + pack.string() +
                                                 " run on this machine: "));

  std::ifstream in(replay.results, std::ios::binary);
  ReplayResults dosbox;
  std::string why;
  EXPECT_TRUE(ReadResults(in, dosbox, &why)) << why;
  const ReplayResults reference = Reference(pack);
  EXPECT_EQ(dosbox.calls.size(), reference.calls.size());
  EXPECT_EQ(Described(pack, dosbox), Described(pack, reference));
  return dosbox;
}

class ReplayExample : public ::testing::TestWithParam<std::string> {};

TEST_P(ReplayExample, UnderDosBoxDrawsCountsAndReturnsWhatTheReferenceDoes) {
  const TestFolder dir;
  const ReplayResults dosbox =
      ExpectReplayLikeRender(dir, fs::path(VIDI_SOURCE_DIR) / "examples" / (GetParam() + ".vidi"));
  // The segments DOS handed out differ, so the files themselves may: only
  // where the driver was put, the work segment and the free top.
  EXPECT_NE(dosbox.loadSegment, 0);
}

INSTANTIATE_TEST_SUITE_P(Examples, ReplayExample, ::testing::ValuesIn(Examples()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// A pack with a call of the most data a call can have (a 512 x 512 bitmap of
// 32768 bytes), between thousands of small ones, is streamed through alike.
TEST(Replay, TheLargestCallAndManySmallOnesReplayAlike) {
  const TestFolder dir;
  std::string text = "OpenDisplay 1\nSetClipWindow 0 0 1023 1023\nPutBitmap x\"";
  for (int i = 0; i < 32768; ++i) text += i % 2 ? "C3" : "5A";
  text += "\" 512 64 100 100 511 511 0\n";
  for (int i = 0; i < 1000; ++i)
    text += "SetColour " + std::to_string(i % 16) + "\nDrawDots 1 (" + std::to_string(i % 1024) + "," +
            std::to_string(i * 7 % 1024) + ")\n";
  text += "GetColour\nGetWorkBuffer\n";
  const fs::path script = dir / "large.vidi";
  std::ofstream(script) << text;
  EXPECT_EQ(ExpectReplayLikeRender(dir, script).callsDone, 2006u) << "the handshake and 2005 calls";

  // A result changed in the file REPLAY wrote: vidi results names the call.
  std::string results = Slurp(dir / "c" / "RESULTS.BIN");
  const size_t last = results.size() - 8 - 6;  // GetWorkBuffer's record (C, 0 outputs, AX, DX) before the end's
  ASSERT_EQ(results[last], 'C');
  results[last + 2] ^= 1;
  std::ofstream(dir / "changed.bin", std::ios::binary) << results;
  const test::CliRun said =
      test::Vidi(dir, "results " + (dir / "changed.bin").string() + " --pack " + (dir / "calls.pak").string());
  EXPECT_EQ(said.status, 1) << said.err;
  EXPECT_THAT(said.out, ::testing::HasSubstr(" run on this machine, first at call 2006:\n"
                                                "  REPLAY:       #2006 line 2005 GetWorkBuffer ax=0001 dx="));
}

// A small pack for the failures: the display opened, a line drawn.
fs::path SmallPack(const fs::path& dir) {
  const fs::path script = dir / "small.vidi";
  std::ofstream(script) << "OpenDisplay 1\nSetClipWindow 0 0 1023 1023\nLine 0 0 1023 1023\nGetColour\n";
  const fs::path pack = dir / "calls.pak";
  EXPECT_EQ(VidiStatus(dir, "pack " + script.string() + " -o " + pack.string()), 0);
  return pack;
}

TEST(Replay, AFileThatIsNoDosExecutableIsRefusedWithAMessage) {
  const TestFolder dir;
  const fs::path notExe = dir / "NOTEXE.EXE";
  std::ofstream(notExe) << "this is not a driver, only a text that says so\r\n";
  const Replay replay = ReplayUnderDosBox(dir, SmallPack(dir), notExe);
  EXPECT_EQ(replay.error, "REPLAY.COM: cannot load VIDI.EXE: not a DOS executable (no MZ header)");
  EXPECT_EQ(replay.console, "REPLAY: cannot load VIDI.EXE: not a DOS executable (no MZ header)\r\n");
  EXPECT_EQ(WordsReceived(Slurp(replay.counters)), "0") << "nothing reached the board";
}

TEST(Replay, ATruncatedDriverIsRefusedWithAMessage) {
  const TestFolder dir;
  const std::string whole = Slurp(VIDI_DOS_IMAGE_PATH);
  const fs::path cut = dir / "CUT.EXE";
  std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() / 2);
  const Replay replay = ReplayUnderDosBox(dir, SmallPack(dir), cut);
  EXPECT_EQ(replay.error, "REPLAY.COM: cannot load VIDI.EXE: the file is cut short: " +
                              std::to_string(whole.size() / 2) + " bytes, its header says " +
                              std::to_string(whole.size()) + " bytes");
}

// A pack cut inside a record: REPLAY replays what comes before it, then says
// so, as the reference does.
TEST(Replay, APackCutShortEndsWithTheSameMessageAsTheReference) {
  const TestFolder dir;
  const std::string whole = Slurp(SmallPack(dir));
  const fs::path cut = dir / "cut.pak";
  std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() - 3);
  const Replay replay = ReplayUnderDosBox(dir, cut, VIDI_DOS_IMAGE_PATH);
  EXPECT_EQ(replay.error, "REPLAY.COM: bad pack: record 5 is cut short");
  std::ifstream in(replay.results, std::ios::binary);
  ReplayResults dosbox;
  ASSERT_TRUE(ReadResults(in, dosbox, nullptr));
  EXPECT_EQ(dosbox.status, ReplayStatus::BadPack);
  EXPECT_EQ(dosbox.callsDone, 4u);
  EXPECT_EQ(Described(cut, dosbox), Described(cut, Reference(cut)));
}

// Packs that break the format in one place each, and one whose call pushes a
// word more than the operation removes, replayed one after another under one
// DOSBox: REPLAY stops at the record where the reference stops, with its
// status and message, after replaying the records before it.
TEST(Replay, BadRecordsAndAWrongStackStopTheReplayAsTheyStopTheReference) {
  const TestFolder dir;
  auto packOf = [](bool handshake) {
    Script parsed = ParseScript("SetColour 3\nGetColour\nBoardLabel \"Hi\" 10 10\nOpenDisplay 1\n", false);
    std::ostringstream out;
    PackWriter writer(out, static_cast<uint32_t>(parsed.calls.size() + (handshake ? 1 : 0)));
    if (handshake) writer.Handshake(kMagicQuiet);
    for (const ScriptCall& call : parsed.calls) writer.Write(call);
    return out.str();
  };
  const std::string good = packOf(true);
  // Where the records start: the header; the handshake, 26 bytes; SetColour,
  // 14; GetColour, 12; BoardLabel, 27 (its data table after 12 + 8); OpenDisplay,
  // 30 (its outputs' table after 12 + 10).
  const size_t setColour = kPackHeaderBytes + 26, getColour = setColour + 14, label = getColour + 12,
               open = label + 27;
  ASSERT_EQ(good.size(), open + 30);
  struct Case {
    std::string pack;
    std::string message;
    ReplayStatus status = ReplayStatus::BadPack;
  };
  std::vector<Case> cases;
  auto broken = [&](size_t at, std::initializer_list<uint8_t> bytes, const std::string& message) {
    std::string pack = good;
    size_t i = at;
    for (uint8_t b : bytes) pack[i++] = static_cast<char>(b);
    cases.push_back({pack, message});
  };
  broken(setColour, {52, 0}, "bad pack: record 2 calls slot 52, which does not exist");
  broken(kPackHeaderBytes + 6, {3},
         "bad pack: record 1 is a handshake without the HostBlock's far pointer (two words)");
  broken(getColour + 6, {17}, "bad pack: record 3 has more words, data blocks or outputs than a call can have");
  broken(setColour + 10, {2, 0}, "bad pack: record 2 marks a segment word it does not have");
  broken(label + 20, {0xFF, 0xFF}, "bad pack: record 4 reaches past the end of the work segment");
  broken(open + 22 + 3, {0x86}, "bad pack: record 5 has an output of unknown kind");
  cases.push_back({packOf(false), "bad pack: record 1 calls slot 8 before any handshake"});
  cases.push_back({good + "x", "bad pack: bytes follow the last record"});
  // Far pointers that would not lie in the work segment: the HostBlock's at
  // segment 0 (the interrupt vectors), OpenDisplay's first one there too, and
  // its other one at a segment 0xF000 above the work segment.
  const std::string wild = "hands the driver a far pointer outside the work segment";
  broken(kPackHeaderBytes + 10, {0, 0}, "bad pack: record 1 " + wild);
  broken(open + 10, {0x08, 0}, "bad pack: record 5 " + wild);
  broken(open + 12 + 6, {0x00, 0xF0}, "bad pack: record 5 " + wild);
  {
    std::ostringstream out;
    PackWriter writer(out, 2);
    writer.Handshake(kMagicQuiet);
    writer.Write(Place(*FindOperation("SetColour"), ScriptArgs{}), 3);
    cases.push_back({out.str(), "bad pack: record 2 has fewer words than slot 8 takes"});
  }
  {
    std::ostringstream out;
    PackWriter writer(out, 2);
    writer.Handshake(kMagicQuiet);
    ScriptArgs two;  // SetColour removes one word
    two.push_back(ScriptArg{Arg::Byte, 3, {}});
    two.push_back(ScriptArg{Arg::Byte, 4, {}});
    writer.Write(Place(*FindOperation("SetColour"), two), 7);
    cases.push_back({out.str(), "record 2 (script line 7, slot 8): the call removed 2 bytes from the stack, expected 4",
                     ReplayStatus::CallFailed});
  }

  const fs::path c = dir / "c";
  fs::create_directories(c);
  fs::copy_file(VIDI_REPLAY_PATH, c / "REPLAY.COM");
  fs::copy_file(VIDI_DOS_IMAGE_PATH, c / "VIDI.EXE");
  std::string commands;
  for (size_t n = 0; n < cases.size(); ++n) {
    const std::string name = std::to_string(n);
    std::ofstream(c / ("P" + name + ".PAK"), std::ios::binary) << cases[n].pack;
    commands += "REPLAY.COM P" + name + ".PAK R" + name + ".BIN > C" + name + ".TXT\n";
  }
  ASSERT_EQ(test::RunDosBox(dir, c, commands).Trouble(), "");

  for (size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE(cases[n].message);
    const fs::path pack = c / ("P" + std::to_string(n) + ".PAK");
    std::ifstream in(c / ("R" + std::to_string(n) + ".BIN"), std::ios::binary);
    ReplayResults dosbox;
    std::string why;
    ASSERT_TRUE(ReadResults(in, dosbox, &why)) << why;
    EXPECT_EQ(dosbox.status, cases[n].status);
    EXPECT_EQ(dosbox.message, cases[n].message);
    EXPECT_EQ(Slurp(c / ("C" + std::to_string(n) + ".TXT")), "REPLAY: " + cases[n].message + "\r\n");
    const ReplayResults reference = Reference(pack);
    EXPECT_EQ(reference.message, cases[n].message);
    EXPECT_EQ(Described(pack, dosbox), Described(pack, reference));
  }
}

// One REPLAY.COM run per command line under one DOSBox, in `c`: the console
// of run n in Cn.TXT, its exit code in En.TXT.
std::string EachWithItsExitCode(const std::vector<std::string>& commandLines) {
  std::string batch = "@ECHO OFF\r\n";
  for (size_t n = 0; n < commandLines.size(); ++n) {
    const std::string k = std::to_string(n);
    batch += "REPLAY.COM " + commandLines[n] + " > C" + k + ".TXT\r\n";
    for (int code = 9; code >= 1; --code)
      batch += "IF ERRORLEVEL " + std::to_string(code) + " GOTO E" + k + "_" + std::to_string(code) + "\r\n";
    batch += "ECHO 0> E" + k + ".TXT\r\nGOTO D" + k + "\r\n";
    for (int code = 1; code <= 9; ++code)
      batch += ":E" + k + "_" + std::to_string(code) + "\r\nECHO " + std::to_string(code) + "> E" + k +
               ".TXT\r\nGOTO D" + k + "\r\n";
    batch += ":D" + k + "\r\n";
  }
  return batch;
}

// REPLAY.COM refuses what vidi refuses, before any of it is used, and every
// refusal ends with a message and its exit code (docs/pack.md): a results
// file that is one of its inputs, under whatever name DOS knows it by (never
// made, so the input stays whole), and a driver whose relocations or header
// vidi would not load, with vidi's words; a driver with the most relocations
// a header can hold, all inside its image, loads and replays.
TEST(Replay, InputsAreCheckedBeforeUseAsVidiChecksThem) {
  const TestFolder dir;
  const fs::path c = dir / "c";
  fs::create_directories(c);
  fs::copy_file(SmallPack(dir), c / "CALLS.PAK");
  fs::copy_file(VIDI_REPLAY_PATH, c / "REPLAY.COM");
  fs::copy_file(VIDI_DOS_IMAGE_PATH, c / "VIDI.EXE");
  const std::string pack = Slurp(c / "CALLS.PAK"), exe = Slurp(c / "VIDI.EXE");

  // Drivers that break one rule each, made from VIDI.EXE.
  const std::vector<uint8_t> bytes(exe.begin(), exe.end());
  const DosExecutable image = *ReadDosExecutable(bytes, nullptr);
  auto written = [](const DosExecutable& e) {
    const std::vector<uint8_t> b = WriteDosExecutable(e);
    return std::string(b.begin(), b.end());
  };
  auto patched = [&](size_t at, uint16_t value) {
    std::string b = exe;
    b[at] = static_cast<char>(value & 0xFF);
    b[at + 1] = static_cast<char>(value >> 8);
    return b;
  };
  DosExecutable outside = image;
  outside.relocations.push_back(static_cast<uint32_t>(image.image.size() - 1));
  DosExecutable many = image;
  many.relocations.assign(65535, image.relocations.at(0));
  const struct {
    const char* file;  // the driver, or nothing for VIDI.EXE
    std::string driver;
    std::string arguments;
    std::string message;
    int code;
  } cases[] = {
      {nullptr, "", "CALLS.PAK CALLS.PAK",
       "the results file CALLS.PAK is the pack CALLS.PAK: it would be overwritten", 1},
      {nullptr, "", "CALLS.PAK VIDI.EXE", "the results file VIDI.EXE is the driver VIDI.EXE: it would be overwritten", 1},
      {nullptr, "", "calls.pak .\\CALLS.PAK",
       "the results file .\\CALLS.PAK is the pack calls.pak: it would be overwritten", 1},
      {"OUTSIDE.EXE", written(outside), "CALLS.PAK R3.BIN OUTSIDE.EXE",
       "cannot load OUTSIDE.EXE: a DOS executable with a relocation outside its load image", 5},
      {"TABLE.EXE", patched(6, 0x4000), "CALLS.PAK R4.BIN TABLE.EXE",
       "cannot load TABLE.EXE: a DOS executable whose relocation table lies outside its header", 5},
      {"HEADER.EXE", patched(8, 0x1000), "CALLS.PAK R5.BIN HEADER.EXE",
       "cannot load HEADER.EXE: a DOS executable whose header does not match the file's size", 5},
      {"PAGE.EXE", patched(2, 512), "CALLS.PAK R6.BIN PAGE.EXE",
       "cannot load PAGE.EXE: a DOS executable whose header does not match the file's size", 5},
      {"MANY.EXE", written(many), "CALLS.PAK R7.BIN MANY.EXE", "5 calls replayed, results in R7.BIN", 0},
  };
  std::vector<std::string> lines;
  for (const auto& k : cases) {
    if (k.file) std::ofstream(c / k.file, std::ios::binary) << k.driver;
    lines.push_back(k.arguments);
  }
  std::ofstream(c / "RUN.BAT", std::ios::binary) << EachWithItsExitCode(lines);
  ASSERT_EQ(test::RunDosBox(dir, c, "CALL RUN.BAT\n").Trouble(), "");

  for (size_t n = 0; n < std::size(cases); ++n) {
    const auto& k = cases[n];
    SCOPED_TRACE(k.arguments);
    EXPECT_EQ(Slurp(c / ("C" + std::to_string(n) + ".TXT")), "REPLAY: " + k.message + "\r\n");
    EXPECT_EQ(Slurp(c / ("E" + std::to_string(n) + ".TXT")), std::to_string(k.code) + "\r\n");
    if (!k.file) continue;
    // vidi says the same of the same file, or loads it as REPLAY did.
    std::string why;
    const std::vector<uint8_t> driver(k.driver.begin(), k.driver.end());
    const bool loads = ReadDosExecutable(driver, &why).has_value();
    EXPECT_EQ(loads, k.code == 0) << why;
    if (!loads) {
      EXPECT_EQ("cannot load " + std::string(k.file) + ": " + why, k.message);
    }
  }
  EXPECT_TRUE(Slurp(c / "CALLS.PAK") == pack) << "the pack is as it was";
  EXPECT_TRUE(Slurp(c / "VIDI.EXE") == exe) << "the driver is as it was";
  std::ifstream in(c / "R7.BIN", std::ios::binary);
  ReplayResults dosbox;
  ASSERT_TRUE(ReadResults(in, dosbox, nullptr));
  EXPECT_EQ(Described(c / "CALLS.PAK", dosbox), Described(c / "CALLS.PAK", Reference(c / "CALLS.PAK")));
}

// A board plug-in named by VIDI_BOARD_LIBRARY is the board DOSBox has on its
// ports: the example board (tools/example_board), written from the board's
// protocol alone and given by its file name in DOSBox's folder, draws and
// counts the demo as vidi render does with ours.
TEST(Replay, ABoardPlugInGivenByNameDrawsWhatOurBoardDraws) {
  const TestFolder dir;
  const fs::path script = fs::path(VIDI_SOURCE_DIR) / "examples" / "demo.vidi";
  const fs::path pack = dir / "demo.pak";
  std::string err;
  ASSERT_EQ(VidiStatus(dir, "pack " + script.string() + " -o " + pack.string(), &err), 0) << err;
  ASSERT_EQ(VidiStatus(dir, "render --counters " + script.string() + " -o " + (dir / "render.png").string(), &err), 0)
      << err;
  fs::copy_file(VIDI_EXAMPLE_BOARD_PATH, dir / "my-board.so");
  const Replay replay = ReplayUnderDosBox(dir, pack, VIDI_DOS_IMAGE_PATH, {"VIDI_BOARD_LIBRARY=my-board.so"});
  ASSERT_EQ(replay.error, "");
  ExpectSamePicture(replay.png, dir / "render.png");
  EXPECT_EQ(Slurp(replay.counters), BoardLines(err));
}

// A plug-in that cannot be loaded ends DOSBox before any program runs, saying
// why: a PC whose board is missing would run on as if nothing were wrong.
TEST(Replay, ABoardPlugInThatCannotBeLoadedEndsDosBox) {
  const TestFolder dir;
  const Replay replay = ReplayUnderDosBox(dir, SmallPack(dir), VIDI_DOS_IMAGE_PATH, {"VIDI_BOARD_LIBRARY=none.so"});
  EXPECT_THAT(replay.error, HasSubstr("DOSBox failed (exit status 1)"));
  EXPECT_THAT(replay.error, HasSubstr("vidi board: cannot load the board plug-in './none.so': cannot open shared "
                                      "object file"));
  EXPECT_FALSE(fs::exists(dir / "c" / "EXIT.TXT"));
}

// A board that stops taking words hangs the driver, which waits for it as the
// original does: the board says when it has stalled, the harness then stops
// DOSBox and says how far the board got, and REPLAY.COM has not ended.
TEST(Replay, AStalledBoardIsReportedNotWaitedFor) {
  const TestFolder dir;
  const fs::path pack = dir / "demo.pak";
  ASSERT_EQ(VidiStatus(dir, "pack " + (fs::path(VIDI_SOURCE_DIR) / "examples" / "demo.vidi").string() + " -o " +
                          pack.string()),
            0);
  const Replay replay =
      ReplayUnderDosBox(dir, pack, VIDI_DOS_IMAGE_PATH, {"VIDI_BOARD_STALL_AFTER=1000"}, "vidi board: stalled");
  EXPECT_EQ(replay.error, "DOSBox was stopped when it said 'vidi board: stalled'; the board had received 1000 words");
  EXPECT_FALSE(fs::exists(dir / "c" / "EXIT.TXT")) << "REPLAY.COM ended: " << replay.console;
}

}  // namespace
}  // namespace vidi
