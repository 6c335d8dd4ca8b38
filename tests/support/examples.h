// The example scripts (examples/*.vidi) in the order of their names: what the
// tests that run every example run.
#pragma once

#include <algorithm>
#include <filesystem>
#include <vector>

namespace vidi::test {

inline std::vector<std::filesystem::path> ExampleScripts() {
  std::vector<std::filesystem::path> scripts;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VIDI_SOURCE_DIR) / "examples"))
    if (entry.path().extension() == ".vidi") scripts.push_back(entry.path());
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

}  // namespace vidi::test
