/*
 * Tests the device Application's icon badge and local notifications, which persist in
 * application_state.plist inside a temporary data folder that each test makes for itself, so every
 * test starts from an empty state. It also checks the static vibration counter.
 */
#include <gtest/gtest.h>

#include "platform/device/application.h"
#include "platform/device/vibration.h"
#include "support/temp_dir.h"

using device::Application;
using device::LocalNotification;

TEST(Application, BadgeAndNotificationsAreKeptInTheDataFolder) {
  testing_support::TempDataDir data;
  auto& application = Application::shared();
  EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
  application.setApplicationIconBadgeNumber(4);
  EXPECT_EQ(application.applicationIconBadgeNumber(), 4);
  // Setting the badge writes the state file at once.
  EXPECT_TRUE(std::filesystem::exists(data.data() / "application_state.plist"));

  LocalNotification a;
  a.fireDate = 1000.5;
  a.alertBody = "a";
  a.applicationIconBadgeNumber = 1;
  a.userInfo = {{"idType", "x"}};
  // b is a copy of a, so the two differ only in their text and userInfo.
  LocalNotification b = a;
  b.alertBody = "b";
  b.userInfo = {{"idType", "y"}};
  application.scheduleLocalNotification(a);
  application.scheduleLocalNotification(b);
  auto list = application.scheduledLocalNotifications();
  // Notifications come back in the order they were scheduled.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].alertBody, "a");
  EXPECT_DOUBLE_EQ(list[0].fireDate, 1000.5);
  EXPECT_EQ(list[0].applicationIconBadgeNumber, 1);
  EXPECT_EQ(foundation::Value(list[1].userInfo)["idType"].stringValue(), "y");

  // Only the notifications that match the predicate are removed.
  application.cancelLocalNotificationsWhere([](const LocalNotification& n) { return n.alertBody == "a"; });
  list = application.scheduledLocalNotifications();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].alertBody, "b");
  EXPECT_EQ(application.applicationIconBadgeNumber(), 4);  // the badge stays
  application.cancelAllLocalNotifications();
  EXPECT_TRUE(application.scheduledLocalNotifications().empty());
}

// A state file that does not parse reads as badge 0 with no notifications, instead of failing.
TEST(Application, BrokenStateFileReadsAsEmpty) {
  testing_support::TempDataDir data;
  data.write("application_state.plist", "not a property list");
  EXPECT_EQ(Application::shared().applicationIconBadgeNumber(), 0);
  EXPECT_TRUE(Application::shared().scheduledLocalNotifications().empty());
}

TEST(Vibration, IsCounted) {
  // The count is static and carries over between tests, so it is reset first.
  device::Vibration::resetCount();
  device::Vibration::vibrate();
  device::Vibration::vibrate();
  EXPECT_EQ(device::Vibration::count(), 2u);
}
