/*
 * Forwards each access to the device before recording it, so one that throws there leaves no entry
 * in the list.
 */
#include "platform/emulated/port_tap.h"

#include <cstdio>

namespace vidi {

uint8_t PortTap::In(uint16_t port) {
  uint8_t value = device_.In(port);
  if (recording_) accesses_.push_back({false, port, value});
  return value;
}

void PortTap::Out(uint16_t port, uint8_t value) {
  device_.Out(port, value);
  if (recording_) accesses_.push_back({true, port, value});
}

std::string PortTap::Format(const Access& access) {
  // The longest text, "out FFFF FF", takes 12 bytes with its NUL.
  char text[24];
  std::snprintf(text, sizeof text, "%s %X %02X", access.isOut ? "out" : "in",
                static_cast<unsigned>(access.port), static_cast<unsigned>(access.value));
  return text;
}

}  // namespace vidi
