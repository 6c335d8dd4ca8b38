// make bench: vidi against pixman, cairo and plain loops on the same drawing
// work, in one run. Each workload runs end to end from its script text (as
// `vidi render` runs a script) and from already parsed calls;
// the peers draw the same primitives into a 1024 x 1024 byte buffer. At the end
// a table gives each workload's ratio to its peers and to the ISA estimate (the
// port accesses the workload makes, at 1 us each), also written as JSON.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/machine.h"
#include "host/script.h"
#include "host/session.h"

namespace {

using namespace vidi;

constexpr int kSize = kBoardSize;
constexpr double kIsaSecondsPerAccess = 1e-6;

// ---- workloads -------------------------------------------------------------

// The primitives a workload draws, as the peers draw them (screen coordinates).
struct Shape {
  enum Kind { Line, Box, Circle } kind;
  int x1, y1, x2, y2;  // Circle: centre, radius in x2, fill in y2
};

struct Workload {
  std::string name;
  std::string script;         // the whole script text
  int64_t items = 0;          // primitives drawn
  std::vector<Shape> shapes;  // for the cairo and pixman peers
  uint64_t portAccesses = 0;  // counted once, for the ISA estimate
  std::vector<std::vector<uint16_t>> commands;  // the board's commands, for the replay peer
};

constexpr const char* kPrologue =
    "OpenDisplay 1\n"
    "SetClipWindow 0 0 1023 1023\n"
    "SetOrigin 0 0\n"
    "SetColour 15\n";

// A fixed-seed source; the mapping to a range is ours, so every library
// gives the same numbers.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  int Below(int n) { return static_cast<int>(engine_() % static_cast<uint32_t>(n)); }

 private:
  std::mt19937 engine_;
};

Workload Lines(int n) {
  Workload w{"lines", kPrologue, n, {}, 0, {}};
  Random r(12);
  for (int i = 0; i < n; ++i) {
    Shape s{Shape::Line, r.Below(kSize), r.Below(kSize), r.Below(kSize), r.Below(kSize)};
    w.shapes.push_back(s);
    w.script += "Line " + std::to_string(s.x1) + " " + std::to_string(s.y1) + " " + std::to_string(s.x2) + " " +
                std::to_string(s.y2) + "\n";
  }
  return w;
}

Workload Boxes(int n) {
  Workload w{"boxes", kPrologue, n, {}, 0, {}};
  Random r(13);
  for (int i = 0; i < n; ++i) {
    const int x = r.Below(kSize - 32), y = r.Below(kSize - 32);
    w.shapes.push_back({Shape::Box, x, y, x + 31, y + 31});
    w.script += "FillBox " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 31) + " " +
                std::to_string(y + 31) + "\n";
  }
  return w;
}

// n fills of width x height pixels, in the replacing mode or in exclusive-or,
// at places from a fixed seed (the full-screen ones at 0, 0). Only a fill that
// spans the whole width in the replacing mode leaves its rows as marks of its
// colour; every other one stores its bytes.
Workload Fills(const std::string& name, int n, int width, int height, bool exclusiveOr) {
  Workload w{name, std::string(kPrologue) + (exclusiveOr ? "SetXorMode\n" : ""), n, {}, 0, {}};
  Random r(17);
  for (int i = 0; i < n; ++i) {
    const int x = r.Below(kSize - width + 1), y = r.Below(kSize - height + 1);
    w.shapes.push_back({Shape::Box, x, y, x + width - 1, y + height - 1});
    w.script += "FillBox " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + width - 1) + " " +
                std::to_string(y + height - 1) + "\n";
  }
  return w;
}

Workload Circles(int n) {
  Workload w{"circles", kPrologue, n, {}, 0, {}};
  Random r(14);
  for (int i = 0; i < n; ++i) {
    const int radius = 4 + r.Below(97);
    const int cx = radius + r.Below(kSize - 2 * radius), cy = radius + r.Below(kSize - 2 * radius);
    const int fill = i % 2;
    w.shapes.push_back({Shape::Circle, cx, cy, radius, fill});
    w.script += "Circle " + std::to_string(cx) + " " + std::to_string(cy) + " " + std::to_string(radius) + " " +
                std::to_string(radius) + " " + std::to_string(fill) + "\n";
  }
  return w;
}

