// The host kit as a host author uses it: KITHOST.EXE, built with the kit's
// header and runtime, runs under DOSBox with the VIDI board, calls operations
// of every argument kind and result through VIDI.EXE, and logs them. The log
// is the script of those calls, and the board shows what `vidi render` draws
// from it: every call reached the driver in its calling form. And the first
// host of docs/host-kit.md, built as the guide says, draws what the script
// beside it draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/dosbox_run.h"
#include "support/png_file.h"
#include "support/process.h"
#include "support/slurp.h"
#include "support/test_folder.h"

namespace vidi {
namespace {

namespace fs = std::filesystem;

using test::Slurp;

TEST(HostKit, AHostBuiltWithItCallsEveryKindOfArgumentAndLogsWhatItCalled) {
  const test::TestFolder dir;
  const fs::path c = dir / "c";
  fs::create_directories(c);
  fs::copy_file(VIDI_KIT_HOST_PATH, c / "KITHOST.EXE");
  fs::copy_file(VIDI_DOS_IMAGE_PATH, c / "VIDI.EXE");
  const test::DosBoxRun run =
      test::RunDosBox(dir, c, "KITHOST.EXE > CONSOLE.TXT\n", {"VIDI_BOARD_PNG=" + (dir / "board.png").string()});
  ASSERT_EQ(run.Trouble(), "");
  ASSERT_EQ(Slurp(c / "CONSOLE.TXT"), "") << "KITHOST.EXE failed";

  // DriverSize by the formula over the image's parts; the work buffer's far
  // pointer is in the segment OpenDisplay wrote; the stack came back every time.
  EXPECT_EQ(Slurp(c / "KIT.TXT"),
            "size=08B8 status=00 colour=03 extent=03FF,03FF zoom=0002 work=the buffer's segment:0000 "
            "stack faults=0000\r\n");
  EXPECT_EQ(Slurp(c / "KIT.VID"),
            "# the calls of a host, logged by the VIDI host kit; vidi makes the handshake\n"
            "# DriverEntry 0xA55A\n"
            "OpenDisplay 2\n"
            "SetClipWindow 0 0 1023 1023\n"
            "SetColour 3\n"
            "GetColour\n"
            "GetScreenExtent\n"
            "GetWorkBuffer\n"
            "SetZoom 2\n"
            "GetZoom\n"
            "SetZoom 1\n"
            "BoardLabel x\"0548656C6C6F\" 20 40\n"
            "StrokeText 3 x\"56494449206B697400\" 20 100 3\n"
            "DrawDots 4 x\"F401F4010A00000000000A00F6FF0000\"\n"
            "PutBitmap x\"8142241818244281\" 8 1 600 100 7 7 0\n"
            "PutBitmap x\"FF0180018001800180018001800180FF\" 16 1 20 0 15 7 3\n"
            "Circle 300 600 80 60 1\n"
            "SetColour 14\n"
            "Trace 100 900 400 800 9 1\n"
            "SetXorMode\n"
            "FillBox 250 550 350 650\n"
            "SetNormalMode\n"
            "Reserved18 1 2 3\n"
            "TrackCursor 1 700 700\n");

  const test::Ran render =
      test::Run({VIDI_CLI_PATH, "render", (c / "KIT.VID").string(), "-o", (dir / "render.png").string()});
  ASSERT_EQ(render.status, 0) << render.output;
  const test::DecodedPng board = test::DecodePng((dir / "board.png").string());
  const test::DecodedPng rendered = test::DecodePng((dir / "render.png").string());
  ASSERT_TRUE(board.ok && rendered.ok);
  EXPECT_TRUE(board.indices == rendered.indices) << "the board's picture is not the one the logged calls draw";
}

// The first block of `language` in the guide.
std::string GuideBlock(const std::string& language) {
  std::istringstream in(Slurp(fs::path(VIDI_SOURCE_DIR) / "docs" / "host-kit.md"));
  std::string line, block;
  bool inside = false;
  while (std::getline(in, line)) {
    if (inside && line.rfind("```", 0) == 0) return block;
    if (inside) block += line + "\n";
    if (line == "```" + language) inside = true;
  }
  return "";
}

TEST(HostKit, TheGuidesFirstHostDrawsWhatTheScriptBesideItDraws) {
  const test::TestFolder dir;
  const fs::path c = dir / "c";
  fs::create_directories(c);
  const std::string program = GuideBlock("c"), script = GuideBlock("vidi");
  ASSERT_NE(program.find("int main(void)"), std::string::npos);
  ASSERT_NE(script.find("OpenDisplay"), std::string::npos);
  std::ofstream(dir / "hello.c") << program;
  std::ofstream(dir / "hello.vidi") << script;
  // As the guide has it, the tools found on the PATH.
  const test::Ran build = test::Run({"make", "-s", "-f", (fs::path(VIDI_HOST_KIT_PATH) / "Makefile").string(),
                                     "PROGRAM=" + (c / "HELLO.EXE").string(), "SOURCES=" + (dir / "hello.c").string(),
                                     "CFLAGS=-Werror"});
  ASSERT_EQ(build.status, 0) << build.output;
  fs::copy_file(VIDI_DOS_IMAGE_PATH, c / "VIDI.EXE");
  const test::DosBoxRun run =
      test::RunDosBox(dir, c, "HELLO.EXE > CONSOLE.TXT\n", {"VIDI_BOARD_PNG=" + (dir / "board.png").string()});
  ASSERT_EQ(run.Trouble(), "");
  EXPECT_EQ(Slurp(c / "CONSOLE.TXT"), "");
  const test::Ran render =
      test::Run({VIDI_CLI_PATH, "render", (dir / "hello.vidi").string(), "-o", (dir / "render.png").string()});
  ASSERT_EQ(render.status, 0) << render.output;
  const test::DecodedPng board = test::DecodePng((dir / "board.png").string());
  const test::DecodedPng rendered = test::DecodePng((dir / "render.png").string());
  ASSERT_TRUE(board.ok && rendered.ok);
  EXPECT_TRUE(board.indices == rendered.indices) << "the guide's host does not draw what its script draws";
}

}  // namespace
}  // namespace vidi
