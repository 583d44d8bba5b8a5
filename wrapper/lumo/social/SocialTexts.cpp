/*
 * Builds a text from a format by putting the values, in turn, in place of each "%s" marker.
 */
#include "wrapper/lumo/social/SocialTexts.h"

namespace lumo {

std::string fillPlaceholders(const std::string& format, const std::vector<std::string>& values) {
  std::string out;
  size_t next = 0, from = 0;
  // For example, "a%sb%s" with values {"X"} yields "aXb".
  for (size_t at = format.find("%s"); at != std::string::npos; at = format.find("%s", from)) {
    out.append(format, from, at - from);
    if (next < values.size()) out += values[next];
    ++next;
    from = at + 2;
  }
  out.append(format, from, std::string::npos);
  return out;
}

}  // namespace lumo
