// vidi view as a user sees it, on a virtual X server: the window shows the
// board's picture pixel for pixel, the mouse moves the driver's own arrow, and
// Space in step mode runs exactly one call; with --attach it follows a frame
// file the test writes. The screenshots are of the window as the X server
// holds it (xwd); the board's picture at that moment is the PNG the view
// saves on S.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/board.h"
#include "support/cli.h"
#include "support/dosbox_run.h"
#include "support/e2e.h"
#include "host/frame_file.h"
#include "host/screenshot.h"
#include "support/process.h"
#include "support/slurp.h"
#include "support/test_folder.h"
#include "support/x_server.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBoard = 1024;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  const uint8_t* Pixel(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  std::array<uint8_t, 3> At(int x, int y) const {
    const uint8_t* p = Pixel(x, y);
    return {p[0], p[1], p[2]};
  }
  bool Same(const Picture& o, int x, int y, int ox, int oy) const {
    return std::memcmp(Pixel(x, y), o.Pixel(ox, oy), 3) == 0;
  }
};

std::string Rgb(const std::array<uint8_t, 3>& c) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

// "" when `shown` equals `board` seen at `halves` halves per pixel (window
// pixel x shows board pixel x * 2 / halves); otherwise where it does not.
std::string Difference(const Picture& shown, const Picture& board, int halves = 2) {
  const int size = kBoard * halves / 2;
  if (shown.width < size || shown.height < size || board.width != kBoard || board.height != kBoard)
    return "window " + std::to_string(shown.width) + "x" + std::to_string(shown.height) + " cannot show the board at " +
           std::to_string(halves) + " halves";
  int differing = 0;
  std::string first;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (!shown.Same(board, x, y, x * 2 / halves, y * 2 / halves) && differing++ == 0)
        first = " first at (" + std::to_string(x) + "," + std::to_string(y) + "): " + Rgb(shown.At(x, y)) +
                " instead of " + Rgb(board.At(x * 2 / halves, y * 2 / halves));
  return differing ? std::to_string(differing) + " pixels differ," + first : "";
}

struct Area {
  int x1 = kBoard, y1 = kBoard, x2 = -1, y2 = -1;
  bool Empty() const { return x2 < x1; }
};

// The smallest rectangle holding every pixel that differs between a and b.
Area Changed(const Picture& a, const Picture& b) {
  Area r;
  for (int y = 0; y < kBoard; ++y)
    for (int x = 0; x < kBoard; ++x)
      if (!a.Same(b, x, y, x, y)) {
        r.x1 = std::min(r.x1, x), r.y1 = std::min(r.y1, y);
        r.x2 = std::max(r.x2, x), r.y2 = std::max(r.y2, y);
      }
  return r;
}

Picture PictureOf(const vidi::Board& board) {
  const auto palette = vidi::ScreenPalette();
  Picture p{kBoard, kBoard, std::vector<uint8_t>(size_t{kBoard} * kBoard * 3)};
  for (int y = 0; y < kBoard; ++y)
    for (int x = 0; x < kBoard; ++x)
      std::memcpy(&p.rgb[(size_t{1} * y * kBoard + x) * 3], palette[board.ScreenPixel(x, y)].data(), 3);
  return p;
}

// The board after the script's calls, run on a machine of the test's own.
Picture Expected(const std::string& script) {
  vidi::test::Emulation e;
  e.Run(script);
  return PictureOf(e.machine().board());
}

// The step status of a script's call, as the view shows it: the call with
// its result line, and the controller commands it sent.
std::string StepStatus(int line, const std::string& before, const std::string& call) {
  vidi::test::Emulation e;
  e.Run(before);
  std::string text = "line " + std::to_string(line) + ": " + call, commands;
  int count = 0;
  for (const std::string& l : e.Run(call)) {
    if (l.rfind("= ", 0) == 0) text += "  " + l;
    if (!l.empty() && l[0] >= '0' && l[0] <= '9') commands += (count++ ? " | " : ": ") + l;
  }
  return text + " - " + std::to_string(count) + (count == 1 ? " command" : " commands") + commands;
}

std::optional<Picture> ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  Picture p{static_cast<int>(image.width), static_cast<int>(image.height),
            std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return std::nullopt;
  return p;
}

