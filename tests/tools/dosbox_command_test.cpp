// vidi dosbox as a user runs it, on an X server of the test's own: DOSBox with
// the board runs a DOS program, and the board's window hands DOS the pointer
// over the board's screen, the buttons and the keys typed there. POINTER.COM,
// a program of our own that writes the ports itself, logs what DOS's mouse and
// keyboard give it; SKETCH, the host kit's example, logs its driver calls, and
// the board's last picture is the one `vidi render` draws from that log. The
// run leaves nothing in HOME or in the temporary folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "support/e2e.h"
#include "host/frame_file.h"
#include "support/png_file.h"
#include "support/process.h"
#include "support/slurp.h"
#include "support/test_folder.h"
#include "support/x_server.h"

namespace vidi {
namespace {

namespace fs = std::filesystem;

using test::Slurp;

// Wide enough that DOSBox's window, at the screen's left edge, and the board's
// window, centred, do not overlap even at scale 2.
constexpr int kScreenWidth = 3400;
constexpr int kScreenHeight = 2400;

// The driver's arrow as it stands on the screen from its hot spot: W white,
// K black, '.' the picture left as it was.
constexpr std::array<const char*, 16> kArrow = {
    "WK......", "WWK.....", "WWWK....", "WWWWK...", "WWWWWK..", "WWWWWWK.", "WWWWWWWK", "WWWWKKKK",
    "WWKWWK..", "WKKWWK..", "K..KWWK.", "...KWWK.", "....KWWK", "....KWWK", "....KKKK", ".KKKKKKK"};

class BoardWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::XServer::Installed())
      GTEST_SKIP() << "no X server to test the window on: Xvfb is not installed (tools/install-deps.sh test installs it)";
    fs::create_directories(c_);
    fs::create_directories(home_);
    fs::create_directories(tmp_);
    std::ofstream(dir_ / "fast.conf") << "[cpu]\ncycles=max\n[mixer]\nnosound=true\n";
    x_.emplace(dir_.path(), kScreenWidth, kScreenHeight);
  }

  // vidi dosbox with `options` running `program` on drive C:, with a HOME and
  // a temporary folder of the test's own; waits for its window and the frame file.
  void Start(const std::vector<std::string>& options, const std::vector<std::string>& program) {
    std::vector<std::string> args = {VIDI_CLI_PATH,  "dosbox", "--dir", c_.string(), "--png", png_.string(),
                                     "--conf", (dir_ / "fast.conf").string()};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), program.begin(), program.end());
    std::vector<std::string> env = x_->Environment();
    env.insert(env.end(), {"HOME=" + home_.string(), "TMPDIR=" + tmp_.string(), "SDL_AUDIODRIVER=dummy"});
    vidi_ = test::Child(args, dir_.path(), log_, env);
    board_ = x_->WindowOf(vidi_, log_);
    ASSERT_TRUE(test::WaitUntil([&] {
      for (const auto& run : fs::directory_iterator(tmp_))
        if (reader_.Open((run.path() / "board.frame").string(), nullptr)) return true;
      return false;
    })) << "no frame file in " << tmp_ << ": " << Slurp(log_);
  }

  // DOSBox's own window: the one on this server that is not the board's.
  std::string PcWindow() {
    std::string found;
    EXPECT_TRUE(test::WaitUntil([&] {
      found = test::Run({"xdotool", "search", "--onlyvisible", "--name", "^DOSBox"}, x_->Environment()).output;
      return !found.empty() && found.find('\n') == std::string::npos;
    })) << "no DOSBox window: '" << found << "'";
    return found;
  }

  void Tool(const std::vector<std::string>& args) { x_->Tool(args); }
  void Move(int wx, int wy) {
    Tool({"xdotool", "mousemove", "--window", board_, std::to_string(wx), std::to_string(wy)});
  }
  void Keys(const std::string& window, const std::vector<std::string>& keys) {
    Tool({"xdotool", "windowfocus", "--sync", window});
    for (const std::string& k : keys) Tool({"xdotool", "key", k});
  }

  // The board's picture as the frame file has it now; black until a whole frame is read.
  std::vector<uint8_t> Picture() {
    Frame frame;
    if (!reader_.Read(frame)) frame.pixels.assign(size_t{kBoardSize} * kBoardSize, 0);
    return frame.pixels;
  }

  // Waits until the board shows the driver's arrow with its hot spot at (x, y).
  ::testing::AssertionResult ArrowShownAt(int x, int y) {
    std::string off;
    const bool shown = test::WaitUntil([&] {
      const std::vector<uint8_t> p = Picture();
      off.clear();
      for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c) {
          const char want = kArrow[r][c];
          const uint8_t v = p[static_cast<size_t>(y + r) * kBoardSize + static_cast<size_t>(x + c)];
          if ((want == 'W' && v != 15) || (want == 'K' && v != 0))
            off += "(" + std::to_string(c) + "," + std::to_string(r) + ")";
        }
      return off.empty();
    });
    if (shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no arrow at " << x << "," << y << "; its pixels not shown: " << off;
  }

  void WaitForTitle(const std::string& part) {
    std::string title;
    EXPECT_TRUE(test::WaitUntil([&] { return (title = x_->Tool({"xdotool", "getwindowname", board_})).find(part) != std::string::npos; }))
        << "the title never showed '" << part << "'; it is '" << title << "'";
  }

  // vidi dosbox ends with status 0, DOSBox with it, and leaves nothing behind.
  void ExpectCleanEnd() {
    const pid_t group = vidi_.pid();
    ASSERT_TRUE(vidi_.WaitForEnd(test::kStateLimit)) << "vidi dosbox did not end: " << Slurp(log_);
    EXPECT_EQ(vidi_.Status(), 0) << Slurp(log_);
    EXPECT_EQ(::kill(-group, 0), -1) << "a program vidi started runs on";
    EXPECT_TRUE(fs::is_empty(home_)) << "DOSBox or vidi wrote into HOME";
    EXPECT_TRUE(fs::is_empty(tmp_)) << "the run's folder was left behind";
  }

  test::TestFolder dir_;
  const fs::path c_ = dir_ / "c", home_ = dir_ / "home", tmp_ = dir_ / "tmp";
  const fs::path log_ = dir_ / "vidi.log", png_ = dir_ / "board.png";
  std::optional<test::XServer> x_;
  test::Child vidi_;  // after the server: ended before it
  std::string board_;
  FrameReader reader_;
};

