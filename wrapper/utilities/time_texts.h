#pragma once
// Time-stamp texts "YYYY-MM-DD hh:mm:ss" of the wall clock (foundation::Clocks::wall), whole seconds.
#include <string>

namespace utilities {

struct CTime {
  static std::string getLocalTime();  // the device's local time zone (TZ)
  static std::string getGMTTime();    // UTC
};

}  // namespace utilities
