// vidi's command line: its commands and its options, each declared once as a
// row, from which `vidi --help`, `vidi help COMMAND`, the bash completion and
// the parsing of an option are all made.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dosbox.h"
#include "driver/image.h"
#include "driver/operation_table.h"

namespace vidi {

// What the options set.
struct Options {
  std::string command;
  std::string script;
  std::string output;
  std::string image;
  uint16_t magic = kMagicQuiet;
  std::optional<uint16_t> freeParagraphs;
  bool ports = false;
  bool names = false;
  bool brief = false;
  bool counters = false;
  bool quiet = false;
  int scaleHalves = 0;
  std::optional<uint8_t> cursorStyle;
  bool step = false;
  std::string attach;
  bool reference = false;
  bool man = false;
  DosBoxOptions dosbox;
  std::string capture;  // every port access written there ("": none)
  std::string png;      // dosbox: the board's last picture; diff: the pictures' difference
  std::string pack;     // results: the pack REPLAY.COM replayed
  bool words = false;   // decode: the words, not the commands
  bool json = false;    // decode --format json
  uint64_t from = 1, to = std::numeric_limits<uint64_t>::max();  // decode: the accesses listed
  std::string board;     // a board plug-in in place of our board
  std::string caseName;  // conformance run: the one case to run
  std::string diffs;     // conformance run: where the failed cases' difference pictures go
};

// What completes a command's own words.
enum class Words : uint8_t { None, Scripts, Files, Subjects, Shells };

struct Command {
  const char* name;
  const char* synopsis;
  const char* about;
  const char* exitCodes;  // what its exit status says, or null
  Words words;
};

struct Option {
  const char* name;
  const char* value;     // what it takes, or "" for a flag
  const char* commands;  // the commands it applies to, separated by spaces
  const char* about;
  // Sets its part of the options from its value (a flag's is ""): "" when
  // done, else what the usage error says.
  std::string (*take)(const std::string& value, Options& o);
  // The bash that completes its value: sets COMPREPLY from $cur (and
  // $command), or "" for no completion.
  const char* completion;
  bool withAttach;  // goes with --attach, which runs no script
  // Its one-letter form ("-o"), which takes its value in the next word or
  // joined to it (-oFILE); the long form takes it in the next word or after
  // '=' (--output=FILE).
  const char* letter = nullptr;
};

std::span<const Command> Commands();
std::span<const Option> OptionRows();
const Command* FindCommand(std::string_view name);
// The option named `name`, long or one-letter.
const Option* FindOption(std::string_view name);
// The operation or command whose name is `name` in any case; else the name of
// one close enough to be a slip ("" when none is).
const Operation* FindOperationAnyCase(std::string_view name);
const Command* FindCommandAnyCase(std::string_view name);
std::string NearHelpSubject(std::string_view name);
bool Applies(const Option& option, std::string_view command);

// `vidi --help`, and `vidi help COMMAND` (also `vidi COMMAND --help`).
std::string GeneralHelp();
std::string CommandHelp(const Command& command);
// `vidi help --man`: the manual page, in man(7), of the same rows.
std::string ManualPage();
// `vidi completion bash`.
std::string BashCompletion();

}  // namespace vidi
