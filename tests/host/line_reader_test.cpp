#include "host/line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vidi {
namespace {

// The reader hands over every line of a file that is read in blocks: lines
// across the blocks' ends, an empty line, a line longer than the limit (its
// length only, and the line after it whole), and a last line without an end;
// with each line end a text may have: '\n', "\r\n" (the '\r' is the parser's
// to drop) and a '\r' alone, told from the first line.
TEST(LineReader, LinesAcrossBlocksAndOverTheLimit) {
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) lines.push_back(std::string(static_cast<size_t>(i * 37 % 2900), 'a' + i % 26));
  lines.push_back("");
  lines.push_back(std::string(kMaxLineBytes - 1, 'm'));  // the longest a line may be, with a '\r' after it
  lines.push_back(std::string(kMaxLineBytes + 1, 'w'));  // refused
  lines.push_back("after");
  lines.push_back("last");
  for (const std::string end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(end == "\r" ? "CR" : end == "\n" ? "LF" : "CR LF");
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    for (size_t i = 0; i < lines.size(); ++i) {
      std::fputs(lines[i].c_str(), file);
      if (i + 1 < lines.size()) std::fputs(end.c_str(), file);
    }
    std::rewind(file);
    LineReader reader(file);
    std::string_view line;
    size_t tooLong = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string expected = lines[i] + (end == "\r\n" && i + 1 < lines.size() ? "\r" : "");
      ASSERT_TRUE(reader.Next(&line, &tooLong)) << "line " << i;
      if (expected.size() > kMaxLineBytes) {
        EXPECT_EQ(tooLong, expected.size());
        continue;
      }
      EXPECT_EQ(tooLong, 0u);
      ASSERT_EQ(line.size(), expected.size()) << "line " << i;
      EXPECT_TRUE(line == expected) << "line " << i;
    }
    EXPECT_FALSE(reader.Next(&line, &tooLong));
    EXPECT_FALSE(reader.Failed());
    std::fclose(file);
  }
}

// A file read a second time is compared with its first reading block by
// block: an edit that keeps its size ends the input at the block it changed,
// before a line of that block is given out; the lines of the blocks before it
// are given as they were. A block more or fewer ends it too.
TEST(LineReader, ASecondReadingStopsAtTheFirstBlockThatChanged) {
  const size_t block = LineReader::kBlockBytes;
  std::string text;
  for (int i = 0; text.size() < 3 * block + 100; ++i) text += "SetColour " + std::to_string(i % 16) + "\n";
  const auto read = [&](std::FILE* file, LineReader& reader) {
    std::rewind(file);
    std::string got;
    std::string_view line;
    size_t tooLong = 0;
    while (reader.Next(&line, &tooLong)) got.append(line).push_back('\n');
    return got;
  };
  const struct {
    const char* what;
    size_t at;       // where the second reading finds a byte changed, or npos
    std::string tail;  // added at the end
  } cases[] = {
      {"the same", std::string::npos, ""},
      {"a digit changed in the second block", block + 5000, ""},
      {"a block more", std::string::npos, std::string(block, '#') + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::vector<uint64_t> sums;
    LineReader first(file);
    first.KeepSums(&sums);
    EXPECT_TRUE(read(file, first) == text);
    EXPECT_EQ(sums.size(), 4u);
    std::string changed = text + c.tail;
    if (c.at != std::string::npos) changed[c.at] = changed[c.at] == '7' ? '8' : '7';
    std::rewind(file);
    std::fwrite(changed.data(), 1, changed.size(), file);
    std::fflush(file);
    LineReader second(file);
    second.CompareSums(&sums);
    const std::string got = read(file, second);
    const bool same = c.at == std::string::npos && c.tail.empty();
    EXPECT_EQ(second.Changed(), !same);
    if (same) {
      EXPECT_TRUE(got == text);
    } else {
      const size_t changedBlock = c.at != std::string::npos ? c.at / block : 3;
      EXPECT_LE(got.size(), changedBlock * block) << "nothing of the changed block";
      EXPECT_TRUE(text.compare(0, got.size(), got) == 0) << "the lines before it, as they were";
      EXPECT_GT(got.size() + 100, changedBlock * block);
    }
    std::fclose(file);
  }
}

}  // namespace
}  // namespace vidi