// An X window dump of 32-bit pixels, as xwd writes it from a 24-bit screen.
std::optional<Picture> ReadXwd(const fs::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> d(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(d.data()), static_cast<std::streamsize>(d.size()));
  auto field = [&](int i) {
    const size_t at = static_cast<size_t>(i) * 4;
    if (at + 4 > d.size()) return 0u;
    return uint32_t{d[at]} << 24 | uint32_t{d[at + 1]} << 16 | uint32_t{d[at + 2]} << 8 | d[at + 3];
  };
  const uint32_t header = field(0), format = field(2), width = field(4), height = field(5), byteOrder = field(7),
                 bitsPerPixel = field(11), bytesPerLine = field(12), masks[3] = {field(14), field(15), field(16)},
                 colours = field(19);
  if (format != 2 || bitsPerPixel != 32) return std::nullopt;
  const size_t start = header + static_cast<size_t>(colours) * 12;
  if (start + static_cast<size_t>(bytesPerLine) * height > d.size()) return std::nullopt;
  Picture p{static_cast<int>(width), static_cast<int>(height), std::vector<uint8_t>(size_t{width} * height * 3)};
  uint8_t* out = p.rgb.data();
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* b = &d[start + y * bytesPerLine + x * 4];
      const uint32_t v = byteOrder == 0 ? b[0] | b[1] << 8 | b[2] << 16 | uint32_t{b[3]} << 24
                                        : uint32_t{b[0]} << 24 | b[1] << 16 | b[2] << 8 | b[3];
      for (uint32_t m : masks) *out++ = static_cast<uint8_t>((v & m) / (m & -m));
    }
  return p;
}

using vidi::test::Slurp;
using vidi::test::WaitUntil;

constexpr const char* kDrawing =
    "OpenDisplay 2\n"
    "SetClipWindow 0 0 1023 1023\n"
    "SetOrigin 100 50\n"
    "SetZoom 2\n"
    "SetColour 2\n"
    "FillBox 0 0 1023 1023\n"
    "SetColour 4\n"
    "FillBox 300 200 700 600\n"
    "SetColour 14\n"
    "Line 0 0 1023 1023\n";

constexpr const char* kBoxes =
    "OpenDisplay 2\n"
    "SetClipWindow 0 0 1023 1023\n"
    "FillBox 0 0 99 99\n"
    "FillBox 200 0 299 99\n"
    "FillBox 400 0 499 99\n";

