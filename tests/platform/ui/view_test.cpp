#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/button.h"
#include "platform/ui/testing.h"
#include "ui_test_support.h"

using namespace ui;

namespace {

constexpr float kQuarter = float(M_PI / 2);

void expectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.origin.x, x, 0.01);
  EXPECT_NEAR(r.origin.y, y, 0.01);
  EXPECT_NEAR(r.size.width, w, 0.01);
  EXPECT_NEAR(r.size.height, h, 0.01);
}

using ViewTest = UiTest;

TEST_F(ViewTest, FrameOfATurnedViewIsTheBoxAroundItsBounds) {
  auto v = View::create(Rect(0, 0, 450, 100));
  v->setTransform(makeRotation(kQuarter));
  // Setting a frame on a turned view gives it bounds turned back (the banner stands upright).
  v->setFrame(Rect(220, 0, 100, 450));
  expectRect(v->bounds(), 0, 0, 450, 100);
  expectRect(v->frame(), 220, 0, 100, 450);
  EXPECT_NEAR(v->center().x, 270, 0.01);
  EXPECT_NEAR(v->center().y, 225, 0.01);
  auto scaled = View::create(Rect(10, 10, 100, 50));
  scaled->setTransform(makeScale(2, 2));
  expectRect(scaled->frame(), -40, -15, 200, 100);
}

TEST_F(ViewTest, HitTestingFollowsTransformsAndInteractionFlags) {
  auto root = View::create(Rect(0, 0, 320, 480));
  auto panel = View::create(Rect(0, 0, 200, 40));
  panel->setCenter(Point(100, 200));
  panel->setTransform(makeRotation(kQuarter));  // now 40 wide, 200 high about (100, 200)
  auto child = View::create(Rect(150, 0, 50, 40));  // the far end of the panel's length
  panel->addSubview(child);
  root->addSubview(panel);
  // The far end of the panel lies below its centre once turned clockwise.
  EXPECT_EQ(root->hitTest(Point(100, 280)), child.get());
  EXPECT_EQ(root->hitTest(Point(100, 150)), panel.get());
  EXPECT_EQ(root->hitTest(Point(150, 200)), root.get());  // beside the turned panel
  Point local = child->convertPoint_fromView(Point(100, 280), root.get());
  EXPECT_TRUE(child->bounds().containsPoint(local));

  struct Case {
    const char* what;
    std::function<void()> change;
    View* expected;
  };
  Case cases[] = {
      {"hidden child", [&] { child->setHidden(true); }, panel.get()},
      {"child without interaction", [&] { child->setUserInteractionEnabled(false); }, panel.get()},
      {"transparent child", [&] { child->setAlpha(0); }, panel.get()},
      // A view that takes no touches hides its whole subtree from them.
      {"panel without interaction", [&] { panel->setUserInteractionEnabled(false); }, root.get()},
      {"hidden panel", [&] { panel->setHidden(true); }, root.get()},
  };
  for (const auto& c : cases) {
    child->setHidden(false);
    child->setUserInteractionEnabled(true);
    child->setAlpha(1);
    panel->setUserInteractionEnabled(true);
    panel->setHidden(false);
    c.change();
    EXPECT_EQ(root->hitTest(Point(100, 280)), c.expected) << c.what;
  }
}

TEST_F(ViewTest, TreeOrderTagsAndAutoresizing) {
  auto root = View::create(Rect(0, 0, 100, 100));
  auto a = View::create(Rect(0, 0, 10, 10)), b = View::create(Rect(0, 0, 10, 10)), c = View::create(Rect());
  a->setTag(1);
  b->setTag(2);
  c->setTag(3);
  root->addSubview(a);
  root->addSubview(b);
  root->insertSubview_belowSubview(c, a.get());
  EXPECT_EQ(root->subviews().front(), c);
  root->bringSubviewToFront(c.get());
  EXPECT_EQ(root->subviews().back(), c);
  EXPECT_EQ(root->hitTest(Point(5, 5)), b.get());  // c is empty: b is the front-most under the point
  EXPECT_EQ(root->viewWithTag(2), b.get());
  b->addSubview(a);  // moving a view takes it from its old superview
  EXPECT_EQ(root->subviews().size(), 2u);
  EXPECT_EQ(root->viewWithTag(1), a.get());

  auto stretchy = View::create(Rect(10, 10, 80, 20));
  stretchy->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
  root->addSubview(stretchy);
  root->setFrame(Rect(0, 0, 200, 150));
  expectRect(stretchy->frame(), 10, 60, 180, 20);
}

TEST_F(ViewTest, WindowShowsPortraitViewsUprightInLandscape) {
  // The phone is held in landscape right: a view turned a quarter turn clockwise with a frame in
  // the window's portrait coordinates stands upright across the top of the game's frame.
  auto banner = Button::create(Rect(), "JOIN");
  banner->setTransform(makeRotation(kQuarter));
  banner->setFrame(Rect(220, 0, 100, 450));  // the user's (0, 0, 450, 100)
  window().rootView()->addSubview(banner);
  Point topLeft = testkit::framePointOf(*banner, Point(0, 0));
  EXPECT_NEAR(topLeft.x, 0, 0.01);
  EXPECT_NEAR(topLeft.y, 0, 0.01);
  Point bottomRight = testkit::framePointOf(*banner, Point(450, 100));
  EXPECT_NEAR(bottomRight.x, 450, 0.01);
  EXPECT_NEAR(bottomRight.y, 100, 0.01);
  int taps = 0;
  banner->setAction([&] { ++taps; });
  EXPECT_TRUE(testkit::tapAt(Point(400, 50)));
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(testkit::tapAt(Point(400, 150)));  // below the banner: the game's
  EXPECT_EQ(taps, 1);

  // Landscape left turns the other way.
  window().setDeviceOrientation(InterfaceOrientation::LandscapeLeft);
  window().setStatusBarOrientation(InterfaceOrientation::LandscapeLeft);
  EXPECT_NEAR(testkit::framePointOf(*banner, Point(0, 0)).x, 480, 0.01);
  EXPECT_NEAR(testkit::framePointOf(*banner, Point(0, 0)).y, 320, 0.01);
}

TEST_F(ViewTest, ApplicationFrameFollowsTheStatusBar) {
  expectRect(window().applicationFrame(), 0, 0, 320, 480);  // the game hides the status bar
  window().setStatusBarHidden(false);
  window().setStatusBarOrientation(InterfaceOrientation::Portrait);
  expectRect(window().applicationFrame(), 0, 20, 320, 460);
  EXPECT_EQ(window().size(), Size(320, 480));
  window().setStatusBarOrientation(InterfaceOrientation::LandscapeRight);
  expectRect(window().applicationFrame(), 0, 0, 300, 480);
  EXPECT_EQ(window().size(), Size(480, 320));
}

TEST_F(ViewTest, TabletScreenIsFittedIntoTheFrame) {
  window().setScreenSize(Size(768, 1024));
  EXPECT_EQ(window().size(), Size(1024, 768));
  // A 320 x 480 panel in the middle of the tablet's landscape screen.
  auto panel = View::create(Rect(352, 144, 320, 480));
  window().presentationLayer()->addSubview(panel);
  float k = 320.0f / 768.0f;
  Point p = testkit::framePointOf(*panel, Point(0, 0));
  EXPECT_NEAR(p.x, (480 - 1024 * k) / 2 + 352 * k, 0.01);
  EXPECT_NEAR(p.y, 144 * k, 0.01);
  EXPECT_TRUE(testkit::tap(panel.get()));
}

}  // namespace
