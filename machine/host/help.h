// What vidi tells about the operations, from the operation table: the text of
// `vidi help OPERATION`, and the reference page docs/operations.md.
#pragma once

#include <string>

#include "driver/operation_table.h"

namespace vidi {

// How an argument of this kind is written in a script, in a few words.
std::string ScriptForm(Arg kind);

// The script line's shape: the name, then the written arguments' names.
std::string Synopsis(const Operation& op);

// `vidi help OPERATION`: the summary, the script line's shape, every argument
// with its meaning, the bytes removed, the result, an example and what it sends.
std::string OperationHelp(const Operation& op);

// docs/operations.md: every operation, in slot order.
std::string ReferencePage();

}  // namespace vidi
