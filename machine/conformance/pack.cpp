/*
 * Writes a conformance pack into a folder and reads its manifest back. Writing makes each case,
 * stores its stream and picture at once, and gathers the manifest in memory until the last case is
 * done. Reading goes line by line: a case line opens an entry, the key lines after it fill that
 * entry, and a bit mask tells when it is complete. PackCountersText and ParseCounters are two ends
 * of one text form, so a change to one needs the other changed.
 */
#include "conformance/pack.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "bus/plugin_board.h"
#include "conformance/cases.h"
#include "host/capture.h"
#include "host/output_file.h"
#include "host/screenshot.h"
#include "host/sha256.h"

namespace vidi {

namespace fs = std::filesystem;

namespace {

// A case's name is a file name in the pack's folder: letters, digits and '-'.
bool GoodName(const std::string& name) {
  // Capitals are refused too. No dot or slash gets through, so the paths built from a name stay
  // inside the pack's folder.
  if (name.empty() || name.size() > 100 || name[0] == '-') return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

// Reads plain decimal digits, with no sign or space. Twenty digits is the length of UINT64_MAX. On
// false, value may hold the digits read so far, so callers must not use it.
bool ParseNumber(const std::string& text, uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, since the product would wrap. With value 1844674407370955161 a
    // next digit 5 gives exactly UINT64_MAX and passes; a 6 lowers the limit to
    // 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

bool ParseCounters(const std::string& text, BoardCounters& c) {
  c = BoardCounters{};
  std::istringstream in(text);
  std::string item;
  size_t seen = 0;
  bool commands = false;
  while (in >> item) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) return false;
    const std::string name = item.substr(0, eq), value = item.substr(eq + 1);
    if (name == "commands") {
      if (commands) return false;
      commands = true;
      // A lone '-' stands for no commands; the counts were cleared at the start and stay zero.
      if (value == "-") continue;
      std::istringstream list(value);
      std::string pair;
      while (std::getline(list, pair, ',')) {
        const size_t colon = pair.find(':');
        uint64_t word = 0, count = 0;
        if (colon == std::string::npos || !ParseNumber(pair.substr(0, colon), word) ||
            !ParseNumber(pair.substr(colon + 1), count) || word >= c.commands.size())
          return false;
        // The word was checked against commands.size() above, which keeps this index in range.
        c.commands[word] = count;
      }
      continue;
    }
    bool known = false;
    // The table pairs each name with a pointer to the member it fills. PackCountersText walks the
    // same table, so a counter added there is both written and read.
    for (const PluginCounterField& f : kPluginCounterFields) {
      if (name != f.name) continue;
      if (!ParseNumber(value, c.*f.ours)) return false;
      known = true;
      ++seen;
    }
    if (!known) return false;
  }
  return commands && seen == std::size(kPluginCounterFields);
}

bool WriteText(const std::string& path, const std::string& text, std::string* error) {
  OutputFile out;
  std::string why;
  if (out.Open(path, &why)) {
    out.Stream() << text;
    // The text counts as written only once Commit succeeds; a failure to open or to commit leaves
    // its reason in why.
    if (out.Commit(&why)) return true;
  }
  *error = "cannot write '" + path + "': " + why;
  return false;
}

std::string CaptureBytes(const std::string& name, const std::vector<CaptureRecord>& records) {
  CaptureHeader header;
  header.recorder = "vidi conformance pack " + std::to_string(kConformancePackVersion) + ": " + name;
  std::string bytes = EncodeCaptureHeader(header);
  CaptureEncoder encoder;
  for (const CaptureRecord& r : records) encoder.Append(r, bytes);
  return bytes;
}

// Refuses a folder that holds anything but a pack; makes one that is missing.
bool PrepareFolder(const std::string& dir, std::string* error) {
  std::error_code ec;
  if (fs::exists(dir, ec)) {
    if (!fs::is_directory(dir, ec)) {
      *error = "'" + dir + "' is not a folder";
      return false;
    }
    if (!fs::is_empty(dir, ec) && !fs::exists(fs::path(dir) / kPackManifest, ec)) {
      *error = "'" + dir + "' holds files but no pack: give an empty folder or one with a pack";
      return false;
    }
    // The old manifest goes before any case is written, so a run that stops halfway leaves no
    // manifest beside mixed files. In an empty folder there is nothing to remove, which sets no
    // error.
    fs::remove(fs::path(dir) / kPackManifest, ec);
    if (!ec) return true;
  } else if (fs::create_directories(dir, ec)) {
    return true;
  }
  *error = "cannot make the pack's folder '" + dir + "': " + ec.message();
  return false;
}

}  // namespace

std::string PackStreamPath(const std::string& dir, const std::string& name) {
  return (fs::path(dir) / (name + ".capture")).string();
}

std::string PackPicturePath(const std::string& dir, const std::string& name) {
  return (fs::path(dir) / (name + ".png")).string();
}

std::string PackCountersText(const BoardCounters& c) {
  std::string text;
  for (const PluginCounterField& f : kPluginCounterFields) text += std::string(f.name) + "=" + std::to_string(c.*f.ours) + " ";
  std::string commands;
  // Words never used are left out, and ParseCounters gives them back as zero. Three of word 4 and
  // one of word 12 make "commands=4:3,12:1".
  for (size_t w = 0; w < c.commands.size(); ++w)
    if (c.commands[w] != 0) commands += (commands.empty() ? "" : ",") + std::to_string(w) + ":" + std::to_string(c.commands[w]);
  return text + "commands=" + (commands.empty() ? "-" : commands);
}

bool WriteConformancePack(const std::string& dir, std::ostream* progress, std::string* error) {
  if (!PrepareFolder(dir, error)) return false;
  std::ostringstream manifest;
  manifest << "# A conformance pack for VIDI boards (docs/conformance.md); run it with\n"
           << "#   vidi conformance run FOLDER --board FILE\n"
           << "pack " << kConformancePackVersion << "\nprotocol " << kBoardProtocolVersion << "\n";
  for (const ConformanceCase& c : ConformanceCases()) {
    const CaseStream s = c.make();
    uint64_t reads = 0;
    for (const CaptureRecord& r : s.records) reads += !r.write;
    // A failure here returns before the manifest is written, so the folder is not taken for a
    // pack.
    if (!WriteText(PackStreamPath(dir, c.name), CaptureBytes(c.name, s.records), error) ||
        !WritePicturePng(s.picture, PackPicturePath(dir, c.name), error))
      return false;
    // These keys must match kKeys in ReadPackManifest, and accesses must stay ahead of reads,
    // which is checked against it.
    manifest << "\ncase " << c.name << "\nchecks " << c.checks << "\nbusy-polls " << c.busyPolls << "\naccesses "
             << s.records.size() << "\nreads " << reads << "\npicture-sha256 " << Sha256Hex(s.picture)
             << "\ncounters " << PackCountersText(s.counters) << "\n";
    if (progress) *progress << c.name << "\n" << std::flush;
  }
  return WriteText((fs::path(dir) / kPackManifest).string(), manifest.str(), error);
}

std::optional<PackManifest> ReadPackManifest(const std::string& dir, std::string* error) {
  const std::string path = (fs::path(dir) / kPackManifest).string();
  std::ifstream in(path);
  if (!in) {
    *error = "'" + dir + "' holds no conformance pack (no " + kPackManifest + ")";
    return std::nullopt;
  }
  PackManifest m;
  std::string line;
  int number = 0;
  // A key's place here is also its bit in keys and its case in the switch below, so all three
  // change together. "busy-polls" is at 1: it sets bit value 2 and is handled by case 1. Six keys
  // make a full mask of 63.
  const char* const kKeys[] = {"checks", "busy-polls", "accesses", "reads", "picture-sha256", "counters"};
  // Which of a case's keys were given: one bit each.
  constexpr unsigned kAllKeys = (1u << std::size(kKeys)) - 1;
  // Starts full, as no case is open yet; a case line clears it.
  unsigned keys = kAllKeys;
  const auto fail = [&](const std::string& why) {
    *error = path + ":" + std::to_string(number) + ": " + why;
    return std::nullopt;
  };
  const auto caseDone = [&] { return m.cases.empty() || keys == kAllKeys; };
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    // Only the first space splits the line, so a checks sentence or a counters list keeps its own
    // spaces.
    const std::string key = line.substr(0, space), value = space == std::string::npos ? "" : line.substr(space + 1);
    uint64_t n = 0;
    if (key == "pack" || key == "protocol") {
      // Version lines must come before the first case. The limit keeps the cast to int in range; a
      // zero gets past here but is refused at the end, where it looks the same as a missing line.
      if (!m.cases.empty() || !ParseNumber(value, n) || n > 1000) return fail("a bad " + key + " line");
      (key == "pack" ? m.packVersion : m.protocolVersion) = static_cast<int>(n);
      continue;
    }
    if (key == "case") {
      if (!caseDone()) return fail("the case before lacks some of its lines");
      if (!GoodName(value)) return fail("'" + value + "' is no case name (letters, digits and '-')");
      for (const PackCase& other : m.cases)
        if (other.name == value) return fail("a second case '" + value + "'");
      m.cases.push_back({});
      m.cases.back().name = value;
      keys = 0;
      continue;
    }
    if (m.cases.empty()) return fail("'" + key + "' before the first case");
    PackCase& c = m.cases.back();
    size_t k = 0;
    while (k < std::size(kKeys) && key != kKeys[k]) ++k;
    if (k == std::size(kKeys)) return fail("an unknown line '" + key + "'");
    if (keys & (1u << k)) return fail("a second '" + key + "' line");
    keys |= 1u << k;
    bool good = true;
    switch (k) {
      case 0:
        c.checks = value;
        break;
      case 1:
        // The range is tested before the cast; a number too large is cut by the cast, but the
        // whole read then fails.
        good = ParseNumber(value, n) && n <= UINT32_MAX;
        c.busyPolls = static_cast<uint32_t>(n);
        break;
      case 2:
        good = ParseNumber(value, c.accesses);
        break;
      case 3:
        // accesses is still 0 until its own line is read, so a nonzero reads line must come after
        // it.
        good = ParseNumber(value, c.reads) && c.reads <= c.accesses;
        break;
      case 4:
        // A SHA-256 is 32 bytes, so 64 hex digits. Only small letters are taken, because the
        // digest is later compared as text.
        good = value.size() == 64 && value.find_first_not_of("0123456789abcdef") == std::string::npos;
        c.pictureSha256 = value;
        break;
      case 5:
        good = ParseCounters(value, c.counters);
        break;
    }
    if (!good) return fail("a bad '" + key + "' line");
  }
  // No case line follows the last case to check it, so it is checked here.
  if (!caseDone()) return fail("the last case lacks some of its lines");
  if (m.packVersion == 0 || m.protocolVersion == 0) return fail("no pack or protocol version");
  return m;
}

}  // namespace vidi
