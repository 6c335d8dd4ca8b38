// vidi decode: a capture read back as the controller's commands; and vidi
// render of a capture: its accesses made again on a board of its own.
#include <cstdio>
#include <iostream>

#include "board/board.h"
#include "host/capture.h"
#include "host/capture_decode.h"
#include "host/screenshot.h"
#include "study.h"

namespace vidi {

// 0 when the capture was read whole (or to --to); 1 when it is cut short,
// which is said after what it holds; 2 when it is no capture, or a record is
// malformed, said after what comes before it.
int RunDecode(const std::string& path, const ListingOptions& options) {
  CaptureReader reader;
  const std::string name = path == "-" ? "standard input" : path;
  if (!reader.Open(path)) {
    std::cerr << "vidi: " << name << ": " << reader.Problem() << "\n";
    return 2;
  }
  const CaptureReader::Status status = ListCapture(reader, options, std::cout);
  std::cout.flush();
  switch (status) {
    case CaptureReader::Status::Record:
    case CaptureReader::Status::End: return 0;
    case CaptureReader::Status::Cut:
      std::cerr << "vidi: " << name << ": " << reader.Problem() << "\n";
      return 1;
    case CaptureReader::Status::Malformed: break;
  }
  std::cerr << "vidi: " << name << ": " << reader.Problem() << "\n";
  return 2;
}

// The picture even of a capture cut short, which is said, and fails the
// command; none of a malformed one.
int RenderCapture(const std::string& path, OutputFile& png, const std::string& output, bool counters) {
  CaptureReader reader;
  if (!reader.Open(path)) {
    std::cerr << "vidi: " << path << ": " << reader.Problem() << "\n";
    return 2;
  }
  Board board;
  CaptureRecord r;
  CaptureReader::Status status;
  while ((status = reader.Next(r)) == CaptureReader::Status::Record) PlayAccess(board, r);
  if (counters) std::fputs(FormatCounters(board.Counters()).c_str(), stderr);
  if (status == CaptureReader::Status::Malformed) {
    std::cerr << "vidi: " << path << ": " << reader.Problem() << "\n";
    return 2;
  }
  std::string why;
  if (!WriteScreenPng(board, png, &why)) {
    std::cerr << "vidi: cannot write PNG '" << output << "': " << why << "\n";
    return 1;
  }
  if (status == CaptureReader::Status::End) return 0;
  std::cerr << "vidi: " << path << ": " << reader.Problem() << "\n";
  return 1;
}

}  // namespace vidi
