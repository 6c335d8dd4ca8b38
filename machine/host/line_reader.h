// A script's lines: from text in memory (ForEachLine), or read from a file or
// a pipe in large blocks (LineReader), a line given without its end. Lines end
// in '\n' (a '\r' before it is the parser's to drop) or, in a text whose first
// line ends in a '\r' alone, as some editors write them, in '\r'.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vidi {

constexpr size_t kMaxLineBytes = 4 * 1024 * 1024;  // one line of a script, its end of line not counted

// The character that ends the lines of a text that begins with `start`: '\r'
// when its first line end is a '\r' that `start` shows no '\n' after, else '\n'.
char LineEndOf(std::string_view start);

// Calls `line` with each line of `source`, without its end; stops early when
// it returns false.
template <typename F>
void ForEachLine(std::string_view source, F&& line) {
  const char lineEnd = LineEndOf(source);
  const char* start = source.data();
  const char* const end = start + source.size();
  while (start < end) {
    const auto* found = static_cast<const char*>(std::memchr(start, lineEnd, static_cast<size_t>(end - start)));
    const char* const stop = found ? found : end;
    if (!line(std::string_view(start, static_cast<size_t>(stop - start)))) return;
    start = stop + 1;
  }
}

// Reads a script's lines from a file or a pipe in large blocks, holding one
// block and at most one line in memory however long the script is.
//
// A file read twice is told to be the same both times by its content: the
// first reading keeps a checksum of each block it reads (KeepSums), the
// second compares each block with it as it reads it (CompareSums) and ends
// the input at the first block that differs, before any line of it is given
// out, or at a block more or fewer than the first reading had (Changed()).
class LineReader {
 public:
  explicit LineReader(std::FILE* file) : file_(file), buffer_(kBlockBytes) {}

  void KeepSums(std::vector<uint64_t>* sums) { kept_ = sums; }
  void CompareSums(const std::vector<uint64_t>* sums) { expected_ = sums; }

  // The next line, without its end, valid until the next call; or, for a line
  // longer than kMaxLineBytes, nothing but its length in `tooLong` (its bytes
  // are read and dropped). False at the end of the input, when reading fails
  // or when the input is not what it was at the first reading.
  bool Next(std::string_view* line, size_t* tooLong);
  bool Failed() const { return failed_; }
  bool Changed() const { return changed_; }

  static constexpr size_t kBlockBytes = 1 << 20;

 private:
  bool Fill();
  void Check(size_t bytes);

  std::FILE* file_;
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;  // unread bytes of the buffer
  char lineEnd_ = 0;            // told from the first block; 0 before it
  std::string long_;            // a line that runs past the end of the buffer
  bool eof_ = false;
  bool failed_ = false;
  std::vector<uint64_t>* kept_ = nullptr;
  const std::vector<uint64_t>* expected_ = nullptr;
  size_t blocks_ = 0;  // read so far
  bool changed_ = false;
};

}  // namespace vidi
