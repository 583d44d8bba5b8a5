#pragma once
// What the service road tests share: where the repository's scripts are, the fake service a road
// runs against, and the fixture that takes the service down after a road so that the next one
// starts without it.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/GameTestSupport.h"
#include "platform/engine/director.h"
#include "platform/foundation/settings.h"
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
