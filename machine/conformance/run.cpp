/*
 * Replays the recorded stream of each chosen case against a plug-in's board and reports what the
 * board did otherwise. A CaseRun makes a new board, feeds it the stream, then compares the picture
 * and counters the replay left, so the replay has to come first. The report lines decide the
 * verdict: an empty report is a pass. Damage in a case's files goes into the same report and fails
 * that case, while an unreadable manifest ends the whole run with no summary.
 */
#include "conformance/run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <filesystem>
#include <vector>

#include "conformance/pack.h"
#include "host/capture.h"
#include "host/capture_decode.h"
#include "host/command_diff.h"
#include "host/screenshot.h"
#include "host/session.h"
#include "host/sha256.h"

namespace vidi {

namespace {

std::string Hex(uint8_t b) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", b);
  return text;
}

// What a status byte says, in the bits a host reads.
std::string StatusMeaning(uint8_t status) {
  return std::string((status & kStatusAcceptsWord) ? "accepts a word" : "busy") + ", " +
         ((status & kStatusNoWordWaiting) ? "nothing waiting" : "a word waiting");
}

// The mask keeps the name lookup to 16 entries, while the number shows the whole byte.
std::string ColourName(uint8_t value) { return std::to_string(value) + " (" + kScreenColourNames[value & 15] + ")"; }

// The first read a board answered otherwise than the pack.
struct ReadDifference {
  uint64_t access = 0;  // counted from 1
  CaptureRecord record;  // as the pack has it
  uint8_t got = 0;
};

// A command's line for a report: a block's words counted, not shown.
std::string Brief(const std::vector<uint16_t>& words) {
  // words must hold at least the command word. What lies past that word and its operands is
  // counted as block: 25 words under a command of 4 operands leave 20 block words. A command not
  // found has no operands, so all after its first word counts as block.
  const BoardCommandSpec* spec = Board::FindCommand(words[0]);
  const size_t fixed = 1 + static_cast<size_t>(spec ? spec->operands : 0);
  if (words.size() <= fixed) return "`" + FormatCommandLine(words, true, false) + "`";
  const size_t block = words.size() - fixed;
  return "`" + FormatCommandLine(std::span(words).first(fixed), true, false) + "` and " + std::to_string(block) +
         (block == 1 ? " block word" : " block words");
}

// The place of block word j (from 0) of the block a command's operands give.
std::string BlockPlace(const std::vector<uint16_t>& words, uint64_t j) {
  // The operands are 16-bit words read as signed, so 0xFFFF is -1. Columns run upward from the
  // smaller x, but rows run from r1 towards r2. With x 10 to 13 and rows 5 to 3 the width is 4,
  // and j = 6 gives x 10 + 2 = 12, row 5 - 1 = 4.
  const int32_t x1 = static_cast<int16_t>(words[1]), r1 = static_cast<int16_t>(words[2]);
  const int32_t x2 = static_cast<int16_t>(words[3]), r2 = static_cast<int16_t>(words[4]);
  const uint64_t width = static_cast<uint64_t>(std::abs(x2 - x1)) + 1;
  const int64_t x = std::min(x1, x2) + static_cast<int64_t>(j % width);
  const int64_t row = r1 + (r2 < r1 ? -1 : 1) * static_cast<int64_t>(j / width);
  return "(x " + std::to_string(x) + ", row " + std::to_string(row) + ")";
}

// Where access `n` of a stream lies among its words and commands, found by
// decoding the stream up to the command that holds it: "a status read
// before operand 2 of `4 10 1003 30 983 # line`, after `12 6 # colour`".
std::string DescribeAccess(const std::string& streamPath, const CaptureRecord& access, uint64_t n) {
  const bool poll = access.offset == kControlOffset;
  const std::string what = poll ? "a status read before " : access.offset == kDataLowOffset ? "the low byte of " : "the high byte of ";
  CaptureReader reader;
  // Without the stream only the kind of access can be told.
  if (!reader.Open(streamPath)) return what + "a word";
  std::vector<DecodedItem> done;  // what the decoder completed, in order
  CommandDecoder commands([&](const DecodedItem& item) { done.push_back(item); });
  WordDecoder words;
  const auto covers = [n](const CaptureSpan& s) { return s.first <= n && n <= s.last; };
  CaptureRecord r;
  BusWord word;
  WordRole role = WordRole::Nothing;
  uint64_t index = 0, inCommand = 0;  // the word's place in its command, from 0
  bool found = false;
  // i counts accesses from 1, as n does, so the spans of the decoded words can be compared with n.
  for (uint64_t i = 1; reader.Next(r) == CaptureReader::Status::Record; ++i) {
    // A word may take several accesses; only the one that completes it goes on to the command
    // decoder.
    if (!words.Feed(r, i, word)) continue;
    const WordRole wordRole = commands.Feed(word);
    // The command word gets place 0 and each word after it one more, through operands and block
    // alike.
    inCommand = wordRole == WordRole::Command ? 0 : inCommand + 1;
    if (!found && covers(word.span)) {
      found = true;
      role = wordRole;
      index = inCommand;
      // Such a word belongs to no command, so there is no command's end to wait for.
      if (role == WordRole::Nothing || role == WordRole::Control) break;
    }
    // The word is known, but its command's full text is not until the decoder completes it, so
    // reading goes on until the item just completed spans access n.
    if (found && !done.empty() && covers(done.back().span)) break;
  }
  if (!found) return what + "no word: the stream ends first";
  if (role == WordRole::Nothing) return what + "a word read with no block read waiting";
  if (role == WordRole::Control) return what + (word.kind == BusWord::Kind::Reset ? "the reset" : "a control byte");
  // If the stream ended first, the last completed item is an earlier one that does not span n.
  const bool held = !done.empty() && covers(done.back().span);
  std::string text = what;
  if (!held) return text + "a word of a command the stream does not finish";
  const DecodedItem& holder = done.back();
  switch (role) {
    case WordRole::Command: text += "the command word"; break;
    case WordRole::Operand: text += "operand " + std::to_string(index); break;
    // Place 0 is the command word and 1 to 4 are the corners, so the first block word is at 5: it
    // is shown as word 1, with block index 0.
    case WordRole::Pixel: text += "pixel word " + std::to_string(index - 4) + " " + BlockPlace(holder.words, index - 5); break;
    default: text += "read word " + std::to_string(index - 4) + " " + BlockPlace(holder.words, index - 5); break;
  }
  text += " of " + Brief(holder.words);
  // Starts at the item before the holder and walks back to the nearest reset or command, passing
  // over items of other kinds. If the holder is the only item, the loop does not run.
  for (size_t i = done.size() - 1; i-- > 0;) {
    if (done[i].kind == DecodedItem::Kind::Reset) return text + ", after a reset";
    if (done[i].kind == DecodedItem::Kind::Command || done[i].kind == DecodedItem::Kind::Dropped)
      return text + ", after " + Brief(done[i].words);
  }
  return text;
}

// One case's run against one board. The folder, case and options are held by reference and must
// outlive the object. Run is meant to be called once, since report_ is not cleared.
class CaseRun {
 public:
  CaseRun(const std::string& dir, const PackCase& c, std::shared_ptr<const BoardPlugin> plugin,
          const ConformanceRunOptions& options)
      : dir_(dir), case_(c), plugin_(std::move(plugin)), options_(options) {}

