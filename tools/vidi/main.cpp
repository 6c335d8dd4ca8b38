// vidi: loads the VIDI display driver into a fresh emulated machine, runs a
// script of host calls against it and reports what happened.
#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/operation_table.h"
#include "host/machine.h"
#include "host/screenshot.h"
#include "host/script.h"
#include "host/session.h"
#include "view.h"

namespace {

using namespace vidi;

constexpr int kExitOk = 0;
constexpr int kExitFault = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: vidi ops\n"
    "       vidi trace [--ports] [options] SCRIPT\n"
    "       vidi render [options] SCRIPT -o FILE.png\n"
    "       vidi view [options] [--scale N] [--cursor arrow|cross] [--step] SCRIPT\n"
    "\n"
    "SCRIPT is a file of host calls, or - for standard input.\n"
    "options:\n"
    "  --image FILE          run this DOS executable of the driver (VIDI.EXE) on the\n"
    "                        emulated x86 CPU instead of the native driver\n"
    "  --magic N             handshake magic for loading the driver (default 0xA55A)\n"
    "  --free-paragraphs N   largest free DOS block left when the script starts\n"
    "  --ports               (trace) print every port access instead of commands\n"
    "  --counters            print the board's counters on standard error at the end\n"
    "  -o FILE               (render) the PNG to write\n"
    "  --scale N             (view) window pixels per board pixel: 0.5, 1, 1.5, 2, ... up to 8\n"
    "                        (default: the largest that fits the display)\n"
    "  --cursor arrow|cross  (view) the style of the driver's cursor the mouse moves\n"
    "  --step                (view) start paused; Space runs the next call\n"
    "In the view, ? shows the keys.\n";

struct Options {
  std::string command;
  std::string script;
  std::string output;
  std::string image;
  uint16_t magic = kMagicQuiet;
  std::optional<uint16_t> freeParagraphs;
  bool ports = false;
  bool counters = false;
  int scaleHalves = 0;
  std::optional<uint8_t> cursorStyle;
  bool step = false;
};

void PrintCounters(const Machine& machine) {
  const BoardCounters& c = machine.board().Counters();
  std::fprintf(stderr, "board: %llu words received, %llu delivered, %llu pixels written, %llu resets\n",
               static_cast<unsigned long long>(c.wordsReceived), static_cast<unsigned long long>(c.wordsDelivered),
               static_cast<unsigned long long>(c.pixelsWritten), static_cast<unsigned long long>(c.resets));
  std::string kinds;
  for (size_t w = 0; w < c.commands.size(); ++w)
    if (c.commands[w] != 0) kinds += " " + std::to_string(w) + ":" + std::to_string(c.commands[w]);
  std::fprintf(stderr, "board: commands by word%s; %llu unknown\n", kinds.empty() ? " none" : kinds.c_str(),
               static_cast<unsigned long long>(c.unknownCommands));
  const uint64_t slips = c.writesWhileBusy + c.readsNotOffered + c.wordsDroppedStalled + c.readWordsAbandoned;
  if (slips != 0)
    std::fprintf(stderr, "board: protocol slips: %llu writes while busy, %llu reads not offered, %llu words dropped, "
                 "%llu read words abandoned\n",
                 static_cast<unsigned long long>(c.writesWhileBusy), static_cast<unsigned long long>(c.readsNotOffered),
                 static_cast<unsigned long long>(c.wordsDroppedStalled),
                 static_cast<unsigned long long>(c.readWordsAbandoned));
  if (machine.RunsImage())
    std::fprintf(stderr, "driver: deepest use of the image's stack %u of %u bytes\n", machine.DeepestStackUse(),
                 machine.StackBytes());
}

bool ParseWord(const std::string& text, uint16_t& value) {
  try {
    size_t used = 0;
    long v = std::stol(text, &used, 0);
    if (used != text.size() || v < -32768 || v > 65535) return false;
    value = static_cast<uint16_t>(v);
    return true;
  } catch (...) {
    return false;
  }
}

// A view scale: a whole number or a half, 0.5 to 8, in halves.
bool ParseScale(const std::string& text, int& halves) {
  try {
    size_t used = 0;
    const double v = std::stod(text, &used);
    if (used != text.size() || !(v >= 0.5 && v <= 8)) return false;
    halves = static_cast<int>(v * 2);
    return halves == v * 2;
  } catch (...) {
    return false;
  }
}

int Usage(const std::string& message) {
  std::cerr << "vidi: " << message << "\n\n" << kUsage;
  return kExitUsage;
}

int ListOperations() {
  std::printf("%-4s %-20s %-5s %-6s %s\n", "slot", "operation", "bytes", "result", "arguments");
  for (const Operation& op : Operations()) {
    std::string args;
    for (int i = 0; i < op.ArgCount(); ++i) {
      if (i) args += ' ';
      args += std::string(op.args[i].name) + ":" + std::string(ArgKindName(op.args[i].kind));
    }
    const char* result = op.result == Result::Word ? "word" : op.result == Result::Byte ? "byte"
                       : op.result == Result::Far  ? "far"  : "-";
    std::printf("%-4d %-20s %-5d %-6s %s\n", op.slot, op.name, op.bytes, result, args.c_str());
  }
  return kExitOk;
}

void PrintErrors(const std::string& name, const std::vector<ScriptError>& errors) {
  std::cout.flush();
  for (const ScriptError& e : errors) std::cerr << FormatError(name, e) << "\n";
}

// Feeds every line of `file` to `parser`; `call` gets each call free of errors
// while the script has none. False when the file cannot be read to its end.
template <typename F>
bool ParseFile(std::FILE* file, ScriptParser& parser, F&& call) {
  LineReader reader(file);
  std::string_view line;
  size_t tooLong = 0;
  while (!parser.GaveUp() && reader.Next(&line, &tooLong)) {
    if (tooLong != 0) {
      parser.RefuseLongLine(tooLong);
    } else if (parser.ParseLine(line) && parser.Errors().empty()) {
      if (!call(parser)) return true;
    }
  }
  return !reader.Failed();
}

// The machine and the session a script runs on, and how its calls are reported.
class Runner {
 public:
  Runner(const Options& o, std::shared_ptr<const DosExecutable> image, std::string name)
      : o_(o),
        name_(std::move(name)),
        machine_(image ? std::make_unique<Machine>(image) : std::make_unique<Machine>()),
        session_(*machine_, o.command != "trace" ? Transcript::None
                            : o.ports            ? Transcript::Ports
                                                 : Transcript::Commands) {}

