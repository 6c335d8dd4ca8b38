// The board's picture shared live through a memory-mapped file: one writer (the
// board inside DOSBox) publishes whole frames, any number of readers (vidi view
// --attach) copy out complete ones, each in its own process.
//
// The file is a FrameHeader, then width x height pixel values (0..15, one byte
// each), screen line 0 (controller row 1023) first. `sequence` is odd while the
// writer is changing the pixels and even once a frame is whole; a reader that
// sees the same even value before and after its copy has a complete frame.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board/board.h"

namespace vidi {

constexpr char kFrameMagic[8] = {'V', 'I', 'D', 'I', 'F', 'R', 'M', '1'};

struct FrameHeader {
  char magic[8];
  uint32_t headerBytes;  // where the pixels start
  uint32_t width;
  uint32_t height;
  uint32_t sequence;     // odd while a frame is written
  uint32_t frames;       // frames published so far
  uint32_t closed;       // 1 once the writer has published its last frame
  uint8_t palette[16][3];  // RGB of each pixel value
  uint8_t reserved[16];
};
static_assert(sizeof(FrameHeader) == 96);

constexpr size_t kFrameFileBytes = sizeof(FrameHeader) + size_t{kBoardSize} * kBoardSize;

// Creates the file, or takes over one an earlier writer left (without
// truncating it, so that its readers keep their mapping), and maps it. A writer
// that is closed or destroyed marks the file finished.
class FrameWriter {
 public:
  FrameWriter() = default;
  ~FrameWriter();
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  bool Open(const std::string& path, std::string* error);
  bool IsOpen() const { return map_ != nullptr; }
  // Copies the board's picture in, a row at a time, between two sequence steps.
  void Publish(const Board& board);
  // The same for a picture given as its rows, row 0 first (Board::Picture()).
  void Publish(std::span<const uint8_t> picture);
  // Marks the file as finished (the last frame stays readable) and unmaps it.
  void Close();

 private:
  // Copies row rowOf(r) of the picture in for each row r.
  template <typename RowOf> void PublishRows(RowOf rowOf);

  uint8_t* map_ = nullptr;
};

// A complete frame as a reader copied it.
struct Frame {
  uint32_t sequence = 0;
  uint32_t frames = 0;
  bool closed = false;
  std::array<std::array<uint8_t, 3>, 16> palette{};
  std::vector<uint8_t> pixels;  // kBoardSize * kBoardSize, screen line 0 first
};

class FrameReader {
 public:
  FrameReader() = default;
  ~FrameReader();
  FrameReader(const FrameReader&) = delete;
  FrameReader& operator=(const FrameReader&) = delete;

  // Opens an existing frame file (letting go of one opened before), without
  // ever waiting; fails, saying why, for what is not a regular file, or a file
  // of another kind or size.
  bool Open(const std::string& path, std::string* error);
  // The sequence number now (0 if it cannot be read): a reader that has a
  // frame of this number need not copy again.
  uint32_t Sequence() const;
  // Copies the current frame; false when the writer was changing it, or the
  // file was cut short (try again later).
  bool Read(Frame& frame) const;

 private:
  int fd_ = -1;
};

}  // namespace vidi
