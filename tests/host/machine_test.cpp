// The machine: a host's pulse during a long call, and a reset that powers it
// on as new.
#include "host/machine.h"

#include <gtest/gtest.h>

#include "host/host_run.h"
#include "host/script.h"
#include "support/e2e.h"

namespace vidi {
namespace {

// A run on the back-end of this test's registration, making no transcript.
RunSettings Quiet(uint16_t magic = kMagicQuiet) {
  return RunSettings{test::OnX86() ? test::DosImage() : nullptr, magic, {}, Transcript::None};
}

CallReport Call(HostRun& run, const std::string& line) {
  const Script script = ParseScript(line);
  EXPECT_TRUE(script.errors.empty()) << line;
  return script.calls.empty() ? CallReport{{}, "no call"} : run.Run(script.calls[0]);
}

// A host's pulse runs while a long call runs, on both back-ends, with the
// board as the call has drawn it so far, and can stop the call.
TEST(Machine, APulseRunsDuringALongCallAndCanStopIt) {
  HostRun run(Quiet());
  std::string memory;
  run.Start(&memory);
  Machine& m = run.machine();
  Call(run, "OpenDisplay 1");
  Call(run, "SetClipWindow 0 0 1023 1023");
  int pulses = 0;
  uint64_t wordsSeen = 0;
  m.SetPulse([&] {
    ++pulses;
    wordsSeen = m.board().Counters().wordsReceived;
    return true;
  });
  EXPECT_EQ(Call(run, "SaveScreenBlock 0 0 1023 99").fault, "") << "102400 pixel words";
  EXPECT_GE(pulses, 102400 / static_cast<int>(kPulseTicks));
  EXPECT_GT(wordsSeen, 0u) << "the pulse sees the board mid-call";
  m.SetPulse(nullptr);
  const int before = pulses;
  EXPECT_EQ(Call(run, "SaveScreenBlock 0 0 1023 99").fault, "");
  EXPECT_EQ(pulses, before) << "without a pulse nothing runs between";
  m.SetPulse([&] { return ++pulses < 3; });
  pulses = 0;
  EXPECT_EQ(Call(run, "SaveScreenBlock 0 0 1023 1023").fault, "stopped by the host");
  EXPECT_EQ(pulses, 3);
}

TEST(Machine, ResetPowersOnAsNew) {
  HostRun run(Quiet(kMagicColours));
  std::string memory;
  run.Start(&memory);
  Machine& used = run.machine();
  for (const char* line : {"OpenDisplay 8", "SetClipWindow 0 0 1023 1023", "FillBox 0 0 99 99", "SetZoom 8"})
    Call(run, line);
  used.board().SetBusyPolls(3);
  used.Reset();
  const auto freshMachine = test::NewMachine();
  Machine& fresh = *freshMachine;
  EXPECT_TRUE(used.memory().Bytes() == fresh.memory().Bytes());
  EXPECT_EQ(used.dos().Blocks(), fresh.dos().Blocks());
  EXPECT_TRUE(used.State() == fresh.State());
  EXPECT_EQ(used.board().ScreenPixel(5, 5), 0);
  EXPECT_EQ(used.board().Counters().wordsReceived, 0u);
  EXPECT_EQ(used.dos().TakeConsoleOutput(), "");
}

}  // namespace
}  // namespace vidi
