// Running a conformance pack against a board plug-in: each case's stream
// replayed into a fresh board, each byte the board gives compared with the
// pack's, then its picture and its counters.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "bus/plugin_board.h"

namespace vidi {

struct ConformanceRunOptions {
  std::string onlyCase;  // run this case alone; empty: every case
  std::string diffDir;   // where a failed picture's difference PNG goes (made when missing); empty: nowhere
};

struct ConformanceSummary {
  int passed = 0;
  int failed = 0;
  bool countersCompared = true;  // false when the board keeps no counters
};

// Runs the pack in `dir`, writing each case's verdict to `out` as it is
// reached ("PASS name", or "FAIL name" and what differed first), then a
// summary line. Nothing, with the reason in `error`, when the pack cannot be
// read or holds no case `onlyCase`; a case whose files are damaged fails.
std::optional<ConformanceSummary> RunConformancePack(const std::string& dir, std::shared_ptr<const BoardPlugin> plugin,
                                                     const ConformanceRunOptions& options, std::ostream& out,
                                                     std::string* error);

}  // namespace vidi
