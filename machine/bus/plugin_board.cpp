/*
 * Loads a board library into a table of functions and runs a board through that table as a device
 * on the bus. BoardPlugin keeps the library open, and each PluginBoard shares ownership of it, so
 * the code stays loaded as long as a board made by it exists. An access first moves the board's
 * time on, if an access time is set, and then goes to the plug-in unless its offset is stray.
 * Counters are translated between the two structures through one table of member pointers.
 */
#include "bus/plugin_board.h"

#include <dlfcn.h>

#include <stdexcept>
#include <utility>

namespace vidi {

namespace {

// Looks a function up by its name; false, naming it, when it is missing.
template <typename F> bool Find(void* library, const char* name, F& function, std::string* missing) {
  function = reinterpret_cast<F>(::dlsym(library, name));
  if (function != nullptr) return true;
  if (!missing->empty()) *missing += ", ";
  *missing += name;
  return false;
}

}  // namespace

std::shared_ptr<const BoardPlugin> BoardPlugin::Load(const std::string& path, std::string* error) {
  // dlopen searches the library path for a name without a slash, so "board.so" becomes
  // "./board.so".
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW makes unresolved functions fail here instead of at a later call; RTLD_LOCAL keeps the
  // plug-in's names, the same as our own board's, from serving libraries loaded later.
  void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror names the file first; the message names it once.
    const char* why = ::dlerror();
    std::string reason = why ? why : "unknown error";
    if (reason.rfind(file + ": ", 0) == 0) reason.erase(0, file.size() + 2);
    *error = "cannot load the board plug-in '" + file + "': " + reason;
    return nullptr;
  }
  BoardPluginFunctions f{};
  std::string missing;
  bool all = Find(library, "vidi_board_plugin_version", f.version, &missing);
  // Find stands left of && so that it runs even after a failure, and the message lists every
  // missing function.
  all = Find(library, "vidi_board_plugin_create", f.create, &missing) && all;
  all = Find(library, "vidi_board_plugin_destroy", f.destroy, &missing) && all;
  all = Find(library, "vidi_board_plugin_read", f.read, &missing) && all;
  all = Find(library, "vidi_board_plugin_write", f.write, &missing) && all;
  all = Find(library, "vidi_board_plugin_advance", f.advance, &missing) && all;
  all = Find(library, "vidi_board_plugin_picture", f.picture, &missing) && all;
  all = Find(library, "vidi_board_plugin_counters", f.counters, &missing) && all;
  all = Find(library, "vidi_board_plugin_set_busy_polls", f.setBusyPolls, &missing) && all;
  if (!all) {
    ::dlclose(library);
    *error = "'" + path + "' is not a VIDI board plug-in: it has no " + missing;
    return nullptr;
  }
  const uint32_t version = f.version();
  if (version != VIDI_BOARD_PLUGIN_VERSION) {
    ::dlclose(library);
    *error = "the board plug-in '" + path + "' implements version " + std::to_string(version) +
             " of the interface; this one takes version " + std::to_string(VIDI_BOARD_PLUGIN_VERSION);
    return nullptr;
  }
  // From here the destructor closes the library; the failures above close it themselves.
  return std::shared_ptr<const BoardPlugin>(new BoardPlugin(path, library, f));
}

std::shared_ptr<const BoardPlugin> BoardPlugin::Reference() {
  static const BoardPluginFunctions f = {
      vidi_board_plugin_version, vidi_board_plugin_create, vidi_board_plugin_destroy,
      vidi_board_plugin_read,    vidi_board_plugin_write,  vidi_board_plugin_advance,
      vidi_board_plugin_picture, vidi_board_plugin_counters, vidi_board_plugin_set_busy_polls};
  // The null handle tells the destructor that there is nothing to close.
  static const std::shared_ptr<const BoardPlugin> reference(new BoardPlugin("the reference board", nullptr, f));
  return reference;
}

BoardPlugin::~BoardPlugin() {
  if (library_ != nullptr) ::dlclose(library_);
}

PluginBoard::PluginBoard(std::shared_ptr<const BoardPlugin> plugin)
    : plugin_(std::move(plugin)), board_(plugin_->Functions().create()) {
  if (board_ == nullptr) throw std::runtime_error("the board plug-in '" + plugin_->Name() + "' made no board");
}

PluginBoard::~PluginBoard() {
  // This runs before plugin_ is released, which may unload the code of destroy. The board is null
  // after a PowerOn that failed.
  if (board_ != nullptr) f().destroy(board_);
}

// The old board goes before the new one is made, so a failure leaves none. The access time is
// kept, but busy polls set on the old board are not passed on.
void PluginBoard::PowerOn() {
  if (board_ != nullptr) f().destroy(board_);
  board_ = f().create();
  if (board_ == nullptr) throw std::runtime_error("the board plug-in '" + plugin_->Name() + "' made no board");
  strayAccesses_ = 0;
  accesses_ = 0;
}

uint8_t PluginBoard::Read(uint16_t offset) {
  // Stray accesses take time too. With an access time of 10, three accesses advance the board by
  // 10 before the second and the third, 20 in all.
  Tick();
  if (offset >= kBusPorts) {
    ++strayAccesses_;
    return kNothingToRead;
  }
  return f().read(board_, offset);
}

void PluginBoard::Write(uint16_t offset, uint8_t value) {
  Tick();
  if (offset >= kBusPorts) {
    ++strayAccesses_;
    return;
  }
  f().write(board_, offset, value);
}

std::vector<uint8_t> PluginBoard::Picture() const {
  std::vector<uint8_t> pixels(size_t{kBoardSize} * kBoardSize);
  f().picture(board_, pixels.data());
  for (uint8_t& p : pixels) p &= 0x0F;
  return pixels;
}

bool PluginBoard::Counters(BoardCounters& counters) const {
  vidi_board_counters c{};
  // On failure the caller's counters are left as they were.
  if (f().counters(board_, &c) != 0) return false;
  counters = FromPluginCounters(c);
  // Set after the conversion, which replaces the whole structure.
  counters.strayPortAccesses = strayAccesses_;
  return true;
}

vidi_board_counters ToPluginCounters(const BoardCounters& c) {
  vidi_board_counters p{};
  // A counter added to both structures also needs a row in the table, or it stays 0 here.
  for (const PluginCounterField& f : kPluginCounterFields) p.*f.theirs = c.*f.ours;
  for (size_t i = 0; i < c.commands.size(); ++i) p.commands[i] = c.commands[i];
  return p;
}

BoardCounters FromPluginCounters(const vidi_board_counters& p) {
  BoardCounters c;
  for (const PluginCounterField& f : kPluginCounterFields) c.*f.ours = p.*f.theirs;
  for (size_t i = 0; i < c.commands.size(); ++i) c.commands[i] = p.commands[i];
  return c;
}

}  // namespace vidi
