#include "wrapper/lumo/core/LumoTextFormat.h"

namespace lumo {

std::string fillNumbers(const std::string& format, int first, int second) {
  std::string out;
  int used = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd' && used < 2) {
      out += std::to_string(used++ == 0 ? first : second);
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace lumo
