// vidi: loads the VIDI display driver into a fresh emulated machine, runs a
// script of host calls against it and reports what happened.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "conformance.h"
#include "dosbox.h"
#include "study.h"
#include "driver/operation_table.h"
#include "host/capture.h"
#include "host/help.h"
#include "host/host_run.h"
#include "host/machine.h"
#include "host/output_file.h"
#include "host/pack.h"
#include "host/screenshot.h"
#include "host/script.h"
#include "view.h"

namespace {

using namespace vidi;

constexpr int kExitOk = 0;
constexpr int kExitFault = 1;
constexpr int kExitUsage = 2;

// A usage error: one line, and where to read more.
int UsageError(const std::string& message, std::string_view command = "") {
  std::cout.flush();
  std::cerr << "vidi: " << message << "\n";
  if (command.empty()) {
    std::cerr << "Try 'vidi --help'.\n";
  } else {
    std::cerr << "Try 'vidi " << command << " --help'.\n";
  }
  return kExitUsage;
}

void PrintCounters(const Machine& machine) {
  BoardCounters counters;
  std::fputs(machine.Counters(counters) ? FormatCounters(counters).c_str() : "board: the board keeps no counters\n",
             stderr);
  if (machine.RunsImage()) {
    std::fprintf(stderr, "driver: deepest use of the image's stack %u of %u bytes\n", machine.DeepestStackUse(),
                 machine.StackBytes());
    std::fprintf(stderr, "driver: longest run without a port access or a DOS call %llu instructions\n",
                 static_cast<unsigned long long>(machine.LongestIdle()));
  }
}

// Each operation: the arguments a script writes, in its order, and apart from
// them the outputs, which a script leaves out and vidi provides.
int ListOperations() {
  std::printf("%-4s %-20s %-5s %-6s %s\n", "slot", "operation", "bytes", "result",
              "arguments a script writes; (outputs vidi provides)");
  for (const Operation& op : Operations()) {
    std::string args, outputs;
    for (int i = 0; i < op.ArgCount(); ++i) {
      std::string& to = IsOutput(op.args[i].kind) ? outputs : args;
      if (!to.empty()) to += ' ';
      to.append(op.args[i].name).append(":").append(ArgKindName(op.args[i].kind));
    }
    if (!outputs.empty()) args += (args.empty() ? "(" : "  (") + outputs + ")";
    const char* result = op.result == Result::Word ? "word" : op.result == Result::Byte ? "byte"
                       : op.result == Result::Far  ? "far"  : "-";
    std::printf("%-4d %-20s %-5d %-6s %s\n", op.slot, op.name, op.bytes, result, args.c_str());
    std::printf("     %s\n", op.text.summary);
  }
  std::printf("\n'vidi help OPERATION' tells what each argument means.\n");
  return kExitOk;
}

void PrintErrors(const std::string& name, const std::vector<ScriptError>& errors) {
  std::cout.flush();
  for (const ScriptError& e : errors) std::cerr << FormatError(name, e) << "\n";
}

// Feeds every line `reader` gives to `parser`; `call` gets each call free of
// errors while the script has none. The lines' warnings go to standard error,
// as the script `warnAs`, unless that is null. False when the input cannot be
// read to its end, or is not what it was at its first reading.
template <typename F>
bool ParseFile(LineReader& reader, ScriptParser& parser, F&& call, const std::string* warnAs = nullptr) {
  std::string_view line;
  size_t tooLong = 0;
  while (!parser.GaveUp() && reader.Next(&line, &tooLong)) {
    if (tooLong != 0) {
      parser.RefuseLongLine(tooLong);
      continue;
    }
    const bool made = parser.ParseLine(line);
    if (warnAs && !parser.LineWarnings().empty()) {
      std::cout.flush();
      for (const ScriptWarning& w : parser.LineWarnings()) std::cerr << FormatWarning(*warnAs, w) << "\n";
    }
    if (made && parser.Errors().empty() && !call(parser)) return true;
  }
  return !reader.Failed() && !reader.Changed();
}

// std::cout's buffer: standard output written with write(2) in large blocks,
// keeping the reason the first write that failed gave.
class StandardOutput : public std::streambuf {
 public:
  StandardOutput() { setp(buffer_, buffer_ + sizeof buffer_); }
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (Drain() != 0) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override { return Drain(); }

