/*
 * Turns three kinds of input into one sequence of controller commands and builds the picture they
 * draw. A stream's Next reads input only while its queue is empty, then hands out the queue's
 * front, so one step of input may yield no command or several. Captures and port lines pass
 * through Decoding, while command lines and script reports pass through ParseCommandLine. Captures
 * and transcripts are played into a board of their own; a script draws on its machine's board.
 * Broken input ends a stream through error_, and a capture cut short or a failed script call
 * through note_.
 */
#include "host/command_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>

#include "driver/image.h"
#include "host/capture.h"
#include "host/capture_decode.h"
#include "host/line_reader.h"
#include "host/machine.h"
#include "host/script.h"
#include "host/session.h"

namespace vidi {
namespace {

// A command of a transcript drawn on the board: its words sent, a block read's
// words read back. The board is ours and never busy, so no poll waits.
void PlayCommand(Board& board, const std::vector<uint16_t>& words) {
  // `words` must not be empty. For a block read the first five words are sent and the rest are
  // read back; a shorter one is sent whole.
  const bool read = words[0] == kBoardReadBlock;
  const size_t sent = read ? std::min<size_t>(words.size(), 5) : words.size();
  for (size_t i = 0; i < sent; ++i) {
    board.Read(kControlOffset);
    // The low byte goes first: 0x1234 is written as 0x34, then 0x12.
    board.Write(kDataLowOffset, static_cast<uint8_t>(words[i]));
    board.Write(kDataHighOffset, static_cast<uint8_t>(words[i] >> 8));
  }
  // One word is read for each one the transcript shows. The values are dropped: the words compared
  // later are the transcript's, not this board's.
  for (size_t i = sent; i < words.size(); ++i) {
    board.Read(kControlOffset);
    board.Read(kDataLowOffset);
    board.Read(kDataHighOffset);
  }
}

std::string Accesses(const CaptureSpan& s) {
  return "accesses " + std::to_string(s.first) + "-" + std::to_string(s.last);
}

// Decodes accesses into commands, which it queues with where they came from.
class Decoding {
 public:
  // The callback holds `this`, so a Decoding must stay where it was built. It reads origin_ when
  // the decoder delivers a command, not when the command's first access is fed.
  explicit Decoding(std::deque<StreamCommand>& queue)
      : queue_(queue), commands_([this](const DecodedItem& item) {
          if (item.kind != DecodedItem::Kind::Command) return;
          queue_.push_back({item.words, origin_.empty() ? Accesses(item.span) : origin_});
        }) {}

  void Feed(const CaptureRecord& r, uint64_t n) {
    BusWord w;
    // Only an access for which the word decoder returns true passes a word on to the command
    // decoder.
    if (words_.Feed(r, n, w)) commands_.Feed(w);
  }
  // Commands from here on came from `origin` (empty: name their accesses).
  void SetOrigin(std::string origin) { origin_ = std::move(origin); }

 private:
  std::deque<StreamCommand>& queue_;
  WordDecoder words_;
  CommandDecoder commands_;
  std::string origin_;
};

class CaptureStream final : public CommandStream {
 public:
  bool Open(const std::string& path) {
    if (reader_.Open(path)) return true;
    error_ = reader_.Problem();
    return false;
  }
  Kind What() const override { return Kind::Capture; }
  const Board& Picture() const override { return board_; }

  bool Next(StreamCommand& c) override {
    while (queue_.empty()) {
      CaptureRecord r;
      // done_ makes every end final: later calls return false without touching the reader, and the
      // note or error stays as it was set.
      const CaptureReader::Status status = done_ ? CaptureReader::Status::End : reader_.Next(r);
      if (status != CaptureReader::Status::Record) {
        done_ = true;
        // A cut capture leaves a note and a malformed one an error, so a caller can still use what
        // came before the cut.
        if (status == CaptureReader::Status::Cut) note_ = reader_.Problem();
        if (status == CaptureReader::Status::Malformed) error_ = reader_.Problem();
        return false;
      }
      // The same record goes to the board and to the decoder, which keeps the picture in step with
      // the commands.
      PlayAccess(board_, r);
      decoding_.Feed(r, reader_.Count());
    }
    c = std::move(queue_.front());
    queue_.pop_front();
    return true;
  }

