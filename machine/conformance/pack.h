// A conformance pack on disk: DIR/pack.txt, the manifest, and for each case
// its stream, DIR/NAME.capture (docs/capture.md), and its picture, DIR/NAME.png
// (docs/conformance.md).
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "board/board.h"

namespace vidi {

constexpr char kPackManifest[] = "pack.txt";

// What the manifest says of one case.
struct PackCase {
  std::string name;
  std::string checks;
  uint32_t busyPolls = 0;
  uint64_t accesses = 0;     // records in its stream
  uint64_t reads = 0;        // of them reads, whose bytes the board must give
  std::string pictureSha256;  // of the picture's rows, row 0 first
  BoardCounters counters;
};

struct PackManifest {
  int packVersion = 0;
  int protocolVersion = 0;
  std::vector<PackCase> cases;
};

// Makes every case and writes the pack into `dir`, made when missing. A
// folder that holds anything but a pack is refused. The manifest goes first
// and comes back last, so that a folder with a manifest holds a whole pack.
// Each case's name is written to `progress` as it is done, if given. False,
// with the reason, when it cannot be written.
bool WriteConformancePack(const std::string& dir, std::ostream* progress, std::string* error);

// Reads DIR's manifest; nothing, with the reason, when it cannot be read.
std::optional<PackManifest> ReadPackManifest(const std::string& dir, std::string* error);

std::string PackStreamPath(const std::string& dir, const std::string& name);
std::string PackPicturePath(const std::string& dir, const std::string& name);

// The counters as the manifest writes them: name=value for each, the
// commands by word as commands=WORD:COUNT,... (none: commands=-).
std::string PackCountersText(const BoardCounters& c);

}  // namespace vidi