// The lines of POINTER.TXT, without their CR LF.
std::vector<std::string> LogLines(const fs::path& file) {
  std::istringstream in(Slurp(file));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.back() == '\r') lines.push_back(line.substr(0, line.size() - 1));
  return lines;
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, char kind) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (!l.empty() && l[0] == kind) out.push_back(l);
  return out;
}

// At scale 2 the window's pixels (2x, 2y) to (2x + 1, 2y + 1) are board pixel
// (x, y), the screen from the window's top-left corner: DOS's mouse, its range
// the board's screen, reads that pixel. Buttons arrive as presses and releases
// where the pointer was; keys typed in the board's window give DOS what they
// give typed into DOSBox's own, and a key held while the keyboard moves from
// one window to the other is released once, not left held.
TEST_F(BoardWindow, AProgramOfItsOwnReadsThePointerButtonsAndKeysOfTheBoardsWindow) {
  fs::copy_file(VIDI_POINTER_PATH, c_ / "POINTER.COM");
  Start({"--scale", "2", "--keep"}, {"POINTER.COM"});
  const fs::path log = c_ / "POINTER.TXT";
  ASSERT_TRUE(test::WaitUntil([&] { return !LogLines(log).empty(); })) << Slurp(log_);
  ASSERT_EQ(LogLines(log)[0], "READY");

  const auto waitFor = [&](char kind, const std::string& line) {
    std::vector<std::string> seen;
    const bool there = test::WaitUntil([&] {
      seen = Starting(LogLines(log), kind);
      return !seen.empty() && seen.back() == line;
    });
    EXPECT_TRUE(there) << "waiting for '" << line << "', the program logged '" << (seen.empty() ? "" : seen.back())
                       << "'";
    return there;
  };
  const std::array<std::array<int, 2>, 5> points = {{{0, 0}, {1023, 1023}, {300, 200}, {1023, 0}, {5, 777}}};
  for (const auto& [x, y] : points) {
    Move(2 * x + (x % 2), 2 * y + 1 - (y % 2));  // either window pixel of the board pixel
    if (!waitFor('M', "M " + std::to_string(x) + " " + std::to_string(y))) return;
  }
  Tool({"xdotool", "click", "1"});
  ASSERT_TRUE(waitFor('R', "R 0 1 5 777"));
  Tool({"xdotool", "click", "3"});
  ASSERT_TRUE(waitFor('R', "R 1 1 5 777"));
  EXPECT_EQ(Starting(LogLines(log), 'P'), (std::vector<std::string>{"P 0 1 5 777", "P 1 1 5 777"}));

  const std::vector<std::string> keys = {"a", "shift+b", "1", "F1", "Up", "Delete", "KP_Add", "Return"};
  const std::string pc = PcWindow();
  const auto keyLines = [&](size_t n) {
    std::vector<std::string> k;
    test::WaitUntil([&] { return (k = Starting(LogLines(log), 'K')).size() >= n; });
    return k;
  };
  Keys(pc, keys);
  const std::vector<std::string> typedIntoDosBox = keyLines(keys.size());
  ASSERT_EQ(typedIntoDosBox.size(), keys.size());
  Keys(board_, keys);
  std::vector<std::string> typedIntoBoard = keyLines(2 * keys.size());
  ASSERT_EQ(typedIntoBoard.size(), 2 * keys.size());
  typedIntoBoard.erase(typedIntoBoard.begin(), typedIntoBoard.begin() + static_cast<long>(keys.size()));
  EXPECT_EQ(typedIntoBoard, typedIntoDosBox);
  EXPECT_EQ(typedIntoDosBox[0], "K 1E61");  // a
  EXPECT_EQ(typedIntoDosBox[1], "K 3042");  // B

  // Shift pressed in one window and let go in the other: the next letter is small.
  Tool({"xdotool", "windowfocus", "--sync", board_});
  Tool({"xdotool", "keydown", "shift"});
  Keys(pc, {});
  Tool({"xdotool", "keyup", "shift"});
  Tool({"xdotool", "key", "g"});
  Tool({"xdotool", "keydown", "shift"});
  Keys(board_, {});
  Tool({"xdotool", "keyup", "shift"});
  Tool({"xdotool", "key", "h"});
  const std::vector<std::string> all = keyLines(2 * keys.size() + 2);
  ASSERT_EQ(all.size(), 2 * keys.size() + 2);
  EXPECT_EQ(all[all.size() - 2], "K 2267");  // g
  EXPECT_EQ(all.back(), "K 2368");           // h

  // Another range: the board pixel scaled into it, rounded to the nearest.
  Keys(board_, {"r"});
  ASSERT_EQ(keyLines(2 * keys.size() + 3).back(), "K 1372");
  const std::array<std::array<int, 4>, 3> scaled = {{{1023, 1023, 639, 199}, {512, 512, 320, 100}, {1, 1, 1, 0}}};
  for (const auto& [x, y, rx, ry] : scaled) {
    Move(2 * x, 2 * y);
    if (!waitFor('M', "M " + std::to_string(rx) + " " + std::to_string(ry))) return;
  }

  // The program ends, and DOSBox; the window stays (--keep), saying so, until it is closed.
  Keys(board_, {"Escape"});
  WaitForTitle("vidi dosbox POINTER.COM - DOSBox has ended (exit status 0); closing the window quits");
  Keys(board_, {"ctrl+alt+q"});
  ExpectCleanEnd();
  EXPECT_EQ(LogLines(log).back(), "END");
  // Each position was plotted through the ports, in colour 1 (no button held).
  const test::DecodedPng png = test::DecodePng(png_.string());
  ASSERT_TRUE(png.ok) << Slurp(log_);
  for (const auto& [x, y] : points)
    EXPECT_EQ(png.indices[static_cast<size_t>(y) * test::kSide + static_cast<size_t>(x)], 1) << x << "," << y;
}