  // The handshake, then the free memory asked for; false (and a message) when
  // that much cannot be left free.
  bool Start() {
    char magicText[16];
    std::snprintf(magicText, sizeof magicText, "0x%04X", o_.magic);
    Report(session_.Handshake(o_.magic, std::string("DriverEntry ") + magicText), 0, "DriverEntry");
    if (o_.freeParagraphs && !machine_->dos().LimitLargestFree(*o_.freeParagraphs)) {
      std::cout.flush();
      std::cerr << "vidi: cannot leave " << *o_.freeParagraphs << " paragraphs free: the largest free block has only "
                << machine_->dos().LargestFree() << "\n";
      return false;
    }
    return true;
  }

  // Runs one call; false when it faulted, which ends the run.
  bool Run(const ScriptCall& call) {
    return Report(session_.Run(call), call.line, call.op ? call.op->name : "DriverEntry");
  }

  // After the last call, or the call that faulted: the counters, and for
  // `render` the picture when every call ran.
  int Finish(bool allRan) {
    if (o_.counters) PrintCounters(*machine_);
    if (allRan && o_.command == "render") {
      std::string error;
      if (!WriteScreenPng(machine_->board(), o_.output, &error)) {
        std::cerr << "vidi: " << error << "\n";
        return kExitFault;
      }
    }
    std::cout.flush();
    return status_;
  }

 private:
  bool Report(const CallReport& r, int line, const char* op) {
    for (const std::string& l : r.lines) std::cout << l << '\n';
    if (r.fault.empty()) return true;
    std::cout.flush();
    std::cerr << name_ << ":" << line << ": " << op << ": " << r.fault << "\n";
    status_ = kExitFault;
    return false;
  }

