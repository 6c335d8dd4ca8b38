/*
 * Checks the words and options of `vidi conformance` first, then either writes the pack into a
 * folder or loads a board plug-in and runs the pack against it. Results go to standard output and
 * errors to standard error.
 */
#include "conformance.h"

#include <iostream>

#include "conformance/cases.h"
#include "conformance/pack.h"
#include "conformance/run.h"

namespace vidi {

namespace {

constexpr int kExitOk = 0;
// The pack could not be written, or a run was completed with at least one failed case.
constexpr int kExitFault = 1;
// Also returned when the plug-in does not load or the pack cannot be run, so status 1 from a run
// means failed cases.
constexpr int kExitUsage = 2;

int Usage(const std::string& message) {
  std::cout.flush();
  std::cerr << "vidi: " << message << "\nTry 'vidi conformance --help'.\n";
  return kExitUsage;
}

int Write(const std::string& dir) {
  std::string error;
  if (!WriteConformancePack(dir, nullptr, &error)) {
    std::cerr << "vidi: conformance: " << error << "\n";
    return kExitFault;
  }
  std::cout << "vidi conformance: pack " << kConformancePackVersion << " (board protocol " << kBoardProtocolVersion
            << "), " << ConformanceCases().size() << " cases, written to " << dir << "\n";
  return kExitOk;
}

int Run(const std::string& dir, const Options& o) {
  std::string error;
  const std::shared_ptr<const BoardPlugin> plugin = BoardPlugin::Load(o.board, &error);
  if (!plugin) {
    std::cerr << "vidi: conformance: " << error << "\n";
    return kExitUsage;
  }
  // No summary means the run itself could not be done, with the reason in `error`; failed cases
  // still give a summary.
  const std::optional<ConformanceSummary> summary =
      RunConformancePack(dir, plugin, {o.caseName, o.diffs}, std::cout, &error);
  if (!summary) {
    std::cout.flush();
    std::cerr << "vidi: conformance: " << error << "\n";
    return kExitUsage;
  }
  return summary->failed == 0 ? kExitOk : kExitFault;
}

}  // namespace

int RunConformance(const std::vector<std::string>& words, const Options& o) {
  // The empty test comes first because words[0] does not exist without it.
  if (words.empty() || (words[0] != "write" && words[0] != "run"))
    return Usage("conformance needs write DIR or run DIR --board FILE");
  // The count includes the verb: `run DIR` is 2 words and passes, `run` alone is 1 and is refused.
  if (words.size() != 2) return Usage("conformance " + words[0] + " takes one folder, the pack's");
  if (words[0] == "write") {
    if (!o.board.empty() || !o.caseName.empty() || !o.diffs.empty())
      return Usage("conformance write takes no --board, --case or --diffs: it writes every case");
    return Write(words[1]);
  }
  if (o.board.empty()) return Usage("conformance run needs --board FILE, the board plug-in to run the pack against");
  return Run(words[1], o);
}

}  // namespace vidi