// Each test has its own X server, on a display the server picks itself, and
// its own folder; the view it starts is the one program with a window there.
class ViewWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!vidi::test::XServer::Installed())
      GTEST_SKIP() << "no X server to test the window on: Xvfb is not installed (tools/install-deps.sh test installs it)";
    server_.emplace(dir_.path(), 2400, 2400);
    Tool({"xdotool", "mousemove", "0", "0"});  // the pointer starts outside every window
  }

  std::string Tool(const std::vector<std::string>& args) { return server_->Tool(args); }

  // Starts vidi view on `script`, written into the test's folder, and waits
  // for its window.
  void Open(const std::string& name, const std::string& script, std::vector<std::string> options) {
    scriptName_ = name;
    std::ofstream(dir_ / (name + ".vidi"), std::ios::binary) << script;
    std::vector<std::string> args = {VIDI_CLI_PATH, "view"};
    if (vidi::test::OnX86()) args.insert(args.end(), {"--image", VIDI_DOS_IMAGE_PATH});  // the DOS image drives the window
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(name + ".vidi");
    Launch(args);
  }

  // Starts vidi view --attach on the frame file `name` in the test's folder.
  void Attach(const std::string& name) {
    scriptName_ = fs::path(name).stem().string();
    Launch({VIDI_CLI_PATH, "view", "--scale", "1", "--attach", name});
  }

  // Events go to the view's own window only, once it is viewable and has the focus.
  void Launch(const std::vector<std::string>& args) {
    view_ = vidi::test::Child(args, dir_, dir_ / "view.log", server_->Environment());
    window_ = server_->WindowOf(view_, dir_ / "view.log");
    Tool({"xdotool", "windowfocus", "--sync", window_});
  }

  std::string Title() { return Tool({"xdotool", "getwindowname", window_}); }

  // Waits until the window's title holds `part`.
  void WaitForTitle(const std::string& part) {
    std::string title;
    if (!WaitUntil([&] { return (title = Title()).find(part) != std::string::npos; }))
      throw std::runtime_error("the title never showed '" + part + "'; it is '" + title + "'");
  }

  // As typed (XTEST), into the window that has the focus, the view's: a key
  // sent to the window by name would have its release sent after Q closed it.
  void Key(const std::string& key) { Tool({"xdotool", "key", key}); }
  void Move(int x, int y) {
    Tool({"xdotool", "mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
  }

  // Presses S and reads the PNG the view saves (whole: it is written under
  // another name first): the board at that moment.
  Picture Save() {
    const fs::path file = dir_ / (scriptName_ + "-" + std::to_string(++saved_) + ".png");
    Key("s");
    if (!WaitUntil([&] { return fs::exists(file); }))
      throw std::runtime_error("S saved no " + file.string() + "; the title is '" + Title() + "'");
    std::optional<Picture> p = ReadPng(file);
    if (!p) throw std::runtime_error("cannot read " + file.string());
    return *p;
  }

  // "" once a screenshot of the window shows `board` at `halves`; the last
  // difference if none does in time.
  std::string WindowShows(const Picture& board, int halves) {
    std::string difference;
    WaitUntil([&] {
      Tool({"xwd", "-silent", "-id", window_, "-out", (dir_ / "window.xwd").string()});
      std::optional<Picture> shot = ReadXwd(dir_ / "window.xwd");
      difference = shot ? Difference(*shot, board, halves) : "cannot read the window dump";
      return difference.empty();
    });
    return difference;
  }

  // Presses Q: the view's exit status, or -1 when it has not ended in time.
  int Quit() {
    Key("q");
    return view_.WaitForEnd(vidi::test::kStateLimit) ? view_.Status() : -1;
  }

  // Destroyed in reverse: the view, then its server, then the folder.
  const vidi::test::TestFolder dir_;
  std::optional<vidi::test::XServer> server_;
  vidi::test::Child view_;
  std::string window_;
  std::string scriptName_;
  int saved_ = 0;
};

TEST_F(ViewWindow, MouseMovesTheDriversArrowAndTheSavedAreaComesBack) {
  Open("drawing", kDrawing, {"--scale", "1"});
  WaitForTitle("done: 10 of 10 calls run - pointer off the screen");
  const Picture plain = Expected(kDrawing);
  EXPECT_EQ(Difference(Save(), plain), "");

  // Window pixel (300, 200) is screen pixel (300, 200): the host asks for
  // the cursor at xMin + (300 - origin.x) * zoom, yMin + (200 - origin.y) * zoom.
  // The inspector reads the red box under the arrow, as the driver saved it.
  Move(300, 200);
  WaitForTitle("x 300 y 200 row 823 driver 400,300 colour 1 red");
  const Picture first = Save();
  EXPECT_EQ(Difference(first, Expected(std::string(kDrawing) + "TrackCursor 1 400 300\n")), "");
  const Area arrow = Changed(plain, first);
  EXPECT_FALSE(arrow.Empty());
  EXPECT_TRUE(arrow.x1 >= 300 && arrow.x2 <= 307 && arrow.y1 >= 200 && arrow.y2 <= 215)
      << arrow.x1 << "," << arrow.y1 << " .. " << arrow.x2 << "," << arrow.y2;
  EXPECT_EQ(Rgb(first.At(300, 200)), "255,255,255");  // the arrow's tip
  EXPECT_EQ(WindowShows(first, 2), "");

  Move(600, 500);
  WaitForTitle("x 600 y 500 row 523 driver 1000,900 colour 2 green");
  const Picture second = Save();
  EXPECT_EQ(Difference(second, Expected(std::string(kDrawing) + "TrackCursor 1 400 300\nTrackCursor 1 1000 900\n")),
            "");
  const Area moved = Changed(plain, second);  // nothing is left where the arrow was
  EXPECT_TRUE(!moved.Empty() && moved.x1 >= 600 && moved.x2 <= 607 && moved.y1 >= 500 && moved.y2 <= 515)
      << moved.x1 << "," << moved.y1 << " .. " << moved.x2 << "," << moved.y2;
  EXPECT_EQ(WindowShows(second, 2), "");
  EXPECT_EQ(Quit(), 0) << Slurp(dir_ / "view.log");
}

// --cursor holds for the mouse's cursor the whole run: also after the script,
// run while the cursor is shown, chose a style of its own.
TEST_F(ViewWindow, CursorOptionSetsTheCrossHair) {
  Open("drawing", std::string(kDrawing) + "SetCursorStyle 0 10\n", {"--scale", "1", "--cursor", "cross", "--step"});
  WaitForTitle("paused: 0 of 11 calls run");
  for (int call = 0; call < 10; ++call) Key("space");
  WaitForTitle("paused: 10 of 11 calls run");
  Move(300, 200);
  WaitForTitle("x 300 y 200 row 823 driver 400,300 colour 1 red");  // the cross-hair's centre is inverted twice
  Key("space");
  WaitForTitle("done: 11 of 11 calls run");
  const Picture board = Save();
  EXPECT_EQ(Difference(board, Expected(std::string(kDrawing) + "SetCursorStyle 1 16\nTrackCursor 1 400 300\n")), "");
  EXPECT_EQ(WindowShows(board, 2), "");
  EXPECT_EQ(Quit(), 0) << Slurp(dir_ / "view.log");
}

// A warning of the script's, on standard error and in the strip (which the
// title carries).
TEST_F(ViewWindow, WarningsShowInTheStrip) {
  Open("pointed", "OpenDisplay 1\nLine 1 2 3 4\n", {"--scale", "0.5"});
  WaitForTitle("done: 2 of 2 calls run");
  WaitForTitle(" - line 2: warning: nothing can be drawn: the clip window is a single point; see SetClipWindow");
  EXPECT_EQ(Quit(), 0);
  EXPECT_THAT(Slurp(dir_ / "view.log"),
              ::testing::HasSubstr("pointed.vidi:2: warning: nothing can be drawn: the clip window is a single point"));
}

TEST_F(ViewWindow, SpaceRunsOneCallAndAChangedFileRunsAgain) {
  Open("boxes", kBoxes, {"--step", "--scale", "0.5"});
  WaitForTitle("paused: 0 of 5 calls run");
  EXPECT_EQ(Difference(Save(), Expected("")), "");

  std::istringstream lines(kBoxes);
  std::string before, call;
  for (int k = 1; k <= 4; ++k) {  // the last two add one box each
    std::getline(lines, call);
    const std::string status = StepStatus(k, before, call);
    Key("space");
    WaitForTitle("paused: " + std::to_string(k) + " of 5 calls run - pointer off the screen - " + status);
    before += call + "\n";
    const Picture board = Save();
    EXPECT_EQ(Difference(board, Expected(before)), "") << "after " << k << " steps";
    EXPECT_EQ(WindowShows(board, 1), "") << "after " << k << " steps";
  }

  Key("c");
  WaitForTitle("done: 5 of 5 calls run");
  EXPECT_EQ(Difference(Save(), Expected(kBoxes)), "");

  const std::string longer = std::string(kBoxes) + "FillBox 600 0 699 99\n";
  std::ofstream(dir_ / "boxes.vidi", std::ios::binary) << longer;
  WaitForTitle("paused: 0 of 6 calls run");
  EXPECT_EQ(Difference(Save(), Expected("")), "");
  Key("c");
  WaitForTitle("done: 6 of 6 calls run");
  EXPECT_EQ(Difference(Save(), Expected(longer)), "");
  Key("r");
  WaitForTitle("paused: 0 of 6 calls run");
  EXPECT_EQ(Quit(), 0) << Slurp(dir_ / "view.log");
}

TEST_F(ViewWindow, KeysScaleTheWindowWithSharpPixels) {
  Open("drawing", kDrawing, {"--scale", "0.5"});
  WaitForTitle("done: 10 of 10 calls run");
  const Picture board = Save();
  EXPECT_EQ(WindowShows(board, 1), "");
  Key("1");  // 1:1
  EXPECT_EQ(WindowShows(board, 2), "");
  Key("plus");
  EXPECT_EQ(WindowShows(board, 3), "");
  Key("f");  // the largest view that fits the 2400 x 2400 screen: 2 window pixels a board pixel
  EXPECT_EQ(WindowShows(board, 4), "");
  EXPECT_EQ(Quit(), 0) << Slurp(dir_ / "view.log");
}

// A picture of every colour in stripes that lean, so that a line or a column
// shown out of place, or turned over, differs.
void DrawStripes(vidi::Board& board, int shift) {
  for (int y = 0; y < kBoard; ++y)
    for (int x = 0; x < kBoard; ++x) board.SetScreenPixel(x, y, static_cast<uint8_t>((x / 3 + y / 5 + shift) % 16));
}

void DrawBox(vidi::Board& board, int x1, int y1, int x2, int y2, uint8_t colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) board.SetScreenPixel(x, y, colour);
}

