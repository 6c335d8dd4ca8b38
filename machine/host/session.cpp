#include "host/session.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "driver/operation_table.h"

namespace vidi {
namespace {

std::string Hex4(uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

bool WasWritten(const std::vector<uint32_t>& writes, FarPtr at, int size) {
  for (int i = 0; i < size; ++i) {
    uint32_t a = Linear(Advance(at, static_cast<uint16_t>(i)));
    if (std::find(writes.begin(), writes.end(), a) != writes.end()) return true;
  }
  return false;
}

int OutputSize(Arg kind) {
  switch (kind) {
    case Arg::ByteOut: return 1;
    case Arg::RasterOut: return 6;
    default: return 2;
  }
}

struct Output {
  const char* name = "";
  Arg kind = Arg::None;
  FarPtr at;
};

std::string FormatOutput(const HostMemory& m, const Output& out) {
  std::string key = std::string(" ") + out.name + "=";
  switch (out.kind) {
    case Arg::SegmentOut: return key + "0x" + Hex4(m.Read16(out.at));
    case Arg::ByteOut: return key + std::to_string(m.Read8(out.at));
    case Arg::RasterOut:
      return std::string(" ") + out.name + ".band=" + FormatFar(m.ReadFar(out.at)) + " " + out.name +
             ".rowBytes=" + std::to_string(m.Read16(Advance(out.at, 4)));
    default: return key + std::to_string(m.Read16(out.at));
  }
}

}  // namespace

std::string FormatFar(FarPtr p) { return Hex4(p.segment) + ":" + Hex4(p.offset); }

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
  std::vector<uint32_t> writes;
  FarCallResult r = machine_.Handshake(magic, &writes);
  const HostMemory& m = machine_.memory();
  const FarPtr block = machine_.hostBlock();
  std::string line = "= DriverEntry result=" + std::to_string(r.regs.ax);
  if (WasWritten(writes, Advance(block, kHostBlockDriverCode), 2))
    line += " driverCode=" + std::to_string(m.Read16(Advance(block, kHostBlockDriverCode)));
  if (WasWritten(writes, Advance(block, kHostBlockOperations), 4))
    line += " operations=" + FormatFar(m.ReadFar(Advance(block, kHostBlockOperations)));
  if (WasWritten(writes, Advance(block, kHostBlockColourCount), 2))
    line += " colourCount=" + std::to_string(m.Read16(Advance(block, kHostBlockColourCount)));
  return Finish(text, r, 4, line);
}

CallReport Session::Run(const ScriptCall& call) {
  if (call.op == nullptr) return Handshake(call.args.empty() ? 0 : call.args[0].word, call.text);

  HostMemory& m = machine_.memory();
  const uint16_t seg = machine_.hostSegment();
  uint16_t data = kHostDataOffset;
  uint16_t out = kHostOutputOffset;
  std::array<uint16_t, 2 * kMaxArgs> words;
  size_t wordCount = 0;
  std::array<Output, kMaxArgs> outputs;
  size_t outputCount = 0;
  for (size_t i = 0; i < call.args.size(); ++i) {
    const ScriptArg& a = call.args[i];
    if (!IsPointer(a.kind)) {
      words[wordCount++] = a.word;
      continue;
    }
    FarPtr at;
    if (IsOutput(a.kind)) {
      at = FarPtr{seg, out};
      int size = OutputSize(a.kind);
      for (int k = 0; k < size; ++k) m.Write8(Advance(at, static_cast<uint16_t>(k)), 0);
      out = static_cast<uint16_t>(out + 8);
      outputs[outputCount++] = {call.op->args[i].name, a.kind, at};
    } else {
      at = FarPtr{seg, data};
      for (size_t k = 0; k < a.data.size(); ++k) m.Write8(Advance(at, static_cast<uint16_t>(k)), a.data[k]);
      data = static_cast<uint16_t>(data + ((a.data.size() + 1) & ~size_t{1}));
    }
    words[wordCount++] = at.segment;
    words[wordCount++] = at.offset;
  }

  // Only a result line needs to know what the call wrote.
  const bool transcript = transcript_ != Transcript::None;
  writes_.clear();
  FarCallResult r = machine_.FarCall(machine_.OperationAddress(call.op->slot),
                                     std::span<const uint16_t>(words.data(), wordCount),
                                     transcript ? &writes_ : nullptr);

  std::string line;
  if (transcript) {
    switch (call.op->result) {
      case Result::None: break;
      case Result::Word: line = " result=" + std::to_string(r.regs.ax); break;
      case Result::Byte: line = " result=" + std::to_string(r.regs.ax & 0xFF); break;
      case Result::Far: line = " result=" + FormatFar(FarPtr{r.regs.dx, r.regs.ax}); break;
    }
    for (size_t i = 0; i < outputCount; ++i)
      if (WasWritten(writes_, outputs[i].at, OutputSize(outputs[i].kind))) line += FormatOutput(m, outputs[i]);
    if (!line.empty() && r.outcome == CallOutcome::Done && r.fault.empty()) line = "= " + std::string(call.op->name) + line;
    else line.clear();
  }
  return Finish(call.text, r, call.op->bytes, std::move(line));
}

}  // namespace vidi
