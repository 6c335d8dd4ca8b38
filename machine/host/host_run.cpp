/*
 * Builds the machine, then the session that is given it, and starts any capture before Start makes
 * the handshake, so that the capture includes it.
 */
#include "host/host_run.h"

#include <cstdio>

namespace vidi {

HostRun::HostRun(const RunSettings& settings)
    : settings_(settings),
      machine_(std::make_unique<Machine>(settings.image, settings.board)),
      session_(*machine_, settings.transcript) {
  session_.SetNames(settings.names);
  session_.SetBrief(settings.brief);
  if (settings.capture) machine_->capture().Start(settings.capture);
}

CallReport HostRun::Start(std::string* memoryError) {
  char text[24];
  std::snprintf(text, sizeof text, "DriverEntry 0x%04X", settings_.magic);
  CallReport report = session_.Handshake(settings_.magic, text);
  // The limit comes after the handshake, and a failure to set it still returns the handshake's
  // report, so callers must look at memoryError as well.
  const std::optional<uint16_t> free = settings_.freeParagraphs;
  if (free && !machine_->dos().LimitLargestFree(*free))
    *memoryError = "cannot leave " + std::to_string(*free) + " paragraphs free: the largest free block has only " +
                   std::to_string(machine_->dos().LargestFree());
  return report;
}

void HostRun::LookAtWindow() {
  const ClipWindow w = machine_->Window();
  // Both axes must collapse: 5..5 by 0..9 is still a line and gives no warning.
  if (w.xMin != w.xMax || w.yMin != w.yMax) return;
  warning_ = "nothing can be drawn: the clip window is a single point; see SetClipWindow";
  warnedOfWindow_ = true;
}

}  // namespace vidi
