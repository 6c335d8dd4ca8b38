#include "host/host_call.h"

#include "host/arg_kinds.h"
#include "host/machine.h"

namespace vidi {

PlacedCall Place(const Operation& op, const ScriptArgs& args) {
  PlacedCall p;
  p.op = &op;
  uint16_t data = kHostDataOffset;
  uint16_t out = kHostOutputOffset;
  uint16_t* const w = p.words.data();
  size_t words = 0;  // kept here, not in p, until the end
  const size_t count = args.size();
  for (size_t i = 0; i < count; ++i) {
    const ScriptArg& a = args[i];
    const HostArgKind& kind = HostKind(a.kind);
    if (kind.placed == Placed::Word) {  // the usual argument, first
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
