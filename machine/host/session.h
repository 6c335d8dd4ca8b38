// Runs script calls on an emulated machine and writes their transcript: the call,
// the controller commands it caused, the console output and what it returned.
#pragma once

#include <string>
#include <vector>

#include "host/machine.h"
#include "host/script.h"

namespace vidi {

struct CallReport {
  std::vector<std::string> lines;  // transcript lines of this call
  std::string fault;               // the call broke the calling form or the protocol
};

class Session {
 public:
  // With `portTrace` the transcript shows every port access instead of commands.
  Session(Machine& machine, bool portTrace = false);
  ~Session();

  CallReport Run(const ScriptCall& call);
  CallReport Handshake(uint16_t magic, const std::string& text);

 private:
  CallReport Finish(const std::string& text, const FarCallResult& result, int expectedBytes,
                    std::string resultLine);
  std::vector<std::string> TakeEventLines();

  Machine& machine_;
  bool portTrace_;
  std::vector<std::string> commands_;
};

// Formats a far pointer as SSSS:OOOO in upper-case hex.
std::string FormatFar(FarPtr p);

}  // namespace vidi
