#include "host/host_call.h"

#include "host/arg_kinds.h"
#include "host/machine.h"

namespace vidi {
namespace {

// Bit k: the argument kind k is placed as its word.
const uint32_t kWordKinds = [] {
  uint32_t kinds = 0;
  for (const HostArgKind& kind : kHostArgKinds)
    if (kind.placed == Placed::Word) kinds |= 1u << static_cast<unsigned>(kind.kind);
  return kinds;
}();
static_assert(kArgKindCount <= 32);

bool PlacedAsWord(Arg kind) { return (kWordKinds >> static_cast<unsigned>(kind) & 1) != 0; }

// Places args[first] on, after `first` words placed already (up to the first
// argument placed otherwise than as its word).
void PlaceRest(PlacedCall& p, const ScriptArgs& args, size_t first) {
  uint16_t data = kHostDataOffset;
  uint16_t out = kHostOutputOffset;
  uint16_t* const w = p.words.data();
  size_t words = first;  // kept here, not in p, until the end
  for (size_t i = first; i < args.size(); ++i) {
    const ScriptArg& a = args[i];
    const HostArgKind& kind = HostKind(a.kind);
    if (kind.placed == Placed::Word) {
      w[words++] = a.word;
      continue;
    }
    uint16_t at = 0;
    switch (kind.placed) {
      case Placed::Nothing: continue;
      case Placed::Word: continue;  // taken above
      case Placed::Data:
        at = data;
        p.data.push_back({at, static_cast<uint32_t>(a.data.size()), a.data.data()});
        data = static_cast<uint16_t>(data + ((a.data.size() + 1) & ~size_t{1}));
        break;
      case Placed::Output:
        at = out;
        out = static_cast<uint16_t>(out + 8);
        break;
      case Placed::HostBlock:
        at = kHostBlockOffset;
        p.hostBlock = true;
        p.magic = a.word;
        break;
    }
    if (kind.placed != Placed::Data)
      p.outputs.push_back({at, kind.bytes, kind.placed == Placed::Output, a.kind, static_cast<uint8_t>(i)});
    p.segmentWords = static_cast<uint16_t>(p.segmentWords | 1u << words);
    w[words++] = 0;
    w[words++] = at;
  }
  p.words.ResizeForOverwrite(words);
}

}  // namespace

PlacedCall Place(const Operation& op, const ScriptArgs& args) {
  PlacedCall p;
  p.op = &op;
  // Most calls pass words alone: the words up to the first argument placed
  // otherwise are taken here, the rest (if any) by PlaceRest.
  uint16_t* const w = p.words.data();
  const size_t count = args.size();
  size_t first = 0;
  while (first < count && PlacedAsWord(args[first].kind)) {
    w[first] = args[first].word;
    ++first;
  }
  p.words.ResizeForOverwrite(first);
  if (first < count) PlaceRest(p, args, first);
  return p;
}

PlacedCall PlaceHandshake(uint16_t magic) {
  ScriptArgs args;
  args.push_back(ScriptArg{Arg::HostBlock, magic, {}});
  return Place(DriverEntryOperation(), args);
}

std::string FaultText(const CallResult& r) {
  switch (r.fault) {
    case CallFault::None: return "";
    case CallFault::GaveUp:
    case CallFault::CpuFault: return r.detail;
    case CallFault::NoCode: return "no driver code at the called address";
    case CallFault::StackMismatch:
      return "the call removed " + std::to_string(r.stackMoved) + " bytes from the stack, expected " +
             std::to_string(r.stackBytes);
    case CallFault::DecoderBusy: return "the controller was left in the middle of a command";
  }
  return "";
}

}  // namespace vidi
