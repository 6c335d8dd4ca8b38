// Studying a command stream as a user does: vidi trace and render --capture,
// vidi decode, vidi render of a capture, and vidi diff of scripts, captures
// and transcripts, with the picture of their difference.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/capture.h"
#include "host/command_diff.h"
#include "host/screenshot.h"
#include "support/command_lines.h"
#include "support/png_file.h"
#include "support/process.h"
#include "support/slurp.h"
#include "support/test_folder.h"

namespace vidi {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using test::CommandLines;
using test::Slurp;

const fs::path kDemo = fs::path(VIDI_SOURCE_DIR) / "examples" / "demo.vidi";

test::Ran Vidi(const std::vector<std::string>& args) {
  std::vector<std::string> all = {VIDI_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  return test::Run(all);
}

// What `vidi ARGS` printed; the test fails when it does not end with `status`.
std::string Output(const std::vector<std::string>& args, int status = 0) {
  const test::Ran ran = Vidi(args);
  EXPECT_TRUE(ran.ended);
  EXPECT_EQ(ran.status, status) << ran.output;
  return ran.output;
}

// A capture's records after its header.
std::string Records(const fs::path& capture) {
  const std::string bytes = Slurp(capture);
  if (bytes.size() < kCaptureHeaderBytes) return "";
  return bytes.substr(kCaptureHeaderBytes + (static_cast<uint8_t>(bytes[12]) | static_cast<uint8_t>(bytes[13]) << 8));
}

// The same script captured natively and on the x86 back-end is the same
// stream, access for access (each access 1 µs of the run's own clock); render
// captures what trace does; drawn again, the capture is the script's picture.
TEST(Study, TraceAndRenderCaptureTheSameStreamOnBothBackEnds) {
  const test::TestFolder dir;
  const std::string native = (dir / "native.cap").string(), x86 = (dir / "x86.cap").string(),
                    render = (dir / "render.cap").string();
  const std::string traced = Output({"trace", "--names", "--capture", native, kDemo.string()});
  Output({"trace", "--image", VIDI_DOS_IMAGE_PATH, "--capture", x86, kDemo.string()});
  Output({"render", "--capture", render, kDemo.string(), "-o", (dir / "script.png").string()});
  ASSERT_GT(Records(native).size(), 10000u);
  EXPECT_TRUE(Records(native) == Records(x86)) << "the back-ends' captures differ";
  EXPECT_TRUE(Records(native) == Records(render)) << "render captures other accesses than trace";
  CaptureReader reader;
  ASSERT_TRUE(reader.Open(x86));
  EXPECT_THAT(reader.Header().recorder, HasSubstr("vidi "));
  EXPECT_THAT(reader.Header().recorder, HasSubstr(" trace --image "));

  EXPECT_EQ(CommandLines(Output({"decode", native})), CommandLines(traced));
  Output({"render", native, "-o", (dir / "capture.png").string()});
  const test::DecodedPng a = test::DecodePng((dir / "script.png").string()),
                         b = test::DecodePng((dir / "capture.png").string());
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_TRUE(a.indices == b.indices) << "the capture drawn is not the script's picture";
}

// A capture is drawn without a driver: what a driver's run takes is refused,
// and so is the capture as the picture's file.
TEST(Study, ACaptureIsDrawnWithoutADriver) {
  const test::TestFolder dir;
  const std::string capture = (dir / "run.cap").string();
  std::ofstream(capture, std::ios::binary) << EncodeCaptureHeader({});
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"render", "--image", VIDI_DOS_IMAGE_PATH, capture, "-o", (dir / "a.png").string()},
       "vidi: --image does not go with a capture: it runs no driver"},
      {{"render", "--magic", "0xA55B", capture, "-o", (dir / "a.png").string()},
       "vidi: --magic does not go with a capture: it runs no driver"},
      {{"render", capture, "-o", capture}, "vidi: -o " + capture + " is the capture " + capture + ": it would be overwritten"},
      {{"render", capture, "-o", (dir / "a.jpg").string()}, "vidi writes PNG pictures only; name the file .png"},
  };
  for (const auto& c : cases) {
    const test::Ran ran = Vidi(c.args);
    EXPECT_EQ(ran.status, 2) << ran.output;
    EXPECT_THAT(ran.output, HasSubstr(c.error));
  }
  EXPECT_EQ(Slurp(capture), EncodeCaptureHeader({}));
  EXPECT_FALSE(fs::exists(dir / "a.png"));
}