  // The lines that say what differed; none when the case passed.
  std::vector<std::string> Run(bool& countersCompared);

 private:
  bool Replay(PluginBoard& board);
  void ComparePicture(const std::vector<uint8_t>& got);
  void CompareCounters(const PluginBoard& board, bool& countersCompared);

  const std::string& dir_;
  const PackCase& case_;
  std::shared_ptr<const BoardPlugin> plugin_;
  const ConformanceRunOptions& options_;
  std::vector<std::string> report_;
};

std::vector<std::string> CaseRun::Run(bool& countersCompared) {
  PluginBoard board(plugin_);
  // Set before the first access, so the whole stream meets a busy board. A board that cannot do
  // this still runs the cases that ask for no busy polls.
  if (case_.busyPolls != 0 && !board.SetBusyPolls(case_.busyPolls)) {
    report_.push_back("the board cannot be made busy on demand; the case needs it busy for " +
                      std::to_string(case_.busyPolls) + " status reads after each word");
    return report_;
  }
  // False means the pack is damaged, and there is nothing sound to compare. Differing reads return
  // true, so the picture and counters are compared as well.
  if (!Replay(board)) return report_;
  ComparePicture(board.Picture());
  CompareCounters(board, countersCompared);
  return report_;
}

bool CaseRun::Replay(PluginBoard& board) {
  const std::string path = PackStreamPath(dir_, case_.name);
  CaptureReader reader;
  if (!reader.Open(path)) {
    report_.push_back("the pack is damaged: " + reader.Problem());
    return false;
  }
  CaptureRecord r;
  uint64_t n = 0, time = 0, reads = 0, differing = 0;
  ReadDifference first;
  CaptureReader::Status status;
  while ((status = reader.Next(r)) == CaptureReader::Status::Record) {
    ++n;
    // Advance is given 32 bits at a time, so a longer gap is split: 5000000000 us becomes
    // 4294967295 and then 705032705. The board's clock reaches the record's time before the access
    // is made.
    for (uint64_t step = r.time - time; step > 0;) {
      const uint32_t part = static_cast<uint32_t>(std::min<uint64_t>(step, UINT32_MAX));
      board.Advance(part);
      step -= part;
    }
    time = r.time;
    if (r.write) {
      board.Write(r.offset, r.value);
      continue;
    }
    ++reads;
    const uint8_t got = board.Read(r.offset);
    // Of the status, only the two bits a host reads are the device's.
    const uint8_t mask = r.offset == kControlOffset ? kStatusAcceptsWord | kStatusNoWordWaiting : 0xFF;
    // Both sides are masked, so a board may set the other status bits as it likes.
    if ((got & mask) == (r.value & mask)) continue;
    // Only the first difference is kept, as later ones often follow from it; the rest are just
    // counted.
    if (differing++ == 0) first = {n, r, got};
  }
  // The loop ends on any status but Record, so a read error has to be told from a true end here.
  // The counts catch a stream that reads well but is not the manifest's, and damage is reported in
  // place of any differences found.
  if (status != CaptureReader::Status::End || n != case_.accesses || reads != case_.reads) {
    report_.push_back("the pack is damaged: the stream " + path +
                      (status != CaptureReader::Status::End ? " cannot be read: " + reader.Problem()
                                                            : " does not hold what the manifest says"));
    return false;
  }
  if (differing == 0) return true;
  const CaptureRecord& e = first.record;
  const bool isStatus = e.offset == kControlOffset;
  report_.push_back("read-back: " + std::to_string(differing) + " of " + std::to_string(reads) +
                    " reads differ; the first, access " + std::to_string(first.access) + " (at " +
                    std::to_string(e.time) + " us): " + DescribeAccess(path, e, first.access));
  // Whole bytes are printed, so a status may also show differences in bits that were not compared.
  report_.push_back("  expected " + Hex(e.value) + (isStatus ? " (" + StatusMeaning(e.value) + ")" : "") + ", got " +
                    Hex(first.got) + (isStatus ? " (" + StatusMeaning(first.got) + ")" : ""));
  return true;
}

void CaseRun::ComparePicture(const std::vector<uint8_t>& got) {
  // Equal digests settle it, and the PNG is read only when there is a difference to show.
  if (Sha256Hex(got) == case_.pictureSha256) return;
  std::vector<uint8_t> expected;
  std::string error;
  // The stored picture must match the manifest's digest as well, or the board would be blamed for
  // pixels the pack itself has wrong.
  if (!ReadPicturePng(PackPicturePath(dir_, case_.name), expected, &error) ||
      Sha256Hex(expected) != case_.pictureSha256) {
    report_.push_back("the pack is damaged: " + (error.empty() ? "the picture is not the one the manifest names" : error));
    return;
  }
  // The digests differ, so in pictures of equal size at least one pixel does, and firstX and
  // firstY are set before they are used.
  uint64_t differing = 0;
  int firstX = -1, firstY = -1;
  for (int y = 0; y < kBoardSize; ++y) {  // in screen order, the top line first
    const size_t row = static_cast<size_t>(kBoardSize - 1 - y) * kBoardSize;
    for (int x = 0; x < kBoardSize; ++x) {
      if (expected[row + x] == got[row + x]) continue;
      if (differing++ == 0) firstX = x, firstY = y;
    }
  }
  const size_t at = static_cast<size_t>(kBoardSize - 1 - firstY) * kBoardSize + firstX;
  report_.push_back("picture: " + std::to_string(differing) + " pixels differ; the first at screen (" +
                    std::to_string(firstX) + ", " + std::to_string(firstY) + "), row " +
                    std::to_string(kBoardSize - 1 - firstY) + ": expected " + ColourName(expected[at]) + ", got " +
                    ColourName(got[at]));
  if (options_.diffDir.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(options_.diffDir, ec);
  const std::string path = (std::filesystem::path(options_.diffDir) / (case_.name + ".png")).string();
  // A negative result means no file was written; the report then gives the reason, and the case
  // has failed either way.
  if (WriteDiffPng(expected, got, path, &error) >= 0) {
    report_.push_back("  difference picture: " + path);
  } else {
    report_.push_back("  no difference picture: " + error);
  }
}

void CaseRun::CompareCounters(const PluginBoard& board, bool& countersCompared) {
  BoardCounters got;
  // A board without counters does not fail the case. The flag is only ever lowered here, so one
  // such case is enough for the summary to say so.
  if (!board.Counters(got)) {
    countersCompared = false;
    return;
  }
  // Both texts come from the same function, which writes each counter, even a zero, in a fixed
  // order.
  const std::string expected = PackCountersText(case_.counters), given = PackCountersText(got);
  if (expected == given) return;
  // Name by name, those that differ.
  std::string differ;
  size_t e = 0, g = 0;
  // That order lets the items be paired by position. The commands list holds no spaces, so it is
  // one item and is shown whole: "commands: expected 4:3, got 4:2".
  while (e < expected.size() && g < given.size()) {
    const size_t eEnd = std::min(expected.find(' ', e), expected.size());
    const size_t gEnd = std::min(given.find(' ', g), given.size());
    const std::string a = expected.substr(e, eEnd - e), b = given.substr(g, gEnd - g);
    if (a != b) differ += (differ.empty() ? "" : "; ") + a.substr(0, a.find('=')) + ": expected " +
                          a.substr(a.find('=') + 1) + ", got " + b.substr(b.find('=') + 1);
    e = eEnd + 1;
    g = gEnd + 1;
  }
  report_.push_back("counters: " + differ);
}

}  // namespace

std::optional<ConformanceSummary> RunConformancePack(const std::string& dir, std::shared_ptr<const BoardPlugin> plugin,
                                                     const ConformanceRunOptions& options, std::ostream& out,
                                                     std::string* error) {
  const std::optional<PackManifest> pack = ReadPackManifest(dir, error);
  if (!pack) return std::nullopt;
  // An unknown name is refused before anything is printed; otherwise the run would end with no
  // cases and no failures.
  if (!options.onlyCase.empty() &&
      std::none_of(pack->cases.begin(), pack->cases.end(), [&](const PackCase& c) { return c.name == options.onlyCase; })) {
    *error = "the pack in '" + dir + "' has no case '" + options.onlyCase + "'";
    return std::nullopt;
  }
  out << "vidi conformance: pack " << pack->packVersion << " (board protocol " << pack->protocolVersion << "), "
      << (options.onlyCase.empty() ? std::to_string(pack->cases.size()) + " cases" : "case " + options.onlyCase)
      << ", board " << plugin->Name() << "\n";
  ConformanceSummary summary;
  for (const PackCase& c : pack->cases) {
    if (!options.onlyCase.empty() && c.name != options.onlyCase) continue;
    std::vector<std::string> report;
    try {
      // The same flag goes to each case in turn, so what one case learns of the counters lasts to
      // the summary.
      report = CaseRun(dir, c, plugin, options).Run(summary.countersCompared);
    } catch (const std::runtime_error& e) {  // the plug-in made no board
      // The exception's text becomes the report, so this case fails and the next ones still run.
      report = {e.what()};
    }
    (report.empty() ? summary.passed : summary.failed) += 1;
    out << (report.empty() ? "PASS " : "FAIL ") << c.name << "\n";
    for (const std::string& line : report) out << "  " << line << "\n";
    // Flushed after each case, so the verdicts so far are out even if a later case brings the
    // process down.
    out << std::flush;
  }
  out << summary.passed + summary.failed << (summary.passed + summary.failed == 1 ? " case: " : " cases: ")
      << summary.passed << " passed, " << summary.failed << " failed"
      << (summary.countersCompared ? "" : "; the board keeps no counters, so none were compared") << "\n";
  return summary;
}

}  // namespace vidi
