// The documents' scripts work: every fenced block marked `vidi` in the README
// and docs/ runs without an error or a fault and draws something.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e.h"

namespace vidi {
namespace {

namespace fs = std::filesystem;

struct Example {
  std::string where;  // file:line of the opening fence
  std::string script;
};

std::vector<Example> VidiBlocks(const fs::path& file) {
  std::ifstream in(file);
  std::vector<Example> blocks;
  std::string line;
  int number = 0;
  Example* open = nullptr;
  while (std::getline(in, line)) {
    ++number;
    if (open != nullptr) {
      if (line.rfind("```", 0) == 0) {
        open = nullptr;
      } else {
        open->script += line + "\n";
      }
    } else if (line == "```vidi") {
      blocks.push_back({file.filename().string() + ":" + std::to_string(number), ""});
      open = &blocks.back();
    }
  }
  return blocks;
}

TEST(Docs, EveryScriptExampleRunsAndDraws) {
  std::vector<fs::path> files = {fs::path(VIDI_SOURCE_DIR) / "README.md"};
  for (const auto& entry : fs::directory_iterator(fs::path(VIDI_SOURCE_DIR) / "docs"))
    if (entry.path().extension() == ".md") files.push_back(entry.path());
  int examples = 0;
  for (const fs::path& file : files) {
    for (const Example& example : VidiBlocks(file)) {
      SCOPED_TRACE(example.where);
      ++examples;
      test::Emulation e;
      e.Run(example.script);  // script errors and broken calls fail the test
      bool drawn = false;
      for (int row = 0; row < kBoardSize && !drawn; ++row)
        for (int x = 0; x < kBoardSize && !drawn; ++x) drawn = e.machine().board().PixelAtRow(x, row) != 0;
      EXPECT_TRUE(drawn) << "the example draws nothing:\n" << example.script;
    }
  }
  EXPECT_GE(examples, 3) << "the README's and the script guide's examples are found";
}

}  // namespace
}  // namespace vidi
