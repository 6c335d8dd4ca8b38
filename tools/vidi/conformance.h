// vidi conformance: the pack for VIDI boards written (write DIR) or run
// against a board plug-in (run DIR --board FILE).
#pragma once

#include <string>
#include <vector>

#include "command_line.h"

namespace vidi {

// `words` are the command's own: write DIR, or run DIR. Returns the exit status.
int RunConformance(const std::vector<std::string>& words, const Options& options);

}  // namespace vidi
