#include "host/call_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "host/script.h"

namespace vidi {
namespace {

using Bytes = std::vector<uint8_t>;
using ::testing::IsEmpty;

// Views of calls stay valid while their list grows (past its first block, and
// with a call larger than a block) and when the list is moved.
TEST(CallList, ViewsOutliveGrowthAndMoves) {
  std::string source;
  for (int i = 0; i < 40000; ++i) source += "BoardText 3 \"text " + std::to_string(i) + "\" 10 20\n";
  source += "PutBitmap x\"81" + std::string(1'200'000, ' ') + "18\" 1 2 0 0 7 0 0\n";
  source += "Line 1 2 3 4\n";
  Script script = ParseScript(source);
  ASSERT_THAT(script.errors, IsEmpty());
  ASSERT_EQ(script.calls.size(), 40002u);
  const ScriptCall first = script.calls[0];
  const ScriptCall big = script.calls[40000];
  CallList moved = std::move(script.calls);
  EXPECT_EQ(first.text, "BoardText 3 \"text 0\" 10 20");
  EXPECT_EQ(Bytes(first.args[1].data.begin(), first.args[1].data.end()), (Bytes{'t', 'e', 'x', 't', ' ', '0', 0}));
  EXPECT_EQ(big.text.size(), 1'200'000u + 31);
  EXPECT_EQ(Bytes(big.args[0].data.begin(), big.args[0].data.end()), (Bytes{0x81, 0x18}));
  EXPECT_EQ(moved[39999].text, "BoardText 3 \"text 39999\" 10 20");
  EXPECT_EQ(moved[40001].line, 40002);
  EXPECT_EQ(moved[40001].args[3].word, 4);
  // Calls kept without their text.
  Script plain = ParseScript("Line 1 2 3 4\nLine 5 6 7 8\n", false);
  EXPECT_EQ(plain.calls[1].text, "");
  EXPECT_EQ(plain.calls[1].args[0].word, 5);
}

// Calls read in turn, as a run reads them (a call of the operation before it
// takes only its words), are the calls read one by one: runs of one
// operation, of numbers and of data, broken by others, with text and without.
TEST(CallList, CallsReadInTurnAreTheCallsReadByIndex) {
  const std::string source =
      "Line 1 2 3 4\nLine -5 6 7 8\nLine 9 10 11 12\nSetColour 3\nLine 13 14 15 16\n"
      "BoardText 3 \"ab\" 10 20\nBoardText 4 \"c\" 30 40\nLine 17 18 19 20\nMoveTo 1 2\nMoveTo 3 4\n"
      "GetScreenExtent\nGetScreenExtent\nLine 21 22 23 24 # the last\n";
  const auto shown = [](const ScriptCall& c) {
    std::string s = std::to_string(c.line) + " '" + std::string(c.text) + "' " + c.op->name;
    for (const ScriptArg& a : c.args) {
      s += " " + std::to_string(static_cast<int>(a.kind)) + ":" + std::to_string(a.word) + ":";
      for (uint8_t b : a.data) s += std::to_string(b) + ".";
    }
    return s;
  };
  for (bool keepText : {true, false}) {
    const Script script = ParseScript(source, keepText);
    ASSERT_THAT(script.errors, IsEmpty());
    size_t i = 0;
    for (const ScriptCall& call : script.calls) EXPECT_EQ(shown(call), shown(script.calls[i++])) << i;
    EXPECT_EQ(i, 13u);
  }
}

// Records the parser writes in the room at the list's end, appended in
// place, stay whole as the list runs past its first blocks, between records
// copied in (a line with text) and after a line that makes no call.
TEST(CallList, RecordsWrittenInPlaceStayWholeAcrossBlocks) {
  std::string source;
  for (int i = 0; i < 150000; ++i) {
    source += "Line " + std::to_string(i % 1000) + " " + std::to_string(i / 1000) + " -1 7\n";
    if (i % 9999 == 0) source += "BoardText 3 \"t\" 1 2\n# a comment\n";
  }
  const Script script = ParseScript(source, false);
  ASSERT_THAT(script.errors, IsEmpty());
  int line = 0;
  for (const ScriptCall& call : script.calls) {
    if (call.op->name == std::string_view("BoardText")) continue;
    ASSERT_EQ(call.args[0].word, line % 1000) << line;
    ASSERT_EQ(call.args[1].word, line / 1000) << line;
    ASSERT_EQ(call.args[2].word, 0xFFFF) << line;
    ASSERT_EQ(call.args[3].word, 7) << line;
    ++line;
  }
  EXPECT_EQ(line, 150000);
}

}  // namespace
}  // namespace vidi