 private:
  int Drain() {
    for (const char* p = pbase(); p < pptr();) {
      const ssize_t n = ::write(STDOUT_FILENO, p, static_cast<size_t>(pptr() - p));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (error_ == 0) error_ = n < 0 ? errno : EIO;
        setp(buffer_, buffer_ + sizeof buffer_);
        return -1;
      }
      p += n;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return 0;
  }

  char buffer_[1 << 16];
  int error_ = 0;
};

// Never destroyed: std::cout is flushed once more after static objects go.
StandardOutput& standardOutput = *new StandardOutput;

// A failure to write standard output (a full disk, a closed pipe) is reported
// once, and the command fails. std::cout goes through StandardOutput; the C
// stream stdout (vidi ops, a PNG or pack to -) keeps errno as its write left it.
bool stdoutReported = false;

void ReportStandardOutput(const std::string& what = "") {
  const int why = standardOutput.Error() != 0 ? standardOutput.Error() : errno != 0 ? errno : EIO;
  if (stdoutReported) return;
  stdoutReported = true;
  std::cerr << "vidi: cannot write " << (what.empty() ? "" : what + " ") << "to standard output: "
            << std::strerror(why) << "\n";
}

// The command's status once what it wrote has left: 1 when that failed.
int Finished(int status) {
  errno = 0;
  std::cout.flush();
  std::fflush(stdout);
  if (std::cout && !std::ferror(stdout)) return status;
  ReportStandardOutput();
  return status == kExitOk ? kExitFault : status;
}

// What is wrong with a name for a PNG, or "": one with another extension
// would hold a PNG under a false name. A name without one (a device, a
// FIFO) is taken as it is.
std::string PngNameProblem(std::string_view option, const std::string& name) {
  std::string extension = std::filesystem::path(name).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name == "-" || extension.empty() || extension == ".png") return "";
  return std::string(option) + " " + name + ": vidi writes PNG pictures only; name the file .png";
}

// The files a run reads, by what they are: an output that is one of them is
// refused before anything is written, whatever name it goes by.
struct Inputs {
  std::optional<FileId> script, image;

  // "" when `output` (a regular file, or what standard output is when `path`
  // is "-") is none of them; else what it is.
  std::string Overwritten(const std::string& path) const {
    struct stat st {};
    const bool regular = path == "-" ? ::fstat(STDOUT_FILENO, &st) == 0 : ::stat(path.c_str(), &st) == 0;
    if (!regular || !S_ISREG(st.st_mode)) return "";
    const FileId id{st.st_dev, st.st_ino};
    if (script && *script == id) return "the script";
    if (image && *image == id) return "the driver image";
    return "";
  }
};

// A script's run, and how its calls are reported.
class Runner {
 public:
  Runner(const Options& o, std::shared_ptr<const DosExecutable> image, std::shared_ptr<const BoardPlugin> board,
         std::string name, CaptureWriter* capture)
      : o_(o),
        name_(std::move(name)),
        capture_(capture),
        run_(RunSettings{std::move(image), o.magic, o.freeParagraphs,
                         o.command != "trace" ? Transcript::None
                         : o.ports            ? Transcript::Ports
                                              : Transcript::Commands,
                         o.names, o.brief, capture, std::move(board)}) {}