// A capture of the script, played with no driver: Space plays one command,
// which the strip names, C the rest; each step shows what the commands so
// far drew.
TEST_F(ViewWindow, ACaptureStepsCommandByCommandWithItsName) {
  std::ofstream(dir_ / "boxes.vidi", std::ios::binary) << kBoxes;
  std::vector<std::string> trace = {VIDI_CLI_PATH, "trace", "--capture", (dir_ / "boxes.cap").string(),
                                    (dir_ / "boxes.vidi").string()};
  if (vidi::test::OnX86()) trace.insert(trace.begin() + 2, {"--image", VIDI_DOS_IMAGE_PATH});
  vidi::test::Output(trace);
  scriptName_ = "boxes";
  Launch({VIDI_CLI_PATH, "view", "--step", "--scale", "0.5", "boxes.cap"});
  WaitForTitle("vidi view boxes.cap - paused: 0 commands played, 0 accesses - pointer off the screen");
  EXPECT_EQ(Difference(Save(), Expected("")), "");
  const char* const names[] = {"0 # init", "14 2 # write mode", "12 15 # colour", "7 0 1023 99 924 # rectangle"};
  for (int k = 1; k <= 4; ++k) {
    Key("space");
    WaitForTitle("paused: " + std::to_string(k) + (k == 1 ? " command" : " commands") + " played, ");
    WaitForTitle("- command " + std::to_string(k) + ": " + names[k - 1]);
  }
  WaitForTitle("paused: 4 commands played, 31 accesses");
  const Picture first = Save();
  EXPECT_EQ(Difference(first, Expected("OpenDisplay 2\nSetClipWindow 0 0 1023 1023\nFillBox 0 0 99 99\n")), "");
  EXPECT_EQ(WindowShows(first, 1), "");
  Key("c");
  WaitForTitle("at the end: 6 commands played, 61 accesses - pointer off the screen - command 6: 7 400 1023 499 924 # rectangle");
  EXPECT_EQ(Difference(Save(), Expected(kBoxes)), "");
  EXPECT_EQ(Quit(), 0) << Slurp(dir_ / "view.log");
}