  const Options& o_;
  const std::string name_;
  std::unique_ptr<Machine> machine_;
  Session session_;
  int status_ = kExitOk;
};

// A script file is read twice: a first pass checks it whole, and only when it
// has no error does a second pass run its calls as it reads them. Standard
// input, and a file that cannot be read twice (a pipe), is checked as it is
// read and its calls kept in their compact form until it has been read whole.
int RunScript(const Options& o) {
  const bool fromStdin = o.script == "-";
  const std::string name = fromStdin ? "<stdin>" : o.script;
  std::FILE* file = fromStdin ? stdin : std::fopen(o.script.c_str(), "rb");
  if (!file) {
    std::cerr << "vidi: cannot read " << o.script << "\n";
    return kExitUsage;
  }
  struct stat info {};
  const bool twice = !fromStdin && ::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode);
  const bool keepText = o.command == "trace";
  auto close = [&] {
    if (!fromStdin) std::fclose(file);
  };

  ScriptParser check(keepText && !twice);
  CallList calls;
  const bool read = ParseFile(file, check, [&](const ScriptParser& p) {
    if (!twice) calls.Append(p.Record());
    return true;
  });
  if (!read) {
    close();
    std::cerr << "vidi: cannot read " << o.script << "\n";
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
  Runner runner(o, image, name);
  if (!runner.Start()) {
    close();
    return kExitUsage;
  }
  if (!twice) {
    close();
    for (const ScriptCall& call : calls)
      if (!runner.Run(call)) return runner.Finish(false);
    return runner.Finish(true);
  }

  // The second pass. A file that changed since the first stops at its first error.
  std::rewind(file);
  ScriptParser run(keepText);
  bool ran = true;
  const bool reread = ParseFile(file, run, [&](const ScriptParser& p) { return ran = runner.Run(p.Call()); });
  close();
  if (!ran) return runner.Finish(false);
  if (!reread || !run.Errors().empty() || run.LinesSeen() != check.LinesSeen()) {
    runner.Finish(false);
    if (!run.Errors().empty()) PrintErrors(name, {run.Errors().front()});
    std::cerr << "vidi: " << o.script << " changed while it ran\n";
    return kExitUsage;
  }
  return runner.Finish(true);
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);  // transcripts run to megabytes
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command given");
  Options o;
  o.command = args[0];
  if (o.command == "--help" || o.command == "-h" || o.command == "help") {
    std::cout << kUsage;
    return kExitOk;
  }
  if (o.command == "ops") return args.size() == 1 ? ListOperations() : Usage("ops takes no arguments");
  if (o.command != "trace" && o.command != "render" && o.command != "view")
    return Usage("unknown command '" + o.command + "'");

  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (a == "--ports" && o.command == "trace") {
      o.ports = true;
    } else if (a == "--counters" && o.command != "view") {
      o.counters = true;
    } else if (a == "--image") {
      const std::string* v = value();
      if (!v || v->empty()) return Usage("--image needs the file name of a DOS executable");
      o.image = *v;
    } else if (a == "--magic") {
      const std::string* v = value();
      if (!v || !ParseWord(*v, o.magic)) return Usage("--magic needs a 16-bit number");
    } else if (a == "--free-paragraphs") {
      const std::string* v = value();
      uint16_t n = 0;
      if (!v || !ParseWord(*v, n)) return Usage("--free-paragraphs needs a number from 0 to 65535");
      o.freeParagraphs = n;
    } else if (a == "-o" && o.command == "render") {
      const std::string* v = value();
      if (!v) return Usage("-o needs a file name");
      o.output = *v;
    } else if (a == "--scale" && o.command == "view") {
      const std::string* v = value();
      if (!v || !ParseScale(*v, o.scaleHalves)) return Usage("--scale needs a whole number or a half from 0.5 to 8");
    } else if (a == "--cursor" && o.command == "view") {
      const std::string* v = value();
      if (!v || (*v != "arrow" && *v != "cross")) return Usage("--cursor needs arrow or cross");
      o.cursorStyle = *v == "arrow" ? 0 : 1;
    } else if (a == "--step" && o.command == "view") {
      o.step = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage("unknown option '" + a + "'");
    } else if (o.script.empty()) {
      o.script = a;
    } else {
      return Usage("more than one script given");
    }
  }
  if (o.script.empty()) return Usage("no script given");
  if (o.command == "render" && o.output.empty()) return Usage("render needs -o FILE.png");
  if (o.command == "view")
    return RunView(ViewOptions{o.script, o.image, o.magic, o.freeParagraphs, o.scaleHalves, o.cursorStyle, o.step});
  return RunScript(o);
}