 private:
  CaptureReader reader_;
  Board board_;
  // Declared before decoding_, which keeps a reference to it, so the queue is built first and
  // destroyed last.
  std::deque<StreamCommand> queue_;
  Decoding decoding_{queue_};
  bool done_ = false;
};

class TranscriptStream final : public CommandStream {
 public:
  // Takes over `file`, which must stand at its start, and closes it when destroyed.
  explicit TranscriptStream(std::FILE* file) : file_(file), lines_(file) {}
  ~TranscriptStream() override { std::fclose(file_); }
  Kind What() const override { return Kind::Transcript; }
  const Board& Picture() const override { return board_; }

  bool Next(StreamCommand& c) override {
    while (queue_.empty()) {
      std::string_view line;
      size_t tooLong = 0;
      // An earlier error ends the stream for good. When no line comes, Failed() tells a read error
      // from the plain end.
      if (!error_.empty() || !lines_.Next(&line, &tooLong)) {
        if (lines_.Failed() && error_.empty()) error_ = std::string("cannot read: ") + std::strerror(errno);
        return false;
      }
      ++number_;
      // Drops the carriage return of a file with CRLF line ends, which would otherwise make the
      // last number of a command unreadable.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (tooLong == 0) Take(line);
      else error_ = "line " + std::to_string(number_) + " is too long for a transcript line";
      if (!error_.empty()) return false;
    }
    c = std::move(queue_.front());
    queue_.pop_front();
    return true;
  }

 private:
  // Handles one line, which may queue nothing. Prefixes are tested first, and what is left must
  // parse as a command, so a blank line is an error too.
  void Take(std::string_view line) {
    if (line.starts_with("> ")) {
      // Calls count from 1, and the call's origin holds for the commands after it until the next
      // call line. The decoder gets it as well, for transcripts made of port lines.
      origin_ = "call " + std::to_string(++calls_) + ": " + std::string(line.substr(2));
      decoding_.SetOrigin(origin_);
      return;
    }
    if (line.starts_with("| ") || line == "|" || line.starts_with("= ")) return;
    if (line.starts_with("in ") || line.starts_with("out ")) return TakePortLine(line);
    StreamCommand c;
    bool brief = false;
    if (!ParseCommandLine(line, c.words, &brief)) {
      error_ = "line " + std::to_string(number_) + " is no line of a transcript: '" + std::string(line.substr(0, 60)) + "'";
      return;
    }
    // A shortened command has lost some of its words, so it could be neither drawn nor compared.
    if (brief) {
      error_ = "line " + std::to_string(number_) + " is a command shortened by --brief: make the transcript without it";
      return;
    }
    // Played before the move below, which leaves c.words without its contents.
    PlayCommand(board_, c.words);
    c.origin = origin_;
    queue_.push_back(std::move(c));
  }

  // "out 2E4 34", "in 2E6 C0": the transcript of `trace --ports`.
  void TakePortLine(std::string_view line) {
    unsigned port = 0, value = 0;
    char tail = 0;
    const bool out = line.starts_with("out ");
    const std::string text(line.substr(out ? 4 : 3));
    // A result of 2 means two hex numbers and nothing after them: "2E6 C0" passes, while "2E6 C0
    // 1" also fills `tail` and is refused.
    if (std::sscanf(text.c_str(), "%x %x%c", &port, &value, &tail) != 2 || port < kDataPortLow ||
        port > kControlPort || value > 0xFF) {
      error_ = "line " + std::to_string(number_) + " is no port access of the controller: '" + std::string(line) + "'";
      return;
    }
    // The port becomes an offset from kDataPortLow. Accesses are numbered from 1, and the decoder
    // gets the same number.
    const CaptureRecord r{++accesses_, static_cast<uint8_t>(port - kDataPortLow), out, static_cast<uint8_t>(value)};
    PlayAccess(board_, r);
    decoding_.Feed(r, accesses_);
  }

  std::FILE* file_;
  LineReader lines_;
  Board board_;
  std::deque<StreamCommand> queue_;
  Decoding decoding_{queue_};
  std::string origin_;
  uint64_t number_ = 0, calls_ = 0, accesses_ = 0;
};

class ScriptStream final : public CommandStream {
 public:
  // Runs the handshake at once, so its commands come before those of the script's first call.
  // Without an image the machine is made by its default constructor.
  ScriptStream(Script script, std::shared_ptr<const DosExecutable> image)
      : script_(std::move(script)),
        machine_(image ? std::make_unique<Machine>(image) : std::make_unique<Machine>()),
        session_(*machine_) {
    char magic[24];
    std::snprintf(magic, sizeof magic, "DriverEntry 0x%04X", kMagicQuiet);
    Queue(session_.Handshake(kMagicQuiet, magic), "the handshake");
  }
  Kind What() const override { return Kind::Script; }
  const Board& Picture() const override { return machine_->board(); }

