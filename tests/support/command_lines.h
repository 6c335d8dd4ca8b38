// Test helper: the command lines of a transcript or a decoded capture, those
// that start with a digit (docs/script.md).
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace vidi::test {

inline bool IsCommandLine(const std::string& line) { return !line.empty() && line[0] >= '0' && line[0] <= '9'; }

inline std::vector<std::string> CommandLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (IsCommandLine(line)) lines.push_back(line);
  return lines;
}

}  // namespace vidi::test
