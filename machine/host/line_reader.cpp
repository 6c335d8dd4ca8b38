#include "host/line_reader.h"

#include <cstring>

namespace vidi {
namespace {

// A checksum of a block's bytes, eight at a time: not against a forger, but
// any edit of a script between two readings changes it.
uint64_t BlockSum(const char* p, size_t n) {
  uint64_t h = 0x243F6A8885A308D3u ^ n;
  auto mix = [&](uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15u;
    h ^= h >> 29;
  };
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    mix(w);
  }
  uint64_t tail = 0;
  std::memcpy(&tail, p + i, n - i);
  mix(tail);
  return h;
}

}  // namespace

char LineEndOf(std::string_view start) {
  const size_t end = start.find_first_of("\r\n");
  const bool loneReturn = end != std::string_view::npos && start[end] == '\r' && end + 1 < start.size() &&
                          start[end + 1] != '\n';
  return loneReturn ? '\r' : '\n';
}

// Every block the input gives is summed as it arrives; the end of the input
// is checked too, for a file that has since lost or gained whole blocks.
void LineReader::Check(size_t bytes) {
  if (!kept_ && !expected_) return;
  const bool atEnd = bytes == 0;
  const uint64_t sum = atEnd ? 0 : BlockSum(buffer_.data() + end_ - bytes, bytes);
  if (kept_ && !atEnd) kept_->push_back(sum);
  if (expected_) {
    const bool same = atEnd ? blocks_ == expected_->size()
                            : blocks_ < expected_->size() && (*expected_)[blocks_] == sum;
    if (!same) {
      changed_ = true;
      eof_ = true;
    }
  }
  if (!atEnd) ++blocks_;
}

bool LineReader::Fill() {
  if (eof_) return false;
  if (begin_ == end_) begin_ = end_ = 0;
  const size_t n = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  end_ += n;
  if (n == 0) {
    eof_ = true;
    failed_ = std::ferror(file_) != 0;
  }
  if (!failed_) Check(n);
  if (changed_) begin_ = end_ = 0;  // nothing of a block that differs is given out
  if (lineEnd_ == 0) lineEnd_ = LineEndOf(std::string_view(buffer_.data() + begin_, end_ - begin_));
  return n != 0 && !changed_;
}

bool LineReader::Next(std::string_view* line, size_t* tooLong) {
  *tooLong = 0;
  long_.clear();
  size_t length = 0;  // of the line so far, kept or not
  for (;;) {
    if (begin_ == end_ && !Fill()) {
      if (length == 0 || changed_) return false;  // the end; a last line without '\n' is still a line
      break;
    }
    const char* start = buffer_.data() + begin_;
    const char* newline = static_cast<const char*>(std::memchr(start, lineEnd_, end_ - begin_));
    const size_t part = newline ? static_cast<size_t>(newline - start) : end_ - begin_;
    if (newline && length == 0) {
      // The usual case: the whole line lies in the buffer.
      begin_ += part + 1;
      if (part > kMaxLineBytes) {
        *tooLong = part;
        return true;
      }
      *line = std::string_view(start, part);
      return true;
    }
    if (length + part <= kMaxLineBytes) long_.append(start, part);
    length += part;
    begin_ += part;
    if (newline) {
      ++begin_;
      break;
    }
  }
  if (length > kMaxLineBytes) {
    *tooLong = length;
    long_.clear();
  }
  *line = long_;
  return true;
}

}  // namespace vidi
