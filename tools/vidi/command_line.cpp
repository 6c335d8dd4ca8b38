/*
 * Holds the program's command and option tables and derives from them the lookups by name, the
 * help texts, the manual page and the bash completion script, so a new row shows up there without
 * further code. Each option row carries a function that parses its value into Options and answers
 * an empty string for success or else the error message. An option names its commands in a
 * space-separated list, which Applies tests for the help and the completion. The command and
 * option lookups return pointers into the static tables, or nullptr when no name fits.
 */
#include "command_line.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/operation_table.h"
#include "host/script.h"

namespace vidi {
namespace {

// ManualPage relies on this shape: it drops the text up to the first colon and the blank after it,
// then the indent of the later lines, 13 blanks to match the width of "exit status: ". It also
// groups commands by the address of this constant, so commands with the same codes have to share
// it to come out as one entry.
constexpr const char* kExitCodes =
    "exit status: 0 done; 1 a call failed, or the output could not be written;\n"
    "             2 a usage error, a script error or an unreadable file.\n";

constexpr const char* kDecodeExitCodes =
    "exit status: 0 the capture read whole (or to --to); 1 it is cut short (said after\n"
    "             what it holds); 2 a usage error, or no capture, or a malformed record.\n";

// Shared by diff and results, which therefore get one entry, "diff, results", in the manual's exit
// status section.
constexpr const char* kCompareExitCodes =
    "exit status: 0 the same; 1 different; 2 a usage error, or a file that cannot be read\n"
    "             (or a picture that cannot be written).\n";
constexpr const char* kConformanceExitCodes =
    "exit status: 0 the pack written, or every case passed; 1 a case failed, or the pack\n"
    "             could not be written; 2 a usage error, a pack that cannot be read, or a\n"
    "             board plug-in that cannot be loaded.\n";

constexpr const char* kDosBoxExitCodes =
    "exit status: 0 done; 1 DOSBox failed (what it said is shown), or the picture could\n"
    "             not be written; 2 a usage error, or dosbox-vidi or a DOS program missing.\n";

// The commands, as `vidi --help` and `vidi help COMMAND` tell them.
constexpr Command kCommands[] = {
    {"ops", "vidi ops",
     "Lists the driver's 52 operations: slot, name, the bytes each removes from the host's\n"
     "stack, its result, its arguments, and what it does.",
     nullptr, Words::None},
    {"help", "vidi help [COMMAND | OPERATION | --reference | --man]",
     "Tells what a command does, or what an operation and each of its arguments do\n"
     "(vidi help Circle); docs/operations.md has the same for every operation.",
     nullptr, Words::Subjects},
    {"trace", "vidi trace [options] SCRIPT",
     "Runs SCRIPT and prints its transcript: each call (> ...), the controller commands\n"
     "it caused (command word, then operands; rows count from the bottom of the screen),\n"
     "console output (| ...) and what the call returned or wrote (= ...). docs/script.md\n"
     "describes the format.",
     kExitCodes, Words::Scripts},
    {"render", "vidi render [options] (SCRIPT | CAPTURE) -o FILE.png",
     "Runs SCRIPT and writes the screen as a 1024 x 1024 PNG (-o - writes it to\n"
     "standard output). A capture is drawn on a board of its own, no driver involved.",
     kExitCodes, Words::Scripts},
    {"pack", "vidi pack [options] SCRIPT -o FILE",
     "Writes SCRIPT's calls, the handshake first, as a pack: a flat binary file that\n"
     "REPLAY.COM replays against VIDI.EXE under DOS (docs/pack.md). A script with an\n"
     "error writes no pack.",
     kExitCodes, Words::Scripts},
    {"view", "vidi view [options] (SCRIPT | CAPTURE | --attach FILE)",
     "Shows the screen in a window while SCRIPT runs, then stays live: the mouse moves\n"
     "the driver's cursor, a strip reads the pixel under it; ? shows the keys. A capture\n"
     "is played on a board of its own, command by command with --step. With --attach it\n"
     "shows the frame file another process publishes (DOSBox with the VIDI board,\n"
     "VIDI_BOARD_FRAME=FILE) as it changes, and waits for FILE to appear.",
     kExitCodes, Words::Scripts},
    {"dosbox", "vidi dosbox [options] [PROGRAM [ARGS...]]",
     "Runs PROGRAM on DOSBox with the VIDI board (dosbox-vidi: `make dosbox`) and shows\n"
     "the board's screen in a window, whose mouse and keys go to the PC (Ctrl+Alt+? shows\n"
     "the window's own keys). PROGRAM ARGS is a DOS command line, run on drive C:;\n"
     "without it DOS's prompt waits in DOSBox's window. Drive V: holds VIDI.EXE, SKETCH.EXE\n"
     "and REPLAY.COM and is on the PATH, and VIDI=V:\\VIDI.EXE names the driver. Closing\n"
     "the window ends DOSBox, and DOSBox ending closes the window. Options go before\n"
     "PROGRAM: what follows it is the program's.",
     kDosBoxExitCodes, Words::Files},
    {"decode", "vidi decode [options] CAPTURE",
     "Reads a capture (vidi trace --capture, vidi dosbox --capture; docs/capture.md) back\n"
     "as the controller's commands, one a line as trace --names prints them; what is no\n"
     "command (a reset, a command cut off) on lines of '~ '. - reads standard input.",
     kDecodeExitCodes, Words::Files},
    {"diff", "vidi diff [options] A B",
     "Compares two command streams, each a capture, a script or a transcript: the first\n"
     "command that differs, the script line or call it came from on each side, the\n"
     "commands around it, and each side's commands by word.",
     kCompareExitCodes, Words::Files},
    {"results", "vidi results RESULTS.BIN --pack FILE.PAK",
     "Compares what REPLAY.COM wrote under DOS with the same pack run on this machine\n"
     "with the same VIDI.EXE (docs/pack.md), and tells it in words.",
     kCompareExitCodes, Words::Files},
    {"conformance", "vidi conformance (write DIR | run DIR --board FILE)",
     "Writes the conformance pack for VIDI boards into DIR (make conformance writes it to\n"
     "out/conformance), or runs the pack in DIR against a board plug-in: each case's port\n"
     "accesses replayed into a fresh board, every byte it gives back, its picture and its\n"
     "counters compared with our board's. Prints each case's verdict (PASS or FAIL and what\n"
     "differed first), then a summary. docs/conformance.md tells what the pack holds, how\n"
     "to write a plug-in and how to read a report; docs/board-protocol.md is the board.",
     kConformanceExitCodes, Words::Files},
    {"completion", "vidi completion bash",
     "Prints a bash completion script for vidi (make install installs it); on a\n"
     "terminal it also says how to enable it.",
     nullptr, Words::Shells},
    {"version", "vidi version", "Prints the versions of vidi and of the driver (also vidi --version and -V).",
     nullptr, Words::None},
};

// A number as a script writes it: decimal or 0x hex, -32768 to 65535.
bool ParseWord(const std::string& text, uint16_t& value) { return ParseNumber(text, value) == NumberStatus::Ok; }

// A view scale: a whole number or a half, 0.5 to 8, in halves.
bool ParseScale(const std::string& text, int& halves) {
  // std::stod throws when the text starts with no number or the number is out of a double's range;
  // the catch turns both into a plain refusal.
  try {
    size_t used = 0;
    const double v = std::stod(text, &used);
    // used is how many characters stod took, so "2x" fails with 1 of 2 used. The range test is a
    // negation because "nan" parses and compares false with everything: v < 0.5 || v > 8 would let
    // it through.
    if (used != text.size() || !(v >= 0.5 && v <= 8)) return false;
    halves = static_cast<int>(v * 2);
    // The cast drops the fraction, so this finds scales that are no multiple of a half: 1.5 gives
    // 3 against 3.0 and passes, 1.3 gives 2 against 2.6 and is refused. halves has been written by
    // then even on a refusal, so the caller must go by the result.
    return halves == v * 2;
  } catch (...) {
    return false;
  }
}

// A flag: set.
std::string Set(bool& flag) {
  // A flag cannot fail: the empty string returned is the option functions' sign of success, which
  // a flag's row hands straight on.
  flag = true;
  return "";
}

// A value that names a file (or a folder): any but none.
std::string Named(const std::string& value, std::string& into, const char* needs) {
  // needs is the complete error message, returned as it stands, and into then keeps its former
  // value. A lone "-" passes like another name, and whether the file exists is not looked at.
  if (value.empty()) return needs;
  into = value;
  return "";
}

// An access number: 1 to 2^64 - 1.
std::string Count(const std::string& value, uint64_t& into, const char* option) {
  uint64_t n = 0;
  // UINT64_MAX is 18446744073709551615, 20 digits, so longer text is refused outright, even if the
  // extra digits are leading zeros. Empty text is refused here too, as the loop would not run for
  // it.
  bool ok = !value.empty() && value.size() <= 20;
  for (char c : value) {
    // Tests before multiplying whether n * 10 plus the digit would pass UINT64_MAX. With n =
    // 1844674407370955161 a digit 5 is allowed, since (UINT64_MAX - 5) / 10 equals n; for a 6 the
    // quotient is one less and the number is refused. Once ok is false it stays so, and n no
    // longer grows.
    if (c < '0' || c > '9' || n > (UINT64_MAX - static_cast<uint64_t>(c - '0')) / 10) ok = false;
    if (ok) n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  // Accesses are counted from 1, so 0 is refused like text that is no number. into is left as it
  // was, and the message names the option that asked.
  if (!ok || n == 0) return std::string(option) + " needs an access number from 1 on, got '" + value + "'";
  into = n;
  return "";
}

// compgen's -X drops the names that match its pattern, and the leading "!" turns that round: names
// that do not end in .png are dropped. $cur is the word being typed, set at the top of the script
// that BashCompletion writes.
constexpr const char* kPngs = "COMPREPLY=($(compgen -f -X '!*.png' -- \"$cur\"))";
constexpr const char* kFiles = "COMPREPLY=($(compgen -f -- \"$cur\"))";

// The options, and the commands they belong to.
constexpr Option kOptions[] = {
    {"--image", "FILE", "trace render view diff results",
     "run this DOS executable of the driver (VIDI.EXE) on the emulated x86 CPU\n"
     "instead of the native driver (results: by default the VIDI.EXE vidi dosbox uses)",
     [](const std::string& v, Options& o) {
       return Named(v, o.image, "--image needs the file name of a DOS executable");
     },
     "COMPREPLY=($(compgen -f -X '!*.[eE][xX][eE]' -- \"$cur\"))", false},
    {"--magic", "N", "trace render pack view", "the handshake's magic word (default 0xA55A: quiet)",
     [](const std::string& v, Options& o) -> std::string {
       if (ParseWord(v, o.magic)) return "";
       return "--magic needs a number from -32768 to 65535 (decimal or 0x hex), got '" + v + "'";
     },
     "", false},
    {"--free-paragraphs", "N", "trace render view",
     "leave N 16-byte paragraphs in the largest free DOS block when the script starts",
     [](const std::string& v, Options& o) -> std::string {
       // ParseWord takes numbers from -32768 on, and a count of paragraphs cannot be negative, so
       // a leading minus is refused before the number is read. Parsing into a local leaves
       // o.freeParagraphs unchanged on a refusal.
       uint16_t n = 0;
       if ((!v.empty() && v[0] == '-') || !ParseWord(v, n))
         return "--free-paragraphs needs a number from 0 to 65535, got '" + v + "'";
       o.freeParagraphs = n;
       return "";
     },
     "", false},
    {"--quiet", "", "trace render pack view",
     "say no warnings: of what a script may do but almost surely does not mean\n"
     "(a number that wraps, a text byte with no glyph, drawing with no clip window)",
     [](const std::string&, Options& o) { return Set(o.quiet); }, "", false},
    {"--counters", "", "trace render", "print the board's counters on standard error at the end",
     [](const std::string&, Options& o) { return Set(o.counters); }, "", false},
    {"--ports", "", "trace", "show every port access instead of the controller commands",
     [](const std::string&, Options& o) { return Set(o.ports); }, "", false},
    {"--names", "", "trace", "append each command's name and the meaning of results (# ...)",
     [](const std::string&, Options& o) { return Set(o.names); }, "", false},
    {"--brief", "", "trace decode", "shorten a command of more than 64 operand words to a count",
     [](const std::string&, Options& o) { return Set(o.brief); }, "", false},
    {"--output", "FILE", "render pack",
     "the PNG (render: FILE.png) or the pack (pack) to write; - for standard\n"
     "output, when that is no terminal",
     [](const std::string& v, Options& o) {
       return Named(v, o.output, "-o needs a file name, or - for standard output");
     },
     "if [[ $command == pack ]]; then COMPREPLY=($(compgen -f -X '!*.[pP][aA][kK]' -- \"$cur\"))\n"
     "        else COMPREPLY=($(compgen -f -X '!*.png' -- \"$cur\")); fi",
     false, "-o"},
    {"--scale", "N", "view dosbox", "window pixels per board pixel: 0.5, 1, 1.5, ... 8 (default: what fits)",
     [](const std::string& v, Options& o) -> std::string {
       if (ParseScale(v, o.scaleHalves)) return "";
       return "--scale needs a whole number or a half from 0.5 to 8, got '" + v + "'";
     },
     "", true},
    {"--cursor", "arrow|cross", "view", "the style of the driver's cursor that the mouse moves",
     [](const std::string& v, Options& o) -> std::string {
       if (v != "arrow" && v != "cross") return "--cursor needs arrow or cross, got '" + v + "'";
       // v can only be arrow or cross by now, so 1 stands for cross.
       o.cursorStyle = v == "arrow" ? 0 : 1;
       return "";
     },
     "COMPREPLY=($(compgen -W 'arrow cross' -- \"$cur\"))", false},
    {"--step", "", "view", "start paused: Space runs the next call (of a capture: command)",
     [](const std::string&, Options& o) { return Set(o.step); }, "", false},
    {"--attach", "FILE", "view",
     "show this frame file instead of running a script (of the other\n"
     "options only --scale goes with it)",
     [](const std::string& v, Options& o) {
       return Named(v, o.attach, "--attach needs the file name of a frame file");
     },
     kFiles, true},
    {"--dir", "DIR", "dosbox", "the folder mounted as drive C: (default: the current folder)",
     [](const std::string& v, Options& o) { return Named(v, o.dosbox.dir, "--dir needs a folder name"); },
     "COMPREPLY=($(compgen -d -- \"$cur\"))", false},
    {"--png", "FILE", "dosbox diff",
     "write the board's picture at the end as a PNG (diff: the pictures' difference,\n"
     "the differing pixels bright over the first picture dimmed)",
     [](const std::string& v, Options& o) { return Named(v, o.png, "--png needs a file name"); }, kPngs, false},
    {"--conf", "FILE", "dosbox",
     "a DOSBox configuration of your own, read after vidi's: what it sets\n"
     "wins (cycles, machine, ...); its autoexec lines run before PROGRAM",
     [](const std::string& v, Options& o) { return Named(v, o.dosbox.conf, "--conf needs a file name"); }, kFiles,
     false},
    {"--demo", "", "dosbox", "run SKETCH, the example host program, as PROGRAM",
     [](const std::string&, Options& o) { return Set(o.dosbox.demo); }, "", false},
    {"--keep", "", "dosbox", "keep the window open once DOSBox has ended",
     [](const std::string&, Options& o) { return Set(o.dosbox.keep); }, "", false},
    {"--capture", "FILE", "trace render dosbox",
     "write every access of the controller's ports to FILE as it is made: a capture\n"
     "(docs/capture.md) for vidi decode, render, view and diff",
     [](const std::string& v, Options& o) { return Named(v, o.capture, "--capture needs a file name"); }, kFiles,
     false},
    {"--words", "", "decode", "one line a word: its accesses, its status polls, its part in its command",
     [](const std::string&, Options& o) { return Set(o.words); }, "", false},
    {"--from", "N", "decode", "list only what accesses N (counted from 1) and on complete",
     [](const std::string& v, Options& o) { return Count(v, o.from, "--from"); }, "", false},
    {"--to", "N", "decode", "... up to access N; reading stops there",
     [](const std::string& v, Options& o) { return Count(v, o.to, "--to"); }, "", false},
    {"--format", "text|json", "decode", "json: one object a line, with its accesses and times (default text)",
     [](const std::string& v, Options& o) -> std::string {
       if (v != "text" && v != "json") return "--format needs text or json, got '" + v + "'";
       // Assigns both ways rather than just setting the flag, so a later "text" undoes an earlier
       // "json" when the function runs twice on the same Options.
       o.json = v == "json";
       return "";
     },
     "COMPREPLY=($(compgen -W 'text json' -- \"$cur\"))", false},
    {"--pack", "FILE", "results", "the pack REPLAY.COM replayed (vidi pack)",
     [](const std::string& v, Options& o) { return Named(v, o.pack, "--pack needs a file name"); },
     "COMPREPLY=($(compgen -f -X '!*.[pP][aA][kK]' -- \"$cur\"))", false},
    {"--board", "FILE", "trace render dosbox conformance",
     "a board plug-in (a shared library, docs/conformance.md) in place of\n"
     "our board; a name without '/' is a file in the current folder",
     [](const std::string& v, Options& o) { return Named(v, o.board, "--board needs the file name of a board plug-in"); },
     "COMPREPLY=($(compgen -f -X '!*.so' -- \"$cur\"))", false},
    {"--case", "NAME", "conformance", "run this case of the pack alone",
     [](const std::string& v, Options& o) { return Named(v, o.caseName, "--case needs the name of a case"); }, "",
     false},
    {"--diffs", "DIR", "conformance", "write the difference picture of each case whose picture differs\n"
                                      "into DIR, as NAME.png (made when missing)",
     [](const std::string& v, Options& o) { return Named(v, o.diffs, "--diffs needs a folder name"); },
     "COMPREPLY=($(compgen -d -- \"$cur\"))", false},
    {"--reference", "", "help", "print the reference page of every operation (docs/operations.md)",
     [](const std::string&, Options& o) { return Set(o.reference); }, "", false},
    {"--man", "", "help", "print the manual page (man 1 vidi; make install installs it)",
     [](const std::string&, Options& o) { return Set(o.man); }, "", false},
};

// An empty command means the general list: no option is left out, and each entry ends with its
// commands in parentheses. With a command the list holds just that command's options and can come
// out empty, which CommandHelp tests.
std::string OptionLines(std::string_view command) {
  std::string s;
  for (const Option& o : kOptions) {
    if (!command.empty() && !Applies(o, command)) continue;
    // letter is null for an option without a short form, so it is tested before a string is made
    // of it. value is never null but empty for a flag, so its first character tells the two apart.
    std::string head = std::string("  ") + (o.letter ? std::string(o.letter) + ", " : "") + o.name +
                       (*o.value ? std::string(" ") + o.value : "");
    // Pads the head to the column where the description starts: 24, or two blanks past a longer
    // head. "  --cursor arrow|cross" has 22 characters, so 22 + 2 just fits; a longer head would
    // push its first line out of the column, while the lines below it stay at 24.
    head.resize(std::max<size_t>(head.size() + 2, 24), ' ');
    std::string about = o.about;
    // Indents the later lines of the description to the same 24 columns. The search goes on from
    // at + 1, where just blanks were put in, so it finds the next newline of the original text.
    for (size_t at = about.find('\n'); at != std::string::npos; at = about.find('\n', at + 1))
      about.insert(at + 1, std::string(24, ' '));
    s += head + about + (command.empty() ? std::string(" (") + o.commands + ")" : "") + "\n";
  }
  return s;
}

// The bash words that complete a command's own words.
std::string WordsCompletion(Words words) {
  switch (words) {
    case Words::None: return "";
    case Words::Scripts: return "COMPREPLY=($(compgen -f -X '!*.vidi' -- \"$cur\") $(compgen -d -- \"$cur\"))";
    case Words::Files: return "COMPREPLY=($(compgen -f -- \"$cur\") $(compgen -d -- \"$cur\"))";
    // help takes a command or an operation, so both kinds of name go into one list. The list
    // stands between single quotes in the script, so a name with a quote in it would break the
    // script's syntax.
    case Words::Subjects: {
      std::string names;
      for (const Command& c : kCommands) names += std::string(c.name) + " ";
      for (const Operation& op : Operations()) names += std::string(op.name) + " ";
      return "COMPREPLY=($(compgen -W '" + names + "' -- \"$cur\"))";
    }
    case Words::Shells: return "COMPREPLY=($(compgen -W 'bash' -- \"$cur\"))";
  }
  // The cases above all return; this gives a value outside the enumerators the same answer as None
  // and keeps the function from ending without a result.
  return "";
}

}  // namespace

// A view of the static table, in the order the help lists it, valid for as long as the program
// runs.
std::span<const Command> Commands() { return kCommands; }
std::span<const Option> OptionRows() { return kOptions; }

// Matches the whole name with its case: "Trace" finds nothing here, but does in
// FindCommandAnyCase. The result points into kCommands, so the caller does not own it.
const Command* FindCommand(std::string_view name) {
  for (const Command& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

// Both forms are stored with their dashes, so "--output" and "-o" find the same row and "output"
// finds none. A value joined to the option, as in "--magic=0xA55B" or "-oFILE", has to be cut off
// before the call.
const Option* FindOption(std::string_view name) {
  for (const Option& o : kOptions)
    if (name == o.name || (o.letter && name == o.letter)) return &o;
  return nullptr;
}

namespace {
bool SameAnyCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal with three iterators reads as much of b as a
  // is long, which would run past the end of a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values other than EOF, and a plain char above
           // 127 may be negative; the casts keep the argument from 0 to 255.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

// Searches HostCalls(), the same list NearHelpSubject draws on, so an operation suggested there
// can be found here.
const Operation* FindOperationAnyCase(std::string_view name) {
  for (const Operation& op : HostCalls())
    if (SameAnyCase(name, op.name)) return &op;
  return nullptr;
}

const Command* FindCommandAnyCase(std::string_view name) {
  for (const Command& c : kCommands)
    if (SameAnyCase(name, c.name)) return &c;
  return nullptr;
}

// Puts commands and host calls into one list, so a misspelt word is measured against both kinds of
// help subject at once.
std::string NearHelpSubject(std::string_view name) {
  std::vector<std::string_view> names;
  for (const Command& c : kCommands) names.push_back(c.name);
  for (const Operation& op : HostCalls()) names.push_back(op.name);
  // names holds views of the names, not copies; the answer is made a string of its own for the
  // caller.
  return std::string(NearestName(name, names));
}

// Compares whole words of the option's list, so a command whose name is just part of a listed word
// does not match. For "dosbox diff" and the command diff, the first space is at 6, "dosbox"
// differs, 7 characters are removed and the remaining "diff" matches.
bool Applies(const Option& option, std::string_view command) {
  std::string_view list = option.commands;
  while (!list.empty()) {
    const size_t space = list.find(' ');
    if (list.substr(0, space) == command) return true;
    // At the last word there is no space left: substr has taken the whole rest and compared it, so
    // the search is over. Without this check space + 1 would wrap to 0 and the loop would not end.
    if (space == std::string_view::npos) break;
    list.remove_prefix(space + 1);
  }
  return false;
}

// Joins a synopsis line for each command, the rules for writing options, the full option list and
// the general exit codes. Commands with exit codes of their own, such as decode, tell them in
// CommandHelp.
std::string GeneralHelp() {
  std::string s = "vidi: loads the VIDI display driver into an emulated machine and runs scripts of\n"
                  "its operations.\n\nusage:\n";
  for (const Command& c : kCommands) s += std::string("  ") + c.synopsis + "\n";
  s += "\n"
       "SCRIPT is a file of calls of the driver, one a line (docs/script.md), or - for\n"
       "standard input. Options may stand before or after the command; an option's\n"
       "value follows it (--magic 0xA55B), or follows '=' (--magic=0xA55B), and a\n"
       "one-letter option's may be joined to it (-oFILE); after -- no word is an option.\n"
       "-h, --help and -V, --version work anywhere.\n\noptions:\n" +
       OptionLines("") + "\n" + kExitCodes +
       "\n'vidi help COMMAND' and 'vidi COMMAND --help' tell more of a command; 'vidi help\n"
       "OPERATION' what an operation does.\n";
  return s;
}

std::string CommandHelp(const Command& c) {
  std::string s = std::string("usage: ") + c.synopsis + "\n\n" + c.about + "\n";
  // ops and version, for example, have no options, and the heading is then left out. In the same
  // way a command whose exitCodes is nullptr gets no exit status part.
  const std::string options = OptionLines(c.name);
  if (!options.empty()) s += "\noptions:\n" + options;
  if (c.exitCodes) s += std::string("\n") + c.exitCodes;
  return s;
}

namespace {

// Text as man(7) takes it: backslashes and minus signs escaped, and no line
// that a '.' or a quote would make a request.
std::string Roff(std::string_view text) {
  std::string out;
  // True at first, as the text's first character may also open a line of the page.
  bool lineStart = true;
  for (char c : text) {
    // "\&" is roff's zero-width character: it prints nothing, but the dot or quote after it is no
    // longer first on the line and so comes out as text.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    // Each character of the input is looked at once, so the backslashes added here are not escaped
    // again; a second pass over the result would do that. "-o" becomes "\-o", which prints a minus
    // sign and not a hyphen.
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
    lineStart = c == '\n';
  }
  return out;
}

}  // namespace

// Text from the tables goes through Roff piece by piece, while the literals here are roff already,
// with their minus signs written as "\-". Passing the finished page through Roff would turn its
// requests into plain text.
std::string ManualPage() {
  std::string s = ".TH VIDI 1 \"\" \"vidi " + Roff(VIDI_VERSION) + "\" \"User Commands\"\n"
                  ".SH NAME\n"
                  "vidi \\- load the VIDI display driver into an emulated machine and run scripts of its operations\n"
                  ".SH SYNOPSIS\n";
  // .nf and .fi switch line filling off and on again, so each synopsis keeps a line to itself.
  for (const Command& c : kCommands) s += ".nf\n" + Roff(c.synopsis) + "\n.fi\n";
  s += ".SH DESCRIPTION\n"
       "vidi loads the VIDI display driver into a fresh emulated machine, makes the host's handshake, runs a\n"
       "script of calls of the driver's 52 operations and reports what they did: transcripts of the\n"
       "controller commands, PNG pictures, packs for a DOS host, a live window.\n"
       ".PP\n"
       "SCRIPT is a file of calls, one a line, or \\- for standard input.\n"
       "Options may stand before or after the command; an option's value follows it, or follows '=',\n"
       "and a one-letter option's may be joined to it (\\-oFILE); after \\-\\- no word is an option.\n"
       ".SH COMMANDS\n";
  for (const Command& c : kCommands) s += ".TP\n.B " + Roff(c.name) + "\n" + Roff(c.about) + "\n";
  s += ".SH OPTIONS\n";
  for (const Option& o : kOptions) {
    // "\fI" and "\fR" set the value's name in italics and return to roman. They stay outside the
    // call of Roff, which would turn their backslashes into printed ones.
    s += ".TP\n.B " + (o.letter ? Roff(o.letter) + ", " : "") + Roff(o.name) +
         (*o.value ? std::string(" \\fI") + Roff(o.value) + "\\fR" : "") + "\n";
    s += Roff(o.about) + " (" + Roff(o.commands) + ")\n";
  }
  s += ".TP\n.BR \\-h \", \" \\-\\-help\nwhat the command, or vidi, takes\n"
       ".TP\n.BR \\-V \", \" \\-\\-version\nthe versions of vidi and of the driver\n"
       ".SH EXIT STATUS\n";
  // Each command's exit codes, under the commands that share them.
  std::vector<const char*> told;
  for (const Command& c : kCommands) {
    // Compares addresses, not texts. trace, render, pack and view share kExitCodes, so trace makes
    // the entry and the other three are skipped; commands with a null exitCodes get no entry.
    if (!c.exitCodes || std::find(told.begin(), told.end(), c.exitCodes) != told.end()) continue;
    told.push_back(c.exitCodes);
    std::string names;
    // Goes over the whole table again to gather the names for the entry: the first one reads
    // "trace, render, pack, view".
    for (const Command& d : kCommands)
      if (d.exitCodes == c.exitCodes) names += (names.empty() ? "" : ", ") + std::string(d.name);
    std::string codes = c.exitCodes;  // without its "exit status: " and the indent that lines up under it
    // The colon of "exit status: " is at index 11, so 13 characters go and the text starts with
    // its first code. This needs a colon in each of the constants.
    codes.erase(0, codes.find(':') + 2);
    // The blanks run from at + 1 to just before the next other character: with at = 71 and that
    // character at 85, 85 - 71 - 1 = 13 are erased. Roff breaks the output line at leading blanks,
    // so leaving them in would keep the text from being filled.
    for (size_t at = codes.find("\n "); at != std::string::npos; at = codes.find("\n ", at + 1))
      codes.erase(at + 1, codes.find_first_not_of(' ', at + 1) - at - 1);
    // Roff comes after the trimming, so that it judges the lines by the characters they begin with
    // on the page.
    s += ".TP\n.B " + Roff(names) + "\n" + Roff(codes);
  }
  s += ".SH SEE ALSO\n"
       "vidi help OPERATION, vidi ops; the README and docs/ in the documents' folder (share/doc/vidi):\n"
       "docs/script.md (scripts and transcripts), docs/operations.md (every operation).\n";
  return s;
}

// Completes commands, each command's options and own words, and the values of
// options, all from the rows above.
std::string BashCompletion() {
  std::string commands, valued;
  for (const Command& c : kCommands) commands += std::string(c.name) + " ";
  // Builds a bash case pattern, "--image|--magic|..." with "--output|-o" among them: the options
  // after which one more word is a value. Flags have an empty value and stay out, since the word
  // after them may be the command.
  for (const Option& o : kOptions)
    if (*o.value) valued += (valued.empty() ? "" : "|") + std::string(o.name) + (o.letter ? std::string("|") + o.letter : "");
  // Before the command: the commands, and every option, which may stand there.
  std::string globals = "--help --version";
  // --help and --version have no rows in kOptions, which is why the list starts with them written
  // out.
  for (const Option& o : kOptions) globals += std::string(" ") + o.name + (o.letter ? std::string(" ") + o.letter : "");
  // bash takes the first pattern that fits, so the options with a value must stand before "-*";
  // otherwise the number in "--magic 5 trace" would be taken for the command. The loop stops short
  // of the word being typed, which is not yet settled.
  std::string s =
      "# bash completion for vidi, written by 'vidi completion bash'.\n"
      "_vidi() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command= i\n"
      "  # The command is the first word that is no option and no option's value.\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    case ${COMP_WORDS[i]} in\n"
      "      " + valued + ") ((i++)) ;;\n"
      "      --) command=${COMP_WORDS[i+1]}; break ;;\n"
      "      -*) ;;\n"
      "      *) command=${COMP_WORDS[i]}; break ;;\n"
      "    esac\n"
      "  done\n"
      "  case $prev in\n";
  // An option's value is completed before the command is considered, and each branch returns.
  // Where the completion is empty, as for --magic, the branch does nothing else, so no file or
  // command names are offered in place of a number.
  for (const Option& o : kOptions)
    if (*o.value)
      s += std::string("    ") + o.name + (o.letter ? std::string("|") + o.letter : "") + ") " + o.completion +
           (*o.completion ? "; " : "") + "return ;;\n";
  // An empty command means none has been typed so far: a word starting with a dash is completed
  // from the options, another word from the commands.
  s += "  esac\n"
       "  case $command in\n"
       "    '') if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W '" + globals + "' -- \"$cur\"))\n"
       "        else COMPREPLY=($(compgen -W '" + commands + "' -- \"$cur\")); fi ;;\n";
  for (const Command& c : kCommands) {
    std::string options = "--help";
    // Applies narrows the list to the options of this command, the same choice CommandHelp shows.
    for (const Option& o : kOptions)
      if (Applies(o, c.name)) options += std::string(" ") + o.name + (o.letter ? std::string(" ") + o.letter : "");
    const std::string words = WordsCompletion(c.words);
    // Commands without words of their own, such as ops and version, get no else branch: the if
    // closes at once and just their options are completed.
    s += std::string("    ") + c.name + ")\n"
         "      if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W '" + options + "' -- \"$cur\"))\n" +
         (words.empty() ? "      fi ;;\n" : "      else " + words + "; fi ;;\n");
  }
  // "-o filenames" makes bash treat the answers as file names, so it puts a slash after a folder
  // and quotes blanks in names.
  s += "  esac\n"
       "}\n"
       "complete -o filenames -F _vidi vidi\n";
  return s;
}

}  // namespace vidi
