/*
 * Tests the modal alert against the shared window: button indexes with the cancel button first,
 * and a tap that reports its index to the delegate before the alert goes away. It also covers
 * touches kept from the game while an alert is up, stacked alerts answered front first,
 * cancellation, a dropped delegate and drawing over a dimmed game. The window is one shared object
 * that holds the stack of modal views and the touch state, so the fixture resets it before and
 * after each test. Touches go in through touchBegan and touchEnded, whose result says whether the
 * toolkit took the touch rather than the game.
 */
#include "platform/ui/alert_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/renderer.h"
#include "platform/ui/window.h"

using namespace ui;

namespace {

// Records each delegate call, and whether the alert was still visible when a button index arrived.
struct Recorder : AlertViewDelegate {
  std::vector<int> clicked;
  int cancelled = 0;
  bool visibleWhenClicked = false;
  void alertView_clickedButtonAtIndex(AlertView& alert, int index) override {
    clicked.push_back(index);
    visibleWhenClicked = alert.isVisible();
  }
  void alertViewCancel(AlertView&) override { ++cancelled; }
};

class AlertTest : public ::testing::Test {
 protected:
  // Resetting on both sides keeps an alert left up by one test from taking the next test's
  // touches.
  void SetUp() override { Window::shared().reset(); }
  void TearDown() override { Window::shared().reset(); }

