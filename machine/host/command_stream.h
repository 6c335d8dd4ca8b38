// The controller commands of a capture, a transcript or a script, one at a
// time with where each came from, and the picture they drew: what `vidi diff`
// compares.
//
// A capture is decoded (host/capture_decode.h) and its accesses played into a
// board; a transcript's command lines are read (or its port lines decoded,
// for one made with --ports) and its commands played into a board; a script
// is run on the emulated machine as `vidi trace` runs it. Each keeps one
// command and one call at a time, whatever the stream's length.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "host/dos_executable.h"

namespace vidi {

struct StreamCommand {
  std::vector<uint16_t> words;  // the command word, its operands, a block's words
  // Where it came from: "line 12: Line 10 20 30 40" (a script), "call 12:
  // Line 10 20 30 40" (a transcript: the call's > line), "accesses 31-45"
  // (a capture).
  std::string origin;
};

class CommandStream {
 public:
  enum class Kind { Capture, Transcript, Script };

  virtual ~CommandStream() = default;
  // The next command into `c`; false at the end, or when the input is broken
  // (Error() then says how, naming the line or record).
  virtual bool Next(StreamCommand& c) = 0;
  // The board's picture once the stream has been read to its end.
  virtual const Board& Picture() const = 0;
  virtual Kind What() const = 0;
  const std::string& Error() const { return error_; }
  // Why the stream ended early without being broken: a capture cut short, a
  // script whose call failed ("" when it ran to its end).
  const std::string& Note() const { return note_; }

 protected:
  std::string error_;
  std::string note_;
};

// Opens `path` as what its start shows it to be: a capture (VIDICAPT), a
// transcript (its first line a call, "> ..."), or else a script, run on the
// native driver or on `image` when one is given. Null, with the reason in
// `error`, when it cannot be read or a script has errors.
std::unique_ptr<CommandStream> OpenCommandStream(const std::string& path,
                                                 std::shared_ptr<const DosExecutable> image, std::string* error);

// A transcript's command line as words: the numbers before any " # "; false
// for a line that is none (or is cut short with --brief, which `words` then
// does not hold whole).
bool ParseCommandLine(std::string_view line, std::vector<uint16_t>& words, bool* brief = nullptr);

}  // namespace vidi