  bool Next(StreamCommand& c) override {
    while (queue_.empty()) {
      // A fault stops further calls, but the commands the failed call had already issued are
      // handed out first, as this is reached only with an empty queue.
      if (!note_.empty() || next_ == script_.calls.size()) return false;
      const ScriptCall call = script_.calls[next_++];
      Queue(session_.Run(call), "line " + std::to_string(call.line) + ": " + std::string(call.text));
    }
    c = std::move(queue_.front());
    queue_.pop_front();
    return true;
  }

 private:
  // Picks the command lines out of a call's report; lines that do not parse as numbers are passed
  // over.
  void Queue(const CallReport& report, const std::string& origin) {
    for (const std::string& line : report.lines) {
      StreamCommand c;
      if (!line.starts_with("> ") && ParseCommandLine(line, c.words)) {
        c.origin = origin;
        queue_.push_back(std::move(c));
      }
    }
    if (!report.fault.empty()) note_ = origin + ": " + report.fault;
  }

  Script script_;
  // Must stay declared before session_, which is built from *machine_.
  std::unique_ptr<Machine> machine_;
  Session session_;
  size_t next_ = 0;
  std::deque<StreamCommand> queue_;
};

}  // namespace

// Cuts the line at " # ", then at " ... (", and reads decimal numbers with one space between: "17
// 300 # x" gives 17 and 300. On false, `words` may hold the numbers read before the bad one.
bool ParseCommandLine(std::string_view line, std::vector<uint16_t>& words, bool* brief) {
  words.clear();
  if (brief) *brief = false;
  const size_t names = line.find(" # ");
  if (names != std::string_view::npos) line = line.substr(0, names);
  if (const size_t more = line.find(" ... ("); more != std::string_view::npos) {
    if (brief) *brief = true;
    line = line.substr(0, more);
  }
  while (!line.empty()) {
    const size_t space = line.find(' ');
    const std::string_view number = line.substr(0, space);
    unsigned value = 0;
    for (char ch : number) {
      // Testing `value` before each digit keeps it from overflowing: it is at most 65535 * 10 + 9
      // = 655359 after a step.
      if (ch < '0' || ch > '9' || value > 0xFFFF) return false;
      value = value * 10 + static_cast<unsigned>(ch - '0');
    }
    // An empty number comes from a leading or doubled space.
    if (number.empty() || value > 0xFFFF) return false;
    words.push_back(static_cast<uint16_t>(value));
    line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  }
  return !words.empty();
}

std::unique_ptr<CommandStream> OpenCommandStream(const std::string& path,
                                                 std::shared_ptr<const DosExecutable> image, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  char start[8] = {};
  const size_t got = std::fread(start, 1, sizeof start, file);
  if (CaptureReader::LooksLikeCapture(std::string_view(start, got))) {
    // The capture stream opens the path itself, so this handle is no longer needed.
    std::fclose(file);
    auto capture = std::make_unique<CaptureStream>();
    if (capture->Open(path)) return capture;
    *error = path + ": " + capture->Error();
    return nullptr;
  }
  // Gives back the bytes read for the test, so that a transcript or script is read from its first
  // character.
  std::rewind(file);
  if (got >= 2 && start[0] == '>' && start[1] == ' ') return std::make_unique<TranscriptStream>(file);
  std::string text;
  for (char block[1 << 16];;) {
    const size_t n = std::fread(block, 1, sizeof block, file);
    text.append(block, n);
    // A short block means the end or a read error; ferror tells which, and must be asked before
    // the file is closed.
    if (n < sizeof block) break;
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    *error = path + ": cannot read it";
    return nullptr;
  }
  Script script = ParseScript(text);
  if (!script.errors.empty()) {
    *error = FormatError(path, script.errors.front());
    return nullptr;
  }
  return std::make_unique<ScriptStream>(std::move(script), std::move(image));
}

}  // namespace vidi
