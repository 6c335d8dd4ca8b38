// vidi results: what REPLAY.COM wrote under DOS, set beside the same pack run
// on the emulated machine with the same VIDI.EXE (docs/pack.md), and told in
// words: how many calls agree and how REPLAY ended, or the first call that
// differs, as both sides give it.
#include "study.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "host/machine.h"
#include "host/pack.h"

namespace vidi {
namespace {

// These become the command's exit status: 0 when both sides give the same lines, 1 when a line
// differs or one side has more, 2 when the comparison could not be made at all.
constexpr int kExitOk = 0;
constexpr int kExitDiffer = 1;
constexpr int kExitError = 2;

const char* StatusMeaning(ReplayStatus status) {
  switch (status) {
    case ReplayStatus::Done: return "every record replayed";
    case ReplayStatus::Usage: return "a bad command line";
    case ReplayStatus::NoFile: return "the pack could not be opened or read, or the results file made";
    case ReplayStatus::BadPack: return "not a pack, or a record that breaks the format";
    case ReplayStatus::NoMemory: return "not enough memory for the work segment or the driver";
    case ReplayStatus::NoDriver: return "the driver could not be loaded";
    case ReplayStatus::CallFailed: return "a call left the stack wrong, or the handshake handed out no table";
    case ReplayStatus::WriteFailed: return "the results file could not be written";
  }
  // Reached when the value matches no case above, so a status outside the enumeration still gets
  // words in the report.
  return "a status REPLAY.COM does not give";
}

// How a run ended, in words.
std::string Ending(const ReplayResults& r) {
  // Without an end record there is no status to tell, so the count is of the calls read from the
  // results rather than the callsDone used below.
  if (!r.ended) return "did not finish (no end record), after " + std::to_string(r.calls.size()) + " calls";
  std::string text = "ended with status " + std::to_string(static_cast<unsigned>(r.status)) + " (" +
                     StatusMeaning(r.status) + ") after " + std::to_string(r.callsDone) + " calls";
  if (!r.message.empty()) text += ": " + r.message;
  return text;
}

bool Read(const std::string& path, ReplayResults& results, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  if (ReadResults(in, results, error)) return true;
  *error = path + ": " + *error;
  return false;
}

bool Describe(const std::string& packPath, const ReplayResults& results, std::vector<std::string>& lines,
              std::string* error) {
  std::ifstream pack(packPath, std::ios::binary);
  // The pack is opened afresh on each call, so each side's results are described from the pack's
  // first byte.
  if (pack && DescribeResults(pack, results, lines, error)) return true;
  *error = packPath + ": " + (pack ? *error : "cannot read it");
  return false;
}

}  // namespace

int RunResults(const std::string& resultsPath, const std::string& packPath, const std::string& imagePath) {
  std::string error;
  // Captures error by reference, so it prints whatever the step that just failed left there.
  const auto fail = [&] {
    std::cerr << "vidi: " << error << "\n";
    return kExitError;
  };
  ReplayResults replay;
  if (!Read(resultsPath, replay, &error)) return fail();
  const std::shared_ptr<const DosExecutable> image = ReadDosExecutableFile(imagePath, &error);
  if (!image) return fail();

  // The reference: the pack on the emulated machine, as REPLAY.COM runs it.
  Machine machine(image);
  std::ifstream pack(packPath, std::ios::binary);
  if (!pack) {
    error = "cannot read " + packPath;
    return fail();
  }
  // The reference run writes its results into memory, and ReadResults parses them just as it does
  // the file from DOS, so both sides reach the comparison in the same form.
  std::stringstream written;
  ReplayOnMachine(machine, pack, written);
  ReplayResults reference;
  if (!ReadResults(written, reference, &error)) return fail();

  std::vector<std::string> got, want;
  if (!Describe(packPath, replay, got, &error) || !Describe(packPath, reference, want, &error)) return fail();
  // Counts the leading lines that agree, and so ends as the index of the first difference. If got
  // has 5 lines, want has 7 and the first 5 match, it stops at 5.
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  // Both lists must be used up: one that is merely the beginning of the other counts as a
  // difference.
  if (at == got.size() && at == want.size()) {
    std::cout << resultsPath << " agrees with " << packPath << " run on this machine: " << reference.calls.size()
              << " calls; REPLAY " << Ending(replay) << "\n";
    return kExitOk;
  }
  // The line index doubles as a call index, shown counting from 1: at 2 gives "call 3". Once
  // either side has no call at that index, the place is named "the end", and a side without a line
  // there shows "(nothing more)".
  std::cout << resultsPath << " differs from " << packPath << " run on this machine, first at "
            << (at < replay.calls.size() && at < reference.calls.size() ? "call " + std::to_string(at + 1)
                                                                        : std::string("the end"))
            << ":\n"
            << "  REPLAY:       " << (at < got.size() ? got[at] : "(nothing more)") << "\n"
            << "  this machine: " << (at < want.size() ? want[at] : "(nothing more)") << "\n"
            << "REPLAY " << Ending(replay) << "; here the pack " << Ending(reference) << ".\n"
            << "(A segment the driver got from DOS is shown as driver+N, N paragraphs above where DOS put the\n"
            << "driver, or top-N, N below the top of its free memory: each DOS puts them elsewhere.)\n";
  return kExitDiffer;
}

}  // namespace vidi
