// Packs: a script's calls in a flat binary form that a DOS program, REPLAY.COM
// (tools/dosbox/replay.asm), reads record by record and replays against
// VIDI.EXE under a real DOS; and the results file it writes. docs/pack.md
// describes both formats field by field.
//
// A pack record holds a call as Place lays it out (host/host_call.h): the
// argument words in push order, the data to place in the host's segment, and
// the outputs to zero before the call and keep after it. Segment words are
// relative: REPLAY adds the segment of its own 64 KiB work area, where the
// offsets are those of vidi's host program (kHostBlockOffset, kHostOutputOffset,
// kHostDataOffset).
//
// ReplayOnMachine is the reference: it runs a pack on the emulated machine
// exactly as REPLAY.COM runs it, each record through Machine::Invoke, and
// writes the results file REPLAY would write.
// DescribeResults turns a results file into lines that compare equal between
// the two, the segments DOS handed out shown relative to where each DOS put
// the driver and the top of its free memory.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "driver/operation_table.h"
#include "host/host_call.h"
#include "host/machine.h"
#include "host/script.h"

namespace vidi {

// The pack file.
constexpr char kPackMagic[8] = {'V', 'I', 'D', 'I', 'P', 'A', 'C', 'K'};
constexpr uint16_t kPackVersion = 1;
constexpr size_t kPackHeaderBytes = 16;
constexpr size_t kPackRecordFixedBytes = 12;
constexpr uint16_t kPackHandshake = 0xFFFF;  // the call field of DriverEntry, reached at image offset 0
constexpr size_t kPackMaxWords = 2 * kMaxArgs;
constexpr size_t kPackMaxData = kMaxArgs;  // the data arguments, or the HostBlock's magic
constexpr size_t kPackMaxOutputs = kMaxArgs;
constexpr size_t kPackMaxDataBytes = kMaxCallDataBytes + 2;  // a call's data, and the HostBlock's magic
constexpr size_t kPackMaxOutputBytes = 250;  // a results record holds their count in a byte
constexpr uint8_t kPackZeroFirst = 0x80;     // output kind flag: zeroed before the call

// What an output field holds, for the results' reader.
enum class PackOutput : uint8_t { Segment = 1, Word = 2, Byte = 3, RasterRecord = 4, HostBlock = 5 };

struct PackRecord {
  struct Data {
    uint16_t offset = 0;
    uint16_t bytes = 0;
    friend bool operator==(const Data&, const Data&) = default;
  };
  struct Output {
    uint16_t offset = 0;
    uint8_t bytes = 0;
    PackOutput kind = PackOutput::Word;
    bool zeroFirst = false;
    friend bool operator==(const Output&, const Output&) = default;
  };

  uint16_t call = 0;  // slot 0..51, or kPackHandshake
  uint32_t line = 0;  // in the script; 0 for the handshake vidi makes before the first line
  Result result = Result::None;
  uint16_t segmentWords = 0;  // bit i: words[i] is a segment relative to the work segment
  std::vector<uint16_t> words;
  std::vector<Data> data;
  std::vector<uint8_t> bytes;  // every data block's bytes, back to back
  std::vector<Output> outputs;

  // The operation or DriverEntry the record calls, and the call as it is placed.
  const Operation& Op() const;
  PlacedCall Placed() const;
};

// Writes a pack: the header (with the number of records to come), then one
// record per call.
class PackWriter {
 public:
  PackWriter(std::ostream& out, uint32_t records);
  // The handshake vidi makes before the first line, with `magic` in the HostBlock.
  void Handshake(uint16_t magic);
  void Write(const ScriptCall& call);
  void Write(const PlacedCall& call, uint32_t line);
  uint32_t Written() const { return written_; }
  bool Failed() const;

 private:
  std::ostream& out_;
  uint32_t written_ = 0;
  std::vector<uint8_t> record_;
};

// Reads a pack record by record, checking each as REPLAY.COM does.
class PackReader {
 public:
  explicit PackReader(std::istream& in) : in_(in) {}
  // Reads the header; false (and Error()) when the file is not a pack of this version.
  bool Start();
  uint32_t Records() const { return records_; }
  // The next record; false after the last one (Error() empty, unless bytes
  // follow it) or for a bad record (Error() says what is wrong with it).
  bool Next(PackRecord& record);
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& why);
  std::istream& in_;
  uint32_t records_ = 0;
  uint32_t read_ = 0;
  bool handshakes_ = false;  // a handshake has been read: calls through the table may follow
  std::string error_;
};

// The results file REPLAY.COM writes.
constexpr char kResultsMagic[8] = {'V', 'I', 'D', 'I', 'R', 'S', 'L', 'T'};
constexpr uint16_t kResultsVersion = 1;
constexpr uint8_t kResultsLoaded = 'L';
constexpr uint8_t kResultsCall = 'C';
constexpr uint8_t kResultsEnd = 'E';

// REPLAY.COM's exit codes, also the status of its end record.
enum class ReplayStatus : uint8_t {
  Done = 0,
  Usage = 1,        // a bad command line
  NoFile = 2,       // the pack cannot be opened or the results file made
  BadPack = 3,      // not a pack, or a record that breaks the format
  NoMemory = 4,     // DOS has no memory for the work segment or the driver
  NoDriver = 5,     // VIDI.EXE cannot be opened, is not a driver image, or DOS cannot load it
  CallFailed = 6,   // a call left the stack wrong, or the handshake handed out no table in the driver
  WriteFailed = 7,  // the results file cannot be written
};

struct ReplayResults {
  struct Call {
    uint16_t ax = 0;
    uint16_t dx = 0;
    std::vector<uint8_t> outputs;  // the pack's output fields, in its order
  };
  bool loaded = false;  // the 'L' record: where DOS put things
  uint16_t loadSegment = 0;
  uint16_t workSegment = 0;
  uint16_t freeTop = 0;  // one past the largest free block after loading the driver
  std::vector<Call> calls;
  bool ended = false;  // the 'E' record
  ReplayStatus status = ReplayStatus::Done;
  uint32_t callsDone = 0;
  std::string message;
};

class ResultsWriter {
 public:
  explicit ResultsWriter(std::ostream& out);
  void Loaded(uint16_t loadSegment, uint16_t workSegment, uint16_t freeTop);
  void Call(uint16_t ax, uint16_t dx, const std::vector<uint8_t>& outputs);
  void End(ReplayStatus status, uint32_t callsDone, const std::string& message);

 private:
  std::ostream& out_;
};

// Reads a results file whole; false (and `error`) when it is not one, or cut short.
bool ReadResults(std::istream& in, ReplayResults& results, std::string* error);

// Runs `pack` on `machine` (freshly reset) as REPLAY.COM runs it under DOS and
// writes the results REPLAY would write to `results`; returns the status of
// its end record.
ReplayStatus ReplayOnMachine(Machine& machine, std::istream& pack, std::ostream& results);

// The results, one line a call and a last line for the end record, with every
// value the driver got from DOS shown relative to where that DOS put things: a
// segment within 64 KiB of the driver's load segment as driver+N, any other
// but 0 as top-N below the free top. False (and `error`) when the results do
// not fit the pack.
bool DescribeResults(std::istream& pack, const ReplayResults& results, std::vector<std::string>& lines,
                     std::string* error);

}  // namespace vidi
