// The operation table as the host sees it: every slot callable through the
// far-call calling form, removing exactly its bytes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "driver/native_image.h"
#include "driver/operation_table.h"
#include "support/e2e.h"
#include "host/machine.h"

namespace vidi {
namespace {

// Argument words for an operation: numbers `fill`, pointers to zeroed host memory.
std::vector<uint16_t> ArgumentWords(const Machine& m, const Operation& op, uint16_t fill) {
  std::vector<uint16_t> words;
  for (int i = 0; i < op.ArgCount(); ++i) {
    if (IsPointer(op.args[i].kind)) {
      words.push_back(m.hostSegment());
      words.push_back(kHostDataOffset);
    } else {
      words.push_back(fill);
    }
  }
  return words;
}

TEST(OperationTable, EverySlotRemovesExactlyItsBytes) {
  const auto machine = test::NewMachine();
  Machine& m = *machine;
  m.Handshake(kMagicQuiet);
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    std::vector<uint16_t> words = ArgumentWords(m, op, 1);
    ASSERT_EQ(words.size() * 2, op.bytes);
    FarCallResult r = m.FarCall(m.OperationAddress(op.slot), words);
    EXPECT_NE(r.outcome, CallOutcome::NoCode);
    EXPECT_EQ(r.stackMoved, op.bytes);
    EXPECT_TRUE(r.returnedHome);
  }
}

TEST(OperationTable, TableInTheImageHasAnEntryOfItsOwnForEverySlot) {
  const auto machine = test::NewMachine();
  Machine& m = *machine;
  m.Handshake(kMagicQuiet);
  std::set<uint16_t> offsets;
  for (const Operation& op : Operations()) {
    FarPtr at = m.OperationAddress(op.slot);
    EXPECT_EQ(at.segment, m.imageSegment());
    EXPECT_LT(at.offset, m.CodeBytes()) << "in the code part";
    if (!test::OnX86()) {
      EXPECT_EQ(SlotAtOffset(at.offset), op.slot);
    }
    offsets.insert(at.offset);
  }
  EXPECT_EQ(offsets.size(), 52u);
  EXPECT_EQ(SlotAtOffset(kDriverEntryOffset), -1);
  EXPECT_EQ(SlotAtOffset(static_cast<uint16_t>(OperationEntryOffset(3) + 1)), -1);
}

TEST(OperationTable, NamesAreUniqueAndFound) {
  std::set<std::string> names;
  for (const Operation& op : Operations()) {
    names.insert(op.name);
    EXPECT_EQ(FindOperation(op.name), &op);
  }
  EXPECT_EQ(names.size(), 52u);
  EXPECT_EQ(FindOperation("line"), nullptr);
}

// The native machine runs C++ code only at the image's entry offsets; a real CPU
// runs whatever lies at any address of the image, so only the call outside the
// image is refused on both.
TEST(OperationTable, CallToAnAddressWithoutCodeIsRefused) {
  const auto machine = test::NewMachine();
  Machine& m = *machine;
  FarCallResult r = m.FarCall(FarPtr{m.hostSegment(), 0x0000}, {});
  EXPECT_EQ(r.outcome, CallOutcome::NoCode);
  if (test::OnX86()) return;
  r = m.FarCall(FarPtr{m.imageSegment(), 0x0101}, {});
  EXPECT_EQ(r.outcome, CallOutcome::NoCode);
}

TEST(Reserved18, IgnoresItsWordsAndTouchesNothing) {
  const auto machine = test::NewMachine();
  Machine& m = *machine;
  m.Handshake(kMagicQuiet);
  const DriverState before = m.State();
  m.tap().SetRecording(true);
  for (uint16_t fill : {0x0000, 0xFFFF, 0x8001}) {
    const uint16_t words[] = {fill, static_cast<uint16_t>(fill ^ 0x5A5A), 0x1234};
    std::vector<uint32_t> writes;
    FarCallResult r = m.FarCall(m.OperationAddress(18), words, &writes);
    EXPECT_EQ(r.stackMoved, 6);
    EXPECT_TRUE(writes.empty());
  }
  EXPECT_TRUE(m.State() == before);
  EXPECT_TRUE(m.tap().Accesses().empty());
}

}  // namespace
}  // namespace vidi
