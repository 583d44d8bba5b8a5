#pragma once
// What the two service road tests share: where the repository's scripts are, and the fixture that
// takes the service down after a road so that the next one starts without it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/settings.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/application_version.h"

namespace service_road {

inline std::filesystem::path repoRoot() {
  return std::filesystem::path(GRULK_FIXTURES_DIR).parent_path().parent_path();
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
