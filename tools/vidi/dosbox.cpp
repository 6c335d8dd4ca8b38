#include "dosbox.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

#include "board/board.h"
#include "bus/plugin_board.h"
#include "host/capture.h"
#include "host/frame_file.h"
#include "host/screenshot.h"
#include "view.h"

namespace vidi {
namespace {

namespace fs = std::filesystem;

constexpr int kExitOk = 0;
constexpr int kExitFault = 1;
constexpr int kExitUsage = 2;
constexpr size_t kDosTailBytes = 126;             // a program's command line, as DOS hands it over
constexpr auto kEndGrace = std::chrono::seconds(5);  // DOSBox's time to shut down when told to

// The files vidi dosbox looks for, beside the vidi program: installed (bin/,
// share/vidi/) or in the build tree (build/, build/dos/, build-dosbox/).
struct Found {
  fs::path dosbox;
  fs::path tools;  // VIDI.EXE, and REPLAY.COM and SKETCH.EXE where they were built
};

fs::path SelfFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

std::optional<fs::path> FirstThere(const std::vector<fs::path>& candidates) {
  for (const fs::path& p : candidates) {
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

std::string Listed(const std::vector<fs::path>& paths) {
  std::string s;
  for (const fs::path& p : paths) s += (s.empty() ? "" : " and ") + p.lexically_normal().string();
  return s;
}

// VIDI.EXE beside vidi, installed or built; what was looked for into `looked`.
std::optional<fs::path> FindImage(std::string* looked) {
  const fs::path self = SelfFolder();
  const std::vector<fs::path> images = {self / ".." / "share" / "vidi" / "VIDI.EXE", self / "dos" / "VIDI.EXE"};
  *looked = Listed(images);
  return FirstThere(images);
}

bool Find(bool demo, Found& found) {
  const fs::path self = SelfFolder();
  const std::vector<fs::path> dosboxes = {self / "dosbox-vidi", self / ".." / "build-dosbox" / "dosbox-vidi"};
  const std::optional<fs::path> dosbox = FirstThere(dosboxes);
  if (!dosbox) {
    std::cerr << "vidi: dosbox: there is no DOSBox with the VIDI board (looked for " << Listed(dosboxes)
              << "); `make dosbox` builds it, `make install` installs it beside vidi\n";
    return false;
  }
  std::string looked;
  const std::optional<fs::path> image = FindImage(&looked);
  if (!image) {
    std::cerr << "vidi: dosbox: there is no VIDI.EXE (looked for " << looked << "); `make dos` builds it\n";
    return false;
  }
  found = {dosbox->lexically_normal(), image->parent_path().lexically_normal()};
  if (demo && !fs::exists(found.tools / "SKETCH.EXE")) {
    std::cerr << "vidi: dosbox: there is no SKETCH.EXE beside " << image->lexically_normal().string()
              << "; `make dos` builds it\n";
    return false;
  }
  return true;
}

// A private folder for the run, removed with everything in it.
class RunFolder {
 public:
  bool Make(std::string* error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vidi-dosbox-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      *error = "cannot make a folder in " + fs::path(pattern).parent_path().string() + ": " + std::strerror(errno);
      return false;
    }
    path_ = pattern;
    return true;
  }
  ~RunFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

bool WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// DOSBox, in the run folder: its HOME there too, so that nothing it writes
// lands in the user's; its output in dosbox.log. It is told to end (SIGTERM)
// should vidi die first.
pid_t StartDosBox(const fs::path& dosbox, const fs::path& run, const std::vector<std::string>& confs,
                  const std::string& capture, const std::string& board) {
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(127);  // vidi has gone already
  const int log = ::open((run / "dosbox.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (log < 0 || ::chdir(run.c_str()) != 0) ::_exit(127);
  ::dup2(log, 1);
  ::dup2(log, 2);
  ::setenv("HOME", (run / "home").c_str(), 1);
  ::setenv("VIDI_BOARD_FRAME", (run / "board.frame").c_str(), 1);
  ::setenv("VIDI_BOARD_INPUT", (run / "input").c_str(), 1);
  if (capture.empty()) ::unsetenv("VIDI_BOARD_CAPTURE");
  else ::setenv("VIDI_BOARD_CAPTURE", capture.c_str(), 1);
  if (!board.empty()) ::setenv("VIDI_BOARD_LIBRARY", board.c_str(), 1);
  std::vector<std::string> args = {dosbox.string()};
  for (const std::string& c : confs) args.insert(args.end(), {"-conf", c});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
  ::_exit(127);
}

// DOSBox's end: told to end if it still runs (and made to, should it not
// within kEndGrace); its wait status.
int EndDosBox(pid_t pid, std::optional<int> status) {
  if (status) return *status;
  ::kill(pid, SIGTERM);
  const auto end = std::chrono::steady_clock::now() + kEndGrace;
  int raw = 0;
  while (::waitpid(pid, &raw, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &raw, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return raw;
}

std::string Described(int raw) {
  if (WIFEXITED(raw)) return "exit status " + std::to_string(WEXITSTATUS(raw));
  if (WIFSIGNALED(raw)) return std::string("signal ") + ::strsignal(WTERMSIG(raw));
  return "status " + std::to_string(raw);
}

// The board's last picture, from the frame file the board closed, as a PNG.
bool WriteLastPicture(const fs::path& frameFile, const std::string& png, std::string* error) {
  FrameReader reader;
  Frame frame;
  if (!reader.Open(frameFile.string(), error)) return false;
  if (!reader.Read(frame)) {
    *error = "the board's last picture could not be read";
    return false;
  }
  Board board;
  for (int y = 0; y < kBoardSize; ++y)
    for (int x = 0; x < kBoardSize; ++x)
      board.SetScreenPixel(x, y, frame.pixels[static_cast<size_t>(y) * kBoardSize + x] & 15);
  return WriteScreenPng(board, png, error);
}

// The DOSBox configuration vidi dosbox starts from.
std::string DosBoxSettings() {
  return "# vidi dosbox: the PC the VIDI board sits in. A configuration given with\n"
         "# --conf is read after this one, and what it sets wins.\n"
         "[sdl]\n"
         "fullscreen=false\n"
         "output=surface\n"
         "autolock=false\n"
         "[dosbox]\n"
         "machine=svga_s3\n"
         "memsize=16\n"
         "[cpu]\n"
         "core=normal\n"
         "cputype=386\n"
         "# about a 386DX at 33 MHz, the board's time\n"
         "cycles=fixed 7000\n";
}

// The autoexec: `drive` as C:, `tools` (VIDI.EXE and the programs beside it) as
// V:, and `command` (a DOS command line; "" leaves DOS's prompt).
std::string DosBoxAutoexec(const std::string& drive, const std::string& tools, const std::string& command) {
  std::string s = "# vidi dosbox: the drives, and the program. Read after the other configurations,\n"
                  "# so that their own autoexec lines (extra mounts) come first.\n"
                  "[autoexec]\n"
                  "mount c \"" + drive + "\"\n"
                  "mount v \"" + tools + "\"\n"
                  "set PATH=Z:\\;V:\\\n"
                  "set VIDI=V:\\VIDI.EXE\n"
                  "c:\n";
  if (!command.empty()) s += command + "\nexit\n";
  return s;
}

// The DOS command line for a program and its arguments, or "" with the reason
// in `error` when it cannot be one: a control character, or more than DOS's
// 126 characters of arguments.
std::string DosCommandLine(const std::vector<std::string>& words, std::string* error) {
  std::string line, tail;
  for (size_t i = 0; i < words.size(); ++i) {
    for (unsigned char c : words[i]) {
      if (c < 0x20 || c == 0x7F) {
        *error = "the DOS command line cannot hold a control character: '" + words[i] + "'";
        return "";
      }
    }
    if (i > 0) tail += " " + words[i];
  }
  if (tail.size() > kDosTailBytes) {
    *error = "the program's arguments are " + std::to_string(tail.size()) + " characters long; DOS takes " +
             std::to_string(kDosTailBytes);
    return "";
  }
  // The autoexec is a batch file: % would start a variable there.
  for (char c : words.empty() ? std::string() : words[0] + tail) {
    line += c;
    if (c == '%') line += '%';
  }
  return line;
}

}  // namespace

std::string InstalledDosImage(std::string* looked) {
  const std::optional<fs::path> image = FindImage(looked);
  return image ? image->lexically_normal().string() : "";
}

int RunDosBox(const DosBoxOptions& o) {
  Found found;
  if (!Find(o.demo, found)) return kExitUsage;
  std::error_code ec;
  const fs::path drive = fs::weakly_canonical(fs::absolute(o.dir.empty() ? "." : o.dir, ec), ec);
  if (ec || !fs::is_directory(drive)) {
    std::cerr << "vidi: dosbox: '" << (o.dir.empty() ? "." : o.dir) << "' is not a folder to mount as C:\n";
    return kExitUsage;
  }
  if (drive.string().find_first_of("\"\r\n") != std::string::npos) {
    std::cerr << "vidi: dosbox: DOSBox cannot mount a folder whose path holds a quote or a line break\n";
    return kExitUsage;
  }
  if (!o.conf.empty() && !fs::is_regular_file(o.conf, ec)) {
    std::cerr << "vidi: dosbox: cannot read the configuration '" << o.conf << "'\n";
    return kExitUsage;
  }
  std::string error;
  // A board plug-in is loaded here first, so that one DOSBox could not load
  // is said before DOSBox starts; DOSBox, in another folder, is given its
  // whole path.
  std::string board;
  if (!o.board.empty()) {
    board = (o.board.find('/') == std::string::npos ? fs::absolute("./" + o.board) : fs::absolute(o.board)).string();
    if (!BoardPlugin::Load(board, &error)) {
      std::cerr << "vidi: dosbox: " << error << "\n";
      return kExitUsage;
    }
  }
  const std::string command = DosCommandLine(o.demo ? std::vector<std::string>{"V:\\SKETCH"} : o.program, &error);
  if (!error.empty()) {
    std::cerr << "vidi: dosbox: " << error << "\n";
    return kExitUsage;
  }

  RunFolder run;
  if (!run.Make(&error)) {
    std::cerr << "vidi: dosbox: " << error << "\n";
    return kExitFault;
  }
  const fs::path& dir = run.path();
  fs::create_directories(dir / "home", ec);
  fs::create_directories(dir / "v", ec);
  for (const char* name : {"VIDI.EXE", "REPLAY.COM", "SKETCH.EXE"})
    if (fs::exists(found.tools / name)) fs::copy_file(found.tools / name, dir / "v" / name, ec);
  std::vector<std::string> confs = {(dir / "vidi.conf").string()};
  if (!o.conf.empty()) confs.push_back(fs::absolute(o.conf).string());
  confs.push_back((dir / "run.conf").string());
  if (ec || ::mkfifo((dir / "input").c_str(), 0600) != 0 || !WriteText(dir / "vidi.conf", DosBoxSettings()) ||
      !WriteText(dir / "run.conf", DosBoxAutoexec(drive.string(), (dir / "v").string(), command))) {
    std::cerr << "vidi: dosbox: cannot prepare the run in " << dir.string() << "\n";
    return kExitFault;
  }

  // The capture is made by the board inside DOSBox, which runs in the run's
  // folder: it gets the whole path, and a file that cannot be made there is
  // said now, not in DOSBox's log (a FIFO is left for the board to open).
  std::string capture;
  if (!o.capture.empty()) {
    capture = fs::absolute(o.capture, ec).string();
    struct stat st {};
    CaptureWriter check;
    if ((::stat(capture.c_str(), &st) != 0 || S_ISREG(st.st_mode)) && !check.Open(capture, {}, &error)) {
      std::cerr << "vidi: dosbox: cannot write the capture " << o.capture << ": " << error << "\n";
      return kExitFault;
    }
  }
  const pid_t pid = StartDosBox(found.dosbox, dir, confs, capture, board);
  if (pid < 0) {
    std::cerr << "vidi: dosbox: cannot start DOSBox: " << std::strerror(errno) << "\n";
    return kExitFault;
  }
  std::optional<int> ended;
  ViewOptions view;
  view.attach = (dir / "board.frame").string();
  view.input = (dir / "input").string();
  view.scaleHalves = o.scaleHalves;
  view.title = "vidi dosbox " + (command.empty() ? std::string("(DOS prompt)") : command);
  view.keepOpen = o.keep;
  view.writerEnded = [&]() -> std::string {
    int raw = 0;
    if (::waitpid(pid, &raw, WNOHANG) != pid) return "";
    ended = raw;
    return "DOSBox has ended (" + Described(raw) + "); closing the window quits";
  };
  const int viewStatus = RunView(view);
  const bool endedByItself = ended.has_value();
  const int raw = EndDosBox(pid, ended);

  int status = viewStatus;
  const bool failed = endedByItself ? !(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)
                                    : !(WIFEXITED(raw) || (WIFSIGNALED(raw) && WTERMSIG(raw) == SIGTERM));
  if (failed) {
    std::ifstream log(dir / "dosbox.log");
    std::stringstream said;
    said << log.rdbuf();
    std::cerr << "vidi: dosbox: DOSBox failed (" << Described(raw) << "); it said:\n" << said.str();
    status = kExitFault;
  }
  if (!o.png.empty() && !WriteLastPicture(dir / "board.frame", o.png, &error)) {
    std::cerr << "vidi: dosbox: " << error << "\n";
    status = kExitFault;
  }
  return status;
}

}  // namespace vidi
