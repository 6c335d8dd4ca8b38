// The script language of the `vidi` tool: one host call per line, the
// operation's name from the OperationTable followed by its arguments. Far
// pointers to data an operation reads are written as that data; far pointers to
// memory an operation writes are left out, the tool provides that memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/operation_table.h"

namespace vidi {

// Limits of what the parser accepts.
constexpr size_t kMaxScriptBytes = 4 * 1024 * 1024;
constexpr size_t kMaxCallDataBytes = 32768;  // all pointer data of one call together
constexpr size_t kMaxScriptErrors = 100;     // parsing stops after this many

// The handshake line `DriverEntry MAGIC`; it is not an operation of the table.
constexpr std::string_view kDriverEntryName = "DriverEntry";

struct ScriptArg {
  Arg kind = Arg::None;       // from the table (Arg::Unsigned for DriverEntry's magic)
  uint16_t word = 0;          // for number kinds
  std::vector<uint8_t> data;  // for read-pointer kinds: the bytes to place in host memory
};                            // for output kinds: nothing (the tool provides the memory)

struct ScriptCall {
  int line = 0;
  std::string text;               // the call as written: comment removed, whitespace
                                  // runs outside strings folded to one space, trimmed
  const Operation* op = nullptr;  // null for DriverEntry
  std::vector<ScriptArg> args;    // one per table argument, in table order (outputs included)
};

struct ScriptError {
  int line = 0;    // 1-based
  int column = 0;  // 1-based byte column of the offending token or character
  std::string message;
};

struct Script {
  std::vector<ScriptCall> calls;    // empty whenever there are errors
  std::vector<ScriptError> errors;  // in line order, at most kMaxScriptErrors + 1
};

Script ParseScript(std::string_view source);

// "FILE:LINE:COLUMN: message"
std::string FormatError(std::string_view file, const ScriptError& error);

}  // namespace vidi