// SKETCH steered from the board's window: the driver's arrow follows the
// pointer to the pixel under it at scale 1 and, after Ctrl+Alt+ + twice, at
// scale 2; clicks place lines and a box, keys change tool and colour; and the
// board ends showing what `vidi render` draws from the calls SKETCH logged.
TEST_F(BoardWindow, SketchDrawsWhatItsLoggedCallsDraw) {
  const fs::path capture = dir_ / "sketch.cap";
  Start({"--scale", "1", "--capture", capture.string()}, {"SKETCH", "SKETCH.VID"});
  Tool({"xdotool", "mousemove", std::to_string(kScreenWidth - 1), std::to_string(kScreenHeight - 1)});
  // The grid: SKETCH has set the mouse's range and drawn.
  ASSERT_TRUE(test::WaitUntil([&] {
    const std::vector<uint8_t> p = Picture();
    return p[64 * kBoardSize + 64] == 7 && p[65 * kBoardSize + 65] == 0;
  })) << Slurp(log_);

  const auto clickAt = [&](int x, int y, int scale) {
    Move(scale * x + scale - 1, scale * y);
    const ::testing::AssertionResult arrow = ArrowShownAt(x, y);
    if (arrow) Tool({"xdotool", "click", "1"});
    return arrow;
  };
  ASSERT_TRUE(clickAt(200, 200, 1));
  ASSERT_TRUE(clickAt(600, 400, 1));
  Keys(board_, {"b", "c"});  // the box, in white
  ASSERT_TRUE(clickAt(300, 500, 1));
  ASSERT_TRUE(clickAt(700, 800, 1));

  Keys(board_, {"ctrl+alt+plus", "ctrl+alt+plus"});  // the window's own keys: 1.5, then 2
  ASSERT_TRUE(test::WaitUntil([&] {
    return x_->Tool({"xdotool", "getwindowgeometry", board_}).find("Geometry: 2048x") != std::string::npos;
  })) << x_->Tool({"xdotool", "getwindowgeometry", board_});
  Keys(board_, {"l", "c"});  // a line, in blue
  ASSERT_TRUE(clickAt(100, 900, 2));
  Move(2 * 500, 2 * 500);
  ASSERT_TRUE(ArrowShownAt(500, 500));
  Keys(board_, {"c"});  // no, in green: the line that follows the mouse changes colour
  ASSERT_TRUE(clickAt(1000, 50, 2));
  Keys(board_, {"Escape"});
  ExpectCleanEnd();

  const std::string calls = Slurp(c_ / "SKETCH.VID");
  for (const char* line : {"\nSetColour 14\nLine 200 200 600 400\n", "\nSetColour 15\nLine 300 500 700 500\n",
                           "\nSetColour 2\nLine 100 900 1000 50\n", "\nTrackCursor 1 1000 50\n"})
    EXPECT_NE(calls.find(line), std::string::npos) << "SKETCH made no call '" << line << "'";
  const test::Ran render =
      test::Run({VIDI_CLI_PATH, "render", (c_ / "SKETCH.VID").string(), "-o", (dir_ / "render.png").string()});
  ASSERT_EQ(render.status, 0) << render.output;
  const test::DecodedPng board = test::DecodePng(png_.string()), rendered = test::DecodePng((dir_ / "render.png").string());
  ASSERT_TRUE(board.ok && rendered.ok);
  EXPECT_TRUE(board.indices == rendered.indices) << "the board's picture is not the one its logged calls draw";
  // What the board captured is, command for command, what the logged calls send.
  const test::Ran diff = test::Run({VIDI_CLI_PATH, "diff", (c_ / "SKETCH.VID").string(), capture.string()});
  EXPECT_EQ(diff.status, 0) << diff.output;

  // And no more than the grid and the three shapes: every inverted line that
  // followed the mouse was taken away again.
  test::Emulation shapes;
  shapes.Run("OpenDisplay 4\nSetClipWindow 0 0 1023 1023\nSetColour 7\nDrawGrid 32\n"
             "SetColour 14\nLine 200 200 600 400\n"
             "SetColour 15\nLine 300 500 700 500\nLine 300 800 700 800\nLine 300 500 300 800\nLine 700 500 700 800\n"
             "SetColour 2\nLine 100 900 1000 50\n");
  size_t differ = 0;
  for (int y = 0; y < kBoardSize; ++y)
    for (int x = 0; x < kBoardSize; ++x)
      differ += board.indices[static_cast<size_t>(y) * kBoardSize + x] != shapes.machine().board().ScreenPixel(x, y);
  EXPECT_EQ(differ, 0u) << "pixels the grid and the shapes do not account for";
}