Workload Labels(int n) {
  Workload w{"labels", kPrologue, n, {}, 0, {}};
  const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  Random r(15);
  for (int i = 0; i < n; ++i) {
    std::string text;
    for (int k = 0; k < 8; ++k) text += letters[r.Below(36)];
    const int size = 1 + r.Below(3);
    const int x = r.Below(kSize - 8 * 8 * size), y = 16 * size + r.Below(kSize - 32 * size);
    w.script += "StrokeLabel \"" + text + "\" " + std::to_string(x) + " " + std::to_string(y) + " " +
                std::to_string(size) + "\n";
  }
  return w;
}

Workload Demo() {
  Workload w{"demo", "", 1, {}, 0, {}};
  std::ifstream in(VIDI_SOURCE_DIR "/examples/demo.vidi");
  std::ostringstream text;
  text << in.rdbuf();
  w.script = text.str();
  return w;
}

// ---- vidi ------------------------------------------------------------------

std::unique_ptr<Machine> NewMachine() { return std::make_unique<Machine>(); }

// The script as `vidi render` runs a script file of up to 8 MiB: one pass
// that checks every line and keeps its call in the compact form, then, the
// script being free of errors, the calls run from there, no transcript.
void RunScriptText(Machine& machine, std::string_view text) {
  ScriptParser check(false);
  CallList calls;
  check.WriteRecordsAt(&calls);
  ForEachLine(text, [&](std::string_view line) {
    if (check.ParseLine(line) && check.Errors().empty()) calls.Append(check.Record());
    return !check.GaveUp();
  });
  if (!check.Errors().empty()) {
    std::fprintf(stderr, "bench: %s\n", FormatError("script", check.Errors().front()).c_str());
    std::exit(1);
  }
  Session session(machine, Transcript::None);
  session.Handshake(kMagicQuiet, "DriverEntry 0xA55A");
  for (const ScriptCall& call : calls) session.Run(call);
}

// Runs the calls once with every port access and command seen, the first time
// either is asked for.
void Survey(Workload& w) {
  if (w.portAccesses != 0) return;
  Machine machine;
  Script script = ParseScript(w.script, false);
  Session session(machine, Transcript::None);
  session.Handshake(kMagicQuiet, "DriverEntry 0xA55A");
  machine.board().SetCommandObserver([&](const std::vector<uint16_t>& words) { w.commands.push_back(words); });
  machine.tap().SetRecording(true);
  w.portAccesses = machine.tap().Accesses().size();
  machine.tap().Clear();
  for (const ScriptCall& call : script.calls) {
    session.Run(call);
    w.portAccesses += machine.tap().Accesses().size();
    machine.tap().Clear();
  }
  machine.board().SetCommandObserver(nullptr);
}

void BM_Script(benchmark::State& state, const Workload* w) {
  std::unique_ptr<Machine> machine = NewMachine();
  for (auto _ : state) {
    state.PauseTiming();
    machine->Reset();
    state.ResumeTiming();
    RunScriptText(*machine, w->script);
    // The picture read whole, as render's PNG reads it: rows the board keeps as
    // marks of one colour are written out within the time.
    benchmark::DoNotOptimize(machine->board().Picture().data());
  }
  state.SetItemsProcessed(state.iterations() * w->items);
}

// One pass of the parser over the script, keeping no call: items are lines.
// The counter bytes_per_call is what the same script takes in the compact call
// form (what a script file up to 8 MiB and standard input keep), over its
// number of calls.
void BM_Parse(benchmark::State& state, const Workload* w) {
  int64_t lines = 0;
  for (auto _ : state) {
    ScriptParser parser(false);
    ForEachLine(w->script, [&](std::string_view line) {
      parser.ParseLine(line);
      return true;
    });
    lines = parser.LinesSeen();
    benchmark::DoNotOptimize(parser.Errors().data());
  }
  const Script script = ParseScript(w->script, false);
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["bytes_per_call"] = static_cast<double>(script.calls.BytesHeld()) / script.calls.size();
}

void BM_Calls(benchmark::State& state, const Workload* w) {
  std::unique_ptr<Machine> machine = NewMachine();
  const Script script = ParseScript(w->script, false);
  for (auto _ : state) {
    state.PauseTiming();
    machine->Reset();
    Session session(*machine, Transcript::None);
    session.Handshake(kMagicQuiet, "DriverEntry 0xA55A");
    state.ResumeTiming();
    for (const ScriptCall& call : script.calls) session.Run(call);
    benchmark::DoNotOptimize(machine->board().Picture().data());
  }
  state.SetItemsProcessed(state.iterations() * w->items);
}

