// Writes the DOS image's OperationTable and entry stubs as nasm source, from the
// one operation table: a stub per slot (and one for DriverEntry) that pushes its
// slot, calls the common thunk and returns with RETF and the operation's bytes.
//
//   make_entries OUTPUT.asm
#include <cstdio>
#include <fstream>
#include <iostream>

#include "driver/operation_table.h"

namespace {

constexpr unsigned kDriverEntryMark = 0xFFFF;  // the thunk's slot word for DriverEntry

void Stub(std::ostream& out, const std::string& name, unsigned slot, unsigned bytes) {
  out << "op_" << name << ":\n"
      << "        push    word " << slot << "\n"
      << "        call    vidi_thunk\n"
      << "        retf    " << bytes << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_entries OUTPUT.asm\n";
    return 2;
  }
  std::ofstream out(argv[1]);
  using vidi::Operations;
  out << "; The OperationTable and the entry stubs, written by make_entries from the\n"
         "; operation table. Do not edit.\n"
         "        bits    16\n"
         "        extern  vidi_thunk\n"
         "        global  vidi_operation_table\n"
         "        global  op_DriverEntry\n"
         "\n"
         "        section .optable progbits alloc noexec nowrite align=2\n"
         "vidi_operation_table:\n";
  for (const vidi::Operation& op : Operations())
    out << "        dw      op_" << op.name << "    ; " << int{op.slot} << "\n";
  out << "\n        section .stubs progbits alloc exec nowrite align=1\n";
  Stub(out, "DriverEntry", kDriverEntryMark, vidi::kDriverEntryBytes);
  for (const vidi::Operation& op : Operations()) Stub(out, op.name, op.slot, op.bytes);
  out.close();
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
