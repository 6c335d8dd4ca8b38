// Writes vidi.h, the host kit's header of the driver's 52 operations, from the
// one operation table: each operation as a C function in its calling form
// (slot, arguments in push order, bytes removed, result), which logs the call
// as a script line while the kit's log is open, and far-calls the slot.
//
//   make_host_header OUTPUT.h
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <stdexcept>
#include <string_view>

#include "driver/operation_table.h"

namespace {

using vidi::Arg;
using vidi::Operation;
using vidi::Result;

std::string CType(Arg a) {
  switch (a) {
    case Arg::Signed: return "int16_t";
    case Arg::Byte: return "uint8_t";
    case Arg::Unsigned:
    case Arg::Ignored: return "uint16_t";
    default: return "vidi_far";
  }
}

std::string ResultType(Result r) {
  switch (r) {
    case Result::Word: return "uint16_t";
    case Result::Byte: return "uint8_t";
    case Result::Far: return "vidi_far";
    case Result::None: break;
  }
  return "void";
}

// The name of op's argument `name`, which a pointer's length is worked out from.
std::string Named(const Operation& op, std::string_view name) {
  for (int i = 0; i < op.ArgCount(); ++i)
    if (name == op.args[i].name) return name.data();
  throw std::runtime_error(std::string(op.name) + " has no argument " + std::string(name));
}

// The call that logs argument i as a script writes it; "" for an output.
std::string LogCall(const Operation& op, int i) {
  const vidi::ArgSpec& a = op.args[i];
  const std::string n = a.name;
  switch (a.kind) {
    case Arg::Signed: return "vidi_log_signed(" + n + ")";
    case Arg::Unsigned:
    case Arg::Ignored:
    case Arg::Byte: return "vidi_log_unsigned(" + n + ")";
    case Arg::CountedText: return "vidi_log_bytes(" + n + ", vidi_counted_text_bytes(" + n + "))";
    case Arg::Text: return "vidi_log_bytes(" + n + ", vidi_text_bytes(" + n + "))";
    case Arg::DotList: return "vidi_log_bytes(" + n + ", vidi_dot_list_bytes(" + Named(op, "count") + "))";
    case Arg::Bitmap:
      return "vidi_log_bytes(" + n + ", vidi_bitmap_bytes(" + Named(op, "rows") + ", " + Named(op, "rowBytes") +
             ", " + Named(op, "widthMinus1") + ", " + Named(op, "heightMinus1") + ", " +
             Named(op, "orientation") + "))";
    default: return "";  // written by the operation: a script leaves it out
  }
}

// A comment's text, kept from closing the comment.
std::string Commented(std::string text) {
  for (size_t at; (at = text.find("*/")) != std::string::npos;) text.replace(at, 2, "* /");
  return text;
}

void Write(std::ostream& out, const Operation& op) {
  const int n = op.ArgCount();
  out << "\n/* " << op.name << ": slot " << int{op.slot} << ", removes " << int{op.bytes} << " bytes.\n"
      << " * " << Commented(op.text.summary) << "\n";
  for (int i = 0; i < n; ++i) {
    // The table's words for a script, where vidi provides the outputs; here the host does.
    std::string meaning = op.args[i].meaning;
    const std::string supplied = "output (vidi supplies it): ";
    if (meaning.rfind(supplied, 0) == 0) meaning = "written by the driver, the host provides it: " + meaning.substr(supplied.size());
    out << " *   " << op.args[i].name << " (" << vidi::ArgKindName(op.args[i].kind) << "): " << Commented(meaning)
        << "\n";
  }
  if (op.result != Result::None) out << " * Result: " << Commented(op.text.result) << "\n";
  out << " */\n"
      << "#define VIDI_SLOT_" << op.name << " " << int{op.slot} << "\n"
      << "#define VIDI_BYTES_" << op.name << " " << int{op.bytes} << "\n"
      << "static inline " << ResultType(op.result) << " vidi_" << op.name << "(";
  for (int i = 0; i < n; ++i) out << (i ? ", " : "") << CType(op.args[i].kind) << " " << op.args[i].name;
  out << (n == 0 ? "void" : "") << ") {\n";

  std::string words;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const std::string name = op.args[i].name;
    if (count) words += ", ";
    if (vidi::IsPointer(op.args[i].kind)) {
      words += name + ".segment, " + name + ".offset";  // a far pointer: its segment pushed first
      count += 2;
    } else {
      words += "(uint16_t)" + name;
      count += 1;
    }
  }
  if (count * 2 != op.bytes) throw std::runtime_error(std::string(op.name) + ": words and bytes differ");
  if (count) out << "  const uint16_t words[" << count << "] = {" << words << "};\n";
  out << "  if (vidi_logging) {\n"
      << "    vidi_log_name(\"" << op.name << "\");\n";
  for (int i = 0; i < n; ++i) {
    const std::string log = LogCall(op, i);
    if (!log.empty()) out << "    " << log << ";\n";
  }
  out << "    vidi_log_end();\n"
      << "  }\n";
  const std::string call = std::string("vidi_call(") + std::to_string(op.slot) + ", " + (count ? "words" : "0") +
                           ", " + std::to_string(count) + ")";
  switch (op.result) {
    case Result::None: out << "  " << call << ";\n"; break;
    case Result::Word: out << "  return (uint16_t)" << call << ";\n"; break;
    case Result::Byte: out << "  return (uint8_t)" << call << ";\n"; break;
    case Result::Far:
      out << "  const uint32_t r = " << call << ";\n"
          << "  const vidi_far f = {(uint16_t)r, (uint16_t)(r >> 16)};\n"
          << "  return f;\n";
      break;
  }
  out << "}\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_host_header OUTPUT.h\n";
    return 2;
  }
  std::ofstream out(argv[1]);
  try {
    out << "/* vidi.h: the VIDI display driver's 52 operations for a DOS host program,\n"
           " * written by make_host_header from the driver's operation table. Do not edit.\n"
           " *\n"
           " * Each operation is a function in its calling form: its arguments in the\n"
           " * order the host pushes them, the bytes it removes from the stack, and its\n"
           " * result. A far pointer argument is a vidi_far (vidi_far_of(&variable) for\n"
           " * the program's own); one the operation writes is the host's to provide.\n"
           " * While the log is open (vidi_log_open) each call is written as a script line.\n"
           " */\n"
           "#ifndef VIDI_H\n"
           "#define VIDI_H\n\n"
           "#include \"vidi_host.h\"\n\n"
           "#define VIDI_OPERATION_COUNT "
        << vidi::kSlotCount << "\n";
    for (const Operation& op : vidi::Operations()) Write(out, op);
    out << "\n#endif\n";
  } catch (const std::exception& e) {
    std::cerr << "make_host_header: " << e.what() << "\n";
    out.close();
    std::remove(argv[1]);
    return 1;
  }
  out.close();
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
