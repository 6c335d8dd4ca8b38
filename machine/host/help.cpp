/*
 * Builds two kinds of text from the operation table: plain help for one operation, and a Markdown
 * page covering all that HostCalls() yields. Both are put together from the same small pieces
 * (Synopsis, ScriptForm, ResultName), so a change in one of these shows in both outputs. No state
 * is kept: each function appends to a string of its own and returns it.
 */
#include "host/help.h"

#include "host/arg_kinds.h"

#include <algorithm>
#include <string_view>

namespace vidi {
namespace {

std::string ResultName(Result r) {
  switch (r) {
    case Result::None: return "none";
    case Result::Word: return "a word";
    case Result::Byte: return "a byte";
    case Result::Far: return "a far pointer";
  }
  // Reached only by a value that is no enumerator; with no default case above, a compiler can warn
  // when a new Result lacks its text.
  return "?";
}

// Pipes would end a table cell early.
std::string Cell(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

// A heading's link target as Markdown viewers make it: the name in lower case.
std::string Anchor(std::string_view name) {
  std::string out;
  // Only A to Z change, whatever the locale; digits and underscores pass through, so SetOrigin
  // gives setorigin.
  for (char c : name) out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

}  // namespace

std::string ScriptForm(Arg kind) { return ScriptForm(HostKind(kind)); }

std::string Synopsis(const Operation& op) {
  std::string line = op.name;
  // Output arguments are left out because a script does not write them: inputs a and c around an
  // output b give the name, then "a c".
  for (int i = 0; i < op.ArgCount(); ++i)
    if (!IsOutput(op.args[i].kind)) line += std::string(" ") + op.args[i].name;
  return line;
}

std::string OperationHelp(const Operation& op) {
  const std::string where = op.HasSlot() ? "slot " + std::to_string(op.slot) : "image offset 0";
  std::string s = std::string(op.name) + ", " + where + ": " + op.text.summary + "\n\n";
  s += "  " + Synopsis(op) + "\n\n";
  if (op.ArgCount() > 0) {
    size_t width = 0;
    // The longest name sets the column: with names of 1 and 4 characters, width is 4, the padding
    // 5 and 2 spaces, and both kinds start at column 8, as does the script line under each.
    for (int i = 0; i < op.ArgCount(); ++i) width = std::max(width, std::string_view(op.args[i].name).size());
    s += "arguments, in the order the host pushes them:\n";
    for (int i = 0; i < op.ArgCount(); ++i) {
      const ArgSpec& a = op.args[i];
      s += "  " + std::string(a.name) + std::string(width - std::string_view(a.name).size() + 2, ' ') +
           std::string(ArgKindName(a.kind)) + ": " + a.meaning + "\n";
      s += "  " + std::string(width + 2, ' ') + "in a script: " + ScriptForm(a.kind) + "\n";
    }
    s += "\n";
  }
  s += "removes " + std::to_string(op.bytes) + " bytes from the host's stack; returns " + ResultName(op.result);
  // An empty result text ends the line right after the result's name; the pointer itself must not
  // be null, as it is read here.
  s += *op.text.result ? std::string(": ") + op.text.result + "\n" : "\n";
  s += std::string("example: ") + op.text.example + "\n";
  s += std::string("sends:   ") + op.text.sends + "\n";
  return s;
}

std::string ReferencePage() {
  std::string s =
      "# Operations\n\n"
      "Every operation of the driver, by slot, and the handshake, as `vidi help\n"
      "OPERATION` tells them.\n"
      "This page is written from the operation table (`make reference`); a test\n"
      "keeps it in step.\n\n"
      "Arguments are listed in the order the host pushes them, which is the order a\n"
      "script writes them in. The examples run after\n"
      "`OpenDisplay 1`, `SetClipWindow 0 0 1023 1023`, `SetOrigin 0 0`.\n\n"
      "| slot | operation | script line |\n|---|---|---|\n";
  // The links work only while the section headings below consist of the bare name, since Anchor
  // derives the target from that alone.
  for (const Operation& op : HostCalls())
    s += "| " + (op.HasSlot() ? std::to_string(op.slot) : std::string("-")) + " | [" + op.name + "](#" +
         Anchor(op.name) + ") | `" + Synopsis(op) + "` |\n";
  s += "\n## Argument kinds\n\nHow a script writes an argument of each kind ([script.md](script.md)):\n\n"
       "| kind | in a script |\n|---|---|\n";
  for (const HostArgKind& kind : kHostArgKinds)
    if (kind.kind != Arg::None) s += "| " + std::string(ArgKindName(kind.kind)) + " | " + Cell(ScriptForm(kind)) + " |\n";
  for (const Operation& op : HostCalls()) {
    s += std::string("\n## ") + op.name + "\n\n" + op.text.summary + "\n\n```\n" + Synopsis(op) + "\n```\n\n";
    if (op.ArgCount() > 0) {
      s += "| argument | kind | meaning |\n|---|---|---|\n";
      for (int i = 0; i < op.ArgCount(); ++i) {
        const ArgSpec& a = op.args[i];
        s += "| `" + std::string(a.name) + "` | " + std::string(ArgKindName(a.kind)) + " | " + Cell(a.meaning) + " |\n";
      }
      s += "\n";
    }
    s += (op.HasSlot() ? "Slot " + std::to_string(op.slot) : std::string("Image offset 0, no slot")) + "; removes " + std::to_string(op.bytes) + " bytes; returns " +
         ResultName(op.result) + (*op.text.result ? std::string(": ") + op.text.result : std::string()) + ".\n\n";
    s += std::string("Example: `") + op.text.example + "`\n\nSends: " + op.text.sends + "\n";
  }
  return s;
}

}  // namespace vidi
