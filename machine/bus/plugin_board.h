// Board plug-ins (bridge/vidi_board_plugin.h): a shared library that is a
// VIDI board, loaded by its path, or the reference board built in; and one
// board made by one, as a device on the bus.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "bridge/vidi_board_plugin.h"
#include "bus/io_bus.h"

namespace vidi {

// The interface's functions, as one library gives them.
struct BoardPluginFunctions {
  uint32_t (*version)(void);
  vidi_board* (*create)(void);
  void (*destroy)(vidi_board*);
  uint8_t (*read)(vidi_board*, uint32_t);
  void (*write)(vidi_board*, uint32_t, uint8_t);
  void (*advance)(vidi_board*, uint32_t);
  void (*picture)(vidi_board*, uint8_t*);
  int (*counters)(vidi_board*, vidi_board_counters*);
  int (*setBusyPolls)(vidi_board*, uint32_t);
};

class BoardPlugin {
 public:
  // Loads the library at `path`, checks that it has every function and
  // implements this version of the interface. A path without a '/' names a
  // file in the current folder: it is never searched for on the library
  // path. Nothing, with the reason in `error`, when it cannot be used.
  static std::shared_ptr<const BoardPlugin> Load(const std::string& path, std::string* error);
  // Our own board through the same functions: the reference implementation.
  static std::shared_ptr<const BoardPlugin> Reference();

  BoardPlugin(const BoardPlugin&) = delete;
  BoardPlugin& operator=(const BoardPlugin&) = delete;
  ~BoardPlugin();

  // The path as given, or "the reference board".
  const std::string& Name() const { return name_; }
  const BoardPluginFunctions& Functions() const { return functions_; }

 private:
  BoardPlugin(std::string name, void* library, const BoardPluginFunctions& functions)
      : name_(std::move(name)), library_(library), functions_(functions) {}

  std::string name_;
  void* library_;  // the dlopen handle; null for the reference
  BoardPluginFunctions functions_;
};

// One board a plug-in made, destroyed with this. On the bus it sees offsets
// 0..2; an access of any other offset is counted here and not passed on.
class PluginBoard final : public BusDevice {
 public:
  // Makes a board; throws std::runtime_error when the plug-in makes none.
  explicit PluginBoard(std::shared_ptr<const BoardPlugin> plugin);
  ~PluginBoard() override;
  PluginBoard(const PluginBoard&) = delete;
  PluginBoard& operator=(const PluginBoard&) = delete;

  uint8_t Read(uint16_t offset) override;
  void Write(uint16_t offset, uint8_t value) override;

  // A board of its own again, as at power-on; throws as the constructor does.
  void PowerOn();
  void Advance(uint32_t microseconds) { f().advance(board_, microseconds); }
  // From now on each access after the first comes `microseconds` after the
  // one before, and the board is told so: the time of vidi's runs, which have
  // no clock but their accesses (docs/capture.md). 0: time is told apart.
  void SetAccessTime(uint32_t microseconds) { accessTime_ = microseconds; }
  // The picture, row 0 first, kBoardSize bytes a row, each pixel's low four bits.
  std::vector<uint8_t> Picture() const;
  // The counters, with the stray accesses counted here; false when the board
  // keeps none.
  bool Counters(BoardCounters& counters) const;
  bool SetBusyPolls(uint32_t polls) { return f().setBusyPolls(board_, polls) == 0; }

  const BoardPlugin& plugin() const { return *plugin_; }

 private:
  const BoardPluginFunctions& f() const { return plugin_->Functions(); }

  std::shared_ptr<const BoardPlugin> plugin_;
  // The time of an access that comes after another.
  void Tick() {
    if (accessTime_ != 0 && accesses_++ != 0) Advance(accessTime_);
  }

  vidi_board* board_;
  uint64_t strayAccesses_ = 0;
  uint32_t accessTime_ = 0;
  uint64_t accesses_ = 0;
};

// The C interface's counters and ours, one to one, by the interface's names
// (it has no stray accesses or stalled words: what carries a board counts
// those); the commands by word apart.
struct PluginCounterField {
  const char* name;
  uint64_t BoardCounters::*ours;
  uint64_t vidi_board_counters::*theirs;
};
constexpr PluginCounterField kPluginCounterFields[] = {
    {"words_received", &BoardCounters::wordsReceived, &vidi_board_counters::words_received},
    {"words_delivered", &BoardCounters::wordsDelivered, &vidi_board_counters::words_delivered},
    {"unknown_commands", &BoardCounters::unknownCommands, &vidi_board_counters::unknown_commands},
    {"pixels_written", &BoardCounters::pixelsWritten, &vidi_board_counters::pixels_written},
    {"resets", &BoardCounters::resets, &vidi_board_counters::resets},
    {"ignored_control_writes", &BoardCounters::ignoredControlWrites, &vidi_board_counters::ignored_control_writes},
    {"writes_while_busy", &BoardCounters::writesWhileBusy, &vidi_board_counters::writes_while_busy},
    {"reads_not_offered", &BoardCounters::readsNotOffered, &vidi_board_counters::reads_not_offered},
    {"read_words_abandoned", &BoardCounters::readWordsAbandoned, &vidi_board_counters::read_words_abandoned},
};
vidi_board_counters ToPluginCounters(const BoardCounters& c);
BoardCounters FromPluginCounters(const vidi_board_counters& c);

}  // namespace vidi
