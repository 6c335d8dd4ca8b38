// vidi decode: a capture read back as the controller's commands.
#include <iostream>

#include "host/capture.h"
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

}  // namespace vidi