  // The handshake, then the free memory asked for; false (and a message) when
  // the handshake faulted, which ends the run, or that much cannot be left free.
  bool Start() {
    std::string memory;
    if (!Report(run_.Start(&memory), 0, "DriverEntry")) return false;
    if (!memory.empty()) {
      std::cout.flush();
      std::cerr << "vidi: " << memory << "\n";
      status_ = kExitUsage;
      return false;
    }
    return true;
  }

  // Runs one call; false when it faulted, which ends the run.
  bool Run(const ScriptCall& call) {
    const CallReport report = run_.Run(call);
    if (!run_.Warning().empty() && !o_.quiet) {
      std::cout.flush();
      std::cerr << name_ << ":" << call.line << ": warning: " << run_.Warning() << "\n";
    }
    const bool ok = Report(report, call.line, call.op->name);
    if (progress_ && (++done_ & 255) == 0) ShowProgress();
    return ok;
  }

  // How many calls the script makes, for the progress line.
  void SetTotal(size_t calls) { total_ = calls; }

  // After the last call, or the call that faulted: the counters, and for
  // `render` the picture into `png` when every call ran (else nothing of it).
  int Finish(bool allRan, OutputFile* png = nullptr) {
    if (shown_) std::fprintf(stderr, "\r%*s\r", static_cast<int>(shownWidth_), "");
    if (o_.counters) PrintCounters(run_.machine());
    // The capture keeps what the run made, however it ended.
    std::string why;
    if (capture_ && !capture_->Close(&why)) {
      std::cout.flush();
      std::cerr << "vidi: cannot write the capture " << o_.capture << ": " << why << "\n";
      if (status_ == kExitOk) status_ = kExitFault;
    }
    if (png && allRan && status_ == kExitOk) {
      std::string error;
      if (!WritePicturePng(run_.machine().Picture(), *png, &error)) {
        if (png->ToStandardOutput()) ReportStandardOutput("the PNG");
        else std::cerr << "vidi: cannot write PNG '" << o_.output << "': " << error << "\n";
        return kExitFault;
      }
    }
    if (png) png->Discard();
    std::cout.flush();
    return status_;
  }

 private:
  bool Report(const CallReport& r, int line, const char* op) {
    for (const std::string& l : r.lines) std::cout << l << '\n';
    if (!r.lines.empty() && !std::cout) {
      // No one reads the transcript any more: the run ends.
      ReportStandardOutput("the transcript");
      status_ = kExitFault;
      return false;
    }
    if (r.fault.empty()) return true;
    std::cout.flush();
    std::cerr << name_ << ":" << line << ": " << op << ": " << r.fault << "\n";
    status_ = kExitFault;
    return false;
  }

  // Long work shows its progress on standard error, when that is a terminal:
  // calls done of all, and how many a second, from a second after the start.
  void ShowProgress() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    if (now - started_ < std::chrono::seconds(1) || now - lastShown_ < std::chrono::milliseconds(250)) return;
    lastShown_ = now;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    char line[96];
    const int width = std::snprintf(line, sizeof line, "\rvidi: %zu of %zu calls, %.0f a second", done_, total_,
                                    static_cast<double>(done_) / seconds);
    shownWidth_ = std::max(shownWidth_, static_cast<size_t>(width));
    std::fputs(line, stderr);
    std::fflush(stderr);
    shown_ = true;
  }

  const Options& o_;
  const std::string name_;
  CaptureWriter* const capture_;
  HostRun run_;
  int status_ = kExitOk;
  const bool progress_ = ::isatty(STDERR_FILENO) == 1;
  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastShown_{};
  size_t done_ = 0, total_ = 0, shownWidth_ = 0;
  bool shown_ = false;
};

