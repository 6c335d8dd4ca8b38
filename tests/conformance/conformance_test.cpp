// The conformance pack, written once for the suite: our board passes every
// case; two faulty boards fail exactly the cases that can see their fault,
// with reports that say where; plug-ins that are not quite plug-ins are
// refused by name; a damaged pack is said to be damaged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "conformance/cases.h"
#include "conformance/pack.h"
#include "conformance/run.h"
#include "support/slurp.h"
#include "support/test_folder.h"

namespace vidi {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Runs board plug-ins against one conformance pack and checks both the verdicts and the wording of
// the reports. The suite writes the pack once into a folder that its tests share, so a test that
// needs a damaged pack works on a copy. Run loads a library, plays the pack to it and sorts the
// report's PASS and FAIL lines into sets, which the tests compare with the cases they expect. The
// plain tests after the fixture cover loading plug-ins, the command line and where a pack may be
// written, and need no shared pack.
class Conformance : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new test::TestFolder;
    std::string error;
    // The result is kept in a static because a failed ASSERT only leaves this function; SetUp
    // looks at it again, so that no test body runs on a pack that was not written.
    written_ = WriteConformancePack(Pack(), nullptr, &error);
    ASSERT_TRUE(written_) << error;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(written_); }

  // Valid only between SetUpTestSuite and TearDownTestSuite, as it dereferences folder_. As Run's
  // default argument it is evaluated afresh at each call, not when the class is defined.
  static std::string Pack() { return (*folder_ / "pack").string(); }
  static PackManifest Manifest() {
    std::string error;
    const auto m = ReadPackManifest(Pack(), &error);
    EXPECT_TRUE(m) << error;
    // An unreadable manifest is a non-fatal failure and gives an empty one, so callers must ASSERT
    // on the number of cases before they index or conclude anything from it.
    return m.value_or(PackManifest{});
  }

  struct Outcome {
    std::string report;
    std::set<std::string> passed, failed;
  };
  // Names a single case and a folder for difference pictures through `options`, in that order; the
  // tests leave the folder empty when they want none. A load that fails returns an empty Outcome:
  // ASSERT cannot be used in a function that returns a value.
  static Outcome Run(const std::string& library, const ConformanceRunOptions& options = {},
                     const std::string& pack = Pack()) {
    std::string error;
    const auto plugin = BoardPlugin::Load(library, &error);
    EXPECT_TRUE(plugin) << error;
    if (!plugin) return {};
    std::ostringstream out;
    const auto summary = RunConformancePack(pack, plugin, options, out, &error);
    EXPECT_TRUE(summary) << error;
    Outcome o{out.str(), {}, {}};
    std::istringstream lines(o.report);
    for (std::string line; std::getline(lines, line);) {
      // rfind with position 0 matches only at the start of the line, so the indented detail lines
      // are passed over. The prefix is five characters: "PASS line-pattern" gives "line-pattern".
      if (line.rfind("PASS ", 0) == 0) o.passed.insert(line.substr(5));
      if (line.rfind("FAIL ", 0) == 0) o.failed.insert(line.substr(5));
    }
    if (summary) {
      // Ties the returned summary to the printed text. The set merges equal names, so a failed
      // case printed twice but counted twice would show up here.
      EXPECT_EQ(summary->failed, static_cast<int>(o.failed.size()));
    }
    return o;
  }

  static test::TestFolder* folder_;
  static bool written_;
};

test::TestFolder* Conformance::folder_ = nullptr;
bool Conformance::written_ = false;

TEST_F(Conformance, OurBoardPassesEveryCase) {
  const Outcome all = Run(VIDI_BOARD_LIBRARY_PATH);
  EXPECT_TRUE(all.failed.empty()) << all.report;
  EXPECT_EQ(all.passed.size(), ConformanceCases().size());
  // The leading newline pins the count to the start of its line, so that a longer number ending in
  // the same digits cannot match.
  EXPECT_THAT(all.report, HasSubstr("\n" + std::to_string(all.passed.size()) + " cases: " +
                                    std::to_string(all.passed.size()) + " passed, 0 failed\n"));

  const Outcome one = Run(VIDI_BOARD_LIBRARY_PATH, {"line-pattern", ""});
  EXPECT_EQ(one.passed, std::set<std::string>{"line-pattern"}) << one.report;
  EXPECT_THAT(one.report, HasSubstr("\n1 case: 1 passed, 0 failed\n"));
}

