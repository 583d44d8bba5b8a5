/*
 * Builds the counter text in a 32-byte buffer. A maximum above 99 switches the length's zero
 * padding from two digits to three, and a length wider than the padding still prints in full.
 */
#include "wrapper/lumo/home/LumoTextCounter.h"

#include <cstdio>

namespace lumo {

std::string lengthCounterText(int length, int maxLength) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, maxLength > 99 ? "%03d/%d" : "%02d/%d", length, maxLength);
  return buffer;
}

}  // namespace lumo
