// Arbitrary port traffic against the emulated board: it must never crash,
// read or write outside its framebuffer, or lose track of its own state.
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vidi::fuzz::FuzzInput in(data, size);
  static vidi::Board* const board = [] {
    auto* b = new vidi::Board;
    b->SetCommandObserver([](const std::vector<uint16_t>& words) {
      if (words.empty()) std::abort();
    });
    return b;
  }();
  board->PowerOn();
  if (in.U8() & 1) board->SetBusyPolls(in.U8() % 4);
  while (!in.Empty()) {
    const uint8_t op = in.U8();
    const uint16_t offset = (op >> 1) & 3;  // the three ports, and one that is none of them
    if (op & 1) {
      board->Write(offset, in.U8());
    } else {
      (void)board->Read(offset);
    }
    if ((op & 0xF0) == 0xF0) {
      // A whole word at once, as the driver sends it, to reach deep commands quickly.
      board->Write(vidi::kDataLowOffset, in.U8());
      board->Write(vidi::kDataHighOffset, in.U8() & 0x1F);
    }
    if ((op & 0xF0) == 0xE0) {
      // A few words in one call, as the bus hands a command's words to the board.
      uint16_t words[18];
      const size_t n = in.U8() % (sizeof words / sizeof words[0] + 1);
      for (size_t i = 0; i < n; ++i) words[i] = i == 0 ? in.U8() & 0x1F : in.U16();
      if (board->TakeWordsAtOnce(words, n) > n) std::abort();
    }
  }
  if (board->DecoderIdle() && !board->PartialCommand().empty()) std::abort();
  for (int x = 0; x < 1024; x += 97) (void)board->ScreenPixel(x, 1023 - x);
  return 0;
}
