#pragma once
// The stand-in for the phone's application object: the icon badge and the local notifications.
// Nothing is ever shown: the badge and the scheduled notifications are kept in the data folder
// ("application_state.plist"), so that a run, a test or a person can see what the game asked for.
#include <cstdint>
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
    auto all = scheduledLocalNotifications();
    std::vector<LocalNotification> kept;
    for (auto& n : all)
      if (!match(n)) kept.push_back(std::move(n));
    if (kept.size() != all.size()) storeNotifications(kept);
  }
  void cancelAllLocalNotifications() { storeNotifications({}); }

 private:
  void storeNotifications(const std::vector<LocalNotification>& list);
};

}  // namespace device
