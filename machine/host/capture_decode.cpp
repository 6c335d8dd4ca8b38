/*
 * Turns recorded port accesses into bus words, and those words into whole commands, one input at a
 * time. WordDecoder gathers accesses in pending_ until a high byte or a control write completes a
 * word, which takes that span with it. CommandDecoder moves from Idle through Operands to BlockIn
 * or BlockOut as the command needs, and hands items to the sink during Feed. Finish has to follow
 * the last word, or a command still open goes unreported.
 */
#include "host/capture_decode.h"

#include <cstdlib>

namespace vidi {

void CaptureSpan::Extend(const CaptureSpan& later) {
  // Accesses are numbered from 1, so first == 0 marks an empty span: an empty `later` changes
  // nothing, and an empty span becomes `later` outright.
  if (later.first == 0) return;
  if (first == 0) {
    *this = later;
    return;
  }
  last = later.last;
  end = later.end;
  polls += later.polls;
}

// ---- accesses into words ---------------------------------------------------------

void WordDecoder::Take(const CaptureRecord& r, uint64_t n) {
  if (pending_.first == 0) {
    pending_.first = n;
    pending_.start = r.time;
  }
  pending_.last = n;
  pending_.end = r.time;
}

bool WordDecoder::Feed(const CaptureRecord& r, uint64_t n, BusWord& word) {
  Take(r, n);
  const auto complete = [&](BusWord::Kind kind, uint16_t value) {
    word.kind = kind;
    word.value = value;
    word.span = pending_;
    pending_ = CaptureSpan{};
    return true;
  };
  switch (r.offset) {
    case 0:
      if (r.write) {
        lowWritten_ = r.value;
      } else {
        lowRead_ = r.value;
      }
      return false;
    case 1:
      // Writing 34 to offset 0 and 12 to offset 1 (hex) sends 1234. lowWritten_ stays as it is, so
      // a lone high byte after that pairs with the same low byte.
      if (r.write) return complete(BusWord::Kind::Sent, static_cast<uint16_t>(r.value << 8 | lowWritten_));
      {
        const uint16_t value = static_cast<uint16_t>(r.value << 8 | lowRead_);
        lowRead_ = 0xFF;
        return complete(BusWord::Kind::Read, value);
      }
    default:
      if (!r.write) {
        ++pending_.polls;
        return false;
      }
      if (r.value != kResetByte) return complete(BusWord::Kind::Control, r.value);
      lowWritten_ = 0;  // the board's latch is cleared with its decoder
      return complete(BusWord::Kind::Reset, r.value);
  }
}

// ---- words into commands ---------------------------------------------------------

uint64_t BlockWords(uint16_t x1, uint16_t r1, uint16_t x2, uint16_t r2) {
  const auto extent = [](uint16_t a, uint16_t b) {
    // The corners may come in either order and both count: 10 and 5 give |5 - 10| + 1 = 6. The
    // subtraction needs 32 bits, since -32768 to 32767 takes in 65536 values.
    return static_cast<uint64_t>(std::abs(int32_t{static_cast<int16_t>(b)} - int32_t{static_cast<int16_t>(a)})) + 1;
  };
  return extent(x1, x2) * extent(r1, r2);
}

// Fills event_, not item_, so that a control byte or a stray read in the middle of a command
// leaves the words collected so far alone.
void CommandDecoder::Emit(DecodedItem::Kind kind, const BusWord& word) {
  event_.kind = kind;
  event_.value = word.value;
  event_.span = word.span;
  sink_(event_);
}

void CommandDecoder::Complete() {
  item_.kind = DecodedItem::Kind::Command;
  // The sink gets a reference to item_, whose words are cleared right after, so a sink that keeps
  // them must copy.
  sink_(item_);
  phase_ = Phase::Idle;
  item_.words.clear();  // keeps its capacity for the next command
}

void CommandDecoder::Drop(bool byReset) {
  item_.kind = DecodedItem::Kind::Dropped;
  item_.byReset = byReset;
  sink_(item_);
  phase_ = Phase::Idle;
  item_.words.clear();
}

void CommandDecoder::Start(const BusWord& word) {
  item_.words.assign(1, word.value);
  item_.span = word.span;
  if (word.value < kCommandKinds) ++byWord_[word.value];
  const BoardCommandSpec* spec = Board::FindCommand(word.value);
  if (spec == nullptr) {
    ++unknown_;
    item_.wanted = 1;
    Complete();
    return;
  }
  operands_ = static_cast<uint64_t>(spec->operands);
  item_.wanted = 1 + operands_;
  if (operands_ == 0) {
    Complete();
  } else {
    phase_ = Phase::Operands;
  }
}

WordRole CommandDecoder::Feed(const BusWord& word) {
  switch (word.kind) {
    case BusWord::Kind::Reset:
      if (phase_ != Phase::Idle) Drop(true);
      Emit(DecodedItem::Kind::Reset, word);
      return WordRole::Control;
    case BusWord::Kind::Control:
      Emit(DecodedItem::Kind::Control, word);
      return WordRole::Control;
    case BusWord::Kind::Read:
      if (phase_ != Phase::BlockOut) {
        Emit(DecodedItem::Kind::ReadNothing, word);
        return WordRole::Nothing;
      }
      item_.words.push_back(word.value);
      item_.span.Extend(word.span);
      if (item_.words.size() == item_.wanted) Complete();
      return WordRole::ReadBack;
    case BusWord::Kind::Sent:
      break;
  }
  if (phase_ == Phase::BlockOut) Drop(false);  // the host moved on before reading the whole block
  // After the drop above the phase is Idle, so the same word starts the next command.
  if (phase_ == Phase::Idle) {
    Start(word);
    return WordRole::Command;
  }
  item_.words.push_back(word.value);
  item_.span.Extend(word.span);
  if (phase_ == Phase::BlockIn) {
    if (item_.words.size() == item_.wanted) Complete();
    return WordRole::Pixel;
  }
  if (item_.words.size() == 1 + operands_) {
    const uint16_t command = item_.words[0];
    if (command == kBoardReadBlock || command == kBoardWriteBlock) {
      const std::vector<uint16_t>& w = item_.words;
      // With four operands, corners 0,0 and 1,1 give 1 + 4 + 4 = 9 words. BlockWords is at least
      // 1, so a block phase has a word to wait for.
      item_.wanted = 1 + operands_ + BlockWords(w[1], w[2], w[3], w[4]);
      phase_ = command == kBoardReadBlock ? Phase::BlockOut : Phase::BlockIn;
    } else {
      Complete();
    }
  }
  return WordRole::Operand;
}

void CommandDecoder::Finish() {
  if (phase_ == Phase::Idle) return;
  item_.kind = DecodedItem::Kind::Unfinished;
  sink_(item_);
  phase_ = Phase::Idle;
  item_.words.clear();
}

}  // namespace vidi
