#include "host/session.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "driver/image.h"
#include "driver/operation_table.h"
#include "host/arg_kinds.h"

namespace vidi {
namespace {

// An argument whose writes the result line shows.
struct Shown {
  const char* name = "";
  const HostArgKind* kind = nullptr;
  FarPtr at;
};

}  // namespace

Session::Session(Machine& machine, Transcript transcript) : machine_(machine), transcript_(transcript) {
  if (transcript_ == Transcript::Commands) {
    machine_.board().SetCommandObserver([this](const std::vector<uint16_t>& words) {
      std::string line;
      for (uint16_t w : words) {
        if (!line.empty()) line += ' ';
        line += std::to_string(w);
      }
      commands_.push_back(std::move(line));
    });
  } else {
    machine_.board().SetCommandObserver(nullptr);
  }
  machine_.ports().SetRecording(transcript_ == Transcript::Ports);
}

Session::~Session() { machine_.board().SetCommandObserver(nullptr); }

std::vector<std::string> Session::TakeEventLines() {
  std::vector<std::string> lines;
  if (transcript_ == Transcript::Ports) {
    for (const PortTap::Access& a : machine_.ports().Accesses()) lines.push_back(PortTap::Format(a));
    machine_.ports().Clear();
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
                           std::string resultLine) {
  CallReport report;
  if (transcript_ == Transcript::None) {
    machine_.dos().TakeConsoleOutput();  // not shown; not kept either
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

CallReport Session::Call(const Operation& op, const ScriptArgs& args, std::string_view text) {
  HostMemory& m = machine_.memory();
  const uint16_t seg = machine_.hostSegment();
  uint16_t data = kHostDataOffset;
  uint16_t out = kHostOutputOffset;
  std::array<uint16_t, 2 * kMaxArgs> words;
  size_t wordCount = 0;
  std::array<Shown, kMaxArgs> shown;
  size_t shownCount = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const ScriptArg& a = args[i];
    const HostArgKind& kind = HostKind(a.kind);
    FarPtr at;
    switch (kind.placed) {
      case Placed::Nothing: continue;
      case Placed::Word: words[wordCount++] = a.word; continue;
      case Placed::Data:
        at = FarPtr{seg, data};
        for (size_t k = 0; k < a.data.size(); ++k) m.Write8(Advance(at, static_cast<uint16_t>(k)), a.data[k]);
        data = static_cast<uint16_t>(data + ((a.data.size() + 1) & ~size_t{1}));
        break;
      case Placed::Output:
        at = FarPtr{seg, out};
        for (int k = 0; k < kind.bytes; ++k) m.Write8(Advance(at, static_cast<uint16_t>(k)), 0);
        out = static_cast<uint16_t>(out + 8);
        break;
      case Placed::HostBlock:
        at = machine_.hostBlock();
        m.Write16(Advance(at, kHostBlockMagic), a.word);
        break;
    }
    if (kind.show) shown[shownCount++] = {op.args[i].name, &kind, at};
    words[wordCount++] = at.segment;
    words[wordCount++] = at.offset;
  }

  // The handshake is reached through image offset 0, every other call through its slot.
  const FarPtr target =
      op.HasSlot() ? machine_.OperationAddress(op.slot) : FarPtr{machine_.imageSegment(), kEntryJumpOffset};
  // Only a result line needs to know what the call wrote.
  const bool transcript = transcript_ != Transcript::None;
  writes_.clear();
  FarCallResult r = machine_.FarCall(target, std::span<const uint16_t>(words.data(), wordCount),
                                     transcript ? &writes_ : nullptr);

  std::string line;
  if (transcript) {
    switch (op.result) {
      case Result::None: break;
      case Result::Word: line = " result=" + std::to_string(r.regs.ax); break;
      case Result::Byte: line = " result=" + std::to_string(r.regs.ax & 0xFF); break;
      case Result::Far: line = " result=" + FormatFar(FarPtr{r.regs.dx, r.regs.ax}); break;
    }
    for (size_t i = 0; i < shownCount; ++i)
      if (WasWritten(writes_, shown[i].at, shown[i].kind->bytes))
        line += shown[i].kind->show(m, shown[i].name, shown[i].at, writes_);
    if (!line.empty() && r.outcome == CallOutcome::Done && r.fault.empty()) line = "= " + std::string(op.name) + line;
    else line.clear();
  }
  return Finish(text, r, op.bytes, std::move(line));
}

}  // namespace vidi
