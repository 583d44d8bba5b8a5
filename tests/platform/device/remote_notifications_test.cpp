/*
 * Checks that remote-notification registration answers only on a later turn of the main run loop.
 * A success delivers a 32-byte token that follows the device_id file, and a zero
 * RemoteNotificationsAvailable setting makes it fail with kNotSupported. A registration whose
 * handle is invalidated before the loop runs calls neither callback. It also checks that the
 * machine identifier comes from the profile unless the environment variable pins it.
 */
#include "platform/device/remote_notifications.h"

#include <gtest/gtest.h>

#include "platform/device/profile.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "support/temp_dir.h"

using foundation::RunLoop;

namespace {

TEST(RemoteNotifications, TokenArrivesOnALaterTurnAndIsStable) {
  testing_support::TempDataDir dir;
  dir.write("device_id", "00112233445566778899aabbccddeeff00112233\n");
  foundation::Data token;
  int calls = 0;
  // The success callback adds 1 and the failure callback adds 100, so a count of exactly 1 shows
  // one success and no failure.
  device::registerForRemoteNotificationTypes(
      device::RemoteNotificationTypeBadge | device::RemoteNotificationTypeSound | device::RemoteNotificationTypeAlert,
      [&](const foundation::Data& t) { token = t, ++calls; }, [&](const device::RemoteNotificationError&) { calls += 100; });
  // Nothing is delivered inside the registering call itself.
  EXPECT_EQ(calls, 0);
  RunLoop::main().runFor(0.1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(token, device::remoteNotificationDeviceToken());

  // Rewriting the file changes what remoteNotificationDeviceToken returns, so the token follows
  // the file's current contents.
  dir.write("device_id", "ffffffffffffffffffffffffffffffffffffffff\n");
  EXPECT_NE(token, device::remoteNotificationDeviceToken());  // another device, another token
}

TEST(RemoteNotifications, FailsWhenTheSettingSaysSoAndCanBeCancelled) {
  testing_support::TempDataDir dir;
  foundation::Settings::overrideForTests({{"RemoteNotificationsAvailable", 0}});
  std::vector<int> failures;
  device::registerForRemoteNotificationTypes(
      7, [&](const foundation::Data&) { failures.push_back(-1); },
      [&](const device::RemoteNotificationError& e) { failures.push_back(e.code); });
  auto cancelled = device::registerForRemoteNotificationTypes(
      7, [&](const foundation::Data&) { failures.push_back(-2); },
      [&](const device::RemoteNotificationError&) { failures.push_back(-3); });
  // Only the first registration stays live, so the vector ends with its error code and never with
  // -2 or -3.
  RunLoop::main().invalidate(cancelled);
  RunLoop::main().runFor(0.1);
  EXPECT_EQ(failures, (std::vector<int>{device::RemoteNotificationError::kNotSupported}));
}

TEST(RemoteNotifications, MachineIdentifierFollowsTheProfileOrTheEnvironment) {
  testing_support::ScopedEnv unset("GRULKBAND_MACHINE", std::nullopt);
  // With the variable unset, the answer depends only on whether the current profile is a pad.
  EXPECT_EQ(device::machineIdentifier(), device::DeviceProfile::current().isPad() ? "iPad2,1" : "iPhone3,1");
  testing_support::ScopedEnv pinned("GRULKBAND_MACHINE", "iPod4,1");
  EXPECT_EQ(device::machineIdentifier(), "iPod4,1");
}

}  // namespace