// ---- a long script, as a whole process ----------------------------------------

// Runs argv[0] with its arguments as a child process and prints the child's
// peak memory in KiB. The benchmark runs vidi through this program started
// afresh: a child forked from the benchmark itself would count the benchmark's
// own memory, which it shares until it runs vidi, as its own peak.
int MeasureChild(char** argv) {
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return 1;
  std::printf("%ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// `vidi render script -o png` as a whole process; its peak memory in KiB.
long RunVidi(const std::string& script, const std::string& png) {
  int out[2];
  if (pipe(out) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl("/proc/self/exe", "vidi_bench", "--measure-child", VIDI_CLI_PATH, "render", script.c_str(), "-o",
          png.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  char text[32] = {};
  const ssize_t n = read(out[0], text, sizeof text - 1);
  close(out[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || n <= 0) {
    std::fprintf(stderr, "bench: vidi render %s failed\n", script.c_str());
    std::exit(1);
  }
  return std::atol(text);
}

// 1,000,000 random lines from a script file through `vidi render`, end to
// end: start, check pass, run pass (a file of 19 MB is read twice), PNG. Its
// peak memory is set beside that of an empty script.
void BM_LongScript(benchmark::State& state) {
  constexpr int kCalls = 1'000'000;
  const std::string dir = (std::filesystem::temp_directory_path() / ("vidi_bench_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  const std::string script = dir + "/long.vidi", empty = dir + "/empty.vidi", png = dir + "/out.png";
  {
    std::ofstream out(script);
    out << kPrologue;
    Random r(16);
    for (int i = 0; i < kCalls; ++i)
      out << "Line " << r.Below(kSize) << ' ' << r.Below(kSize) << ' ' << r.Below(kSize) << ' ' << r.Below(kSize) << '\n';
    std::ofstream(empty) << "";
  }
  long peak = 0;
  for (auto _ : state) peak = std::max(peak, RunVidi(script, png));
  const long base = RunVidi(empty, png);
  std::filesystem::remove_all(dir);
  state.SetItemsProcessed(state.iterations() * kCalls);
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
  state.counters["above_empty_MiB"] = static_cast<double>(peak - base) / 1024;
}

// ---- peers -----------------------------------------------------------------

struct Canvas {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(static_cast<size_t>(kSize) * kSize + 64);
  uint8_t* Pixels() {  // 64-byte aligned, as pixman likes it
    return bytes.data() + (64 - reinterpret_cast<uintptr_t>(bytes.data()) % 64) % 64;
  }
};

// The textbook Bresenham loop, all octants, no clipping.
void PlainLine(uint8_t* p, int x0, int y0, int x1, int y1, uint8_t c) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    p[y0 * kSize + x0] = c;
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void BM_Bresenham(benchmark::State& state, const Workload* w) {
  Canvas canvas;
  uint8_t* p = canvas.Pixels();
  for (auto _ : state) {
    for (const Shape& s : w->shapes) PlainLine(p, s.x1, s.y1, s.x2, s.y2, 15);
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w->items);
}

void BM_Memset(benchmark::State& state, const Workload* w) {
  Canvas canvas;
  uint8_t* p = canvas.Pixels();
  for (auto _ : state) {
    for (const Shape& s : w->shapes)
      for (int y = s.y1; y <= s.y2; ++y) std::memset(p + y * kSize + s.x1, 15, s.x2 - s.x1 + 1);
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w->items);
}

// The plain exclusive-or loop, a byte at a time as written, which the
// compiler's -O3 vectorises (its bounds are local, so that the stores cannot
// alias them).
void XorBox(uint8_t* p, int x1, int y1, int x2, int y2, uint8_t c) {
  for (int y = y1; y <= y2; ++y) {
    uint8_t* row = p + y * kSize;
    for (int x = x1; x <= x2; ++x) row[x] ^= c;
  }
}

void BM_XorLoop(benchmark::State& state, const Workload* w) {
  Canvas canvas;
  uint8_t* p = canvas.Pixels();
  for (auto _ : state) {
    for (const Shape& s : w->shapes) XorBox(p, s.x1, s.y1, s.x2, s.y2, 15);
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w->items);
}

void BM_PixmanFill(benchmark::State& state, const Workload* w) {
  Canvas canvas;
  auto* bits = reinterpret_cast<uint32_t*>(canvas.Pixels());
  for (auto _ : state) {
    for (const Shape& s : w->shapes) pixman_fill(bits, kSize / 4, 8, s.x1, s.y1, s.x2 - s.x1 + 1, s.y2 - s.y1 + 1, 15);
    benchmark::DoNotOptimize(bits);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w->items);
}

// cairo on an 8-bit alpha surface, without antialiasing (bilevel, A1-style).
void BM_Cairo(benchmark::State& state, const Workload* w) {
  Canvas canvas;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(canvas.Pixels(), CAIRO_FORMAT_A8, kSize, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  for (auto _ : state) {
    for (const Shape& s : w->shapes) {
      switch (s.kind) {
        case Shape::Line:
          cairo_move_to(cr, s.x1 + 0.5, s.y1 + 0.5);
          cairo_line_to(cr, s.x2 + 0.5, s.y2 + 0.5);
          cairo_stroke(cr);
          break;
        case Shape::Box:
          cairo_rectangle(cr, s.x1, s.y1, s.x2 - s.x1 + 1, s.y2 - s.y1 + 1);
          cairo_fill(cr);
          break;
        case Shape::Circle:
          cairo_new_sub_path(cr);
          cairo_arc(cr, s.x1 + 0.5, s.y1 + 0.5, s.x2, 0, 6.283185307179586);
          if (s.y2) cairo_fill(cr);
          else cairo_stroke(cr);
          break;
      }
    }
    cairo_surface_flush(surface);
    benchmark::ClobberMemory();
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations() * w->items);
}

// The board's own commands drawn by plain loops: points, Bresenham lines,
// memset rows and block writes (patterns and write modes left out).
void BM_Replay(benchmark::State& state, Workload* w) {
  Survey(*w);
  Canvas canvas;
  uint8_t* p = canvas.Pixels();
  auto plot = [&](int x, int r, uint8_t c) {
    if (x >= 0 && x < kSize && r >= 0 && r < kSize) p[r * kSize + x] = c;
  };
  auto s16 = [](uint16_t v) { return static_cast<int>(static_cast<int16_t>(v)); };
  for (auto _ : state) {
    uint8_t colour = 15;
    for (const std::vector<uint16_t>& c : w->commands) {
      switch (c[0]) {
        case kBoardPoint: plot(s16(c[1]), s16(c[2]), colour); break;
        case kBoardLine: {
          const int x1 = s16(c[1]), r1 = s16(c[2]), x2 = s16(c[3]), r2 = s16(c[4]);
          if (std::min({x1, r1, x2, r2}) >= 0 && std::max({x1, r1, x2, r2}) < kSize) PlainLine(p, x1, r1, x2, r2, colour);
          break;
        }
        case kBoardRectangle: {
          const int xLo = std::max(std::min(s16(c[1]), s16(c[3])), 0), xHi = std::min(std::max(s16(c[1]), s16(c[3])), kSize - 1);
          const int rLo = std::max(std::min(s16(c[2]), s16(c[4])), 0), rHi = std::min(std::max(s16(c[2]), s16(c[4])), kSize - 1);
          for (int r = rLo; r <= rHi && xLo <= xHi; ++r) std::memset(p + r * kSize + xLo, colour, xHi - xLo + 1);
          break;
        }
        case kBoardColour: colour = c[1] & 15; break;
        case kBoardWriteBlock: {
          const int xLo = std::min(s16(c[1]), s16(c[3])), width = std::abs(s16(c[3]) - s16(c[1])) + 1;
          const int step = s16(c[4]) < s16(c[2]) ? -1 : 1;
          for (size_t i = 5; i < c.size(); ++i)
            plot(xLo + static_cast<int>((i - 5) % width), s16(c[2]) + step * static_cast<int>((i - 5) / width), c[i] & 15);
          break;
        }
      }
    }
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w->items);
}

// ---- the table ---------------------------------------------------------------

// Keeps, of each benchmark's repetitions, the fastest: on a shared machine the
// one least slowed by the rest of it. The console shows the repetitions'
// aggregates (or the only run).
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate) shown.push_back(run);
    ConsoleReporter::ReportRuns(shown.empty() ? runs : shown);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type == Run::RT_Aggregate) continue;
      const auto items = run.counters.find("items_per_second");
      if (items == run.counters.end()) continue;
      const std::string name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
      if (items->second.value > Rate(name))
        for (const auto& [counter, value] : run.counters) counters_[name + ":" + counter] = value.value;
    }
  }
  double Rate(const std::string& name) const { return Counter(name, "items_per_second"); }
  double Counter(const std::string& name, const std::string& counter) const {
    auto it = counters_.find(name + ":" + counter);
    return it == counters_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> counters_;
};

struct Comparison {
  Workload* workload;
  std::vector<std::string> peers;
};

// Takes "--json FILE" out of the arguments. By default each benchmark runs in
// nine repetitions of at least 0.2 s, the repetitions of all of them in a
// random order, so that a slow spell of a shared machine falls on vidi and its
// peers alike; an option given replaces its default.
std::string TakeOptions(int& argc, char** argv, std::vector<char*>& args) {
  static char defaults[][56] = {"--benchmark_repetitions=9", "--benchmark_min_time=0.2",
                                "--benchmark_enable_random_interleaving=true"};
  std::string json;
  std::vector<bool> given(std::size(defaults), false);
  args.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0 && i + 1 < argc) {
      json = argv[++i];
      continue;
    }
    for (size_t d = 0; d < std::size(defaults); ++d)
      if (std::strncmp(argv[i], defaults[d], std::strchr(defaults[d], '=') - defaults[d]) == 0) given[d] = true;
    args.push_back(argv[i]);
  }
  for (size_t d = 0; d < std::size(defaults); ++d)
    if (!given[d]) args.push_back(defaults[d]);
  argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  return json;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--measure-child") == 0) return MeasureChild(argv + 2);
  std::vector<char*> args;
  const std::string jsonPath = TakeOptions(argc, argv, args);

  std::vector<Workload> workloads;
  workloads.push_back(Lines(100'000));
  workloads.push_back(Boxes(100'000));
  workloads.push_back(Fills("fills", 1'000, kSize, kSize, false));
  workloads.push_back(Fills("fill1023", 1'000, kSize - 1, kSize, false));
  workloads.push_back(Fills("fill512", 4'000, 512, 512, false));
  workloads.push_back(Fills("fill64", 100'000, 64, 64, false));
  workloads.push_back(Fills("xorfill", 1'000, kSize, kSize, true));
  workloads.push_back(Fills("xorboxes", 100'000, 32, 32, true));
  workloads.push_back(Circles(10'000));
  workloads.push_back(Labels(10'000));
  workloads.push_back(Demo());

  std::vector<Comparison> comparisons;
  for (Workload& w : workloads) {
    Workload* p = &w;
    auto add = [&](const std::string& name, auto fn) {
      benchmark::RegisterBenchmark((name + "/" + w.name).c_str(), fn, p)->UseRealTime()->Unit(benchmark::kMillisecond);
      return name + "/" + w.name;
    };
    add("vidi_script", BM_Script);
    add("vidi_calls", BM_Calls);
    if (w.name == "lines" || w.name == "boxes") add("vidi_parse", BM_Parse);
    std::vector<std::string> peers;
    if (w.name == "lines") {
      peers = {add("cairo_a1", BM_Cairo), add("bresenham", BM_Bresenham)};
    } else if (w.name == "boxes") {
      peers = {add("pixman_fill", BM_PixmanFill), add("cairo_a1", BM_Cairo)};
    } else if (w.name.rfind("fill", 0) == 0) {
      peers = {add("memset", BM_Memset), add("pixman_fill", BM_PixmanFill)};
    } else if (w.name == "xorfill") {
      peers = {add("xor_loop", BM_XorLoop), add("memset", BM_Memset)};
    } else if (w.name == "xorboxes") {
      peers = {add("xor_loop", BM_XorLoop), add("pixman_fill", BM_PixmanFill)};
    } else if (w.name == "circles") {
      peers = {add("cairo_a1", BM_Cairo), add("replay", BM_Replay)};
    } else {
      peers = {add("replay", BM_Replay)};
    }
    comparisons.push_back({p, peers});
  }

  benchmark::RegisterBenchmark("vidi_process/long_script", BM_LongScript)
      ->UseRealTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);

  benchmark::Initialize(&argc, args.data());
  if (benchmark::ReportUnrecognizedArguments(argc, args.data())) return 2;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  // The table: script and call rates, the ratio to the ISA estimate, and the
  // script rate over each peer's; each rate the fastest repetition's.
  std::string json = "{\n  \"workloads\": [";
  bool first = true;
  std::printf("\nper second, the fastest of the repetitions; x ISA: over the port accesses at 1 us each\n");
  std::printf("%-8s %12s %12s %12s %8s  %s\n", "workload", "items", "script /s", "calls /s", "x ISA",
              "script rate / peer rate (calls rate / peer rate)");
  for (size_t i = 0; i < comparisons.size(); ++i) {
    Workload& w = *comparisons[i].workload;
    const double script = collector.Rate("vidi_script/" + w.name), calls = collector.Rate("vidi_calls/" + w.name);
    if (script == 0) continue;  // filtered out
    Survey(w);
    const double isaRate = static_cast<double>(w.items) / (static_cast<double>(w.portAccesses) * kIsaSecondsPerAccess);
    char line[512];
    std::snprintf(line, sizeof line,
                  "%s\n    {\"name\": \"%s\", \"items\": %lld, \"port_accesses\": %llu, \"script_per_second\": %.6g, "
                  "\"calls_per_second\": %.6g, \"isa_per_second\": %.6g, \"script_over_isa\": %.4g, \"peers\": [",
                  first ? "" : ",", w.name.c_str(), static_cast<long long>(w.items),
                  static_cast<unsigned long long>(w.portAccesses), script, calls, isaRate, script / isaRate);
    json += line;
    std::string against;
    for (size_t k = 0; k < comparisons[i].peers.size(); ++k) {
      const std::string& peer = comparisons[i].peers[k];
      const std::string name = peer.substr(0, peer.find('/'));
      const double rate = collector.Rate(peer);
      std::snprintf(line, sizeof line, "%s %.4g/s: %.2f (%.2f)   ", name.c_str(), rate, script / rate, calls / rate);
      against += line;
      std::snprintf(line, sizeof line,
                    "%s{\"name\": \"%s\", \"per_second\": %.6g, \"script_over_peer\": %.4g, \"calls_over_peer\": %.4g}",
                    k ? ", " : "", name.c_str(), rate, script / rate, calls / rate);
      json += line;
    }
    json += "]}";
    first = false;
    std::printf("%-8s %12lld %12.4g %12.4g %8.1f  %s\n", w.name.c_str(), static_cast<long long>(w.items), script, calls,
                script / isaRate, against.c_str());
  }
  json += "\n  ]";
  const double parseLines = collector.Rate("vidi_parse/boxes");
  if (parseLines != 0) {
    std::printf("\nparsing: %.0f ns a line (boxes), %.1f bytes a call in the compact form\n", 1e9 / parseLines,
                collector.Counter("vidi_parse/boxes", "bytes_per_call"));
    char line[160];
    std::snprintf(line, sizeof line, ",\n  \"parse_ns_per_line\": %.1f, \"compact_bytes_per_call\": %.1f", 1e9 / parseLines,
                  collector.Counter("vidi_parse/boxes", "bytes_per_call"));
    json += line;
  }
  const double longRate = collector.Rate("vidi_process/long_script");
  if (longRate != 0) {
    const double peak = collector.Counter("vidi_process/long_script", "peak_MiB");
    const double above = collector.Counter("vidi_process/long_script", "above_empty_MiB");
    std::printf("long script: 1,000,000 random lines through vidi render (whole process): %.4g lines/s, "
                "peak memory %.1f MiB, %.1f MiB above an empty script\n", longRate, peak, std::max(above, 0.0));
    char line[200];
    std::snprintf(line, sizeof line,
                  ",\n  \"long_script\": {\"calls\": 1000000, \"lines_per_second\": %.6g, \"peak_mib\": %.2f, "
                  "\"above_empty_mib\": %.2f}", longRate, peak, above);
    json += line;
  }
  json += "\n}\n";
  if (!jsonPath.empty()) {
    std::ofstream out(jsonPath);
    out << json;
    if (!out) {
      std::fprintf(stderr, "bench: cannot write %s\n", jsonPath.c_str());
      return 1;
    }
    std::printf("written: %s\n", jsonPath.c_str());
  }
  return 0;
}
