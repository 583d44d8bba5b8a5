#pragma once
// What the service road tests share: where the repository's scripts are, the fake service a road
// runs against, the run of a road, and the fixture that takes the service down after a road so that the next one
// starts without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "game/GameTestSupport.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "platform/engine/director.h"
#include "platform/foundation/settings.h"
#include "platform/host/host.h"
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

// Runs the game headless for `seconds` through a road script, its pictures into `shots`; what the
// host printed (the screens and windows it showed). A run that fails is a test failure.
inline std::string runRoad(const std::filesystem::path& script, double seconds, const std::filesystem::path& shots) {
  host::Options options;
  options.headless = true;
  options.seconds = seconds;
  options.scriptFile = script.string();
  options.screenshotDir = shots.string();
  host::HeadlessHost headless(options);
  std::ostringstream out;
  headless.setOutput(&out);
  game::GrulkBandAppDelegate app;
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

}  // namespace service_road
