/*
 * Prints a capture as text or JSON lines while it is being read. Run passes records through the
 * word decoder, Word passes the words on to the command decoder, and that one calls Item back from
 * inside its Feed. One of the two prints: Word when words are asked for, Item otherwise. Both
 * update the totals before the range filter, so the last line, from End, counts what was read and
 * not just what was shown.
 */
#include "host/capture_listing.h"

#include <cstdio>
#include <span>
#include <string>

#include "host/capture_decode.h"
#include "host/session.h"

namespace vidi {
namespace {

std::string Plural(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The mask keeps the value to one byte, so two digits and the terminator fit in `text`: 10 gives
// "0A".
std::string Hex2(unsigned v) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", v & 0xFF);
  return text;
}

std::string_view CommandName(uint16_t word) {
  const BoardCommandSpec* spec = Board::FindCommand(word);
  return spec ? spec->name : "unknown command";
}

// `"first":1,"last":3,"start_us":0,"end_us":2,"polls":1`
std::string JsonSpan(const CaptureSpan& s) {
  return "\"first\":" + std::to_string(s.first) + ",\"last\":" + std::to_string(s.last) +
         ",\"start_us\":" + std::to_string(s.start) + ",\"end_us\":" + std::to_string(s.end) +
         ",\"polls\":" + std::to_string(s.polls);
}

std::string JsonWords(std::span<const uint16_t> words) {
  std::string s = "[";
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) s += ',';
    s += std::to_string(words[i]);
  }
  return s + "]";
}

class Listing {
 public:
  // The sink holds `this`, so a Listing must stay where it was built; a copy's decoder would still
  // call the first one's Item.
  Listing(const ListingOptions& o, std::ostream& out)
      : o_(o), out_(out), commands_([this](const DecodedItem& item) { Item(item); }) {}

  CaptureReader::Status Run(CaptureReader& reader) {
    CaptureRecord r;
    BusWord w;
    CaptureReader::Status status;
    while ((status = reader.Next(r)) == CaptureReader::Status::Record) {
      const uint64_t n = reader.Count();
      if (words_.Feed(r, n, w)) Word(w);
      // Tested after the access was decoded, so access `to` itself counts. Leaving here keeps the
      // status at Record, which is how End and the caller tell a stop at `to` from the capture's
      // end.
      if (n == o_.to) break;
    }
    // Comes before End, so that a command still open is listed ahead of the summary line.
    commands_.Finish();
    End(reader.Count(), status);
    return status;
  }

 private:
  // An item belongs to the range by its last access alone: with `from` 10, a command made by
  // accesses 5 to 12 is still listed whole.
  bool Shown(const CaptureSpan& s) const { return s.last >= o_.from && s.last <= o_.to; }

  void Word(const BusWord& w) {
    // The command a word belongs to is known before the decoder takes it.
    const uint64_t index = openWords_;  // the word's place in its command, the command word's 0
    // Item may run inside this call. The index had to be taken first because openWords_ is updated
    // below: after a command word it is 1, so the next word is operand 1.
    const WordRole role = commands_.Feed(w);
    if (role == WordRole::Command) {
      openCommand_ = w.value;
      openWords_ = 1;
    } else if (role == WordRole::Operand || role == WordRole::Pixel || role == WordRole::ReadBack) {
      ++openWords_;
    }
    if (w.kind == BusWord::Kind::Reset) ++resets_;
    // Polls travel with the word they precede; those no word followed are added in End from the
    // pending span.
    polls_ += w.span.polls;
    if (!o_.words || !Shown(w.span)) return;
    const char* kind = w.kind == BusWord::Kind::Sent    ? "sent"
                       : w.kind == BusWord::Kind::Read  ? "read"
                       : w.kind == BusWord::Kind::Reset ? "reset"
                                                        : "control";
    std::string what;  // the word's part in its command
    switch (role) {
      case WordRole::Command: what = std::string(CommandName(w.value)); break;
      case WordRole::Operand: what = "operand " + std::to_string(index) + " of " + std::string(CommandName(openCommand_)); break;
      // Places 1 to 4 are the corner operands, so the first pixel has index 5 and is shown as
      // pixel 1.
      case WordRole::Pixel: what = "pixel " + std::to_string(index - 4) + " of the block"; break;
      case WordRole::ReadBack: what = "read-back " + std::to_string(index - 4) + " of the block"; break;
      case WordRole::Nothing: what = "no block read waited: nothing read"; break;
      // A reset has no part to describe: the text line then leaves out the colon, and JSON gets an
      // empty role.
      case WordRole::Control: what = w.kind == BusWord::Kind::Reset ? "" : "ignored by the board"; break;
    }
    if (o_.json) {
      out_ << "{\"kind\":\"" << kind << "\"";
      if (w.kind != BusWord::Kind::Reset) out_ << ",\"" << (role == WordRole::Control ? "byte" : "word") << "\":" << w.value;
      out_ << ",\"role\":\"" << what << "\"," << JsonSpan(w.span) << "}\n";
      return;
    }
    // A line reads, for instance, "12 @340us sent 7, 2 polls: pixel 1 of the block". Words sent or
    // read show their polls even when there are none; control bytes and resets show them just when
    // there were some.
    out_ << w.span.last << " @" << w.span.end << "us " << kind;
    if (w.kind == BusWord::Kind::Control) out_ << " " << Hex2(w.value);
    if (w.kind == BusWord::Kind::Sent || w.kind == BusWord::Kind::Read) out_ << " " << w.value;
    if (w.kind == BusWord::Kind::Sent || w.kind == BusWord::Kind::Read || w.span.polls != 0)
      out_ << ", " << Plural(w.span.polls, "poll", "polls");
    if (!what.empty()) out_ << ": " << what;
    out_ << '\n';
  }

