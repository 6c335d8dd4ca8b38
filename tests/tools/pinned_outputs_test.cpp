// The examples' outputs, pinned: `vidi trace`, `vidi trace --ports` and
// `vidi render` on every example must give what tests/golden/ holds, word for
// word and pixel for pixel, so that no speed-up changes either unnoticed. The
// command transcripts and the pictures are kept whole, the port transcripts
// (megabytes) as their size and hash. A picture that differs leaves the new one
// and a diff image in out/golden-diff/. After a deliberate change, `make golden`
// writes the files anew.
//
// On the x86 run the DOS image must give the same, but for the size that
// DriverEntry reports, which each image gives for its own parts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/cli.h"
#include "support/e2e.h"
#include "support/examples.h"
#include "support/png_file.h"
#include "support/slurp.h"
#include "support/test_folder.h"

namespace vidi {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(VIDI_SOURCE_DIR) / "tests" / "golden";
const fs::path kDiffs = fs::path(VIDI_SOURCE_DIR) / "out" / "golden-diff";

bool Refreshing() { return std::getenv("VIDI_REFRESH_GOLDEN") != nullptr; }

using test::Slurp;

void Store(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
  ASSERT_TRUE(out.good()) << "cannot write " << p;
}

// The transcript with the size in the DriverEntry results left out, the one
// thing in which the back-ends differ.
std::string WithoutDriverSize(const std::string& transcript) {
  std::string out;
  std::istringstream in(transcript);
  const std::string head = "= DriverEntry result=";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(head, 0) == 0) line = head + "SIZE" + line.substr(std::min(line.find(' ', head.size()), line.size()));
    out += line + '\n';
  }
  return out;
}

std::string SizeAndHash(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a, 64 bits
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3u;
  char line[64];
  std::snprintf(line, sizeof line, "%zu bytes, fnv1a64 %016llx\n", text.size(), static_cast<unsigned long long>(hash));
  return line;
}

// Where two transcripts part, as a message.
std::string FirstDifference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string x, y;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, x));
    const bool moreB = static_cast<bool>(std::getline(b, y));
    if (!moreA && !moreB) return "";
    if (!moreA || !moreB || x != y)
      return "first difference at line " + std::to_string(line) + ":\n  pinned: " + (moreA ? x : "(end)") +
             "\n  now:    " + (moreB ? y : "(end)");
  }
}

class PinnedOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Refreshing() && test::OnX86()) GTEST_SKIP() << "the pinned files are written from the native run";
  }

  // Runs vidi with `args` (on the x86 run with the DOS image); returns what it
  // printed, after checking that it succeeded.
  std::string Vidi(const std::string& command, const std::string& args) {
    const test::CliRun r = test::Vidi(dir_, command + " " + args);
    EXPECT_EQ(r.status, 0) << command << " " << args << "\n" << r.err;
    return r.out;
  }

  // Compares `now` with the pinned file, or writes it when refreshing.
  void Pinned(const fs::path& file, const std::string& now) {
    if (Refreshing()) {
      Store(file, now);
      return;
    }
    ASSERT_TRUE(fs::exists(file)) << file << " is missing; `make golden` writes it";
    const std::string pinned = Slurp(file);
    EXPECT_TRUE(pinned == now) << file.filename().string() << " changed; "
                               << FirstDifference(pinned, now) << "\n(after a deliberate change: make golden)";
  }

  const test::TestFolder dir_;
};

TEST_F(PinnedOutputs, CommandTranscriptsOfTheExamples) {
  for (const fs::path& script : test::ExampleScripts()) {
    SCOPED_TRACE(script.filename().string());
    const std::string now = Vidi("trace", script.string());
    const fs::path file = kGolden / (script.stem().string() + ".trace");
    if (Refreshing()) {
      Pinned(file, now);
      continue;
    }
    // The native run must give the pinned file byte for byte.
    if (!test::OnX86()) Pinned(file, now);
    else EXPECT_EQ(FirstDifference(WithoutDriverSize(Slurp(file)), WithoutDriverSize(now)), "");
  }
}

TEST_F(PinnedOutputs, PortTranscriptsOfTheExamples) {
  for (const fs::path& script : test::ExampleScripts()) {
    SCOPED_TRACE(script.filename().string());
    const std::string now = WithoutDriverSize(Vidi("trace", "--ports " + script.string()));
    Pinned(kGolden / (script.stem().string() + ".ports"), SizeAndHash(now));
  }
}

TEST_F(PinnedOutputs, PicturesOfTheExamples) {
  for (const fs::path& script : test::ExampleScripts()) {
    SCOPED_TRACE(script.filename().string());
    const fs::path png = dir_ / (script.stem().string() + ".png");
    Vidi("render", script.string() + " -o " + png.string());
    const fs::path file = kGolden / png.filename();
    if (Refreshing()) {
      fs::copy_file(png, file, fs::copy_options::overwrite_existing);
      continue;
    }
    const test::DecodedPng want = test::DecodePng(file.string());
    const test::DecodedPng got = test::DecodePng(png.string());
    ASSERT_TRUE(want.ok) << file << " is missing or unreadable; `make golden` writes it";
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.palette, want.palette);
    size_t differing = 0;
    std::vector<uint8_t> diff(want.indices.size() * 3);
    for (size_t i = 0; i < want.indices.size(); ++i) {
      const auto& rgb = want.palette[want.indices[i]];
      const bool same = want.indices[i] == got.indices[i];
      differing += !same;
      // Unchanged pixels dimmed to a quarter, changed ones bright red.
      for (int c = 0; c < 3; ++c) diff[i * 3 + c] = same ? static_cast<uint8_t>(rgb[c] / 4) : (c == 0 ? 255 : 0);
    }
    if (differing == 0) continue;
    fs::create_directories(kDiffs);
    const std::string prefix = (test::OnX86() ? "x86-" : "") + script.stem().string();
    fs::copy_file(png, kDiffs / (prefix + ".png"), fs::copy_options::overwrite_existing);
    test::WriteRgbPng((kDiffs / (prefix + ".diff.png")).string(), test::kSide, test::kSide, diff);
    ADD_FAILURE() << differing << " pixels differ from " << file.filename().string() << "; see "
                  << (kDiffs / (prefix + ".diff.png")).string() << " (changed pixels in red)"
                  << "\n(after a deliberate change: make golden)";
  }
}

}  // namespace
}  // namespace vidi
