/*
 * Reads packed call records back into ScriptCalls and manages the blocks that hold them. The
 * argument lists, built once from HostCalls(), tell which bytes follow a record's text, so
 * whatever writes a record must go by the same table. Decoded calls point into the blocks and are
 * valid only as long as those are.
 */
#include "host/call_list.h"

#include <algorithm>

namespace vidi {
namespace {

using ArgLists = std::array<ArgList, kSlotCount + 1>;

ArgLists MakeArgLists() {
  ArgLists all{};
  const std::span<const Operation> calls = HostCalls();
  for (size_t i = 0; i < calls.size(); ++i) {
    ArgList& list = all[i];
    list.count = calls[i].ArgCount();
    // Falls with the first argument not written as a number, an output included. A call without
    // arguments keeps it, and DecodeWords then has no words to read.
    list.numbers = true;
    for (int a = 0; a < list.count; ++a) {
      list.kinds[a] = calls[i].args[a].kind;
      list.written[a] = HostKind(list.kinds[a]).written;
      list.numbers = list.numbers && list.written[a] == Written::Number;
    }
  }
  return all;
}

// Made before main, from tables that are constant data: a lookup costs no
// check that the lists are made.
const ArgLists kArgLists = MakeArgLists();

}  // namespace

const ArgList& ArgsOf(int index) { return kArgLists[static_cast<size_t>(index)]; }

ScriptCall DecodeCall(const uint8_t* record) {
  ScriptCall call;
  DecodeCall(record, call);
  return call;
}

void DecodeCall(const uint8_t* record, ScriptCall& call) {
  call.line = static_cast<int>(Load32(record));
  const uint8_t index = record[4];
  const uint32_t textBytes = Load32(record + 5);
  call.text = std::string_view(reinterpret_cast<const char*>(record + kRecordHeadBytes), textBytes);
  // With 10 bytes of text the arguments start at byte 19: a number there, followed by 3 bytes of
  // data, puts the data's length at 21, its bytes at 23 and the record's end at 26.
  const uint8_t* p = record + kRecordHeadBytes + textBytes;
  call.op = &HostCalls()[index];
  const ArgList& list = ArgsOf(index);
  ScriptArg* const args = call.args.ResizeForOverwrite(static_cast<size_t>(list.count));
  for (int i = 0; i < list.count; ++i) {
    const Arg kind = list.kinds[i];
    if (list.written[i] == Written::Number) {
      args[i] = ScriptArg{kind, Load16(p), {}};
      p += 2;
    } else if (list.written[i] != Written::Nothing) {
      const uint16_t bytes = Load16(p);
      args[i] = ScriptArg{kind, 0, std::span<const uint8_t>(p + 2, bytes)};
      p += 2 + bytes;
    } else {
      args[i] = ScriptArg{kind, 0, {}};
    }
  }
}

ScriptCall CallList::operator[](size_t i) const { return DecodeCall(starts_[i]); }

void CallList::NewBlock(size_t bytes) {
  // A record larger than kBlockBytes gets a block of its own size. What is left of the block
  // before stays unused, since moving records would break the views into them.
  blockSize_ = std::max(kBlockBytes, bytes);
  blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(blockSize_));
  block_ = blocks_.back().get();
  blockUsed_ = 0;
  heldBytes_ += blockSize_;
}

void CallList::clear() {
  blocks_.clear();
  starts_.clear();
  // With no block and the sizes at 0, the next record starts a new block.
  block_ = nullptr;
  blockSize_ = blockUsed_ = heldBytes_ = 0;
}

size_t CallList::BytesHeld() const { return heldBytes_ + starts_.capacity() * sizeof(const uint8_t*); }

}  // namespace vidi