  // The centre of a button, in view points (origin top left).
  static Point pointOf(const AlertView& alert, int index) {
    Rect r = alert.buttonAtIndex(index)->frameInWindow();
    return Point(r.midX(), r.midY());
  }
  // A tap is a touch that begins and ends at the same point under one id, and the toolkit must
  // take both halves.
  static void tap(int id, Point p) {
    EXPECT_TRUE(Window::shared().touchBegan(id, p));
    EXPECT_TRUE(Window::shared().touchEnded(id, p));
  }
};

TEST_F(AlertTest, ButtonIndexesStartWithTheCancelButton) {
  // The cancel title takes index 0 and the other titles follow in order, so 'Never' is 2; an index
  // past the end gives an empty title.
  auto a = AlertView::create("", "Rate us?", {}, "Later", {"Rate", "Never"});
  EXPECT_EQ(a->numberOfButtons(), 3);
  EXPECT_EQ(a->cancelButtonIndex(), 0);
  EXPECT_EQ(a->buttonTitleAtIndex(0), "Later");
  EXPECT_EQ(a->buttonTitleAtIndex(2), "Never");
  EXPECT_EQ(a->buttonTitleAtIndex(3), "");
  // With an empty cancel title there is no cancel button: its index is -1, and the first other
  // title takes index 0.
  auto b = AlertView::create("T", "M", {}, "", {"OK"});
  EXPECT_EQ(b->cancelButtonIndex(), -1);
  EXPECT_EQ(b->buttonTitleAtIndex(0), "OK");
}

TEST_F(AlertTest, TapTellsTheDelegateThenDismisses) {
  auto delegate = std::make_shared<Recorder>();
  auto alert = AlertView::create("", "Review?", delegate, "No", {"Yes"});
  alert->show();
  EXPECT_TRUE(alert->isVisible());
  EXPECT_TRUE(Window::shared().hasModalView());
  tap(1, pointOf(*alert, 1));
  EXPECT_EQ(delegate->clicked, std::vector<int>{1});
  // The delegate hears the click while the alert is still up; the alert is hidden and taken off
  // the window's modal stack only afterwards.
  EXPECT_TRUE(delegate->visibleWhenClicked);
  EXPECT_FALSE(alert->isVisible());
  EXPECT_FALSE(Window::shared().hasModalView());
}

TEST_F(AlertTest, ModalAlertKeepsTouchesFromTheGameAndCancelsThoseInProgress) {
  int cancels = 0;
  // The callback counts how often the window drops the game's touches in progress, and showing an
  // alert must call it exactly once.
  Window::shared().setCancelGameTouches([&] { ++cancels; });
  // without an alert, a touch on the bare window belongs to the game
  EXPECT_FALSE(Window::shared().touchBegan(7, Point(10, 10)));
  auto delegate = std::make_shared<Recorder>();
  auto alert = AlertView::create("", "Locked", delegate, "OK");
  alert->show();
  EXPECT_EQ(cancels, 1);
  alert->show();  // showing it again changes nothing
  EXPECT_EQ(cancels, 1);
  // the game's touch that went down before the alert is not the toolkit's
  EXPECT_FALSE(Window::shared().touchEnded(7, Point(10, 10)));
  // a touch outside the alert is swallowed and does nothing
  tap(8, Point(5, 5));
  EXPECT_TRUE(delegate->clicked.empty());
  EXPECT_TRUE(alert->isVisible());
  // a finger that goes down on the button and is lifted elsewhere does not press it
  Point on = pointOf(*alert, 0);
  // Going down on the button highlights it, moving off clears the highlight, and lifting there
  // reports nothing.
  EXPECT_TRUE(Window::shared().touchBegan(9, on));
  EXPECT_TRUE(alert->buttonAtIndex(0)->isHighlighted());
  EXPECT_TRUE(Window::shared().touchMoved(9, Point(5, 5)));
  EXPECT_FALSE(alert->buttonAtIndex(0)->isHighlighted());
  EXPECT_TRUE(Window::shared().touchEnded(9, Point(5, 5)));
  EXPECT_TRUE(delegate->clicked.empty());
  tap(10, on);
  EXPECT_EQ(delegate->clicked, std::vector<int>{0});
  // Once the alert is answered the window has no modal view, so a touch on the bare window goes to
  // the game again.
  EXPECT_FALSE(Window::shared().touchBegan(11, Point(10, 10)));
}

TEST_F(AlertTest, AlertsStackAndTheFrontOneAnswersFirst) {
  auto delegate = std::make_shared<Recorder>();
  auto first = AlertView::create("", "first", delegate, "OK");
  auto second = AlertView::create("", "second", delegate, "A", {"B"});
  first->show();
  second->show();
  // The alert shown last is in front and takes the touches; answering it uncovers the first one.
  EXPECT_EQ(Window::shared().frontModalView(), second.get());
  tap(1, pointOf(*second, 1));
  EXPECT_EQ(Window::shared().frontModalView(), first.get());
  tap(2, pointOf(*first, 0));
  EXPECT_EQ(delegate->clicked, (std::vector<int>{1, 0}));
  EXPECT_FALSE(Window::shared().hasModalView());
}

TEST_F(AlertTest, GoneDelegateAndPlatformCancel) {
  auto delegate = std::make_shared<Recorder>();
  auto alert = AlertView::create("", "m", delegate, "OK");
  alert->show();
  // cancel() tells the delegate through alertViewCancel rather than a button index, and it hides
  // the alert.
  alert->cancel();
  EXPECT_EQ(delegate->cancelled, 1);
  EXPECT_FALSE(alert->isVisible());
  alert->show();
  // The test drops its own reference to the delegate, and the tap below must still dismiss the
  // alert.
  delegate.reset();
  tap(1, pointOf(*alert, 0));  // nothing to tell; it still goes away
  EXPECT_FALSE(alert->isVisible());
}

TEST_F(AlertTest, DrawnOverTheGameWithTheGameDimmed) {
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  // A white background lets the red channel measure both the dimming and the alert's light box.
  renderer->clear(engine::Color4B{255, 255, 255, 255});
  auto alert = AlertView::create("Title", "A message that is long enough to wrap onto a second line", {}, "OK");
  alert->show();
  Window::shared().draw(*renderer);
  engine::Color4B corner = renderer->pixelAtPoint(Point(2, 2));
  EXPECT_LT(corner.r, 220);  // dimmed
  Rect box = alert->frameInWindow();
  // The message wraps, so the box is more than 80 points tall.
  EXPECT_GT(box.size.height, 80);
  // The renderer's y axis runs up from the bottom of a 320-point-high screen, so a point 3 below
  // the box's top edge in window coordinates is at y = 320 - minY - 3; for a minY of 100 that is
  // 217.
  engine::Color4B inside = renderer->pixelAtPoint(Point(box.minX() + 3, 320 - box.minY() - 3));
  EXPECT_GT(inside.r, 200);  // the alert's light box
}

}  // namespace
