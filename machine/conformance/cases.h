// The cases of the conformance pack: each a port-level stream made against
// the reference board, with the picture, read-backs and counters it leaves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/board.h"
#include "host/capture.h"

namespace vidi {

// The pack's version: it changes whenever a case is added, removed or made
// anew, so that a board's verdicts name the cases they were given.
constexpr int kConformancePackVersion = 1;
// The version of docs/board-protocol.md the cases check.
constexpr int kBoardProtocolVersion = 1;

// What a case's stream did to the reference board.
struct CaseStream {
  std::vector<CaptureRecord> records;  // every access, the bytes read as the reference gave them
  std::vector<uint8_t> picture;        // row 0 first, kBoardSize bytes a row
  BoardCounters counters;
};

struct ConformanceCase {
  std::string name;    // what it checks, as a name: "line-pattern"
  std::string checks;  // the same in a sentence
  uint32_t busyPolls = 0;  // the board is set busy for this many status reads first
  std::function<CaseStream()> make;
};

// Every case of the pack, in the order the pack holds them.
const std::vector<ConformanceCase>& ConformanceCases();

}  // namespace vidi