// `vidi pack`: the handshake, then the script's calls, as pack records, into
// `out`. A large file is read a second time (`again`), as it is for running
// it, and must be what its first reading found (`sums`); the calls of any
// other script were kept in `calls`. Nothing is left behind but a whole pack.
int WritePack(const Options& o, const std::string& name, OutputFile& out, std::FILE* again,
              const std::vector<uint64_t>& sums, const CallList& calls, size_t total, int linesSeen) {
  PackWriter pack(out.Stream(), static_cast<uint32_t>(total + 1));
  pack.Handshake(o.magic);
  if (again == nullptr) {
    for (const ScriptCall& call : calls) pack.Write(call);
  } else {
    std::rewind(again);
    LineReader reader(again);
    reader.CompareSums(&sums);
    ScriptParser run(false);
    const bool reread = ParseFile(reader, run, [&](const ScriptParser& p) {
      pack.Write(p.Call());
      return !pack.Failed();
    });
    if (!pack.Failed() &&
        (!reread || !run.Errors().empty() || run.LinesSeen() != linesSeen || pack.Written() != total + 1)) {
      out.Discard();
      if (!run.Errors().empty()) PrintErrors(name, {run.Errors().front()});
      std::cerr << "vidi: " << o.script << " changed while it was read\n";
      return kExitUsage;
    }
  }
  std::string why;
  if (out.Commit(&why)) return kExitOk;
  if (out.ToStandardOutput()) ReportStandardOutput("the pack");
  else std::cerr << "vidi: cannot write " << o.output << ": " << why << "\n";
  return kExitFault;
}

// A script is checked whole before any call is made. A script file larger than
// this is read twice: a first pass checks it, and only when it has no error
// does a second pass run its calls as it reads them, so that a script of any
// length takes the same memory. A smaller file, standard input and a file that
// cannot be read twice (a pipe) are checked as they are read and their calls
// kept in the compact form, at most a few times the script's own size, until
// the script has been read whole: a call is then parsed once, not twice.
constexpr off_t kReadOnceBytes = 8 << 20;

