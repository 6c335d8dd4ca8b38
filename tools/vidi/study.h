// The commands that study a command stream: vidi decode (a capture as
// commands or words), vidi diff (two streams side by side) and vidi results
// (REPLAY.COM's results beside the reference's). Each returns the command's
// exit status.
#pragma once

#include <memory>
#include <string>

#include "host/capture_listing.h"
#include "host/dos_executable.h"
#include "host/output_file.h"

namespace vidi {

// Lists the capture at `path` ("-": standard input).
int RunDecode(const std::string& path, const ListingOptions& options);

// Draws the capture at `path` on a board of its own into `png` (opened as
// `output`), with the board's counters on standard error when asked.
int RenderCapture(const std::string& path, OutputFile& png, const std::string& output, bool counters);

// Compares A and B, each a capture, a transcript or a script (run on `image`
// when one is given); `png` ("": none) gets the pictures' difference.
int RunDiff(const std::string& a, const std::string& b, const std::string& png,
            std::shared_ptr<const DosExecutable> image);

// Compares REPLAY.COM's results file with `pack` run on the machine with the
// DOS image at `imagePath`.
int RunResults(const std::string& resultsPath, const std::string& packPath, const std::string& imagePath);

}  // namespace vidi
