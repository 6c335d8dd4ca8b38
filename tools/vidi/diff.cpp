// vidi diff: two command streams, each a capture, a transcript or a script,
// compared command by command; and the difference of their pictures.
#include <iostream>

#include "host/command_diff.h"
#include "host/command_stream.h"
#include "study.h"

namespace vidi {

// 0 the same; 1 different; 2 an input that cannot be read, or a picture that
// cannot be written.
int RunDiff(const std::string& a, const std::string& b, const std::string& png,
            std::shared_ptr<const DosExecutable> image) {
  std::string error;
  std::unique_ptr<CommandStream> sa = OpenCommandStream(a, image, &error);
  std::unique_ptr<CommandStream> sb = sa ? OpenCommandStream(b, image, &error) : nullptr;
  if (!sb) {
    std::cerr << "vidi: " << error << "\n";
    return 2;
  }
  const DiffOutcome outcome = DiffCommandStreams({a, sa.get()}, {b, sb.get()}, std::cout, &error);
  if (outcome == DiffOutcome::Error) {
    std::cout.flush();
    std::cerr << "vidi: " << error << "\n";
    return 2;
  }
  if (!png.empty()) {
    const int64_t differing = WriteDiffPng(sa->Picture(), sb->Picture(), png, &error);
    if (differing < 0) {
      std::cout.flush();
      std::cerr << "vidi: " << error << "\n";
      return 2;
    }
    std::cout << "pictures: " << differing << (differing == 1 ? " pixel differs" : " pixels differ")
              << (differing == 0 ? "" : ", marked in " + png) << "\n";
  }
  return outcome == DiffOutcome::Same ? 0 : 1;
}

}  // namespace vidi
