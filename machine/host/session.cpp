#include "host/session.h"

#include <optional>
#include <span>

#include "controller/colour.h"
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
std::string Meanings(const Operation& op, const CallResult& r, std::span<const Shown> shown,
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

// The commands come from our board's observer, or, for a board plug-in, as
// the bus frames them.
Session::Session(Machine& machine, Transcript transcript) : machine_(machine), transcript_(transcript) {
  std::function<void(const std::vector<uint16_t>&)> take;
  if (transcript_ == Transcript::Commands)
    take = [this](const std::vector<uint16_t>& words) { commands_.push_back(FormatCommandLine(words, names_, brief_)); };
  if (CommandFramer* framer = machine_.framer()) {
    framer->SetSink(std::move(take));
  } else {
    machine_.board().SetCommandObserver(std::move(take));
  }
  machine_.tap().SetRecording(transcript_ == Transcript::Ports);
}

Session::~Session() {
  if (CommandFramer* framer = machine_.framer()) {
    framer->SetSink(nullptr);
  } else {
    machine_.board().SetCommandObserver(nullptr);
  }
}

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

CallReport Session::Finish(std::string_view text, const CallResult& result, std::string&& resultLine) {
  CallReport report;
  report.lines.push_back("> " + std::string(text));
  for (std::string& line : TakeEventLines()) report.lines.push_back(std::move(line));
  if (!resultLine.empty()) report.lines.push_back(std::move(resultLine));
  if (!result.Done()) report.fault = FaultText(result);
  return report;
}

CallReport Session::Quiet(const CallResult& result) {
  machine_.dos().DropConsoleOutput();  // not shown; not kept either
  CallReport report;
  if (!result.Done()) [[unlikely]] report.fault = FaultText(result);
  return report;
}

CallReport Session::Handshake(uint16_t magic, std::string_view text) { return Call(PlaceHandshake(magic), text); }

CallReport Session::Run(const ScriptCall& call) {
  // No line to make, so nothing to learn of what the call wrote.
  if (transcript_ == Transcript::None) return Quiet(machine_.Invoke(Place(*call.op, call.args)));
  return Call(Place(*call.op, call.args), call.text);
}

CallReport Session::Call(const PlacedCall& placed, std::string_view text) {
  if (transcript_ == Transcript::None) return Quiet(machine_.Invoke(placed));
  const Operation& op = *placed.op;
  const HostMemory& m = machine_.memory();
  const uint16_t seg = machine_.hostSegment();
  writes_.clear();
  const CallResult r = machine_.Invoke(placed, &writes_);

  std::string line;
  switch (op.result) {
    case Result::None: break;
    case Result::Word: line = " result=" + std::to_string(r.regs.ax); break;
    case Result::Byte: line = " result=" + std::to_string(r.regs.ax & 0xFF); break;
    case Result::Far: line = " result=" + FormatFar(FarPtr{r.regs.dx, r.regs.ax}); break;
  }
  FixedVector<Shown, kMaxArgs> shown;
  for (const PlacedCall::Output& out : placed.outputs) {
    const HostArgKind& kind = HostKind(out.kind);
    if (!kind.show) continue;
    const FarPtr at{seg, out.offset};
    const bool written = WasWritten(writes_, at, kind.bytes);
    shown.push_back({op.args[out.arg].name, &kind, at, written});
    if (written) line += kind.show(m, op.args[out.arg].name, at, writes_);
  }
  // A call that never ran to its end, or had no code to run, has no results to show.
  if (!line.empty() && r.fault != CallFault::NoCode && r.fault != CallFault::CpuFault) {
    line = "= " + std::string(op.name) + line;
    if (names_) line += Meanings(op, r, shown, m);
  } else {
    line.clear();
  }
  return Finish(text, r, std::move(line));
}

}  // namespace vidi
