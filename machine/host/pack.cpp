/*
 * Stores host calls in a binary pack, replays a pack on a Machine and renders the results as text
 * lines. PackWriter lays out each record as a fixed part, its tables and then its data bytes;
 * PackReader reads them in that order and checks them before the call is placed. ReplayOnMachine
 * passes each record to Machine::Invoke and writes a results stream: a load record, one record for
 * each completed call and an end record. Those call records do not say which operation ran, so
 * DescribeResults walks the pack beside them and takes names and output layouts from there.
 */
#include "host/pack.h"

#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

#include "driver/bytes.h"
#include "driver/image.h"
#include "host/arg_kinds.h"
#include "host/host_call.h"

namespace vidi {
namespace {

void Put8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
void Emit(std::ostream& out, const std::vector<uint8_t>& bytes) {
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Judges by the byte count, not the stream's state, so a read of zero bytes succeeds even at the
// end of the stream.
bool ReadExactly(std::istream& in, void* to, size_t n) {
  in.read(static_cast<char*>(to), static_cast<std::streamsize>(n));
  return static_cast<size_t>(in.gcount()) == n;
}

PackOutput OutputOf(Arg kind) {
  switch (kind) {
    case Arg::SegmentOut: return PackOutput::Segment;
    case Arg::WordOut: return PackOutput::Word;
    case Arg::ByteOut: return PackOutput::Byte;
    case Arg::RasterOut: return PackOutput::RasterRecord;
    default: return PackOutput::HostBlock;
  }
}

// PackReader::Next casts the code straight back to Result, so these numbers must equal the
// enumerators' values.
uint8_t ResultCode(Result r) {
  switch (r) {
    case Result::None: return 0;
    case Result::Word: return 1;
    case Result::Byte: return 2;
    case Result::Far: return 3;
  }
  return 0;
}

std::string Hex(unsigned v, int digits = 4) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

std::string RecordName(uint32_t index) { return "record " + std::to_string(index); }

// Bit i set when word i of the call, in push order, is a far pointer's segment.
uint16_t PointerWords(const Operation& op) {
  // The bit goes on the first of a pointer's words, as the segment is pushed before the offset.
  // One single-word argument followed by one far pointer gives 0b010.
  uint16_t bits = 0;
  int word = 0;
  for (int a = 0; a < op.ArgCount(); ++a) {
    if (IsPointer(op.args[a].kind)) bits = static_cast<uint16_t>(bits | 1u << word);
    word += ArgWords(op.args[a].kind);
  }
  return bits;
}

}  // namespace

// The table is indexed without a check, so `call` must be the handshake's code or below
// kSlotCount; PackReader::Next rejects anything else.
const Operation& PackRecord::Op() const {
  return call == kPackHandshake ? DriverEntryOperation() : Operations()[call];
}

// The placed call points into this record's `bytes`, so it must be used before the record is
// changed, read into again or destroyed. hostBlock is not set here: a handshake's magic already
// travels as an ordinary data block.
PlacedCall PackRecord::Placed() const {
  PlacedCall p;
  p.op = &Op();
  for (uint16_t w : words) p.words.push_back(w);
  p.segmentWords = segmentWords;
  size_t from = 0;
  for (const Data& d : data) {
    p.data.push_back({d.offset, d.bytes, bytes.data() + from});
    from += d.bytes;
  }
  for (const Output& o : outputs) p.outputs.push_back({o.offset, o.bytes, o.zeroFirst, Arg::None, 0});
  return p;
}

// ---------------------------------------------------------------- writer

PackWriter::PackWriter(std::ostream& out, uint32_t records) : out_(out) {
  // The header is the 8 magic bytes, the version at offset 8, a zero word at 10 and the record
  // count at 12. The count goes out before any record, so the caller must know it in advance and
  // then write exactly that many: the reader rejects a shortfall and also any bytes beyond.
  std::vector<uint8_t> header(kPackMagic, kPackMagic + sizeof kPackMagic);
  Append16(header, kPackVersion);
  Append16(header, 0);
  Append32(header, records);
  Emit(out_, header);
}

void PackWriter::Handshake(uint16_t magic) { Write(PlaceHandshake(magic), 0); }

void PackWriter::Write(const ScriptCall& call) { Write(Place(*call.op, call.args), static_cast<uint32_t>(call.line)); }

// The fixed part takes 12 bytes, each word 2, each data entry 4 and each output entry 4; the data
// bytes follow. A record with two words, one two-byte data block and one output is thus 12 + 4 + 4
// + 4 + 2 = 26 bytes. PackReader::Next relies on this exact order.
void PackWriter::Write(const PlacedCall& p, uint32_t line) {
  const size_t dataCount = p.data.size() + (p.hostBlock ? 1 : 0);
  std::vector<uint8_t>& r = record_;
  r.clear();
  Append16(r, p.op->HasSlot() ? p.op->slot : kPackHandshake);
  Append32(r, line);
  Put8(r, static_cast<uint8_t>(p.words.size()));
  Put8(r, static_cast<uint8_t>(dataCount));
  Put8(r, static_cast<uint8_t>(p.outputs.size()));
  Put8(r, ResultCode(p.op->result));
  Append16(r, p.segmentWords);
  for (uint16_t w : p.words) Append16(r, w);
  for (const PlacedCall::Data& data : p.data) {
    Append16(r, data.offset);
    Append16(r, static_cast<uint16_t>(data.size));
  }
  // This entry comes last in the data table, so the magic itself must be the last of the data
  // bytes below.
  if (p.hostBlock) {  // the magic is data like any other: two bytes in the HostBlock
    Append16(r, kHostBlockOffset + kHostBlockMagic);
    Append16(r, 2);
  }
  for (const PlacedCall::Output& out : p.outputs) {
    Append16(r, out.offset);
    Put8(r, out.bytes);
    // The output's kind and the zero-first flag share one byte; the reader masks the flag off
    // before it checks the kind.
    Put8(r, static_cast<uint8_t>(static_cast<uint8_t>(OutputOf(out.kind)) | (out.zeroFirst ? kPackZeroFirst : 0)));
  }
  for (const PlacedCall::Data& data : p.data) r.insert(r.end(), data.bytes, data.bytes + data.size);
  if (p.hostBlock) Append16(r, p.magic);
  Emit(out_, r);
  ++written_;
}

// A stream's error state stays set, so one check after the last record covers all earlier writes.
bool PackWriter::Failed() const { return !out_.good(); }

// ---------------------------------------------------------------- reader

bool PackReader::Fail(const std::string& why) {
  error_ = why;
  return false;
}

// Must succeed before Next is called, as it sets the number of records Next expects. The word at
// offset 10 is not examined.
bool PackReader::Start() {
  uint8_t h[kPackHeaderBytes];
  if (!ReadExactly(in_, h, sizeof h) || std::memcmp(h, kPackMagic, sizeof kPackMagic) != 0)
    return Fail("not a pack: it does not start with VIDIPACK");
  if (Load16(h + 8) != kPackVersion)
    return Fail("a pack of version " + std::to_string(Load16(h + 8)) + "; this reads version " +
                std::to_string(kPackVersion));
  records_ = Load32(h + 12);
  return true;
}

// False means either the proper end of the pack or a bad record; the caller tells them apart by
// whether Error() is empty. After a failure `r` may be partly filled.
bool PackReader::Next(PackRecord& r) {
  if (read_ == records_) {
    char extra;
    if (in_.read(&extra, 1).gcount() != 0) return Fail("bad pack: bytes follow the last record");
    return false;
  }
  // Counted before the record is read, so messages number records from 1.
  const std::string name = RecordName(++read_);
  const std::string cut = "bad pack: " + name + " is cut short";
  uint8_t f[kPackRecordFixedBytes];
  if (!ReadExactly(in_, f, sizeof f)) return Fail(cut);
  r.call = Load16(f);
  r.line = Load32(f + 2);
  const size_t words = f[6], data = f[7], outputs = f[8];
  const uint8_t result = f[9];
  r.segmentWords = Load16(f + 10);
  if (r.call != kPackHandshake && r.call >= kSlotCount)
    return Fail("bad pack: " + name + " calls slot " + std::to_string(r.call) + ", which does not exist");
  // Checked before anything is sized from these counts, so a damaged pack cannot ask for more than
  // a call's limits.
  if (words > kPackMaxWords || data > kPackMaxData || outputs > kPackMaxOutputs || result > 3)
    return Fail("bad pack: " + name + " has more words, data blocks or outputs than a call can have");
  // With three words a mask of 0b1000 leaves 1 after the shift and is refused. From 16 words on,
  // each bit has its word and there is nothing to test.
  if (words < 16 && (r.segmentWords >> words) != 0)
    return Fail("bad pack: " + name + " marks a segment word it does not have");
  if (r.call == kPackHandshake) {
    if (words != 2)
      return Fail("bad pack: " + name + " is a handshake without the HostBlock's far pointer (two words)");
    // Calls go through the table a handshake hands out, so the first record of a pack has to be
    // one.
    handshakes_ = true;
  } else if (!handshakes_) {
    return Fail("bad pack: " + name + " calls slot " + std::to_string(r.call) + " before any handshake");
  }
  r.result = static_cast<Result>(result);
  std::vector<uint8_t> tables(2 * words + 4 * data + 4 * outputs);
  if (!ReadExactly(in_, tables.data(), tables.size())) return Fail(cut);
  const uint8_t* p = tables.data();
  r.words.clear();
  for (size_t w = 0; w < words; ++w, p += 2) r.words.push_back(Load16(p));
  r.data.clear();
  size_t total = 0;
  for (size_t d = 0; d < data; ++d, p += 4) {
    const PackRecord::Data block{Load16(p), Load16(p + 2)};
    // The sum is made in size_t so that it cannot wrap at 16 bits: two bytes at 0xFFFE end at
    // 0x10000 and pass, two at 0xFFFF are refused.
    if (block.offset + size_t{block.bytes} > 0x10000)
      return Fail("bad pack: " + name + " reaches past the end of the work segment");
    total += block.bytes;
    r.data.push_back(block);
  }
  if (total > kPackMaxDataBytes) return Fail("bad pack: " + name + " has more data than a call can have");
  r.outputs.clear();
  size_t kept = 0;
  for (size_t o = 0; o < outputs; ++o, p += 4) {
    const uint8_t kind = p[3] & ~kPackZeroFirst;
    if (kind < 1 || kind > 5)
      return Fail("bad pack: " + name + " has an output of unknown kind");
    const PackRecord::Output out{Load16(p), p[2], static_cast<PackOutput>(kind), (p[3] & kPackZeroFirst) != 0};
    if (out.offset + size_t{out.bytes} > 0x10000)
      return Fail("bad pack: " + name + " reaches past the end of the work segment");
    kept += out.bytes;
    r.outputs.push_back(out);
  }
  if (kept > kPackMaxOutputBytes) return Fail("bad pack: " + name + " has more output bytes than a call can have");
  // The driver reads its own words from the last ones pushed; the segment word
  // of each of its far pointers must be marked and be 0, so that every far
  // pointer it is handed lies in the work segment (REPLAY adds its segment).
  const Operation& op = r.Op();
  // An operation's `bytes` is the size of its arguments, two for each word. A call may push more
  // words than that; the surplus comes first.
  const size_t taken = op.bytes / 2u;
  if (words < taken)
    return Fail("bad pack: " + name + " has fewer words than slot " + std::to_string(r.call) + " takes");
  // Moves the operation's pointer bits up past the surplus words. An operation taking one far
  // pointer has 0b01; called with three words, one of them surplus, it becomes 0b10, which marks
  // words[1].
  const uint32_t pointers = static_cast<uint32_t>(PointerWords(op)) << (words - taken);
  for (size_t w = 0; w < words; ++w)
    if ((pointers >> w & 1) && (!(r.segmentWords >> w & 1) || r.words[w] != 0))
      return Fail("bad pack: " + name + " hands the driver a far pointer outside the work segment");
  // Sized only after the total has passed its limit; the blocks' bytes lie end to end in table
  // order, as Placed expects.
  r.bytes.resize(total);
  if (!ReadExactly(in_, r.bytes.data(), total)) return Fail(cut);
  return true;
}

// ---------------------------------------------------------------- results

ResultsWriter::ResultsWriter(std::ostream& out) : out_(out) {
  std::vector<uint8_t> header(kResultsMagic, kResultsMagic + sizeof kResultsMagic);
  Append16(header, kResultsVersion);
  Append16(header, 0);
  Emit(out_, header);
}

// Eight bytes: the tag, a zero and three words. ReadResults skips the zero, so the words start at
// offset 1 of what it reads after the tag.
void ResultsWriter::Loaded(uint16_t loadSegment, uint16_t workSegment, uint16_t freeTop) {
  std::vector<uint8_t> r;
  Put8(r, kResultsLoaded);
  Put8(r, 0);
  Append16(r, loadSegment);
  Append16(r, workSegment);
  Append16(r, freeTop);
  Emit(out_, r);
}

// The size of the outputs has a single byte, so a call can keep at most 255 of them;
// kPackMaxOutputBytes must stay within that.
void ResultsWriter::Call(uint16_t ax, uint16_t dx, const std::vector<uint8_t>& outputs) {
  std::vector<uint8_t> r;
  Put8(r, kResultsCall);
  Put8(r, static_cast<uint8_t>(outputs.size()));
  Append16(r, ax);
  Append16(r, dx);
  r.insert(r.end(), outputs.begin(), outputs.end());
  Emit(out_, r);
}

void ResultsWriter::End(ReplayStatus status, uint32_t callsDone, const std::string& message) {
  std::vector<uint8_t> r;
  Put8(r, kResultsEnd);
  Put8(r, static_cast<uint8_t>(status));
  Append32(r, callsDone);
  Append16(r, static_cast<uint16_t>(message.size()));
  r.insert(r.end(), message.begin(), message.end());
  Emit(out_, r);
  // Nothing may follow this record, so the stream is flushed here.
  out_.flush();
}

// A stream that stops between two records is accepted with `ended` left false, which marks a
// replay that broke off. A record cut in the middle, or anything after the end record, is an
// error; what was read before it stays in `results`.
bool ReadResults(std::istream& in, ReplayResults& results, std::string* error) {
  results = ReplayResults{};
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  uint8_t h[12];
  if (!ReadExactly(in, h, sizeof h) || std::memcmp(h, kResultsMagic, sizeof kResultsMagic) != 0)
    return fail("not a results file: it does not start with VIDIRSLT");
  if (Load16(h + 8) != kResultsVersion) return fail("results of version " + std::to_string(Load16(h + 8)));
  uint8_t tag;
  while (ReadExactly(in, &tag, 1)) {
    if (results.ended) return fail("results go on after their end record");
    uint8_t b[7];
    if (tag == kResultsLoaded) {
      if (!ReadExactly(in, b, 7)) return fail("the results' load record is cut short");
      results.loaded = true;
      results.loadSegment = Load16(b + 1);
      results.workSegment = Load16(b + 3);
      results.freeTop = Load16(b + 5);
    } else if (tag == kResultsCall) {
      const std::string cut = "call result " + std::to_string(results.calls.size() + 1) + " is cut short";
      if (!ReadExactly(in, b, 5)) return fail(cut);
      // b[0] is the number of output bytes: it sizes the vector that the next read fills.
      ReplayResults::Call c{Load16(b + 1), Load16(b + 3), std::vector<uint8_t>(b[0])};
      if (!ReadExactly(in, c.outputs.data(), c.outputs.size())) return fail(cut);
      results.calls.push_back(std::move(c));
    } else if (tag == kResultsEnd) {
      if (!ReadExactly(in, b, 7)) return fail("the results' end record is cut short");
      results.ended = true;
      results.status = static_cast<ReplayStatus>(b[0]);
      results.callsDone = Load32(b + 1);
      results.message.resize(Load16(b + 5));
      if (!ReadExactly(in, results.message.data(), results.message.size()))
        return fail("the results' end record is cut short");
    } else {
      return fail("an unknown record in the results: tag " + std::to_string(tag));
    }
  }
  return true;
}

// ---------------------------------------------------------------- the reference

namespace {

// One past the end of the largest free block, the first of that size, as
// REPLAY.COM finds it: DOS names the largest size, and a request of exactly
// that size gets the first block that has it (free neighbours merged).
uint16_t FreeTop(const EmulatedDos& dos) {
  // Relies on Blocks() listing the arena in address order. Free blocks of 0x100 paragraphs at
  // 0x2000 and 0x50 at 0x2101 form one run of 0x100 + 1 + 0x50 = 0x151, so the top is 0x2151. With
  // nothing free the result is 0.
  uint32_t bestStart = 0, bestSize = 0, runStart = 0, runSize = 0;
  bool inRun = false;
  for (const DosBlock& b : dos.Blocks()) {
    // In a DOS memory control block, owner 0 marks a free block.
    if (b.owner != 0) {
      inRun = false;
      continue;
    }
    if (!inRun) {
      runStart = b.segment;
      runSize = b.paragraphs;
      inRun = true;
    } else {
      runSize += 1u + b.paragraphs;  // the neighbour's MCB joins the block
    }
    // Tested after each block joins the run, so the last run needs no step after the loop. The
    // strict comparison keeps the first of several runs of equal size.
    if (runSize > bestSize) {
      bestSize = runSize;
      bestStart = runStart;
    }
  }
  return static_cast<uint16_t>(bestStart + bestSize);
}

}  // namespace

ReplayStatus ReplayOnMachine(Machine& machine, std::istream& packStream, std::ostream& resultsStream) {
  ResultsWriter results(resultsStream);
  PackReader pack(packStream);
  uint32_t done = 0;
  // The returns below go through this, so the results get their one end record with the count of
  // calls completed so far. `done` is captured by reference for that reason.
  auto end = [&](ReplayStatus status, const std::string& message) {
    results.End(status, done, message);
    return status;
  };
  if (!pack.Start()) return end(ReplayStatus::BadPack, pack.Error());

  const HostMemory& m = machine.memory();
  const uint16_t seg = machine.hostSegment();
  // Measured before the first call, so that memory the calls allocate cannot shift the reference
  // point DescribeResults counts from.
  results.Loaded(machine.imageSegment(), seg, FreeTop(machine.dos()));
  PackRecord r;
  while (pack.Next(r)) {
    // Named as REPLAY.COM names it, which knows slots, not names.
    const std::string name = RecordName(done + 1) + " (script line " + std::to_string(r.line) + ", " +
                             (r.call == kPackHandshake ? std::string("DriverEntry")
                                                       : "slot " + std::to_string(r.call)) + ")";
    // The placed call borrows r's bytes, which stay unchanged until the next pack.Next.
    const CallResult result = machine.Invoke(r.Placed());
    // REPLAY.COM cannot see the controller: a command left unfinished is no failure of its.
    switch (result.fault) {
      case CallFault::None:
      case CallFault::DecoderBusy: break;
      case CallFault::GaveUp:
      case CallFault::CpuFault: return end(ReplayStatus::CallFailed, name + ": " + result.detail);
      case CallFault::NoCode:
        return end(ReplayStatus::CallFailed, name + ": no driver code at " + FormatFar(result.target));
      case CallFault::StackMismatch: return end(ReplayStatus::CallFailed, name + ": " + FaultText(result));
    }
    if (r.call == kPackHandshake) {
      // The table the handshake handed out, through the HostBlock it was given.
      const FarPtr table = machine.OperationTable();
      if (table.segment != machine.imageSegment())
        return end(ReplayStatus::CallFailed, name + ": the handshake handed out an OperationTable at " +
                                                 FormatFar(table) + ", outside the driver");
    }
    std::vector<uint8_t> kept;
    // The outputs are read back in the pack's order with nothing between them. Next has checked
    // that each ends within the segment, so the offset cannot wrap.
    for (const PackRecord::Output& o : r.outputs)
      for (uint16_t k = 0; k < o.bytes; ++k) kept.push_back(m.Read8(FarPtr{seg, static_cast<uint16_t>(o.offset + k)}));
    results.Call(result.regs.ax, result.regs.dx, kept);
    // Counted only once its result is written, so a call that fails is named as record done + 1
    // and is not among the calls done.
    ++done;
  }
  // Next returns false for a bad record as well as at the end; only the error text tells which.
  if (!pack.Error().empty()) return end(ReplayStatus::BadPack, pack.Error());
  return end(ReplayStatus::Done, "");
}

// ---------------------------------------------------------------- comparing

bool DescribeResults(std::istream& packStream, const ReplayResults& results, std::vector<std::string>& lines,
                     std::string* error) {
  lines.clear();
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // Writes a segment relative to the driver or to the free top, so that replays loaded at
  // different addresses give the same text. With the driver at 0x1234, segment 0x1240 becomes
  // "driver+000C"; with the top at 0x9FFF, 0x9F00 becomes "top-00FF". The driver's range is tested
  // first, since a segment in it may also lie below the top.
  auto segment = [&](uint16_t s) {
    if (s == 0) return std::string("0000");
    if (s >= results.loadSegment && s - results.loadSegment < 0x1000)
      return "driver+" + Hex(static_cast<uint16_t>(s - results.loadSegment));
    if (s <= results.freeTop) return "top-" + Hex(static_cast<uint16_t>(results.freeTop - s));
    return "top+" + Hex(static_cast<uint16_t>(s - results.freeTop));
  };
  PackReader pack(packStream);
  if (!pack.Start()) return fail(pack.Error());
  // Without the load record there is no load segment or free top to count segments from.
  if (!results.calls.empty() && !results.loaded) return fail("results of calls without a load record");
  PackRecord r;
  // Runs over the results, not the pack: a replay that stopped early has fewer results than the
  // pack has records, and that is no error.
  for (size_t i = 0; i < results.calls.size(); ++i) {
    if (!pack.Next(r)) return fail("more call results than the pack has records");
    const ReplayResults::Call& c = results.calls[i];
    const Operation& op = r.Op();
    // A far result returns its segment in DX, so only then is DX written relative to the load
    // address.
    std::string line = "#" + std::to_string(i + 1) + " line " + std::to_string(r.line) + " " + op.name +
                       " ax=" + Hex(c.ax) + " dx=" + (r.result == Result::Far ? segment(c.dx) : Hex(c.dx));
    // The output arguments in the table's order, which is the pack's.
    std::vector<const char*> names;
    for (int a = 0; a < op.ArgCount(); ++a)
      if (IsOutput(op.args[a].kind) || op.args[a].kind == Arg::HostBlock) names.push_back(op.args[a].name);
    // Position in the call's kept bytes, which hold the outputs end to end; the sizes in the
    // pack's record divide them up.
    size_t at = 0;
    for (size_t o = 0; o < r.outputs.size(); ++o) {
      const PackRecord::Output& out = r.outputs[o];
      if (at + out.bytes > c.outputs.size()) return fail("call result " + std::to_string(i + 1) + " is too short");
      const uint8_t* b = c.outputs.data() + at;
      at += out.bytes;
      const std::string key = " " + std::string(o < names.size() ? names[o] : "output");
      // A pack may give an output fewer bytes than its kind needs; a word that does not fit reads
      // as 0.
      auto word = [&](size_t k) { return k + 2 <= out.bytes ? Load16(b + k) : uint16_t{0}; };
      switch (out.kind) {
        case PackOutput::Segment: line += key + "=" + segment(word(0)); break;
        case PackOutput::Word: line += key + "=" + Hex(word(0)); break;
        case PackOutput::Byte: line += key + "=" + Hex(out.bytes ? b[0] : 0, 2); break;
        case PackOutput::RasterRecord:
          // The record holds the band's offset at 0, its segment at 2 and the bytes in a row at 4.
          line += key + ".band=" + segment(word(2)) + ":" + Hex(word(0)) + key + ".rowBytes=" + Hex(word(4));
          break;
        case PackOutput::HostBlock:
          line += " driverCode=" + Hex(word(kHostBlockDriverCode)) + " operations=" +
                  segment(word(kHostBlockOperations + 2)) + ":" + Hex(word(kHostBlockOperations)) +
                  " magic=" + Hex(word(kHostBlockMagic)) + " colourCount=" + Hex(word(kHostBlockColourCount));
          break;
      }
    }
    // Bytes left over mean that these results do not belong to this record of the pack.
    if (at != c.outputs.size()) return fail("call result " + std::to_string(i + 1) + " does not fit its record");
    lines.push_back(std::move(line));
  }
  if (results.ended)
    lines.push_back("end status=" + std::to_string(static_cast<unsigned>(results.status)) + " calls=" +
                    std::to_string(results.callsDone) + " message=\"" + results.message + "\"");
  else
    lines.push_back("no end record: the replay did not finish");
  return true;
}

}  // namespace vidi
