// Arbitrary text through the script parser: it must never crash or hang, a
// script it accepts must give calls that match the operation table, and the
// quick path for plain lines must give, line for line, what the full parse
// gives, warnings included, with the calls' text kept and without.
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "driver/operation_table.h"
#include "host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  vidi::Script script = vidi::ParseScript(text);
  if (!script.errors.empty()) {
    if (!script.calls.empty()) std::abort();
    for (const vidi::ScriptError& e : script.errors)
      if (e.line < 1 || e.column < 1 || e.message.empty()) std::abort();
  }
  for (const vidi::ScriptCall& call : script.calls) {
    if (static_cast<int>(call.args.size()) != call.op->ArgCount()) std::abort();
    size_t bytes = 0;
    for (size_t i = 0; i < call.args.size(); ++i) {
      if (call.args[i].kind != call.op->args[i].kind) std::abort();
      bytes += call.args[i].data.size();
    }
    if (bytes > vidi::kMaxCallDataBytes) std::abort();
  }

  // With the calls' text and without (the usual lines' own path), the quick
  // parser's records written in place in a call list, as render's are.
  for (bool keepText : {true, false}) {
    vidi::ScriptParser quick(keepText), full(keepText);
    full.SetQuickPath(false);
    vidi::CallList calls;
    quick.WriteRecordsAt(&calls);
    vidi::ForEachLine(text, [&](std::string_view line) {
      const bool made = quick.ParseLine(line);
      if (made != full.ParseLine(line)) std::abort();
      const auto a = quick.Record(), b = full.Record();
      if (!std::equal(a.begin(), a.end(), b.begin(), b.end())) std::abort();
      if (quick.Errors().size() != full.Errors().size()) std::abort();
      if (quick.LineWarnings().size() != full.LineWarnings().size()) std::abort();
      for (size_t i = 0; i < quick.LineWarnings().size(); ++i)
        if (vidi::FormatWarning("", quick.LineWarnings()[i]) != vidi::FormatWarning("", full.LineWarnings()[i]))
          std::abort();
      if (made && quick.Errors().empty()) calls.Append(a);
      return !quick.GaveUp();
    });
    for (size_t i = 0; i < quick.Errors().size(); ++i)
      if (vidi::FormatError("", quick.Errors()[i]) != vidi::FormatError("", full.Errors()[i])) std::abort();
    if (quick.Errors().empty() && calls.size() != script.calls.size()) std::abort();
  }
  return 0;
}
