// Files the tools write, written whole or not at all.
//
// A path that names a regular file, or nothing yet, is written to a new
// temporary file in the same folder, which takes the path's name only once it
// is complete: a reader never sees half a file, and a write that fails or is
// interrupted leaves whatever stood at the path before. A symbolic link is
// followed, so the file it names is replaced and the link stays. A device or a
// FIFO is written to as it is (/dev/null, a pipe), and "-" is standard output.
// Nothing is ever removed but the temporary file this made.
//
// Inputs are told apart from outputs by the file they are, not by their names:
// FileId is a file's device and inode.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace vidi {

struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// The file a path names (symbolic links followed), or nothing when there is none.
std::optional<FileId> FileIdOf(const std::string& path);
// The file an open descriptor reads or writes.
std::optional<FileId> FileIdOf(int fd);

class OutputFile {
 public:
  OutputFile();
  ~OutputFile();  // an output not committed is discarded
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Makes the output ready: a temporary file beside the path's file, the
  // device or FIFO opened, or standard output. False, with the reason in
  // `error` (the system's, as strerror gives it), when it cannot be written there.
  bool Open(const std::string& path, std::string* error);
  bool ToStandardOutput() const { return path_ == "-"; }

  // Where the bytes go, as a C stream or a C++ one (the same buffer).
  std::FILE* File() const { return file_; }
  std::ostream& Stream() { return *stream_; }

  // Everything written reaches its place: the temporary file takes the path's
  // name. False, with the reason, when a write failed or the file cannot be
  // put in place; the temporary file is then removed.
  bool Commit(std::string* error);
  // Drops what was written: the temporary file is removed, the path untouched.
  void Discard();

 private:
  class Buffer;
  bool Fail(std::string* error, int why);
  void Close();

  std::string path_;    // as given
  std::string target_;  // the file the temporary one replaces
  std::string temp_;    // the temporary file, while it exists
  std::FILE* file_ = nullptr;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<std::ostream> stream_;
};

}  // namespace vidi