// The frame file's life as DOSBox runs give it: made after the viewer has
// started, frames published, closed at exit, opened again by the next run,
// replaced by a new file; and cut short in place, which the viewer survives.
TEST_F(ViewWindow, AttachFollowsTheFrameFileItsWritersPublish) {
  const fs::path file = dir_ / "board.frame";
  Attach("board.frame");
  WaitForTitle("vidi view --attach board.frame - waiting for board.frame to appear - pointer off the screen");

  vidi::Board board;
  DrawStripes(board, 0);
  auto writer = std::make_unique<vidi::FrameWriter>();
  std::string error;
  ASSERT_TRUE(writer->Open(file.string(), &error)) << error;
  writer->Publish(board);
  WaitForTitle("attached: 1 frame published, 1 seen - pointer off the screen");
  EXPECT_EQ(WindowShows(PictureOf(board), 2), "");

  // The inspector reads the frame; the driver's coordinates are not the viewer's to know.
  Move(300, 200);
  WaitForTitle("- x 300 y 200 row 823 colour " + std::to_string(board.ScreenPixel(300, 200)) + " " +
               vidi::kScreenColourNames[board.ScreenPixel(300, 200)]);
  EXPECT_EQ(Difference(Save(), PictureOf(board)), "");
  Tool({"xdotool", "mousemove", "0", "0"});

  DrawBox(board, 100, 700, 899, 799, 9);
  writer->Publish(board);
  WaitForTitle("attached: 2 frames published, 2 seen");
  EXPECT_EQ(WindowShows(PictureOf(board), 2), "");
  writer->Close();
  WaitForTitle("finished: the writer closed it; 2 frames published, 2 seen");

  // The next run's writer keeps the file, and its frames are counted on.
  writer = std::make_unique<vidi::FrameWriter>();
  ASSERT_TRUE(writer->Open(file.string(), &error)) << error;
  DrawBox(board, 0, 0, 49, 1023, 4);
  writer->Publish(board);
  WaitForTitle("attached: 3 frames published, 3 seen");
  EXPECT_EQ(WindowShows(PictureOf(board), 2), "");
  writer->Close();

  // While the path names no file the last frame stays; a new file there is followed.
  fs::remove(file);
  WaitForTitle("finished: the writer closed it; 3 frames published, 3 seen; board.frame is gone");
  EXPECT_EQ(WindowShows(PictureOf(board), 2), "");
  writer = std::make_unique<vidi::FrameWriter>();
  ASSERT_TRUE(writer->Open(file.string(), &error)) << error;
  DrawStripes(board, 7);
  writer->Publish(board);
  WaitForTitle("attached: 1 frame published, 1 seen");
  EXPECT_EQ(WindowShows(PictureOf(board), 2), "");
  writer->Close();

  // Cut short in place, the file is let go before a copy reaches past its end.
  fs::resize_file(file, 100);
  WaitForTitle("waiting: 'board.frame' is not a VIDI frame file (its size is not 1048672 bytes)");
  EXPECT_EQ(WindowShows(PictureOf(board), 2), "");

  // A FIFO in its place is never opened (the open would wait for a writer):
  // the window goes on answering, and Q ends it.
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
  WaitForTitle("waiting: 'board.frame' is not a VIDI frame file (not a regular file)");
  Move(300, 200);
  WaitForTitle("- x 300 y 200 row 823 colour");
  EXPECT_EQ(Quit(), 0) << Slurp(dir_ / "view.log");
}

