// The documents work: every fenced block marked `vidi` in the README and docs/
// runs without an error or a fault and draws something; the README's Layout
// names every document; and the documents `make install` installs link to
// documents and headings that are there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/process.h"
#include "support/slurp.h"
#include "support/test_folder.h"

namespace vidi {
namespace {

namespace fs = std::filesystem;

struct Example {
  std::string where;  // file:line of the opening fence
  std::string script;
};

// Scans line by line with `open` as the state: null outside a script block, else the block being
// filled. The opening line must be exactly the fence plus `vidi`, so an indented fence or one with
// more text after it is passed over. A block with no closing fence runs to the end of the file and
// is still returned.
std::vector<Example> VidiBlocks(const fs::path& file) {
  std::ifstream in(file);
  std::vector<Example> blocks;
  std::string line;
  int number = 0;
  // Points into `blocks`, whose storage may move on push_back. That is fine only because a block
  // is pushed solely while this is null.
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
  // Counted so that the test can't pass by finding no blocks at all.
  int examples = 0;
  for (const fs::path& file : files) {
    for (const Example& example : VidiBlocks(file)) {
      SCOPED_TRACE(example.where);
      ++examples;
      // Built anew for each example, so pixels left by an earlier one can't pass for this one's
      // drawing.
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

TEST(Docs, TheReadmeLayoutNamesEveryDocument) {
  const std::string readme = test::Slurp(fs::path(VIDI_SOURCE_DIR) / "README.md");
  const size_t layout = readme.find("## Layout");
  ASSERT_NE(layout, std::string::npos);
  // The newline ties the match to the start of a line, so a path such as `x/docs/` is not taken
  // for the entry.
  const size_t docsLine = readme.find("\ndocs/", layout);
  ASSERT_NE(docsLine, std::string::npos);
  // From the docs line to the end of the fenced listing; names given elsewhere in the README don't
  // count.
  const std::string named = readme.substr(docsLine, readme.find("```", docsLine) - docsLine);
  for (const auto& entry : fs::directory_iterator(fs::path(VIDI_SOURCE_DIR) / "docs"))
    if (entry.path().extension() == ".md") {
      EXPECT_NE(named.find(entry.path().filename().string()), std::string::npos) << entry.path().filename();
    }
}

// A heading's anchor as Markdown viewers make it: lower case, spaces as '-',
// other punctuation dropped.
std::string Anchor(const std::string& heading) {
  std::string anchor;
  // Unsigned, because isalnum and tolower are undefined for negative values, which UTF-8 bytes
  // could be as plain char. Spaces are not merged: "Build & run" gives "build--run".
  for (unsigned char c : heading) {
    if (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80) {
      anchor += static_cast<char>(std::tolower(c));
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

// The anchors of a document's headings, and the targets of its links but
// those in code.
struct Document {
  // Being a set, it folds repeated headings into one anchor; no numbered variants are made.
  std::set<std::string> anchors;
  std::vector<std::string> links;
};

Document Read(const fs::path& file) {
  Document d;
  std::istringstream in(test::Slurp(file));
  bool fenced = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("```", 0) == 0) fenced = !fenced;
    if (fenced) continue;
    // For "## Layout" the first non-hash is at 2, so the text starts at 3 and the anchor is
    // "layout".
    if (line.rfind("#", 0) == 0) d.anchors.insert(Anchor(line.substr(line.find_first_not_of('#') + 1)));
    // Starts afresh on each line, so a code span is not followed across a line break.
    bool code = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '`') code = !code;
      if (code || line.compare(i, 2, "](") != 0) continue;
      const size_t end = line.find(')', i + 2);
      // In "[a](b.md#c)" i is 2 and end is 10, which gives the 6 characters "b.md#c".
      if (end != std::string::npos) d.links.push_back(line.substr(i + 2, end - i - 2));
    }
  }
  return d;
}

TEST(Install, TheInstalledDocumentsLinksLeadToWhatIsInstalled) {
  test::TestFolder prefix;
  // Installs what is already built in the binary directory; `cmake --install` does not build
  // first.
  const test::Ran install = test::Run({VIDI_CMAKE_COMMAND, "--install", VIDI_BINARY_DIR, "--prefix", prefix.string()});
  ASSERT_EQ(install.status, 0) << install.output;
  const fs::path docs = prefix / "share" / "doc" / "vidi";
  ASSERT_TRUE(fs::exists(docs / "README.md"));
  EXPECT_EQ(test::Slurp(prefix / "share" / "man" / "man1" / "vidi.1").rfind(".TH VIDI 1 ", 0), 0u) << "the manual page";
  // Must be a container whose elements stay put: the loop below walks one document's links while
  // `document` may insert others.
  std::map<fs::path, Document> read;
  const auto document = [&](const fs::path& file) -> const Document& {
    auto [at, fresh] = read.try_emplace(file);
    if (fresh) at->second = Read(file);
    return at->second;
  };
  int links = 0;
  for (const auto& entry : fs::recursive_directory_iterator(docs)) {
    if (entry.path().extension() != ".md") continue;
    for (const std::string& target : document(entry.path()).links) {
      if (target.find("://") != std::string::npos) continue;
      SCOPED_TRACE(fs::relative(entry.path(), docs).string() + ": " + target);
      ++links;
      const size_t hash = target.find('#');
      // "#top" stays in the linking document, "guide.md#top" gives "guide.md" beside it, and
      // without a hash substr takes the whole target.
      const fs::path file = hash == 0 ? entry.path() : entry.path().parent_path() / target.substr(0, hash);
      // Ends the test here, before `document` would try to read a file that isn't there.
      ASSERT_TRUE(fs::exists(file));
      if (hash != std::string::npos) {
        EXPECT_TRUE(document(file).anchors.count(target.substr(hash + 1))) << "no such heading";
      }
    }
  }
  // Guards against a scan that finds few links and so checks little.
  EXPECT_GT(links, 50);
}

}  // namespace
}  // namespace vidi
