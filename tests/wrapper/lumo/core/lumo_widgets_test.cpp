// The service's own widgets: popover stack, busy spinner, decorated and message boxes, loading box.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/clock.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/core/LumoWidgets.h"

namespace {

using namespace lumo;

// The fixture swaps in manual clocks and resets the main run loop and the shared window, so
// timers, animations and the status bar orientation from one test cannot reach the next.
class LumoWidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Virtual time from here on: nothing fires unless advance() moves the clock, which makes the
    // ten-second and bounce timings exact.
    clocks_ = foundation::Clocks::useManual();
    foundation::RunLoop::main().reset();
    ui::Window::shared().reset();
  }
  // Window and run loop are reset before the real clocks come back, so leftover timers are dropped
  // while time is still manual.
  void TearDown() override {
    ui::Window::shared().reset();
    foundation::RunLoop::main().reset();
    foundation::Clocks::reset();
  }
  // Frames of 1/60 s of virtual time.
  void advance(double seconds) {
    // The frame count is rounded, not truncated: advance(9.9) runs 594 frames and advance(0.2)
    // runs 12. Each frame moves the clock 1/60 s and then runs one pass of the main run loop, so
    // any timer due by then fires.
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) {
      clocks_.advance(1.0 / 60);
      foundation::RunLoop::main().runOnce();
    }
  }
  foundation::Clocks::ManualPair clocks_;
  testing_support::TempDataDir dirs_;
};

// Popping, or popping to the root, while only the root is left is a no-op, so the stack size stays
// at 1 and the root stays shown.
TEST_F(LumoWidgetsTest, PopoverStackNeverLosesItsRoot) {
  auto root = ui::ViewController::create(), second = ui::ViewController::create(), third = ui::ViewController::create();
  auto popover = LumoPopoverController::create(root);
  popover->pushViewController_animated(second, false);
  popover->pushViewController_animated(third, false);
  EXPECT_EQ(popover->contentViewController(), third);
  popover->popViewControllerAnimated(false);
  EXPECT_EQ(popover->contentViewController(), second);
  popover->pushViewController_animated(third, false);
  popover->popToRootViewControllerAnimated(false);
  EXPECT_EQ(popover->contentViewController(), root);
  EXPECT_EQ(popover->stack().size(), 1u);
  popover->popViewControllerAnimated(false);
  popover->popToRootViewControllerAnimated(false);
  EXPECT_EQ(popover->stack().size(), 1u);
  EXPECT_EQ(popover->contentViewController(), root);
}

TEST_F(LumoWidgetsTest, ProgressViewSitsCentredAndBlocksOneView) {
  // Without a host view there is no spinner.
  EXPECT_FALSE(LumoProgressView::create(ui::Rect(), nullptr));
  auto host = ui::View::create(ui::Rect(10, 20, 300, 200));
  auto spinner = LumoProgressView::create(ui::Rect(999, 999, 5, 5), host);
  ASSERT_TRUE(spinner);
  // The requested frame is ignored. A 37 x 37 box is centred in the host's bounds, not its frame:
  // (300 - 37) / 2 = 131.5 and (200 - 37) / 2 = 81.5.
  EXPECT_EQ(spinner->frame(), ui::Rect((300 - 37) / 2.0f, (200 - 37) / 2.0f, 37, 37));
  EXPECT_EQ(spinner->superview(), nullptr);  // the caller adds it
  host->addSubview(spinner);
  auto other = ui::View::create(ui::Rect(0, 0, 10, 10));
  // A later sibling makes the front and back checks below meaningful.
  host->addSubview(other);
  auto content = ui::View::create(ui::Rect(0, 0, 300, 200));
  // show() disables interaction on the given view, raises the spinner to the front and starts it.
  // hide() undoes the interaction change, sends the spinner to the back and forgets the view.
  spinner->show(content);
  EXPECT_FALSE(content->isUserInteractionEnabled());
  EXPECT_EQ(host->subviews().back().get(), spinner.get());
  EXPECT_TRUE(spinner->isAnimating());
  spinner->hide();
  EXPECT_TRUE(content->isUserInteractionEnabled());
  EXPECT_EQ(host->subviews().front().get(), spinner.get());
  EXPECT_TRUE(spinner->isHidden());
  EXPECT_FALSE(spinner->currentView());
}

