// `vidi diff`: two command streams compared command by command, and the
// difference of their pictures.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "board/board.h"
#include "host/command_stream.h"

namespace vidi {

enum class DiffOutcome { Same, Different, Error };

struct DiffSide {
  std::string name;  // as the report names it: the file's name
  CommandStream* stream = nullptr;
};

// Reads both streams to their ends, side by side. When they differ, the
// report gives the first command that does (or where one stream ends), where
// it came from on each side, `context` commands before and after it on each
// side, and the commands of each side by command word; when they are the
// same, it says so. Error when a stream is broken (`error` says which, how).
DiffOutcome DiffCommandStreams(const DiffSide& a, const DiffSide& b, std::ostream& out, std::string* error,
                               int context = 3);

// The two pictures' difference as a 1024 x 1024 PNG: every pixel where they
// differ bright (kDiffMark), every other one a's colour dimmed to a third,
// whole or not at all (host/output_file.h). The number of pixels that differ,
// or -1 (and `error`) when it cannot be written.
constexpr uint8_t kDiffMark[3] = {0xFF, 0x00, 0xFF};
int64_t WriteDiffPng(const Board& a, const Board& b, const std::string& path, std::string* error);
// The same for two pictures given as their rows, row 0 first (Board::Picture()).
int64_t WriteDiffPng(std::span<const uint8_t> a, std::span<const uint8_t> b, const std::string& path,
                     std::string* error);

}  // namespace vidi
