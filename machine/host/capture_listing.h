// `vidi decode`: a capture listed as the controller's commands, as its words,
// or as JSON for tools.
//
// Command lines are those of `vidi trace --names`; whatever is no command (a
// reset, a control byte, a command cut off, a word read with nothing to read)
// is a line of its own starting with "~ ", which no transcript line does.
// With `words` each word is a line: the number and time of its last access,
// what it was (sent, read, reset, control byte), the status polls before it,
// and what it is to its command. JSON is one object a line.
#pragma once

#include <cstdint>
#include <limits>
#include <ostream>

#include "host/capture.h"

namespace vidi {

struct ListingOptions {
  bool words = false;
  bool json = false;
  bool brief = false;  // long commands shortened as `trace --brief` shortens them
  // Only what the accesses `from` to `to` (counted from 1) complete is listed,
  // each item at its last access; reading stops after `to`.
  uint64_t from = 1;
  uint64_t to = std::numeric_limits<uint64_t>::max();
};

// Lists the records `reader` gives, to the end or to `to`; returns how
// reading ended (Record when it stopped at `to`). The last line sums up what
// was read: accesses, commands, resets and polls.
CaptureReader::Status ListCapture(CaptureReader& reader, const ListingOptions& options, std::ostream& out);

}  // namespace vidi
