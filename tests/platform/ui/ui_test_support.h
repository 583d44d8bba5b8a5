#pragma once
// A clean window, manual clocks and an empty run loop for each test.
#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/window.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clocks_ = foundation::Clocks::useManual();
    foundation::RunLoop::main().reset();
    foundation::NotificationCenter::defaultCenter().reset();
    ui::Window::shared().reset();
  }
  void TearDown() override {
    ui::Window::shared().reset();
    foundation::RunLoop::main().reset();
    foundation::NotificationCenter::defaultCenter().reset();
    foundation::Clocks::reset();
  }
  // Moves time on and runs what became due.
  void advance(double seconds) {
    clocks_.advance(seconds);
    foundation::RunLoop::main().runOnce();
  }
  ui::Window& window() { return ui::Window::shared(); }
  foundation::Clocks::ManualPair clocks_;
};