  // Something the command decoder made of the words.
  void Item(const DecodedItem& item) {
    using Kind = DecodedItem::Kind;
    // Dropped and unfinished commands do not count here. The count comes before the return below,
    // since with `words` the summary still needs it.
    if (item.kind == Kind::Command) ++commandCount_;
    if (o_.words || !Shown(item.span)) return;
    // Resets, control bytes and stray reads arrive with no words, and then there is no command to
    // format.
    const std::string line = item.words.empty() ? "" : FormatCommandLine(item.words, true, o_.brief);
    const std::string part = ", " + std::to_string(item.words.size()) + " of its " + std::to_string(item.wanted) + " words";
    if (o_.json) {
      // Indexed by the item's kind, so the order must match the enumerators of DecodedItem::Kind;
      // a kind added there needs its text at the same place here.
      const char* kinds[] = {"command", "reset", "control", "dropped", "read nothing", "unfinished"};
      out_ << "{\"kind\":\"" << kinds[static_cast<int>(item.kind)] << "\"";
      if (!item.words.empty())
        out_ << ",\"name\":\"" << CommandName(item.words[0]) << "\",\"words\":" << JsonWords(item.words);
      if (item.kind == Kind::Dropped || item.kind == Kind::Unfinished) out_ << ",\"wanted\":" << item.wanted;
      if (item.kind == Kind::Dropped) out_ << ",\"by\":\"" << (item.byReset ? "reset" : "word sent") << "\"";
      if (item.kind == Kind::Control) out_ << ",\"byte\":" << item.value;
      if (item.kind == Kind::ReadNothing) out_ << ",\"word\":" << item.value;
      out_ << "," << JsonSpan(item.span) << "}\n";
      return;
    }
    switch (item.kind) {
      case Kind::Command: out_ << line << '\n'; break;
      case Kind::Reset: out_ << "~ reset\n"; break;
      case Kind::Control: out_ << "~ control byte " << Hex2(item.value) << ", which the board ignores\n"; break;
      case Kind::Dropped:
        out_ << "~ dropped by " << (item.byReset ? "a reset" : "the next command") << ": " << line << part << '\n';
        break;
      case Kind::ReadNothing: out_ << "~ read " << item.value << " while no block read waited\n"; break;
      case Kind::Unfinished: out_ << "~ unfinished where the listing ends: " << line << part << '\n'; break;
    }
  }

  void End(uint64_t accesses, CaptureReader::Status status) {
    // A listing stopped at `to` ends with Record and so is not reported as whole, even if `to` was
    // the capture's last access.
    const bool whole = status == CaptureReader::Status::End;
    if (o_.json) {
      out_ << "{\"kind\":\"end\",\"accesses\":" << accesses << ",\"commands\":" << commandCount_
           << ",\"resets\":" << resets_ << ",\"polls\":" << polls_ + words_.Pending().polls
           << ",\"whole\":" << (whole ? "true" : "false") << "}\n";
      return;
    }
    out_ << "~ end: " << Plural(accesses, "access", "accesses") << ", " << Plural(commandCount_, "command", "commands")
         << ", " << Plural(resets_, "reset", "resets") << ", " << Plural(polls_ + words_.Pending().polls, "poll", "polls")
         << (status == CaptureReader::Status::Record ? " up to access " + std::to_string(accesses) : "")
         << (status == CaptureReader::Status::Cut ? "; the capture is cut short" : "")
         << (status == CaptureReader::Status::Malformed ? "; a malformed record follows" : "") << '\n';
  }

  const ListingOptions& o_;
  std::ostream& out_;
  WordDecoder words_;
  CommandDecoder commands_;
  uint16_t openCommand_ = 0;  // the command word of the last command begun, for --words
  uint64_t openWords_ = 0;    // ... and its words so far
  uint64_t commandCount_ = 0, resets_ = 0, polls_ = 0;
};

}  // namespace

CaptureReader::Status ListCapture(CaptureReader& reader, const ListingOptions& options, std::ostream& out) {
  Listing listing(options, out);
  return listing.Run(reader);
}

}  // namespace vidi
