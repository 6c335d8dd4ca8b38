// Runs script calls on an emulated machine (Place, Machine::Invoke) and turns
// what each did into its transcript: the call, the controller commands it
// caused, the console output and what it returned.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/arg_kinds.h"
#include "host/fixed_vector.h"
#include "host/machine.h"
#include "host/script.h"

namespace vidi {

struct CallReport {
  std::vector<std::string> lines;  // transcript lines of this call
  std::string fault;               // the call broke the calling form or the protocol
};

// What the transcript shows of a call besides the call and its results: the
// controller commands it caused, or every port access. Without a transcript no
// line is made at all (what `vidi render` needs): the calls run and their
// faults are reported, nothing else.
enum class Transcript { Commands, Ports, None };

// A controller command's transcript line: its words (the command word, its
// operands, a block's pixel words) in decimal. With `brief`, a command of
// more than kBriefOperands operand words shows its command word and fixed
// operands and a count of the rest; with `names`, the line ends in " # " and
// the command's name, from the board's command table.
constexpr size_t kBriefOperands = 64;
std::string FormatCommandLine(std::span<const uint16_t> words, bool names, bool brief);

class Session {
 public:
  explicit Session(Machine& machine, Transcript transcript = Transcript::Commands);
  ~Session();

  // With names, each command line ends in " # " and the command's name, and a
  // result line in " # " and what its results mean, where a number does not
  // say it. With brief, a command of more than 64 operand words shows its
  // command word and fixed operands and a count of the rest. Neither changes
  // anything else (port lines stay as they are).
  void SetNames(bool on) { names_ = on; }
  void SetBrief(bool on) { brief_ = on; }

  CallReport Run(const ScriptCall& call);
  // DriverEntry with `magic` in the HostBlock; `text` is the call as the transcript shows it.
  CallReport Handshake(uint16_t magic, std::string_view text);

 private:
  CallReport Call(const PlacedCall& placed, std::string_view text);
  CallReport Finish(std::string_view text, const CallResult& result, std::string&& resultLine);
  CallReport Quiet(const CallResult& result);  // the report of a call without a transcript
  std::vector<std::string> TakeEventLines();

  Machine& machine_;
  Transcript transcript_;
  bool names_ = false;
  bool brief_ = false;
  std::vector<std::string> commands_;
  std::vector<uint32_t> writes_;  // what the call wrote, for its result line
};

}  // namespace vidi