TEST_F(LumoWidgetsTest, DecoratedBoxTurnsWithTheStatusBar) {
  // The orientation is set before the box is made, so it is already turned when it shows.
  ui::Window::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
  auto box = LumoDecoratedView::create(ui::Rect(0, 0, 300, 160));
  box->setRadius(4);
  ASSERT_TRUE(box->closeButton());
  auto parent = ui::View::create(ui::Rect(0, 0, 320, 480));
  box->show(parent.get());
  EXPECT_FALSE(parent->isUserInteractionEnabled());
  EXPECT_NEAR(box->transform().b, -1, 1e-5);  // turned a quarter to the left
  // The title runs along the box's turned width (the frame's height), leaving room for the button.
  const float closeWidth = box->closeButton()->frame().size.width;
  EXPECT_GT(closeWidth, 0);
  EXPECT_FLOAT_EQ(box->titleLabel()->frame().origin.x, 12);
  // 300 - 2 * 5 - (closeWidth + 3): the turned width less a margin of 5 on each side and the
  // button with a gap of 3; the button then starts where the title ends.
  EXPECT_FLOAT_EQ(box->titleLabel()->frame().size.width, 300 - 2 * 5 - (closeWidth + 3));
  EXPECT_FLOAT_EQ(box->closeButton()->frame().origin.x, 12 + box->titleLabel()->frame().size.width);
  // Closing both hides the box and gives the parent its interaction back.
  box->closeButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_TRUE(box->isHidden());
  EXPECT_TRUE(parent->isUserInteractionEnabled());
}

TEST_F(LumoWidgetsTest, MessageBoxClosesAfterTenSecondsOrAtItsButton) {
  auto host = ui::View::create(ui::Rect(0, 0, 320, 480));
  auto box = LumoMessageView::create(ui::Rect(20, 100, 280, 140), host.get());
  host->addSubview(box);
  // An empty view added after the box, so show_message has to raise the box for the back() check
  // to pass.
  host->addSubview(ui::View::create(ui::Rect()));
  EXPECT_EQ(box->radius(), 4);
  box->show_message(host.get(), "Saved.");
  EXPECT_EQ(box->messageLabel()->text(), "Saved.");
  EXPECT_EQ(host->subviews().back().get(), box.get());
  // 9.9 s is still short of the ten-second timer, and 0.2 s more passes it.
  advance(9.9);
  EXPECT_FALSE(box->isHidden());
  advance(0.2);
  EXPECT_TRUE(box->isHidden());
  // When the timer hides the box it also sends it to the back and leaves the host interactive.
  EXPECT_EQ(host->subviews().front().get(), box.get());
  EXPECT_TRUE(host->isUserInteractionEnabled());

  box->show_message(host.get(), "Again.");
  advance(3);
  // Closing early, after 3 s, also cancels the timer: a negative next fire time means nothing is
  // left scheduled on the main run loop.
  box->closeButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_TRUE(box->isHidden());
  EXPECT_FALSE(box->isTimerRunning());
  EXPECT_EQ(foundation::RunLoop::main().nextFireTime() < 0, true);
}

TEST_F(LumoWidgetsTest, LoadingBoxBouncesInAndOut) {
  auto parent = ui::View::create(ui::Rect(0, 0, 320, 480));
  auto loading = LumoLoadingView::create(ui::Rect(0, 0, 320, 480), parent);
  parent->addSubview(loading);
  EXPECT_FALSE(loading->isShow());
  // The 150 x 150 box is centred in 320 x 480: (320 - 150) / 2 = 85 and (480 - 150) / 2 = 165.
  EXPECT_EQ(loading->box()->frame(), ui::Rect(85, 165, 150, 150));
  loading->setText("Loading");
  loading->show();
  EXPECT_TRUE(loading->isShow());
  EXPECT_TRUE(loading->indicatorView()->isAnimating());
  advance(0.6);
  // By 0.6 s the bounce-in has settled back to the identity transform.
  EXPECT_TRUE(ui::isIdentity(loading->transform()));
  loading->hide();
  // The bounce-out lasts longer than 0.3 s but ends within 0.6 s, and isShow() stays true until it
  // ends.
  advance(0.3);
  EXPECT_TRUE(loading->isShow());  // still bouncing away
  advance(0.3);
  EXPECT_FALSE(loading->isShow());
  EXPECT_FALSE(loading->indicatorView()->isAnimating());
}

}  // namespace
