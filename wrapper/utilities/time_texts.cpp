/*
 * Both getters read the wall clock once and cut it to whole seconds. They then break the seconds
 * into calendar fields with the reentrant localtime_r or gmtime_r and print them through one
 * shared zero-padded formatter.
 */
#include "wrapper/utilities/time_texts.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/foundation/clock.h"

namespace utilities {

namespace {

std::string format(const struct tm& t) {
  char buffer[128];
  snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
           t.tm_hour, t.tm_min, t.tm_sec);
  return buffer;
}

// floor, not a plain cast, so a negative time such as -1.5 becomes -2 rather than -1.
time_t nowSeconds() { return time_t(std::floor(foundation::Clocks::wall().now())); }

}  // namespace

std::string CTime::getLocalTime() {
  time_t now = nowSeconds();
  struct tm t {};
  localtime_r(&now, &t);
  return format(t);
}

std::string CTime::getGMTTime() {
  time_t now = nowSeconds();
  struct tm t {};
  gmtime_r(&now, &t);
  return format(t);
}

}  // namespace utilities