int RunScript(const Options& o) {
  const bool fromStdin = o.script == "-";
  const std::string name = fromStdin ? "<stdin>" : o.script;
  std::FILE* file = fromStdin ? stdin : std::fopen(o.script.c_str(), "rb");
  if (!file) {
    std::cerr << "vidi: cannot read " << o.script << ": " << std::strerror(errno) << "\n";
    return kExitUsage;
  }
  struct stat info {};
  const bool known = ::fstat(::fileno(file), &info) == 0;
  auto close = [&] {
    if (!fromStdin) std::fclose(file);
  };
  if (known && S_ISDIR(info.st_mode)) {
    close();
    std::cerr << "vidi: cannot read " << o.script << ": " << std::strerror(EISDIR) << "\n";
    return kExitUsage;
  }
  // Nothing a run writes may be one of its inputs: refused before anything is written.
  Inputs inputs;
  if (known) inputs.script = FileId{info.st_dev, info.st_ino};
  if (!o.image.empty()) inputs.image = FileIdOf(o.image);
  const std::string output = o.command == "trace" ? "-" : o.output;
  for (const std::string& out : {output, o.capture}) {
    const std::string what = out.empty() ? "" : inputs.Overwritten(out);
    if (what.empty()) continue;
    close();
    const std::string& input = what == "the script" ? name : o.image;
    if (out == "-")
      std::cerr << "vidi: standard output is " << what << " " << input
                << ": it would be overwritten; send the output elsewhere\n";
    else
      std::cerr << "vidi: " << (out == output ? "-o " : "--capture ") << out << " is " << what << " " << input
                << ": it would be overwritten; choose another output\n";
    return kExitUsage;
  }
  if (o.command == "render")
    if (const std::string problem = PngNameProblem("-o", o.output); !problem.empty()) {
      close();
      return UsageError(problem, o.command);
    }

  const bool twice = !fromStdin && known && S_ISREG(info.st_mode) && info.st_size > kReadOnceBytes;
  const bool keepText = o.command == "trace";
  ScriptParser check(keepText && !twice);
  check.SetCheckOnly(twice);  // a file's calls are made again by the second pass
  CallList calls;
  check.WriteRecordsAt(&calls);
  std::vector<uint64_t> sums;  // of the blocks the first pass read
  size_t total = 0;
  const bool read = [&] {
    LineReader reader(file);  // its block goes before the run
    if (twice) reader.KeepSums(&sums);
    return ParseFile(
        reader, check,
        [&](const ScriptParser& p) {
          ++total;
          if (!twice) calls.Append(p.Record());
          return true;
        },
        o.quiet ? nullptr : &name);
  }();
  if (!read) {
    const int why = errno;
    close();
    std::cerr << "vidi: cannot read " << o.script << ": " << std::strerror(why) << "\n";
    return kExitUsage;
  }
  if (!check.Errors().empty()) {
    close();
    PrintErrors(name, check.Errors());
    return kExitUsage;
  }

  std::shared_ptr<const DosExecutable> image;
  if (!o.image.empty()) {
    std::string error;
    image = ReadDosExecutableFile(o.image, &error);
    if (!image) {
      close();
      std::cerr << "vidi: " << error << "\n";
      return kExitUsage;
    }
  }
  std::shared_ptr<const BoardPlugin> board;
  if (!o.board.empty()) {
    std::string error;
    board = BoardPlugin::Load(o.board, &error);
    if (!board) {
      close();
      std::cerr << "vidi: " << error << "\n";
      return kExitUsage;
    }
  }
  // The output is made ready before the run, so that a place it cannot go is
  // said at once; it takes its name only when it is whole.
  OutputFile out;
  if (o.command != "trace") {
    std::string why;
    if (!out.Open(o.output, &why)) {
      close();
      std::cerr << "vidi: cannot write " << o.output << ": " << why << "\n";
      return kExitFault;
    }
  }
  if (o.command == "pack") {
    const int status = WritePack(o, name, out, twice ? file : nullptr, sums, calls, total, check.LinesSeen());
    close();
    return status;
  }

  // The capture is written as the run goes, at its own path (docs/capture.md).
  CaptureWriter capture;
  if (!o.capture.empty()) {
    std::string why;
    const std::string recorder =
        std::string("vidi ") + VIDI_VERSION + " " + o.command + (o.image.empty() ? "" : " --image " + o.image);
    if (!capture.Open(o.capture, {kCaptureVersion, kDataPortLow, recorder}, &why)) {
      close();
      std::cerr << "vidi: cannot write the capture " << o.capture << ": " << why << "\n";
      return kExitFault;
    }
  }
  OutputFile* const png = o.command == "render" ? &out : nullptr;
  Runner runner(o, image, board, name, o.capture.empty() ? nullptr : &capture);
  runner.SetTotal(total);
  if (!runner.Start()) {
    close();
    return runner.Finish(false, png);
  }
  if (!twice) {
    close();
    for (const ScriptCall& call : calls)
      if (!runner.Run(call)) return runner.Finish(false, png);
    return runner.Finish(true, png);
  }

  // The second pass, which must read what the first one checked: a file that
  // changed since stops at the first block that differs, or at its first error.
  std::rewind(file);
  ScriptParser run(keepText);
  bool ran = true;
  const bool reread = [&] {
    LineReader again(file);  // its block goes before the picture is made
    again.CompareSums(&sums);
    return ParseFile(again, run, [&](const ScriptParser& p) { return ran = runner.Run(p.Call()); });
  }();
  close();
  if (!ran) return runner.Finish(false, png);
  if (!reread || !run.Errors().empty() || run.LinesSeen() != check.LinesSeen()) {
    runner.Finish(false, png);
    if (!run.Errors().empty()) PrintErrors(name, {run.Errors().front()});
    std::cerr << "vidi: " << o.script << " changed while it ran\n";
    return kExitUsage;
  }
  return runner.Finish(true, png);
}

