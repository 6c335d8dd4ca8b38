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

}  // namespace
}  // namespace vidi
