#pragma once
// What the service road tests share: where the repository's scripts are, the fake service a road
// runs against, the run of a road, and the fixture that takes the service down after a road so that the next one
// starts without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "game/GameTestSupport.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "platform/device/profile.h"
#include "platform/engine/director.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/settings.h"
#include "platform/host/host.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "support/fake_service_server.h"
#include "tools/lumofake/world.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/application_version.h"

namespace service_road {

inline std::filesystem::path repoRoot() {
  return std::filesystem::path(GRULK_FIXTURES_DIR).parent_path().parent_path();
}

// A fresh data folder and the fake service on loopback, the game's settings pointed at it; the
// test fills its world with the accounts and games its road needs.
struct ServiceWorld {
  // A run before this one may have left the director paused (its pause menu open).
  bool directorReset = (engine::Director::shared().reset(), true);
  gametest::TempDataDir data;
  testing_support::FakeServiceServer fake;
  lumofake::World world{(fake.pointSettingsHere(), fake.baseURL())};
  ServiceWorld() { world.install(fake.service()); }
};

// The game, with a look at what stands on the screen as the run ends, before the game lets go of it.
class LookingDelegate : public game::GrulkBandAppDelegate {
 public:
  explicit LookingDelegate(std::function<void()> atEnd) : atEnd_(std::move(atEnd)) {}
  void applicationWillTerminate() override {
    if (atEnd_) atEnd_();
    GrulkBandAppDelegate::applicationWillTerminate();
  }

 private:
  std::function<void()> atEnd_;
};

// Runs the game headless for `seconds` through a road script, its pictures into `shots`; what the
// host printed (the screens and windows it showed). `atEnd` looks at the last frame's windows, in
// the run's virtual time. A run that fails is a test failure.
inline std::string runRoad(const std::filesystem::path& script, double seconds, const std::filesystem::path& shots,
                           std::function<void()> atEnd = {}) {
  host::Options options;
  options.headless = true;
  options.seconds = seconds;
  options.scriptFile = script.string();
  options.screenshotDir = shots.string();
  host::HeadlessHost headless(options);
  std::ostringstream out;
  headless.setOutput(&out);
  LookingDelegate app(std::move(atEnd));
  EXPECT_EQ(headless.run(app), 0);
  return out.str();
}

class ServiceRoadTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The service lives for the process; the next run starts without it.
    lumo::LumoManager::setShared(nullptr);
    utilities::ApplicationSetting::setProcessStore(nullptr);
    utilities::ApplicationVersion::setProcessVersion(nullptr);
    foundation::Settings::reload();
  }
};

// The service icon on the tablet, then the road account's login in the popover, by 17 s.
inline const std::string kTabletLogin =
    "13.000 tap 424 305\n"
    "14.000 tap 379 244\n"
    "15.000 text grulk@road.test\n"
    "15.500 key RETURN\n"
    "16.000 text drum4ever\n"
    "17.000 key RETURN\n";

// The fake service with the road account, the game and the default avatars, for runs on either
// profile: TearDown puts the phone and a fresh window back.
class ServiceWorldTest : public ServiceRoadTest {
 protected:
  void SetUp() override {
    saved_ = device::DeviceProfile::current();
    world_.addGame({"1024", "Grulk Band"});
    world_.addRoadAccount();
    world_.addDefaultAvatars();
    foundation::NotificationCenter::defaultCenter().reset();
  }
  void TearDown() override {
    ServiceRoadTest::TearDown();
    device::DeviceProfile::setCurrent(saved_);
    ui::Window::shared().reset();
  }
  // The tablet profile (768 x 1024 points at one pixel a point) and a window of its size.
  void useTablet() {
    ui::testkit::useTabletProfile();
    ui::Window::shared().reset();
  }

  device::DeviceProfile saved_;
  ServiceWorld service_;
  gametest::TempDataDir& data_ = service_.data;
  testing_support::FakeServiceServer& fake_ = service_.fake;
  lumofake::World& world_ = service_.world;
};

}  // namespace service_road
