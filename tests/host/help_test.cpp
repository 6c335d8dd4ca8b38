// What vidi tells about the operations: the reference page is the operation
// table's, and every operation's example runs as written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/e2e.h"
#include "host/help.h"

namespace vidi {
namespace {

using ::testing::HasSubstr;

// Both sides are compared byte for byte, and the page is read in binary so that a changed line end
// counts as well. A page that cannot be opened reads as empty text. EXPECT_TRUE keeps the two
// whole texts out of the failure message.
TEST(Help, TheReferencePageIsInStepWithTheTable) {
  std::ifstream in(std::string(VIDI_SOURCE_DIR) + "/docs/operations.md", std::ios::binary);
  std::stringstream page;
  page << in.rdbuf();
  EXPECT_TRUE(page.str() == ReferencePage())
      << "docs/operations.md is out of step with the operation table: run `make reference`";
}

TEST(Help, EveryExampleRunsAsWritten) {
  for (const Operation& op : HostCalls()) {
    SCOPED_TRACE(op.name);
    const std::string example = op.text.example;
    // The space after the name makes it a whole word: an example that starts with CircleRel does
    // not pass for one of Circle.
    EXPECT_TRUE(example == op.name || example.rfind(std::string(op.name) + " ", 0) == 0) << example;
    const Script script = ParseScript(example);
    // The message is built only when the check fails, so errors[0] is read only when there is one.
    ASSERT_THAT(script.errors, ::testing::IsEmpty()) << FormatError("example", script.errors[0]);
    // Each operation gets a new emulation, so that no example leans on the state an earlier one
    // left.
    test::Emulation e;
    e.Run(test::kOpenFullScreen);
    e.Run(example);  // a script error or a broken call fails the test
  }
}

TEST(Help, TellsEveryArgumentWithItsMeaning) {
  const Operation& circle = *FindOperation("Circle");
  const std::string help = OperationHelp(circle);
  EXPECT_THAT(help, HasSubstr("Circle, slot 21: "));
  EXPECT_THAT(help, HasSubstr("  Circle cx cy rx ry fill\n"));
  for (int i = 0; i < circle.ArgCount(); ++i) {
    EXPECT_THAT(help, HasSubstr("  " + std::string(circle.args[i].name) + " "));
    EXPECT_THAT(help, HasSubstr(std::string(ArgKindName(circle.args[i].kind)) + ": " + circle.args[i].meaning + "\n"));
  }
  // Five arguments of one 2-byte word each make the 10 bytes.
  EXPECT_THAT(help, HasSubstr("removes 10 bytes from the host's stack; returns none\n"));
  EXPECT_THAT(OperationHelp(*FindOperation("OpenDisplay")), HasSubstr("  OpenDisplay maxZoom\n"))
      << "output pointers are not written in a script";
  for (const Operation& op : HostCalls()) {
    EXPECT_NE(std::string(op.text.summary), "") << op.name;
    // An operation without a result needs an empty text here, not a null one, because the first
    // character is read.
    EXPECT_EQ(*op.text.result != 0, op.result != Result::None) << op.name << ": a result is described when there is one";
    for (int i = 0; i < op.ArgCount(); ++i) EXPECT_NE(std::string(op.args[i].meaning), "") << op.name;
  }
}

// The handshake is found, parsed and told like any operation, reached through
// image offset 0 instead of a slot.
TEST(Help, TellsTheHandshakeLikeAnOperation) {
  const Operation& entry = DriverEntryOperation();
  EXPECT_EQ(FindOperation("DriverEntry"), &entry);
  EXPECT_FALSE(entry.HasSlot());
  const std::string help = OperationHelp(entry);
  EXPECT_THAT(help, HasSubstr("DriverEntry, image offset 0: "));
  EXPECT_THAT(help, HasSubstr("  DriverEntry magic\n"));
  EXPECT_THAT(help, HasSubstr("magic  host-block: " + std::string(entry.args[0].meaning) + "\n"));
  // The script writes one number, but the call pushes a far pointer to the block that holds it,
  // hence 4 bytes.
  EXPECT_THAT(help, HasSubstr("removes 4 bytes from the host's stack; returns a word: word: DriverSize"));
}

}  // namespace
}  // namespace vidi