// The window shows itself and answers while a call runs for long (a block of
// 276 million pixel words read back, again and again): the strip names the
// call, the mouse reads the screen, and Q or SIGTERM ends the view at once.
TEST_F(ViewWindow, TheWindowAnswersWhileALongCallRuns) {
  std::string script = "OpenDisplay 1\nSetClipWindow 0 0 1023 1023\nFillBox 0 0 511 511\n";
  for (int i = 0; i < 100; ++i) script += "SaveScreenBlock 17898 16383 1023 0\n";
  for (const char* end : {"q", "SIGTERM"}) {
    SCOPED_TRACE(end);
    Open("long", script, {"--scale", "1"});
    WaitForTitle("running: 3 of 103 calls run; now line 4: SaveScreenBlock 17898 16383 1023 0");
    Move(300, 200);
    WaitForTitle("x 300 y 200 row 823 driver 300,200 colour 15 white");
    if (std::string(end) == "q") {
      Key("q");
    } else {
      ::kill(view_.pid(), SIGTERM);
    }
    ASSERT_TRUE(view_.WaitForEnd(vidi::test::kStateLimit)) << "the view did not end";
    EXPECT_EQ(view_.Status(), 0) << Slurp(dir_ / "view.log");
  }
}

// The whole way: DOSBox with the VIDI board runs REPLAY.COM, which drives
// VIDI.EXE through the demo's calls, and the window attached to the board's
// frame file ends showing what the board drew, pixel for pixel.
TEST_F(ViewWindow, AttachShowsADosProgramDrawingUnderDosBox) {
  const fs::path c = dir_ / "c";
  fs::create_directories(c);
  fs::copy_file(VIDI_DOS_IMAGE_PATH, c / "VIDI.EXE");
  fs::copy_file(VIDI_REPLAY_PATH, c / "REPLAY.COM");
  vidi::test::Output({VIDI_CLI_PATH, "pack", VIDI_SOURCE_DIR "/examples/demo.vidi", "-o", (c / "DEMO.PAK").string()});

  Attach("board.frame");
  WaitForTitle("waiting for board.frame to appear");
  const vidi::test::DosBoxRun run = vidi::test::RunDosBox(dir_, c, "REPLAY.COM DEMO.PAK RESULTS.BIN\n",
                                                          {"VIDI_BOARD_FRAME=board.frame", "VIDI_BOARD_PNG=board.png"});
  ASSERT_EQ(run.Trouble(), "");
  WaitForTitle("finished: the writer closed it");
  std::optional<Picture> board = ReadPng(dir_ / "board.png");
  ASSERT_TRUE(board) << "the board wrote no PNG: " << run.log;
  EXPECT_TRUE(board->rgb == Expected(Slurp(fs::path(VIDI_SOURCE_DIR) / "examples/demo.vidi")).rgb) << "not the demo";
  EXPECT_EQ(WindowShows(*board, 2), "");
  EXPECT_EQ(Quit(), 0) << Slurp(dir_ / "view.log");
}

