#include "host/session.h"

#include <bit>
#include <optional>
#include <span>

#include "controller/colour.h"
#include "driver/image.h"
#include "driver/operation_table.h"
#include "host/arg_kinds.h"
#include "host/screenshot.h"

namespace vidi {
namespace {

// An argument whose writes the result line shows; without initialisers, so
// that a call's array of them costs nothing until it is filled.
struct Shown {
  const char* name;
  const HostArgKind* kind;
  FarPtr at;
  bool written;
};

// What a memory status byte says: 0, or the DOS error code of the request that
// failed for `memory`.
std::string MemoryStatus(unsigned status, std::string_view memory) {
  switch (status) {
    case kDosOk: return "done";
    case kDosArenaTrashed: return "memory control blocks destroyed";
    case kDosNoMemory: return "not enough memory for " + std::string(memory);
    case kDosBadBlock: return "invalid memory block address";
    default: return "DOS error " + std::to_string(status);
  }
}

// OpenDisplay reports the work buffer alone (a zoom table it could not have
// goes unreported); ReserveMemory stops at a zoom table it cannot have.
std::string OpenDisplayStatus(unsigned status) { return MemoryStatus(status, "the work buffer"); }
std::string ReserveMemoryStatus(unsigned status) {
  return MemoryStatus(status, "the zoom table or the work buffer");
}

std::string ColourName(unsigned index) {
  return index < kColourTable.size() ? kScreenColourNames[kColourTable[index]] : "";
}

std::string DriverSize(unsigned) { return "DriverSize, the paragraphs the driver keeps"; }

// The results whose values mean something a number does not tell, by call and
// the key the result line shows them under; an empty meaning is none.
struct Meaning {
  std::string_view call;
  std::string_view key;
  std::string (*of)(unsigned value);
};

constexpr Meaning kMeanings[] = {
    {"DriverEntry", "result", &DriverSize},
    {"OpenDisplay", "status", &OpenDisplayStatus},
    {"ReserveMemory", "status", &ReserveMemoryStatus},
    {"GetColour", "result", &ColourName},
};

// " # key value: meaning", the meanings separated by "; ", or nothing.
std::string Meanings(const Operation& op, const FarCallResult& r, std::span<const Shown> shown,
                     const HostMemory& m) {
  std::string text;
  for (const Meaning& meaning : kMeanings) {
    if (meaning.call != op.name) continue;
    std::optional<unsigned> value;
    if (meaning.key == "result" && op.result == Result::Word) value = r.regs.ax;
    if (meaning.key == "result" && op.result == Result::Byte) value = r.regs.ax & 0xFF;
    for (const Shown& out : shown)
      if (out.written && meaning.key == out.name) value = out.kind->bytes == 1 ? m.Read8(out.at) : m.Read16(out.at);
    if (!value) continue;
    const std::string said = meaning.of(*value);
    if (said.empty()) continue;
    text += text.empty() ? " # " : "; ";
    text += std::string(meaning.key) + " " + std::to_string(*value) + ": " + said;
  }
  return text;
}

}  // namespace

std::string FormatCommandLine(std::span<const uint16_t> words, bool names, bool brief) {
  const BoardCommandSpec* spec = names || brief ? Board::FindCommand(words[0]) : nullptr;
  size_t shown = words.size();
  if (brief && words.size() - 1 > kBriefOperands) shown = 1 + static_cast<size_t>(spec ? spec->operands : 0);
  std::string line;
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) line += ' ';
    line += std::to_string(words[i]);
  }
  if (shown < words.size()) line += " ... (" + std::to_string(words.size() - shown) + " more words)";
  if (names) line += spec ? " # " + std::string(spec->name) : std::string(" # unknown command");
  return line;
}

Session::Session(Machine& machine, Transcript transcript) : machine_(machine), transcript_(transcript) {
  if (transcript_ == Transcript::Commands) {
    machine_.board().SetCommandObserver([this](const std::vector<uint16_t>& words) {
      commands_.push_back(FormatCommandLine(words, names_, brief_));
    });
  } else {
    machine_.board().SetCommandObserver(nullptr);
  }
  machine_.tap().SetRecording(transcript_ == Transcript::Ports);
}

Session::~Session() { machine_.board().SetCommandObserver(nullptr); }

std::vector<std::string> Session::TakeEventLines() {
  std::vector<std::string> lines;
  if (transcript_ == Transcript::Ports) {
    for (const BusAccess& a : machine_.tap().Accesses()) lines.push_back(machine_.tap().Format(a));
    machine_.tap().Clear();
  } else {
    lines.swap(commands_);
  }
  std::string console = machine_.dos().TakeConsoleOutput();
  size_t start = 0;
  while (start < console.size()) {
    size_t end = console.find('\n', start);
    if (end == std::string::npos) end = console.size();
    std::string text = console.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines.push_back("| " + text);
    start = end + 1;
  }
  return lines;
}

