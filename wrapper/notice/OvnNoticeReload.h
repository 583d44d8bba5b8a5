#pragma once
// When the notice module reloads its banner list: once a day, by the date in Seoul.
#include <string>

namespace notice {

// The once-a-day reload decision.
class OvnNoticeReload {
 public:
  // Today's date in Asia/Seoul (UTC+9 all year), "%4d-%02d-%02d", for a wall-clock time (seconds
  // since 1970); without an argument, for the wall clock's now.
  static std::string seoulDateText(double wallSeconds);
  static std::string seoulDateText();
  // YES when the saved state has no date or today's Seoul date differs from it.
  bool shouldReloadPromotion() const;
  void saveReloadData() const;
};

}  // namespace notice
