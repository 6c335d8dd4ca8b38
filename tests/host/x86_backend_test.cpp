// The x86 back-end: the DOS image gives the native driver's transcripts, and an
// image that does what a display driver has no business doing stops the call
// with a message that says what it did.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/native_image.h"
#include "support/e2e.h"
#include "support/examples.h"
#include "host/machine.h"
#include "host/script.h"
#include "host/session.h"

namespace vidi {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::vector<std::string> Transcript(Machine& m, const std::string& script) {
  Session session(m);
  std::vector<std::string> lines = session.Handshake(kMagicColours, "DriverEntry 0xA55B").lines;
  for (const ScriptCall& call : ParseScript(script).calls) {
    CallReport r = session.Run(call);
    EXPECT_EQ(r.fault, "") << call.text;
    lines.insert(lines.end(), r.lines.begin(), r.lines.end());
  }
  return lines;
}

// Every example, on both back-ends in one run: the same transcript line for line,
// the same picture, and the same memory outside the image, but for DriverSize,
// which each image reports for its own parts, and the free memory the trim to
// it leaves.
TEST(X86Backend, ExamplesGiveTheNativeTranscriptAndPicture) {
  for (const fs::path& script : test::ExampleScripts()) {
    SCOPED_TRACE(script.filename().string());
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    Machine native;
    Machine x86(test::DosImage());
    const std::vector<std::string> a = Transcript(native, text.str());
    const std::vector<std::string> b = Transcript(x86, text.str());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i].rfind("= DriverEntry result=", 0) == 0) {
        EXPECT_THAT(a[i], HasSubstr("result=1348 "));
        EXPECT_EQ(b[i].substr(b[i].find(' ', 21)), a[i].substr(a[i].find(' ', 21))) << "only the size differs";
        continue;
      }
      EXPECT_EQ(b[i], a[i]) << "line " << i + 1;
    }
    for (int row = 0; row < kBoardSize; ++row)
      for (int x = 0; x < kBoardSize; ++x)
        ASSERT_EQ(x86.board().PixelAtRow(x, row), native.board().PixelAtRow(x, row)) << x << "," << row;
    EXPECT_LE(x86.DeepestStackUse() + kInterruptStackRoom, x86.StackBytes());
    EXPECT_LT(x86.LongestIdle() * 50, kDefaultIdleLimit) << "the limit leaves the examples a wide margin";
  }
}

// A copy of the DOS image with `code` in place of slot 7's (GetColour's) entry.
std::shared_ptr<const DosExecutable> PatchedImage(const std::vector<uint8_t>& code) {
  auto exe = std::make_shared<DosExecutable>(*test::DosImage());
  const uint32_t slot = kOperationTableOffset + 2 * 7;  // both images keep the table there
  const uint16_t entry = static_cast<uint16_t>(exe->image[slot] | exe->image[slot + 1] << 8);
  std::copy(code.begin(), code.end(), exe->image.begin() + entry);
  return exe;
}

TEST(X86Backend, WhatADriverHasNoBusinessDoingStopsTheCall) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
    const char* fault;
  };
  const Case cases[] = {
      {"another port", {0xE4, 0x60}, "the driver used port 060h"},
      {"another interrupt", {0xCD, 0x10}, "the driver raised interrupt 10h"},
      {"another DOS function", {0xB4, 0x4C, 0xCD, 0x21}, "the driver called DOS function 4Ch"},
      {"an invalid instruction", {0x0F, 0x0B}, "CPU exception 6 (invalid opcode)"},
      {"a division by zero", {0x31, 0xC0, 0xF7, 0xF0}, "CPU exception 0 (divide error)"},
      {"a halt", {0xF4}, "halted at"},
      {"a loop without end", {0xEB, 0xFE}, "no progress in 100000 instructions: no port access and no DOS call"},
      {"a register the host keeps", {0xBE, 0x00, 0x00, 0xCB}, "the call did not keep the host's registers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m(PatchedImage(c.code));
    m.SetIdleLimit(100000);
    m.Handshake(kMagicQuiet);
    FarCallResult r = m.FarCall(m.OperationAddress(7), {});
    EXPECT_THAT(r.fault, HasSubstr(c.fault));
  }

  // A return that removes the wrong number of bytes is seen as on the native back-end.
  Machine m(PatchedImage({0xCA, 0x02, 0x00}));
  m.Handshake(kMagicQuiet);
  FarCallResult r = m.FarCall(m.OperationAddress(7), {});
  EXPECT_EQ(r.fault, "");
  EXPECT_EQ(r.stackMoved, 2);
}

// The limit is on instructions without a port access or a DOS call, not on a
// call's total: a call that keeps feeding the board runs to its end however
// long it is, as on the native back-end; one that loops without touching the
// board is stopped, by default after kDefaultIdleLimit instructions.
TEST(X86Backend, ACallRunsAsLongAsItMakesProgress) {
  Machine m(test::DosImage());
  m.SetIdleLimit(20'000);
  Session session(m, Transcript::None);
  session.Handshake(kMagicQuiet, "DriverEntry 0xA55A");
  for (const ScriptCall& call : ParseScript("OpenDisplay 1\nSetClipWindow 0 0 1023 1023\n").calls)
    EXPECT_EQ(session.Run(call).fault, "");
  const uint16_t block[] = {0, 0, 1023, 199};  // 204800 pixel words read
  const FarCallResult r = m.FarCall(m.OperationAddress(49), block);
  EXPECT_EQ(r.fault, "");
  EXPECT_GT(r.instructions, 50 * 20'000u) << "far more in all than the limit";
  EXPECT_EQ(m.board().Counters().wordsDelivered, 204800u);

  Machine loops(PatchedImage({0xEB, 0xFE}));
  loops.Handshake(kMagicQuiet);
  const FarCallResult stuck = loops.FarCall(loops.OperationAddress(7), {});
  EXPECT_EQ(stuck.fault.substr(0, stuck.fault.find(" at ")),
            "no progress in " + std::to_string(kDefaultIdleLimit) + " instructions: no port access and no DOS call");
  EXPECT_TRUE(stuck.outOfInstructions);
  EXPECT_LE(stuck.instructions, kDefaultIdleLimit + 1000);

  // A budget in all, for work that must stay quick, stops even a call that makes progress.
  Machine budget(test::DosImage());
  budget.SetInstructionBudget(100'000);
  budget.Handshake(kMagicQuiet);
  const FarCallResult cut = budget.FarCall(budget.OperationAddress(49), block);
  EXPECT_THAT(cut.fault, HasSubstr("no return after 100000 instructions"));
  EXPECT_TRUE(cut.outOfInstructions);
}

// An image whose stack leaves less than the room kept for interrupts faults the
// call that goes too deep.
TEST(X86Backend, ACallMustLeaveRoomOnTheStackForInterrupts) {
  auto exe = std::make_shared<DosExecutable>(*test::DosImage());
  exe->map->stackBottom = static_cast<uint16_t>(exe->map->stackTop - kInterruptStackRoom - 64);
  Machine m(exe);
  m.Handshake(kMagicQuiet);
  EXPECT_EQ(m.FarCall(m.OperationAddress(7), {}).fault, "") << "GetColour needs little";
  const uint16_t line[] = {0, 0, 500, 300};
  EXPECT_THAT(m.FarCall(m.OperationAddress(28), line).fault,
              HasSubstr("bytes of the image's 1088-byte stack, leaving less than 1024 for interrupts"));
  EXPECT_GT(m.DeepestStackUse(), 64u);
}

}  // namespace
}  // namespace vidi