CallReport Session::Finish(std::string_view text, const FarCallResult& result, int expectedBytes,
                           std::string&& resultLine) {
  CallReport report;
  if (transcript_ == Transcript::None) {
    machine_.dos().DropConsoleOutput();  // not shown; not kept either
  } else {
    report.lines.push_back("> " + std::string(text));
    for (std::string& line : TakeEventLines()) report.lines.push_back(std::move(line));
    if (!resultLine.empty()) report.lines.push_back(std::move(resultLine));
  }

  if (!result.gaveUp.empty()) {
    report.fault = result.gaveUp;
  } else if (!result.fault.empty()) {
    report.fault = result.fault;
  } else if (result.outcome == CallOutcome::NoCode) {
    report.fault = "no driver code at the called address";
  } else if (result.stackMoved != expectedBytes || !result.returnedHome) {
    report.fault = "the call removed " + std::to_string(result.stackMoved) + " bytes from the stack, expected " +
                   std::to_string(expectedBytes);
  } else if (!machine_.board().DecoderIdle()) {
    report.fault = "the controller was left in the middle of a command";
  }
  return report;
}

CallReport Session::Handshake(uint16_t magic, std::string_view text) {
  ScriptArgs args;
  args.push_back(ScriptArg{Arg::HostBlock, magic, {}});
  return Call(DriverEntryOperation(), args, text);
}

CallReport Session::Run(const ScriptCall& call) { return Call(*call.op, call.args, call.text); }

CallLayout LayOutCall(const ScriptArgs& args) {
  CallLayout l;
  uint16_t data = kHostDataOffset;
  uint16_t out = kHostOutputOffset;
  uint16_t* const w = l.words.data();
  size_t words = 0;  // kept here, not in l, until the end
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
        l.data.push_back({at, static_cast<uint8_t>(i)});
        data = static_cast<uint16_t>(data + ((a.data.size() + 1) & ~size_t{1}));
        break;
      case Placed::Output:
        at = out;
        out = static_cast<uint16_t>(out + 8);
        break;
      case Placed::HostBlock:
        at = kHostBlockOffset;
        l.hostBlock = true;
        l.magic = a.word;
        break;
    }
    if (kind.placed != Placed::Data) l.outputs.push_back({at, kind.bytes, a.kind, static_cast<uint8_t>(i)});
    l.segmentWords = static_cast<uint16_t>(l.segmentWords | 1u << words);
    w[words++] = 0;
    w[words++] = at;
  }
  l.words.ResizeForOverwrite(words);
  return l;
}

CallReport Session::Call(const Operation& op, const ScriptArgs& args, std::string_view text) {
  HostMemory& m = machine_.memory();
  const uint16_t seg = machine_.hostSegment();
  const CallLayout l = LayOutCall(args);
  for (const CallLayout::Data& data : l.data) {
    const FarPtr at{seg, data.offset};
    const std::span<const uint8_t> bytes = args[data.arg].data;
    for (size_t k = 0; k < bytes.size(); ++k) m.Write8(Advance(at, static_cast<uint16_t>(k)), bytes[k]);
  }
  FixedVector<Shown, kMaxArgs> shown;
  for (const CallLayout::Output& out : l.outputs) {
    const HostArgKind& kind = HostKind(out.kind);
    const FarPtr at{seg, out.offset};
    if (kind.placed == Placed::Output)
      for (int k = 0; k < out.bytes; ++k) m.Write8(Advance(at, static_cast<uint16_t>(k)), 0);
    if (kind.show) shown.push_back({op.args[out.arg].name, &kind, at, false});
  }
  if (l.hostBlock) m.Write16(Advance(machine_.hostBlock(), kHostBlockMagic), l.magic);
  FixedVector<uint16_t, 2 * kMaxArgs> words = l.words;
  for (unsigned bits = l.segmentWords; bits != 0; bits &= bits - 1) words[std::countr_zero(bits)] = seg;

  // The handshake is reached through image offset 0, every other call through its slot.
  const FarPtr target =
      op.HasSlot() ? machine_.OperationAddress(op.slot) : FarPtr{machine_.imageSegment(), kEntryJumpOffset};
  // Only a result line needs to know what the call wrote.
  const bool transcript = transcript_ != Transcript::None;
  writes_.clear();
  FarCallResult r = machine_.FarCall(target, std::span<const uint16_t>(words.data(), words.size()),
                                     transcript ? &writes_ : nullptr);

  std::string line;
  if (transcript) {
    switch (op.result) {
      case Result::None: break;
      case Result::Word: line = " result=" + std::to_string(r.regs.ax); break;
      case Result::Byte: line = " result=" + std::to_string(r.regs.ax & 0xFF); break;
      case Result::Far: line = " result=" + FormatFar(FarPtr{r.regs.dx, r.regs.ax}); break;
    }
    for (Shown& out : shown) {
      out.written = WasWritten(writes_, out.at, out.kind->bytes);
      if (out.written) line += out.kind->show(m, out.name, out.at, writes_);
    }
    if (!line.empty() && r.outcome == CallOutcome::Done && r.fault.empty()) {
      line = "= " + std::string(op.name) + line;
      if (names_) line += Meanings(op, r, shown, m);
    } else {
      line.clear();
    }
  }
  return Finish(text, r, op.bytes, std::move(line));
}

}  // namespace vidi
