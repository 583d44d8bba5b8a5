/*
 * Fills the "%d" and "%@" places of looked-up texts by scanning and replacing, never through a
 * printf format.
 */
#include "wrapper/lumo/core/LumoTextFormat.h"

namespace lumo {

std::string fillNumbers(const std::string& format, int first, int second) {
  return fillNumberList(format, {first, second});
}

std::string fillNumberList(const std::string& format, const std::vector<int>& numbers) {
  std::string out;
  size_t used = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    // A "%d" past the last number, or a '%' at the end, is copied as it stands: "%d of %d" with
    // {3} gives "3 of %d".
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd' && used < numbers.size()) {
      out += std::to_string(numbers[used++]);
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::string fillName(const std::string& format, const std::string& name) {
  std::string out = format;
  if (auto at = out.find("%@"); at != std::string::npos) out.replace(at, 2, name);
  return out;
}

}  // namespace lumo