// Whether the file at `path` starts as a capture does (standard input is a script).
bool IsCapture(const std::string& path) {
  if (path == "-") return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char start[sizeof kCaptureMagic] = {};
  const size_t got = std::fread(start, 1, sizeof start, file);
  std::fclose(file);
  return CaptureReader::LooksLikeCapture(std::string_view(start, got));
}

// vidi render of a capture: its picture into -o, which must not be the capture.
int RenderCaptureTo(const Options& o) {
  Inputs inputs;
  inputs.script = FileIdOf(o.script);
  if (!inputs.Overwritten(o.output).empty()) {
    std::cerr << "vidi: -o " << o.output << " is the capture " << o.script
              << ": it would be overwritten; choose another output\n";
    return kExitUsage;
  }
  if (const std::string problem = PngNameProblem("-o", o.output); !problem.empty())
    return UsageError(problem, o.command);
  OutputFile out;
  std::string why;
  if (!out.Open(o.output, &why)) {
    std::cerr << "vidi: cannot write " << o.output << ": " << why << "\n";
    return kExitFault;
  }
  return RenderCapture(o.script, out, o.output, o.counters);
}

// The driver's version text without its padding and line end: "V4.02 12-FEB-91".
std::string DriverVersion() {
  std::string out;
  for (char c : kVersionText) {
    if (c == ' ' || c == '\r' || c == '\n') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

int Version() {
  std::cout << "vidi " << VIDI_VERSION << " (the VIDI display driver " << DriverVersion() << ")\n";
  return kExitOk;
}

// `vidi help X`: a command, or an operation of the driver, in any case.
int Help(const std::vector<std::string>& words) {
  if (words.empty()) {
    std::cout << GeneralHelp();
    return kExitOk;
  }
  if (words.size() > 1) return UsageError("help takes one command or operation", "help");
  if (const Command* c = FindCommandAnyCase(words[0])) {
    std::cout << CommandHelp(*c);
    return kExitOk;
  }
  if (const Operation* op = FindOperationAnyCase(words[0])) {
    std::cout << OperationHelp(*op);
    return kExitOk;
  }
  const std::string near = NearHelpSubject(words[0]);
  return UsageError("no command or operation '" + words[0] + "'; " +
                        (near.empty() ? "" : "did you mean '" + near + "'? ") + "'vidi ops' lists the operations",
                    "help");
}

// `vidi completion bash`: completes commands, their options, operation names
// for `vidi help`, and files. On a terminal, where the script is of no use as
// it stands, it also says how to enable it.
int Completion(const std::vector<std::string>& words) {
  if (words.size() != 1 || words[0] != "bash") return UsageError("completion takes one shell: bash", "completion");
  std::cout << BashCompletion();
  if (::isatty(STDOUT_FILENO) == 1) {
    std::cout.flush();
    std::cerr << "vidi: to complete vidi's words in this shell: source <(vidi completion bash)\n"
                 "vidi: in every new one: vidi completion bash > ~/.local/share/bash-completion/completions/vidi\n"
                 "vidi: (make install installs it for all users)\n";
  }
  return kExitOk;
}

int ListOperationsCommand(const std::vector<std::string>& words) {
  if (!words.empty()) return UsageError("ops takes no arguments", "ops");
  return ListOperations();
}

int Main(const std::vector<std::string>& args) {

  // Options may come before or after the command: the first word that is
  // neither an option nor an option's value is the command.
  Options o;
  bool help = false;
  bool optionsEnded = false;       // after --
  std::vector<std::string> words;  // the command's own words: the script, or help's subject
  std::vector<std::pair<const Option*, std::string>> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool word = optionsEnded || a.size() < 2 || a[0] != '-' || (a[1] >= '0' && a[1] <= '9');
    if ((o.command == "dosbox" && !words.empty()) || word) {
      // A command, a script, help's subject, or the DOS program's own command line.
      if (o.command.empty()) {
        o.command = a;
      } else {
        words.push_back(a);
      }
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--version" || a == "-V") {
      return Version();
    } else {
      // --name, --name=VALUE, -x, -xVALUE.
      const bool longForm = a[1] == '-';
      const size_t joint = longForm ? a.find('=') : 2;
      const std::string name = a.substr(0, joint);
      const Option* option = FindOption(name);
      if (!option || (!longForm && !option->letter)) return UsageError("unknown option '" + a + "'", o.command);
      const bool joined = joint < a.size();
      if (!*option->value && joined) return UsageError(name + " takes no value, got '" + a + "'", o.command);
      if (*option->value && !joined && i + 1 >= args.size())
        return UsageError(name + " needs a value: " + option->value, o.command);
      given.push_back({option, !*option->value ? "" : joined ? a.substr(joint + longForm) : args[++i]});
    }
  }
  if (o.command.empty()) {
    if (help) {
      std::cout << GeneralHelp();
      return kExitOk;
    }
    return UsageError("no command given");
  }
  const Command* command = FindCommand(o.command);
  if (command == nullptr) {
    std::vector<std::string_view> names;
    for (const Command& c : Commands()) names.push_back(c.name);
    const std::string_view near = NearestName(o.command, names);
    return UsageError("unknown command '" + o.command + "'" +
                      (near.empty() ? "" : "; did you mean '" + std::string(near) + "'?"));
  }
  if (help) {
    std::cout << CommandHelp(*command);
    return kExitOk;
  }
  for (const auto& [option, value] : given) {
    const std::string name = option->name;
    if (!Applies(*option, o.command)) return UsageError(name + " is not an option of " + o.command, o.command);
    if (const std::string error = option->take(value, o); !error.empty()) return UsageError(error, o.command);
  }
  if (const std::string problem = PngNameProblem("--png", o.png); !problem.empty())
    return UsageError(problem, o.command);
  // Binary data would only garble a terminal.
  const struct { const char* option; const std::string& value; const char* what; } binaries[] = {
      {"-o", o.output, o.command == "render" ? "PNG" : "pack"},
      {"--png", o.png, "PNG"},
      {"--capture", o.capture, "capture"},
  };
  for (const auto& b : binaries)
    if (b.value == "-" && ::isatty(STDOUT_FILENO) == 1)
      return UsageError(std::string(b.option) + " - would write the " + b.what +
                            " to the terminal; send standard output to a file or a pipe, or name a file",
                        o.command);
  if (o.command == "help") {
    if (!o.reference && !o.man) return Help(words);
    if (o.reference && o.man) return UsageError("--reference and --man are two pages: ask for one", o.command);
    if (!words.empty())
      return UsageError(std::string(o.man ? "--man" : "--reference") + " takes no operation: it tells them all",
                        o.command);
    std::cout << (o.man ? ManualPage() : ReferencePage());
    return kExitOk;
  }
  if (o.command == "version") {
    if (!words.empty()) return UsageError("version takes no arguments", o.command);
    return Version();
  }
  if (o.command == "ops") return ListOperationsCommand(words);
  if (o.command == "completion") return Completion(words);
  if (o.command == "decode") {
    if (words.size() != 1)
      return UsageError(words.empty() ? "no capture given" : "more than one capture given: '" + words[1] + "'",
                        o.command);
    if (o.from > o.to) return UsageError("--from comes after --to: nothing to list", o.command);
    return RunDecode(words[0], ListingOptions{o.words, o.json, o.brief, o.from, o.to});
  }
  if (o.command == "diff") {
    if (words.size() != 2) return UsageError("diff compares two files, A and B; got " + std::to_string(words.size()),
                                             o.command);
    std::shared_ptr<const DosExecutable> image;
    std::string error;
    if (!o.image.empty() && !(image = ReadDosExecutableFile(o.image, &error))) {
      std::cerr << "vidi: " << error << "\n";
      return kExitUsage;
    }
    if (o.png == "-") return UsageError("--png - and the report cannot both go to standard output", o.command);
    return RunDiff(words[0], words[1], o.png, image);
  }
  if (o.command == "results") {
    if (words.size() != 1)
      return UsageError(words.empty() ? "no results file given" : "more than one results file given: '" + words[1] + "'",
                        o.command);
    if (o.pack.empty()) return UsageError("results needs --pack FILE.PAK, the pack REPLAY.COM replayed", o.command);
    std::string image = o.image, looked;
    if (image.empty() && (image = InstalledDosImage(&looked)).empty()) {
      std::cerr << "vidi: there is no VIDI.EXE to run the pack with (looked for " << looked
                << "); `make dos` builds it, or name one with --image\n";
      return kExitUsage;
    }
    return RunResults(words[0], o.pack, image);
  }
  if (o.command == "conformance") return RunConformance(words, o);
  if (o.command == "dosbox") {
    o.dosbox.capture = o.capture;
    o.dosbox.png = o.png;
    if (o.dosbox.demo && !words.empty())
      return UsageError("--demo runs SKETCH and no other program; got '" + words[0] + "'", o.command);
    o.dosbox.program = words;
    o.dosbox.board = o.board;
    o.dosbox.scaleHalves = o.scaleHalves;
    return RunDosBox(o.dosbox);
  }
  if (!o.attach.empty()) {
    // The picture comes from the file's writer: nothing of a script applies.
    if (!words.empty()) return UsageError("--attach shows a frame file and runs no script; got '" + words[0] + "'",
                                          o.command);
    for (const auto& [option, value] : given)
      if (!option->withAttach)
        return UsageError(std::string(option->name) + " does not go with --attach: it runs no script", o.command);
    ViewOptions view;
    view.attach = o.attach;
    view.magic = o.magic;
    view.scaleHalves = o.scaleHalves;
    return RunView(view);
  }
  if (words.empty()) return UsageError("no script given", o.command);
  if (words.size() > 1) return UsageError("more than one script given: '" + words[1] + "'", o.command);
  o.script = words[0];
  if (o.command == "render" && o.output.empty()) return UsageError("render needs -o FILE.png", o.command);
  if (o.command == "pack" && o.output.empty()) return UsageError("pack needs -o FILE", o.command);
  if (o.capture == "-" && (o.command == "trace" || o.output == "-"))
    return UsageError("--capture - and the " + std::string(o.command == "trace" ? "transcript" : "picture") +
                          " cannot both go to standard output",
                      o.command);
  if ((o.command == "render" || o.command == "view") && IsCapture(o.script)) {
    // A capture is played on a board of its own: nothing of a driver's run applies.
    for (const auto& [option, value] : given) {
      const std::string_view n = option->name;
      if (n != "--output" && n != "--counters" && n != "--scale" && n != "--step" && n != "--quiet")
        return UsageError(std::string(n) + " does not go with a capture: it runs no driver", o.command);
    }
    if (o.command == "render") return RenderCaptureTo(o);
    ViewOptions view;
    view.capture = o.script;
    view.scaleHalves = o.scaleHalves;
    view.step = o.step;
    return RunView(view);
  }
  if (o.command == "view") {
    ViewOptions view;
    view.script = o.script;
    view.image = o.image;
    view.magic = o.magic;
    view.freeParagraphs = o.freeParagraphs;
    view.scaleHalves = o.scaleHalves;
    view.cursorStyle = o.cursorStyle;
    view.quiet = o.quiet;
    view.step = o.step;
    return RunView(view);
  }
  return RunScript(o);
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);  // transcripts run to megabytes
  std::cout.rdbuf(&standardOutput);
  // A reader that goes away is a failure to write, reported as one, not a signal.
  ::signal(SIGPIPE, SIG_IGN);
  return Finished(Main(std::vector<std::string>(argv + 1, argv + argc)));
}
