// Writes the DOS image's OperationTable and entry stubs as nasm source, from the
// one operation table: a stub per slot (and one for DriverEntry) that pushes its
// slot, calls the common thunk and returns with RETF and the operation's bytes.
// With --replay it writes instead what REPLAY.COM checks each record against:
// every slot's argument words, and which of them are far pointers' segments.
//
//   make_entries OUTPUT.asm
//   make_entries --replay OUTPUT.inc
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "driver/operation_table.h"

namespace {

void Stub(std::ostream& out, const std::string& name, unsigned slot, unsigned bytes) {
  out << "op_" << name << ":\n"
      << "        push    word " << slot << "\n"
      << "        call    vidi_thunk\n"
      << "        retf    " << bytes << "\n";
}

// REPLAY.COM's table of the slots' words: for slot S, slot_words[S] is the
// number of words the operation removes, and bit i of slot_pointers[S] is set
// when its word i, in push order, is the segment of a far pointer.
void ReplayTable(std::ostream& out) {
  out << "; The slots' argument words and the segment words of their far pointers (bit i:\n"
         "; word i in push order), written by make_entries from the operation table. Do not edit.\n"
         "slot_words:\n";
  for (const vidi::Operation& op : vidi::Operations())
    out << "        db      " << op.bytes / 2 << "    ; " << int{op.slot} << " " << op.name << "\n";
  out << "        align   2\nslot_pointers:\n";
  for (const vidi::Operation& op : vidi::Operations()) {
    unsigned mask = 0, word = 0;
    for (int a = 0; a < op.ArgCount(); ++a) {
      if (vidi::IsPointer(op.args[a].kind)) mask |= 1u << word;
      word += static_cast<unsigned>(vidi::ArgWords(op.args[a].kind));
    }
    out << "        dw      0x" << std::hex << mask << std::dec << "    ; " << int{op.slot} << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool replay = argc == 3 && std::string(argv[1]) == "--replay";
  if (argc != 2 && !replay) {
    std::cerr << "usage: make_entries OUTPUT.asm | make_entries --replay OUTPUT.inc\n";
    return 2;
  }
  std::ofstream out(argv[argc - 1]);
  if (replay) {
    ReplayTable(out);
    out.close();
    if (!out) {
      std::perror(argv[argc - 1]);
      return 1;
    }
    return 0;
  }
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
  Stub(out, "DriverEntry", vidi::kDriverEntryMark, vidi::kDriverEntryBytes);
  for (const vidi::Operation& op : Operations()) Stub(out, op.name, op.slot, op.bytes);
  out.close();
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