// Cut inside a record, a capture decodes up to its last whole record, says
// where it was cut and fails; a record that is none is named.
TEST(Study, DecodeSaysWhereACaptureIsCutOrBroken) {
  const test::TestFolder dir;
  const fs::path script = dir / "s.vidi", capture = dir / "s.cap";
  std::ofstream(script) << "OpenDisplay 1\nSetClipWindow 0 0 1023 1023\nLine 1 2 3 4\nFillBox 0 0 9 9\n";
  const std::string traced = Output({"trace", "--names", "--capture", capture.string(), script.string()});
  const std::string whole = Slurp(capture);
  std::ofstream(dir / "cut.cap", std::ios::binary) << whole.substr(0, whole.size() - 1);
  const test::Ran cut = Vidi({"decode", (dir / "cut.cap").string()});
  EXPECT_EQ(cut.status, 1);
  const std::vector<std::string> all = CommandLines(traced);
  EXPECT_EQ(CommandLines(cut.output), std::vector<std::string>(all.begin(), all.end() - 1))
      << "the rectangle's last access is cut";
  const size_t records = Records(capture).size() / 2;  // each two bytes: vidi's steps are 1 µs
  EXPECT_THAT(cut.output, HasSubstr("~ unfinished where the listing ends: 7 0 1023 9 # rectangle, 4 of its 5 words\n"));
  EXPECT_THAT(cut.output, HasSubstr("vidi: " + (dir / "cut.cap").string() + ": the capture is cut short in record " +
                                    std::to_string(records) + " (byte "));

  std::string broken = whole;
  broken[broken.size() - 20] = 0x07;  // offset 3
  std::ofstream(dir / "broken.cap", std::ios::binary) << broken;
  const test::Ran bad = Vidi({"decode", (dir / "broken.cap").string()});
  EXPECT_EQ(bad.status, 2);
  EXPECT_THAT(bad.output, HasSubstr("record " + std::to_string(records - 9) + " (byte " +
                                    std::to_string(whole.size() - 20) + "): offset 3 is no port of the controller"));
  const test::Ran none = Vidi({"decode", script.string()});
  EXPECT_EQ(none.status, 2);
  EXPECT_THAT(none.output, HasSubstr("not a capture (it does not start with VIDICAPT)"));
}

// vidi diff of an example against a copy with one changed call names that
// call and fails; against itself, its transcript or its capture it is the
// same; its picture marks exactly the pixels the two pictures differ in.
TEST(Study, DiffNamesTheChangedCallAndMarksExactlyTheDifferingPixels) {
  const test::TestFolder dir;
  std::string text = Slurp(kDemo);
  const std::string from = "FillBox 700 900 1000 1000", to = "FillBox 700 900 990 1010";
  const size_t at = text.find("\n" + from + "\n");
  ASSERT_NE(at, std::string::npos) << "the demo has no line '" << from << "' to change";
  const int line = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at) + 1, '\n')) + 1;
  text.replace(at + 1, from.size(), to);
  const fs::path changed = dir / "changed.vidi";
  std::ofstream(changed) << text;

  const fs::path capture = dir / "demo.cap", transcript = dir / "demo.txt";
  std::ofstream(transcript) << Output({"trace", "--capture", capture.string(), kDemo.string()});
  for (const fs::path& same : {kDemo, capture, transcript}) {
    EXPECT_THAT(Output({"diff", kDemo.string(), same.string()}, 0), HasSubstr(" are the same: ")) << same;
  }

  const fs::path png = dir / "diff.png";
  const std::string report = Output({"diff", "--png", png.string(), kDemo.string(), changed.string()}, 1);
  EXPECT_THAT(report, HasSubstr("  " + kDemo.string() + ": line " + std::to_string(line) + ": " + from + "\n"));
  EXPECT_THAT(report, HasSubstr("  " + changed.string() + ": line " + std::to_string(line) + ": " + to + "\n"));
  EXPECT_THAT(report, HasSubstr("commands by word:\n"));

  Output({"render", kDemo.string(), "-o", (dir / "a.png").string()});
  Output({"render", changed.string(), "-o", (dir / "b.png").string()});
  const test::DecodedPng a = test::DecodePng((dir / "a.png").string()), b = test::DecodePng((dir / "b.png").string()),
                         d = test::DecodePng(png.string());
  ASSERT_TRUE(a.ok && b.ok && d.ok);
  const std::array<uint8_t, 3> mark = {kDiffMark[0], kDiffMark[1], kDiffMark[2]};
  size_t differ = 0, wrong = 0;
  for (size_t i = 0; i < a.indices.size(); ++i) {
    const bool differs = a.palette[a.indices[i]] != b.palette[b.indices[i]];
    differ += differs;
    std::array<uint8_t, 3> dimmed = a.palette[a.indices[i]];
    for (uint8_t& c : dimmed) c = static_cast<uint8_t>(c / 3);
    wrong += d.palette[d.indices[i]] != (differs ? mark : dimmed);
  }
  EXPECT_GT(differ, 0u);
  EXPECT_EQ(wrong, 0u) << "pixels of the difference's picture that are not what they should be";
  EXPECT_THAT(report, HasSubstr("pictures: " + std::to_string(differ) + " pixels differ, marked in " + png.string()));
  EXPECT_EQ(Vidi({"diff", kDemo.string(), (dir / "missing.vidi").string()}).status, 2);
}

