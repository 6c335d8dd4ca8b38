// VIDI.EXE under a real DOS. DOSBox (headless, the board on its ports) runs
// HOST.COM, a host program of our own: DOS's overlay loader places the image
// and applies its relocations, DOS prints the banner and trims the block, and
// the host writes what it saw to OUT.TXT. DOSBox also starts VIDI.EXE as a
// program, which it refuses with a notice.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/dosbox_run.h"
#include "support/e2e.h"
#include "support/slurp.h"
#include "support/test_folder.h"

namespace vidi {
namespace {

namespace fs = std::filesystem;

using test::Slurp;

std::string Hex4(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

TEST(DosBox, AHostOfOurOwnLoadsTheImageAndCallsIt) {
  const test::TestFolder dir;
  fs::create_directories(dir / "c");
  fs::copy_file(VIDI_DOS_IMAGE_PATH, dir / "c" / "VIDI.EXE");
  fs::copy_file(VIDI_DOS_HOST_PATH, dir / "c" / "HOST.COM");
  const test::DosBoxRun run = test::RunDosBox(dir, dir / "c", "VIDI.EXE > PROG.TXT\nHOST.COM > CONSOLE.TXT\n");
  ASSERT_EQ(run.Trouble(), "");

  // DriverSize by the formula over the image's parts.
  const ImageMap map = *test::DosImage()->map;
  const std::string size = Hex4(map.codeBytes / 16 + (map.imageBytes - map.codeBytes - 1) / 16 + 2);
  const std::string entry = " result=" + size + " code=000D table=0000:0080 colours=0010 block=" + size +
                            " stack=ok\r\n";
  EXPECT_EQ(Slurp(dir / "c" / "OUT.TXT"),
            "description=ZIREREZ VIDI Graphics Controller  1024x1024  16 Color  PC Version\r\n"
            "entry A55B" + entry +
            "entry A55A" + entry +
            "extent=03FF,03FF stack=ok\r\n"
            "colour=000F stack=ok\r\n"
            "colour=0003 stack=ok\r\n"
            "zoom=0001 stack=ok\r\n");
  EXPECT_EQ(Slurp(dir / "c" / "CONSOLE.TXT"), "VIDI 1024x1024 16-colour display driver V4.02 installed\r\n");
  EXPECT_EQ(Slurp(dir / "c" / "PROG.TXT"), "VIDI.EXE is a display driver: the host program that uses it loads it.\r\n");
}

}  // namespace
}  // namespace vidi
