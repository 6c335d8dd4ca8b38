/*
 * Turns each built-in example script into a conformance case that, when made, runs the script
 * through a driver session on a machine of its own and keeps the port accesses seen by a bus
 * observer. The observer is attached before the handshake, so the handshake's accesses belong to
 * the stream too. A script that does not parse, or a call that faults, throws std::logic_error
 * instead of giving a partial stream.
 */
#include "conformance/example_cases.h"

#include <stdexcept>
#include <string>

#include "host/machine.h"
#include "host/script.h"
#include "host/session.h"

namespace vidi {

namespace {

// Keeps every access on the bus as a capture record, one microsecond apart,
// as vidi's captures time them.
class Recorder final : public BusObserver {
 public:
  Recorder() { Show(kAfter, true); }
  void After(const BusAccess& a) override {
    // The time is the count of records kept so far, so an access outside the board's ports leaves
    // no gap.
    if (a.offset < kBusPorts) records_.push_back({records_.size(), static_cast<uint8_t>(a.offset), a.isOut, a.value});
  }
  std::vector<CaptureRecord>& Records() { return records_; }

 private:
  std::vector<CaptureRecord> records_;
};

CaseStream RunExample(const ExampleScript& example) {
  const Script script = ParseScript(example.text, false);
  if (!script.errors.empty()) throw std::logic_error("the example " + std::string(example.name) + " has an error");
  Recorder recorder;
  Machine machine;
  machine.bus().Attach(recorder);
  Session session(machine, Transcript::None);
  session.Handshake(kMagicQuiet, "DriverEntry");
  for (const ScriptCall& call : script.calls)
    if (!session.Run(call).fault.empty()) throw std::logic_error("a call of the example " + std::string(example.name) + " failed");
  return {std::move(recorder.Records()), machine.board().Picture(), machine.board().Counters()};
}

}  // namespace

std::vector<ConformanceCase> ExampleCases() {
  std::vector<ConformanceCase> cases;
  // Each lambda holds a reference to its script, so the vector behind ExampleScripts() must
  // outlive the cases.
  for (const ExampleScript& e : ExampleScripts())
    cases.push_back({"example-" + std::string(e.name),
                     "the port accesses of the driver running examples/" + std::string(e.name) + ".vidi", 0,
                     [&e] { return RunExample(e); }});
  return cases;
}

}  // namespace vidi
