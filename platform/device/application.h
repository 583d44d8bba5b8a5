#pragma once
// The stand-in for the phone's application object: the icon badge and the local notifications.
// Nothing is ever shown: the badge and the scheduled notifications are kept in the data folder
// ("application_state.plist"), so that a run, a test or a person can see what the game asked for.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace device {

struct LocalNotification {
  double fireDate = 0;        // seconds since 1970 (wall clock), kept to the microsecond
  std::string timeZone;       // zone name; empty for the default zone
  std::string alertBody;
  std::string alertAction;    // empty: no alert-action title
  std::string soundName;      // kDefaultSoundName for the default sound
  int32_t applicationIconBadgeNumber = 0;
  foundation::Dictionary userInfo;

  static constexpr const char* kDefaultSoundName = "UILocalNotificationDefaultSoundName";
  foundation::Dictionary toDictionary() const;
  static LocalNotification fromDictionary(const foundation::Dictionary& d);
};

class Application {
 public:
  static Application& shared();

  int32_t applicationIconBadgeNumber() const;
  void setApplicationIconBadgeNumber(int32_t number);

  // Local notifications are available on this platform unless the setting
  // "LocalNotificationsAvailable" says 0 (to exercise the platform without them).
  bool supportsLocalNotifications() const;
  std::vector<LocalNotification> scheduledLocalNotifications() const;
  void scheduleLocalNotification(const LocalNotification& notification);
  // Cancels the scheduled notifications for which `match` answers true.
  template <class Match>
  void cancelLocalNotificationsWhere(Match match) {
    changeNotifications([match](std::vector<LocalNotification>& list) {
      return std::erase_if(list, [&](const LocalNotification& n) { return bool(match(n)); }) > 0;
    });
  }
  void cancelAllLocalNotifications() {
    changeNotifications([](std::vector<LocalNotification>& list) {
      const bool had = !list.empty();
      list.clear();
      return had;
    });
  }

 private:
  // Applies `change` to the scheduled list and records it when it changed anything. While the
  // state file cannot be read, the change is kept and made again on what the file holds once it
  // reads, so that what it schedules or cancels is neither lost nor applied to a list that was
  // never read.
  void changeNotifications(std::function<bool(std::vector<LocalNotification>&)> change);
};

}  // namespace device