// Each faulty board fails exactly the cases whose streams can show its fault,
// which the manifest tells, and its report says what differed first.
TEST_F(Conformance, FaultyBoardsFailExactlyTheCasesThatNoticeThem) {
  struct Fault {
    const char* library;
    std::function<bool(const PackCase&)> notices;  // which cases can see the fault
    const char* shownCase;                          // a case whose report is checked
    std::vector<std::string> report;                // lines of it, in order
  };
  const Fault faults[] = {
      {VIDI_FAULTY_SHORT_RECTANGLE_PATH,
       [](const PackCase& c) { return c.counters.commands[kBoardRectangle] != 0; },
       "rectangle-corner-order",
       {"FAIL rectangle-corner-order",
        "  picture: 225 pixels differ; the first at screen (1023, 123), row 900: expected 6 (cyan), got 0 (black)"}},
      {VIDI_FAULTY_NEVER_BUSY_PATH, [](const PackCase& c) { return c.busyPolls != 0; }, "busy-after-reset",
       {"FAIL busy-after-reset",
        "  read-back: 19 of 29 reads differ; the first, access 2 (at 1 us): a status read before the command word "
        "of `3 10 10 # point`, after a reset",
        "    expected 80 (busy, nothing waiting), got C0 (accepts a word, nothing waiting)"}},
  };
  // The expected failures are worked out from the manifest, not listed, so a case added to the
  // pack is sorted by its own counters and busy polls.
  const PackManifest manifest = Manifest();
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.library);
    std::set<std::string> noticing;
    for (const PackCase& c : manifest.cases)
      if (f.notices(c)) noticing.insert(c.name);
    // Keeps the comparison meaningful: with no noticing case a board that fails nothing would
    // match, and with all of them a board that fails everything would.
    ASSERT_FALSE(noticing.empty());
    ASSERT_LT(noticing.size(), manifest.cases.size());
    const Outcome o = Run(f.library);
    EXPECT_EQ(o.failed, noticing) << o.report;
    // Joined into one string, so the lines must stand in the report whole, in this order and with
    // nothing between them.
    std::string expected;
    for (const std::string& line : f.report) expected += line + "\n";
    EXPECT_THAT(o.report, HasSubstr(expected));
  }
}

// The difference picture marks exactly the pixels that differ: the right
// columns the short rectangles left out.
TEST_F(Conformance, TheDifferencePictureMarksTheDifferingPixels) {
  const std::string diffs = (*folder_ / "diffs").string();
  const Outcome o = Run(VIDI_FAULTY_SHORT_RECTANGLE_PATH, {"rectangle-corner-order", diffs});
  const std::string path = diffs + "/rectangle-corner-order.png";
  EXPECT_THAT(o.report, HasSubstr("    difference picture: " + path + "\n"));
  png_image image;
  // libpng's simplified interface wants the structure zeroed and its version set before the first
  // call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  // Set between the two calls, this makes libpng convert whatever the file stores to three bytes a
  // pixel, which the buffer's size and the indexing below rely on.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(size_t{kBoardSize} * kBoardSize * 3);
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
  // The rectangles' right columns, as screen lines: x and the rows' extent.
  const int columns[][3] = {{150, 100, 130}, {350, 100, 130}, {550, 100, 130}, {750, 100, 130}, {1023, 800, 900}};
  int marked = 0;
  for (int y = 0; y < kBoardSize; ++y) {
    for (int x = 0; x < kBoardSize; ++x) {
      const uint8_t* p = &rgb[(size_t{static_cast<size_t>(y)} * kBoardSize + x) * 3];
      const bool magenta = p[0] == 0xFF && p[1] == 0 && p[2] == 0xFF;
      const int row = kBoardSize - 1 - y;
      bool inColumn = false;
      // Both ends of an extent are included, so 100 to 130 is 31 rows.
      for (const auto& c : columns) inColumn = inColumn || (x == c[0] && row >= c[1] && row <= c[2]);
      EXPECT_EQ(magenta, inColumn) << "at screen (" << x << ", " << y << ")";
      marked += magenta;
      // Stops at the first wrong pixel, as a misplaced column or a blank picture would otherwise
      // report a failure for each pixel.
      if (magenta != inColumn) return;
    }
  }
  EXPECT_EQ(marked, 225);
}

// A board that is not there cannot meet the busy cases at all, and keeps no
// counters: the run says so.
TEST_F(Conformance, ABoardWithoutCountersOrBusyIsToldSo) {
  // This plug-in answers -1 when asked to be busy. The reason must follow the FAIL line directly,
  // with no picture or read-back difference before it.
  EXPECT_THAT(Run(VIDI_BROKEN_ABSENT_PATH, {"busy-after-reset", ""}).report,
              HasSubstr("FAIL busy-after-reset\n  the board cannot be made busy on demand; the case needs it busy "
                        "for 3 status reads after each word\n"));
  // The plug-in's picture is all 0, so the 1524 differing pixels are those the case expects to be
  // something other than black. Missing counters are not a failure of the case; they are only
  // noted in the closing line.
  const Outcome o = Run(VIDI_BROKEN_ABSENT_PATH, {"word-byte-order", ""});
  EXPECT_THAT(o.report, HasSubstr("FAIL word-byte-order\n  picture: 1524 pixels differ"));
  EXPECT_THAT(o.report, HasSubstr("1 case: 0 passed, 1 failed; the board keeps no counters, so none were compared\n"));
}