// Ten million accesses, made here, decode in the memory a capture of none
// takes (the sanitizer's quarantine of freed memory, which would hold what
// the decoder gives back, is off for both runs).
TEST(Study, TenMillionAccessesDecodeInTheMemoryOfNone) {
  const test::TestFolder dir;
  const std::string empty = (dir / "empty.cap").string(), big = (dir / "big.cap").string();
  std::ofstream(empty, std::ios::binary) << EncodeCaptureHeader({});
  {
    std::ofstream out(big, std::ios::binary);
    std::string bytes = EncodeCaptureHeader({});
    CaptureEncoder encoder;
    uint64_t n = 0;
    const auto send = [&](uint16_t w) {
      for (const CaptureRecord& r : {CaptureRecord{n, 2, false, 0xC0}, CaptureRecord{n + 1, 0, true, uint8_t(w)},
                                     CaptureRecord{n + 2, 1, true, uint8_t(w >> 8)}})
        encoder.Append(r, bytes);
      n += 3;
    };
    // Lines, colours and blocks of 16 x 16 pixels, over and over.
    for (uint32_t i = 0; n < 10'000'000; ++i) {
      for (uint16_t w : {uint16_t(12), uint16_t(i % 16), uint16_t(4), uint16_t(i % 1024), uint16_t(5), uint16_t(900),
                         uint16_t(i % 700)})
        send(w);
      for (uint16_t w : {18, 100, 100, 115, 115}) send(w);
      for (int p = 0; p < 256; ++p) send(static_cast<uint16_t>((i + p) % 16));
      if (bytes.size() > (1 << 20)) {
        out << bytes;
        bytes.clear();
      }
    }
    out << bytes;
  }
  const std::vector<std::string> quiet = {"ASAN_OPTIONS=quarantine_size_mb=0"};
  const test::Ran none = test::Run({VIDI_CLI_PATH, "decode", "--from", "1", "--to", "1", empty}, quiet);
  const test::Ran all = test::Run({"sh", "-c", std::string("exec \"$0\" decode \"$1\" >/dev/null"), VIDI_CLI_PATH, big},
                                  quiet, std::chrono::minutes(5));
  ASSERT_EQ(none.status, 0) << none.output;
  ASSERT_EQ(all.status, 0) << all.output;
  std::printf("decode: peak %ld KiB for ten million accesses, %ld KiB for none\n", all.peakKilobytes, none.peakKilobytes);
  EXPECT_LT(all.peakKilobytes - none.peakKilobytes, 64 * 1024)
      << "peak " << all.peakKilobytes << " KiB for ten million accesses, " << none.peakKilobytes << " KiB for none";
}

}  // namespace
}  // namespace vidi