// Options and scripts are checked before any window opens: no display is
// needed to be told what is wrong.
TEST(View, RefusesBadOptionsAndScriptsWithoutOpeningAWindow) {
  const vidi::test::TestFolder dir;
  std::ofstream(dir / "bad.vidi") << "OpenDisplay 2\nLine 1 2 3\n";
  std::ofstream(dir / "notes.txt") << "not a picture\n";
  std::ofstream(dir / "unmarked.frame").close();
  fs::resize_file(dir / "unmarked.frame", vidi::kFrameFileBytes);  // the size of a frame file, without its magic
  const struct {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"--scale 1.25 x.vidi", 2, "vidi: --scale needs a whole number or a half from 0.5 to 8, got '1.25'\n"},
      {"--scale 9 x.vidi", 2, "vidi: --scale needs a whole number or a half from 0.5 to 8, got '9'\n"},
      {"--scale 0 x.vidi", 2, "vidi: --scale needs a whole number or a half from 0.5 to 8, got '0'\n"},
      {"--cursor hand x.vidi", 2, "vidi: --cursor needs arrow or cross, got 'hand'\n"},
      {"--counters x.vidi", 2, "vidi: --counters is not an option of view\n"},
      {"nothere.vidi", 2, "vidi: cannot read nothere.vidi: No such file or directory\n"},
      {"bad.vidi", 2, "bad.vidi:2:1: Line takes 4 arguments (x1 y1 x2 y2), got 3; missing y2: end y, logical units\n"},
      {"--attach notes.txt", 2, "vidi: 'notes.txt' is not a VIDI frame file (its size is not 1048672 bytes)\n"},
      {"--attach unmarked.frame", 2, "vidi: 'unmarked.frame' is not a VIDI frame file\n"},
      {"--attach nowhere/f.frame", 2, "vidi: cannot wait for 'nowhere/f.frame': there is no folder 'nowhere'\n"},
      {"--attach f.frame x.vidi", 2, "vidi: --attach shows a frame file and runs no script; got 'x.vidi'\n"},
      {"--step --attach f.frame", 2, "vidi: --step does not go with --attach: it runs no script\n"},
      {"--attach f.frame --image VIDI.EXE", 2, "vidi: --image does not go with --attach: it runs no script\n"},
  };
  for (const auto& c : cases) {
    const vidi::test::CliRun r = vidi::test::Vidi(dir, "view " + c.args, "", "unset DISPLAY WAYLAND_DISPLAY;");
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.message) << c.args;  // where to read more may follow
  }
}

// Without a display to reach, one line says so, and nothing else is said: no
// display driver that the environment does not name is tried (Wayland's, which
// would complain of XDG_RUNTIME_DIR). "nonsense" is no display name at all, so
// that no X server is asked.
TEST(View, WithoutADisplayFailsWithAMessage) {
  const vidi::test::TestFolder dir;
  const struct {
    const char* environment;  // for the shell, before vidi
    const char* message;
  } cases[] = {
      {"unset DISPLAY;", "vidi: view: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"},
      {"export DISPLAY=nonsense;", "vidi: view: no display to open a window on (x11 not available)\n"},
  };
  for (const auto& c : cases) {
    const vidi::test::CliRun r =
        vidi::test::Vidi(dir, std::string("view ") + VIDI_SOURCE_DIR + "/examples/demo.vidi", "",
                         std::string("unset WAYLAND_DISPLAY SDL_VIDEODRIVER XDG_RUNTIME_DIR; ") + c.environment);
    EXPECT_EQ(r.status, 1) << c.environment;
    EXPECT_EQ(r.err, c.message) << c.environment;
  }
}

}  // namespace