TEST(BoardPlugins, AreLoadedByPathAndCheckedBeforeUse) {
  const test::TestFolder dir;
  const std::string text = (dir / "notes.so").string();
  // More than 100 bytes, so longer than an ELF header: the loader gets as far as checking the
  // header instead of calling the file too short. The temporary stream closes at the end of the
  // statement, so the text is on disk before Load.
  std::ofstream(text) << std::string(100, '#') << "\nnot a library\n";
  const struct {
    std::string path;
    std::string error;  // what the message says
  } cases[] = {
      {(dir / "missing.so").string(),
       "cannot load the board plug-in '" + (dir / "missing.so").string() + "': cannot open shared object file"},
      {text, "cannot load the board plug-in '" + text + "': invalid ELF header"},
      {VIDI_BROKEN_MISSING_PATH, std::string("'") + VIDI_BROKEN_MISSING_PATH +
                                     "' is not a VIDI board plug-in: it has no vidi_board_plugin_read, "
                                     "vidi_board_plugin_picture"},
      {VIDI_BROKEN_VERSION_PATH, std::string("the board plug-in '") + VIDI_BROKEN_VERSION_PATH +
                                     "' implements version 2 of the interface; this one takes version 1"},
      // A bare name is a file in the current folder, never one the loader searches for.
      {"libc.so.6", "cannot load the board plug-in './libc.so.6': cannot open shared object file"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(BoardPlugin::Load(c.path, &error), nullptr) << c.path;
    EXPECT_THAT(error, HasSubstr(c.error));
  }
}

TEST_F(Conformance, ADamagedPackIsSaidToBe) {
  const test::TestFolder dir;
  fs::copy(Pack(), dir.path(), fs::copy_options::recursive);
  // A stream cut short, and a picture that is not the manifest's.
  const fs::path stream = dir / "unknown-words.capture";
  // Three bytes less leaves the last record incomplete. The expected message stops before the
  // record's number, which depends on the stream.
  fs::resize_file(stream, fs::file_size(stream) - 3);
  // The replacement is a sound PNG, so only a comparison with what the manifest says of the
  // picture can tell that it is wrong.
  fs::copy_file(dir / "idle-status-and-empty-reads.png", dir / "word-byte-order.png",
                fs::copy_options::overwrite_existing);
  EXPECT_THAT(Run(VIDI_BOARD_LIBRARY_PATH, {"unknown-words", ""}, dir.string()).report,
              HasSubstr("FAIL unknown-words\n  the pack is damaged: the stream " + stream.string() +
                        " cannot be read: the capture is cut short in record"));
  EXPECT_THAT(Run(VIDI_FAULTY_SHORT_RECTANGLE_PATH, {"word-byte-order", ""}, dir.string()).report,
              HasSubstr("FAIL word-byte-order\n  the pack is damaged: the picture is not the one the manifest names\n"));
}

TEST_F(Conformance, TheManifestIsReadBackAndCheckedLineByLine) {
  const PackManifest m = Manifest();
  EXPECT_EQ(m.packVersion, kConformancePackVersion);
  EXPECT_EQ(m.protocolVersion, kBoardProtocolVersion);
  // Fatal, because the loop below indexes both lists with the same i.
  ASSERT_EQ(m.cases.size(), ConformanceCases().size());
  for (size_t i = 0; i < m.cases.size(); ++i) {
    EXPECT_EQ(m.cases[i].name, ConformanceCases()[i].name);
    EXPECT_EQ(m.cases[i].busyPolls, ConformanceCases()[i].busyPolls);
  }
  const std::string good = test::Slurp(Pack() + "/pack.txt");
  // Runs from the first case line to the end of the manifest, so it holds every case. Put twice in
  // a row, its first repeated name is therefore the pack's first case. The + 1 drops the newline
  // that the search matched.
  const std::string firstCase = good.substr(good.find("\ncase ") + 1);
  const struct {
    std::string change;  // what the manifest is made of
    std::string error;
  } broken[] = {
      {"pack 1\nprotocol 1\ncase ../escape\n", "pack.txt:3: '../escape' is no case name"},
      {"pack 1\nprotocol 1\nchecks nothing\n", "pack.txt:3: 'checks' before the first case"},
      {"pack 1\nprotocol 1\ncase a\nchecks x\n", "the last case lacks some of its lines"},
      {"pack 1\nprotocol 1\n" + firstCase + "\ncolour 3\n", ": an unknown line 'colour'"},
      {"pack 1\nprotocol 1\n" + firstCase + firstCase, ": a second case 'idle-status-and-empty-reads'"},
      {"pack 1\n" + firstCase, "no pack or protocol version"},
  };
  const test::TestFolder dir;
  for (const auto& b : broken) {
    std::ofstream(dir / "pack.txt", std::ios::trunc) << b.change;
    std::string error;
    EXPECT_FALSE(ReadPackManifest(dir.string(), &error)) << b.change;
    EXPECT_THAT(error, HasSubstr(b.error)) << b.change;
  }
}

// The command as a user runs it: write, then run, its exit status the verdict.
TEST(ConformanceCommand, WritesAndRunsThePack) {
  const test::TestFolder dir;
  const std::string pack = (dir / "pack").string();
  // Runs the command through the shell and gives its exit status, or -1, which no check expects,
  // if it did not exit normally. Each call overwrites `out` and `err`, so they must be read before
  // the next one.
  const auto vidi = [&](const std::string& args) {
    const int raw = std::system((std::string(VIDI_CLI_PATH) + " " + args + " >" + (dir / "out").string() + " 2>" +
                                 (dir / "err").string()).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  ASSERT_EQ(vidi("conformance write " + pack), 0) << test::Slurp(dir / "err");
  EXPECT_THAT(test::Slurp(dir / "out"), HasSubstr(" cases, written to " + pack + "\n"));
  EXPECT_EQ(vidi("conformance run " + pack + " --board " + VIDI_BOARD_LIBRARY_PATH + " --case line-pattern"), 0);
  EXPECT_THAT(test::Slurp(dir / "out"), HasSubstr("PASS line-pattern\n1 case: 1 passed, 0 failed\n"));
  // The three statuses are kept apart: 0 when all cases run have passed, 1 when a case failed, 2
  // when the run could not be made, as with an unknown case or a folder without a pack.
  EXPECT_EQ(vidi("conformance run " + pack + " --board " + VIDI_FAULTY_NEVER_BUSY_PATH + " --case busy-after-reset"), 1);
  EXPECT_THAT(test::Slurp(dir / "out"), HasSubstr("FAIL busy-after-reset\n"));
  EXPECT_EQ(vidi("conformance run " + pack + " --board " + VIDI_BOARD_LIBRARY_PATH + " --case no-such-case"), 2);
  EXPECT_EQ(test::Slurp(dir / "err"), "vidi: conformance: the pack in '" + pack + "' has no case 'no-such-case'\n");
  // The folder itself has no pack.txt; the pack lies one level down, and the command must not go
  // looking for it.
  EXPECT_EQ(vidi("conformance run " + dir.string() + " --board " + VIDI_BOARD_LIBRARY_PATH), 2);
  EXPECT_EQ(test::Slurp(dir / "err"),
            "vidi: conformance: '" + dir.string() + "' holds no conformance pack (no pack.txt)\n");
}

TEST(ConformancePackWriting, OnlyWhereNoOtherFilesLie) {
  const test::TestFolder dir;
  std::ofstream(dir / "thesis.txt") << "mine\n";
  std::string error;
  EXPECT_FALSE(WriteConformancePack(dir.string(), nullptr, &error));
  EXPECT_THAT(error, HasSubstr("holds files but no pack"));
  EXPECT_EQ(test::Slurp(dir / "thesis.txt"), "mine\n");
}

// docs/board-protocol.md says which cases check each rule: every case is named
// there, and every name there is a case.
TEST(ConformancePackWriting, TheProtocolDocumentNamesEveryCase) {
  const std::string doc = test::Slurp(fs::path(VIDI_SOURCE_DIR) / "docs" / "board-protocol.md");
  std::set<std::string> named;
  // The first pattern takes what lies between a pair of square brackets, the second each
  // backquoted name within: [`line-pattern`, `unknown-words`] gives two names. A backquoted word
  // outside brackets does not count.
  const std::regex brackets(R"(\[([^\]]*)\])"), name(R"(`([a-z0-9-]+)`)");
  for (auto b = std::sregex_iterator(doc.begin(), doc.end(), brackets); b != std::sregex_iterator(); ++b) {
    // A named copy, because the inner iterator keeps pointing into the string it searches.
    const std::string inside = (*b)[1];
    for (auto n = std::sregex_iterator(inside.begin(), inside.end(), name); n != std::sregex_iterator(); ++n)
      named.insert((*n)[1]);
  }
  std::set<std::string> cases;
  for (const ConformanceCase& c : ConformanceCases()) cases.insert(c.name);
  // Equality checks both directions at once, and as these are sets, a case may be named under
  // several rules.
  EXPECT_EQ(named, cases);
}

}  // namespace
}  // namespace vidi
