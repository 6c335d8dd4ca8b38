/*
 * Compares two command streams and reports where they first part, and compares two pictures pixel
 * by pixel into a PNG. The streams are read in step through Side, which keeps a sliding window of
 * commands around the difference and counts the rest without storing them. Both streams are read
 * to their ends before the report begins, so a read error leaves `out` unwritten. The picture
 * functions share nothing with the stream comparison.
 */
#include "host/command_diff.h"

#include <array>
#include <deque>
#include <optional>
#include <vector>

#include "host/output_file.h"
#include "host/screenshot.h"
#include "host/session.h"

namespace vidi {
namespace {

// One side as it is read: the commands kept to be shown, and the counts of all.
struct Side {
  // Holds a reference, so the DiffSide has to outlive this Side.
  explicit Side(const DiffSide& s) : side(s) {}

  const DiffSide& side;
  uint64_t read = 0;                 // commands read so far
  std::deque<StreamCommand> kept;    // commands firstKept, firstKept + 1, ...
  uint64_t firstKept = 1;
  std::array<uint64_t, kCommandKinds> byWord{};
  uint64_t unknown = 0;
  bool ended = false;

  // The next command, kept when `keep`; false at the end.
  bool Next(bool keep) {
    StreamCommand c;
    // Once the stream has ended it is not asked again, so further calls are harmless and return
    // false.
    if (ended || !side.stream->Next(c)) {
      ended = true;
      return false;
    }
    ++read;
    // Relies on the stream giving commands of at least one word.
    if (c.words[0] < kCommandKinds) ++byWord[c.words[0]];
    if (Board::FindCommand(c.words[0]) == nullptr) ++unknown;
    // The numbering counts on kept being an unbroken run, so after a call with `keep` false no
    // later call may keep.
    if (keep) kept.push_back(std::move(c));
    return true;
  }
  // Keeps no more than the last `n`.
  void KeepLast(size_t n) {
    // firstKept moves with each command dropped: commands 1 to 4 cut to the last 3 leave 2 to 4,
    // with firstKept at 2.
    for (; kept.size() > n; ++firstKept) kept.pop_front();
  }
  const StreamCommand* Kept(uint64_t number) const {
    return number >= firstKept && number < firstKept + kept.size() ? &kept[number - firstKept] : nullptr;
  }
  const std::string& Broken() const { return side.stream->Error(); }
};

// Gives, for example, "3 commands: 0:1 2:2; 0 unknown"; command words that did not occur are left
// out.
std::string Counts(const Side& s) {
  std::string text = std::to_string(s.read) + (s.read == 1 ? " command:" : " commands:");
  for (size_t w = 0; w < s.byWord.size(); ++w)
    if (s.byWord[w] != 0) text += " " + std::to_string(w) + ":" + std::to_string(s.byWord[w]);
  return text + "; " + std::to_string(s.unknown) + " unknown";
}

// A side's commands around the first difference, numbered from 1, the
// differing one marked; a long command shortened as `trace --brief` does.
void Context(std::ostream& out, const Side& s, uint64_t at) {
  out << s.side.name << ":\n";
  for (uint64_t number = s.firstKept; const StreamCommand* c = s.Kept(number); ++number) {
    std::string line = FormatCommandLine(c->words, true, true);
    if (line.size() < 36) line.resize(36, ' ');
    out << (number == at ? "  > " : "    ") << number << "  " << line << "  " << c->origin << "\n";
  }
  // The differing command is in the window if the side had one, so its absence means that this
  // side ended earlier.
  if (s.Kept(at) == nullptr)
    out << "    (" << (s.read == 0 ? std::string("no commands") : "it ends after command " + std::to_string(s.read))
        << ")\n";
}

}  // namespace

DiffOutcome DiffCommandStreams(const DiffSide& a, const DiffSide& b, std::ostream& out, std::string* error,
                               int context) {
  Side sa(a), sb(b);
  const auto broken = [&] {
    for (const Side* s : {&sa, &sb}) {
      if (s->Broken().empty()) continue;
      *error = s->side.name + ": " + s->Broken();
      return true;
    }
    return false;
  };
  // Side by side to the first difference, keeping the commands before it.
  std::optional<uint64_t> differ;
  for (uint64_t n = 1;; ++n) {
    // Both sides are read whatever the first returns, which keeps them at the same command number.
    const bool gotA = sa.Next(true), gotB = sb.Next(true);
    // Checked before the comparison, since a broken stream also returns false and would pass for a
    // shorter one.
    if (broken()) return DiffOutcome::Error;
    if (!gotA && !gotB) break;
    // When one side alone has ended, the first test settles it and back() is not reached. Origins
    // may differ; the words alone decide.
    if (gotA != gotB || sa.kept.back().words != sb.kept.back().words) {
      differ = n;
      break;
    }
    sa.KeepLast(static_cast<size_t>(context));
    sb.KeepLast(static_cast<size_t>(context));
  }
  // The commands after it, then the rest for the counts.
  for (int i = 0; differ && i < context; ++i) {
    sa.Next(true);
    sb.Next(true);
  }
  // Nothing is kept here, so memory does not grow with the length of the rest.
  while (sa.Next(false)) {
  }
  while (sb.Next(false)) {
  }
  if (broken()) return DiffOutcome::Error;
  for (const Side* s : {&sa, &sb})
    if (!s->side.stream->Note().empty()) out << s->side.name << ": " << s->side.stream->Note() << "\n";
  if (!differ) {
    out << a.name << " and " << b.name << " are the same: " << sa.read << (sa.read == 1 ? " command" : " commands")
        << "\n";
    return DiffOutcome::Same;
  }
  out << a.name << " and " << b.name << " differ first at command " << *differ << "\n";
  for (const Side* s : {&sa, &sb}) {
    const StreamCommand* c = s->Kept(*differ);
    out << "  " << s->side.name << ": " << (c ? c->origin : "no command: it ends before") << "\n";
  }
  out << "\n";
  Context(out, sa, *differ);
  Context(out, sb, *differ);
  out << "\ncommands by word:\n"
      << "  " << a.name << ": " << Counts(sa) << "\n"
      << "  " << b.name << ": " << Counts(sb) << "\n";
  return DiffOutcome::Different;
}

int64_t WriteDiffPng(const Board& a, const Board& b, const std::string& path, std::string* error) {
  return WriteDiffPng(a.Picture(), b.Picture(), path, error);
}

// Both pictures must hold kBoardSize * kBoardSize bytes. The result is the number of differing
// pixels, where 0 still means a written file, or -1 when writing failed; `error` may be null.
int64_t WriteDiffPng(std::span<const uint8_t> a, std::span<const uint8_t> b, const std::string& path,
                     std::string* error) {
  std::vector<uint8_t> indices(static_cast<size_t>(kBoardSize) * kBoardSize);
  int64_t differing = 0;
  for (int y = 0; y < kBoardSize; ++y) {
    const size_t row = static_cast<size_t>(kBoardSize - 1 - y) * kBoardSize;  // screen line y
    for (int x = 0; x < kBoardSize; ++x) {
      const uint8_t pa = a[row + x], pb = b[row + x];
      differing += pa != pb;
      // Index 16 is meant for the mark appended to the colour map below, which holds as long as
      // ScreenPalette has sixteen entries. Equal pixels keep their own colour.
      indices[static_cast<size_t>(y) * kBoardSize + x] = pa != pb ? 16 : pa;
    }
  }
  std::vector<uint8_t> colourMap;
  for (const auto& rgb : ScreenPalette())
    for (uint8_t c : rgb) colourMap.push_back(static_cast<uint8_t>(c / 3));
  colourMap.insert(colourMap.end(), std::begin(kDiffMark), std::end(kDiffMark));

  OutputFile out;
  std::string why;
  if (out.Open(path, &why) && WriteIndexedPng(indices, colourMap, out, &why)) return differing;
  if (error) *error = "cannot write PNG '" + path + "': " + why;
  return -1;
}

}  // namespace vidi
