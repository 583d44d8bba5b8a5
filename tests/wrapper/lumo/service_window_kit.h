#pragma once
// A fixture for the service's windows over the game: the phone profile (tests may switch it), a
// landscape-right window, virtual time stepped a frame at a time, an empty notification center.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/device/profile.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/window.h"
#include "support/temp_dir.h"

namespace lumo_testing {

class ServiceWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = device::DeviceProfile::current();
    clocks_ = foundation::Clocks::useManual();
    resetWorld();
    window().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
  }
  void TearDown() override {
    resetWorld();
    foundation::Clocks::reset();
    device::DeviceProfile::setCurrent(saved_);
  }
  static ui::Window& window() { return ui::Window::shared(); }
  // Frames of 1/60 s of virtual time.
  void advance(double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) {
      clocks_.advance(1.0 / 60);
      foundation::RunLoop::main().runOnce();
    }
  }
  // The tablet profile (768 x 1024) on `system`, the window landscape right again.
  void useTablet(const std::string& system = "4.3") {
    device::DeviceProfile tablet = saved_;
    tablet.model = "iPad";
    tablet.screenWidth = 768;
    tablet.screenHeight = 1024;
    tablet.systemVersion = system;
    device::DeviceProfile::setCurrent(tablet);
    window().reset();
    window().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
  }

  device::DeviceProfile saved_;
  foundation::Clocks::ManualPair clocks_;
  testing_support::TempDataDir data_;

 private:
  static void resetWorld() {
    foundation::RunLoop::main().reset();
    foundation::NotificationCenter::defaultCenter().reset();
    ui::Window::shared().reset();
  }
};

}  // namespace lumo_testing