// With no program DOS's prompt waits; closing the board's window ends DOSBox,
// and its last picture is written.
TEST_F(BoardWindow, ClosingTheWindowEndsDosBox) {
  Start({"--scale", "0.5"}, {});
  WaitForTitle("vidi dosbox (DOS prompt) - attached: ");
  Keys(board_, {"ctrl+alt+q"});
  ExpectCleanEnd();
  const test::DecodedPng png = test::DecodePng(png_.string());
  ASSERT_TRUE(png.ok) << Slurp(log_);
  EXPECT_EQ(png.indices, std::vector<uint8_t>(png.indices.size(), 0)) << "the board was never drawn on";
}

// --board puts a board plug-in in DOSBox in place of ours: the example board,
// given by its file name in vidi's folder, draws the demo that REPLAY.COM
// replays as vidi render draws it with ours.
TEST_F(BoardWindow, ABoardPlugInGivenByNameDrawsWhatOurBoardDraws) {
  const std::string demo = (fs::path(VIDI_SOURCE_DIR) / "examples" / "demo.vidi").string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"pack", demo, "-o", (c_ / "DEMO.PAK").string()},
        std::vector<std::string>{"render", demo, "-o", (dir_ / "render.png").string()}}) {
    std::vector<std::string> command = {VIDI_CLI_PATH};
    command.insert(command.end(), args.begin(), args.end());
    const test::Ran ran = test::Run(command);
    ASSERT_EQ(ran.status, 0) << ran.output;
  }
  fs::copy_file(VIDI_EXAMPLE_BOARD_PATH, dir_ / "my-board.so");
  Start({"--scale", "0.5", "--keep", "--board", "my-board.so"}, {"REPLAY", "DEMO.PAK", "RESULTS.BIN", "V:\\VIDI.EXE"});
  WaitForTitle("vidi dosbox REPLAY DEMO.PAK RESULTS.BIN V:\\VIDI.EXE - DOSBox has ended (exit status 0)");
  Keys(board_, {"ctrl+alt+q"});
  ExpectCleanEnd();
  const test::DecodedPng board = test::DecodePng(png_.string()), rendered = test::DecodePng((dir_ / "render.png").string());
  ASSERT_TRUE(board.ok && rendered.ok) << Slurp(log_);
  EXPECT_TRUE(board.indices == rendered.indices) << "the plug-in's picture is not the one vidi render draws";
}

