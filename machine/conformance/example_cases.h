// The pack's example cases: every example script (examples/*.vidi, built in)
// run by the driver on the emulated machine, its stream the port accesses
// the driver made.
#pragma once

#include <string_view>
#include <vector>

#include "conformance/cases.h"

namespace vidi {

struct ExampleScript {
  std::string_view name;  // the file's name without .vidi
  std::string_view text;
};

// The example scripts as the build found them (written by tools/embed_examples.cmake).
const std::vector<ExampleScript>& ExampleScripts();

// A case for each, named example-NAME.
std::vector<ConformanceCase> ExampleCases();

}  // namespace vidi
