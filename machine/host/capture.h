// Captures: every access of the controller's three ports, in order, as a run
// made them (docs/capture.md). A small header, then one record per access:
// its time in microseconds, the port's offset on the bus (0 data low, 1 data
// high, 2 control and status), read or write, and the byte.
//
// A capture is written as it is made, append only, and can be read while it
// grows: a reader takes the whole records there are and says so when the last
// one is cut short. Memory is bounded on both sides: the writer keeps one
// buffer, the reader one buffer and the record it is reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vidi {

constexpr char kCaptureMagic[8] = {'V', 'I', 'D', 'I', 'C', 'A', 'P', 'T'};
constexpr uint16_t kCaptureVersion = 1;
constexpr size_t kCaptureHeaderBytes = 16;  // and then the recorder's text
constexpr uint8_t kCaptureOffsets = 3;      // offsets 0..2 are the controller's ports
constexpr uint8_t kCaptureLongStep = 31;    // the step field of a record whose step follows its byte
constexpr size_t kCaptureMaxStepBytes = 9;  // a step's LEB128 bytes at most: below 2^63 microseconds

// One port access.
struct CaptureRecord {
  uint64_t time = 0;   // microseconds since the recording started
  uint8_t offset = 0;  // 0..2
  bool write = false;  // an OUT; else an IN
  uint8_t value = 0;   // the byte written, or the byte read

  friend bool operator==(const CaptureRecord&, const CaptureRecord&) = default;
};

struct CaptureHeader {
  uint16_t version = kCaptureVersion;
  uint16_t firstPort = 0x2E4;  // the port at offset 0
  std::string recorder;        // what recorded it: "vidi 1.0.0 trace", "dosbox-vidi"
};

// The header's bytes; the recorder text is cut to 65535 bytes.
std::string EncodeCaptureHeader(const CaptureHeader& header);

// Appends records' bytes to a string: each record's time is written as its
// step from the one before (a time before it counts as a step of 0).
class CaptureEncoder {
 public:
  void Append(const CaptureRecord& r, std::string& out);
  uint64_t LastTime() const { return last_; }

 private:
  uint64_t last_ = 0;
};

// Writes a capture to a file as it is made: the header at once, then the
// records through one buffer of kBufferBytes, handed to the file when it is
// full and at each Flush. A regular file is made (or emptied) at the path
// itself, not beside it, so that it can be read while it grows and what a
// killed run wrote stays; a FIFO or a device is written to as it is. A write
// that fails stops the capture: Failed() then says so and Error() why.
class CaptureWriter {
 public:
  static constexpr size_t kBufferBytes = 64 * 1024;

  CaptureWriter() = default;
  ~CaptureWriter();  // closes, what is buffered written
  CaptureWriter(const CaptureWriter&) = delete;
  CaptureWriter& operator=(const CaptureWriter&) = delete;

  // False, with the system's reason in `error`, when the file cannot be made.
  bool Open(const std::string& path, const CaptureHeader& header, std::string* error);
  bool IsOpen() const { return fd_ >= 0; }

  void Record(const CaptureRecord& r) {
    if (fd_ < 0) return;
    encoder_.Append(r, buffer_);
    ++records_;
    if (buffer_.size() >= kBufferBytes) Flush();
  }
  // What is buffered, to the file.
  void Flush();
  // Flushes and closes; false (with the reason) when any write failed.
  bool Close(std::string* error);

  uint64_t Records() const { return records_; }
  bool Failed() const { return error_ != 0; }
  std::string Error() const;

 private:
  int fd_ = -1;
  int error_ = 0;
  uint64_t records_ = 0;
  CaptureEncoder encoder_;
  std::string buffer_;
};

// Reads a capture record by record: from a file (which may still be growing)
// or from bytes in memory.
class CaptureReader {
 public:
  enum class Status {
    Record,     // a record was read
    End,        // no more records: the capture ends after a whole record
    Cut,        // the capture ends inside a record (cut short, or still being written)
    Malformed,  // bytes that are no record; Problem() says which record
  };

  CaptureReader() = default;
  ~CaptureReader();
  CaptureReader(const CaptureReader&) = delete;
  CaptureReader& operator=(const CaptureReader&) = delete;

  // Opens a file ("-": standard input) and reads its header; false (and Problem()) when it cannot be
  // read or is not a capture of this version.
  bool Open(const std::string& path);
  // The same over bytes kept by the reader.
  bool OpenBytes(std::string_view bytes);

  const CaptureHeader& Header() const { return header_; }

  // The next record into `r`. After Cut a later call goes on where the bytes
  // ended, should the file have grown; after Malformed every call says so again.
  Status Next(CaptureRecord& r);
  // Records read so far: the number of the last one, counted from 1.
  uint64_t Count() const { return count_; }
  // Why the last Open or Next failed, naming the record: "record 12 (byte
  // 40): offset 3 is no port of the controller".
  const std::string& Problem() const { return problem_; }

  // Whether the bytes at the start of a file are a capture's (its magic).
  static bool LooksLikeCapture(std::string_view start);

 private:
  // Makes at least `n` bytes available from pos_; false at the end of what there is.
  bool Fill(size_t n);
  bool Fail(const std::string& why);
  bool ReadHeader();

  int fd_ = -1;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;      // next unread byte in buffer_
  uint64_t offset_ = 0;  // the file offset of buffer_[0]
  bool memory_ = false;
  bool malformed_ = false;
  uint64_t count_ = 0;
  uint64_t time_ = 0;
  CaptureHeader header_;
  std::string problem_;
};

}  // namespace vidi