// --demo runs the kit's SKETCH from drive V:, even with a program of that name
// in the folder of drive C:; closed while it runs, the window ends DOSBox.
TEST_F(BoardWindow, TheDemoIsTheKitsSketch) {
  fs::copy_file(VIDI_POINTER_PATH, c_ / "SKETCH.COM");
  Start({"--scale", "0.5", "--demo"}, {});
  WaitForTitle("vidi dosbox V:\\SKETCH - attached: ");
  ASSERT_TRUE(test::WaitUntil([&] { return Picture()[64 * kBoardSize + 64] == 7; })) << "no grid: " << Slurp(log_);
  Keys(board_, {"ctrl+alt+q"});
  ExpectCleanEnd();
  EXPECT_FALSE(fs::exists(c_ / "POINTER.TXT")) << "C:'s SKETCH ran";
}

// What cannot run is refused before DOSBox or a window starts: a DOS command
// line may hold no control character and no more than DOS's 126 characters
// of arguments, and a vidi that finds no dosbox-vidi says how to build it.
TEST(DosBoxCommand, RefusesWhatItCannotRunBeforeStartingAnything) {
  test::TestFolder dir;
  fs::create_directories(dir / "bin");
  fs::copy_file(VIDI_CLI_PATH, dir / "bin" / "vidi");
  const std::string lonely = (dir / "bin" / "vidi").string();
  const struct {
    std::vector<std::string> args;
    std::string message;
    int status = 2;
  } cases[] = {
      {{"--capture", (dir / "nowhere" / "run.cap").string(), "X.EXE"},
       "vidi: dosbox: cannot write the capture " + (dir / "nowhere" / "run.cap").string() +
           ": No such file or directory",
       1},
      {{"--demo", "CAD.EXE"}, "vidi: --demo runs SKETCH and no other program; got 'CAD.EXE'"},
      {{"--scale", "9"}, "vidi: --scale needs a whole number or a half from 0.5 to 8, got '9'"},
      {{"--dir", (dir / "nowhere").string()}, "vidi: dosbox: '" + (dir / "nowhere").string() + "' is not a folder to mount as C:"},
      {{"--conf", (dir / "none.conf").string()},
       "vidi: dosbox: cannot read the configuration '" + (dir / "none.conf").string() + "'"},
      {{"X.EXE", "a\tb"}, "vidi: dosbox: the DOS command line cannot hold a control character: 'a\tb'"},
      {{"--board", (dir / "none.so").string(), "X.EXE"},
       "vidi: dosbox: cannot load the board plug-in '" + (dir / "none.so").string() +
           "': cannot open shared object file: No such file or directory"},
      {{"X.EXE", std::string(126, 'a')}, "vidi: dosbox: the program's arguments are 127 characters long; DOS takes 126"},
      {{"--demo"}, "vidi: dosbox: there is no DOSBox with the VIDI board (looked for " + (dir / "bin" / "dosbox-vidi").string() +
                       " and " + (dir / "build-dosbox" / "dosbox-vidi").string() +
                       "); `make dosbox` builds it, `make install` installs it beside vidi"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {&c == &cases[std::size(cases) - 1] ? lonely : VIDI_CLI_PATH, "dosbox"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::Ran ran = test::Run(args, {"DISPLAY="});
    EXPECT_EQ(ran.status, c.status) << c.message;
    EXPECT_EQ(ran.output.substr(0, ran.output.find('\n')), c.message);
  }
}

}  // namespace
}  // namespace vidi
