/*
 * Turns one recorded access into a line of text.
 */
#include "bus/port_tap.h"

#include <cstdio>

namespace vidi {

std::string PortTap::Format(const BusAccess& access) const {
  // The longest text, "out FFFF FF", takes 12 bytes with its terminator.
  char text[24];
  std::snprintf(text, sizeof text, "%s %X %02X", access.isOut ? "out" : "in",
                static_cast<unsigned>(static_cast<uint16_t>(first_ + access.offset)),
                static_cast<unsigned>(access.value));
  return text;
}

}  // namespace vidi
