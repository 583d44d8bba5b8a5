// The service's windows over the game: the host view on a phone (upright, status bar portrait),
// the tablet's popover on the hidden icon, the popover's dismissal, the account popover's anchor,
// and the floating icon (corners, badge, blinking).
#include <gtest/gtest.h>

#include "platform/foundation/notifications.h"
#include "platform/ui/image_view.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoViewController.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/service_window_kit.h"
#include "wrapper/utilities/widgets.h"

namespace {

using ui::InterfaceOrientation;

// A main module whose window is a plain 320 x 480 view.
class ViewMain : public lumo::LumoMainModule {
 public:
  // Is true only after initializeView has made the view.
  bool hasMainView() const override { return view != nullptr; }
  // The 320 x 480 size shows up later as the host view's frame and as the popover's content size.
  bool initializeView() override {
    view = ui::View::create(ui::Rect(0, 0, 320, 480));
    return true;
  }
  // Each tab request is recorded so a test can read the last one.
  void changeTab(int32_t tab) override { tabs.push_back(tab); }
  void show() override { shown = true; }
  // Counts every call, even when the window is already hidden.
  void close() override {
    shown = false;
    ++closes;
  }
  bool hidden() const override { return !shown; }
  std::shared_ptr<ui::View> mainView() const override { return view; }
  void reInitializeView() override { ++rebuilds; }
  void popoverDismissed() override { ++dismissals; }
  std::shared_ptr<ui::View> view;
  std::vector<int32_t> tabs;
  bool shown = false;
  int closes = 0, rebuilds = 0, dismissals = 0;
};

class PresentationTest : public lumo_testing::ServiceWindowTest {
 protected:
  // The maker is set on the LumoManager class itself, and its lambda captures a local of
  // makeManagerWithMain by reference. Clearing it stops a later test from calling a lambda whose
  // captured variable is gone. The manager is released before the base teardown.
  void TearDown() override {
    lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::Main, nullptr);
    manager_.reset();
    ServiceWindowTest::TearDown();
  }
  // A manager for the orientation code, with a main module whose window is a plain view.
  ViewMain* makeManagerWithMain(int32_t orientation = 1) {
    manager_ = lumo::LumoManager::initWithOrientation(orientation);
    ViewMain* made = nullptr;
    // `made` is filled only when initializeMain calls this maker, and the raw pointer stays valid
    // only while the returned shared_ptr is held.
    lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::Main, [&made](lumo::LumoManager&, int32_t) {
      auto m = std::make_shared<ViewMain>();
      made = m.get();
      return m;
    });
    // EXPECT rather than ASSERT, so a failed start still returns, and `made` may then be null.
    EXPECT_TRUE(manager_->initializeMain(1));
    return made;
  }

  std::shared_ptr<lumo::LumoManager> manager_;
};

TEST_F(PresentationTest, PhoneShowsTheMainWindowUprightInTheHostView) {
  ViewMain* m = makeManagerWithMain();
  const auto& host = manager_->lumoViewController()->view();
  // Before showMain the host view is hidden and refuses to autorotate even to portrait.
  EXPECT_TRUE(host->isHidden());
  EXPECT_FALSE(manager_->lumoViewController()->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));

  ASSERT_EQ(manager_->showMain(true), 0);
  // With orientation code 1 the phone still sets a portrait status bar and shows upright, although
  // code 1 maps to LandscapeRight in general.
  EXPECT_EQ(window().statusBarOrientation(), InterfaceOrientation::Portrait);
  EXPECT_TRUE(window().showsPortraitUpright());
  EXPECT_EQ(host->superview(), window().rootView().get());
  EXPECT_EQ(m->view->superview(), host.get());
  EXPECT_EQ(host->frame(), ui::Rect(0, 0, 320, 480));
  EXPECT_FALSE(host->isHidden());
  EXPECT_TRUE(manager_->isShowMain());
  // Once shown, portrait is the only orientation it autorotates to.
  EXPECT_TRUE(manager_->lumoViewController()->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
  EXPECT_FALSE(
      manager_->lumoViewController()->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeRight));

  // Closing goes through the window's close action, shown or not.
  EXPECT_EQ(manager_->showMain(false), 0);
  // A second close while already hidden still reaches the window's close, which makes two in all.
  EXPECT_EQ(manager_->showMain(false), 0);
  EXPECT_EQ(m->closes, 2);
  manager_->removeHostView();
  EXPECT_EQ(host->superview(), nullptr);
}

TEST_F(PresentationTest, ALanguageChangeRebuildsTheTabsOnceAtTheNextShow) {
  ViewMain* m = makeManagerWithMain();
  manager_->showMain(true);
  // The flag is consumed by the first show after it is set, so two shows give one rebuild.
  manager_->setMainLanguageChanged(true);
  manager_->showMain(true);
  manager_->showMain(true);
  EXPECT_EQ(m->rebuilds, 1);
  // Released tabs are rebuilt by checkMainValidity, which also clears the flag.
  manager_->setMainTabsReleased(true);
  EXPECT_EQ(manager_->checkMainValidity(), 0);
  EXPECT_EQ(m->rebuilds, 2);
  EXPECT_FALSE(manager_->mainTabsReleased());
}

TEST_F(PresentationTest, TabletShowsThePopoverOnTheHiddenIconAndItsDismissalClosesTheWindow) {
  useTablet("5.1");
  ViewMain* m = makeManagerWithMain();
  int openLogin = 0;
  // Counts the "openLoginButton" notifications, which the dismissal is expected to post once.
  foundation::NotificationCenter::defaultCenter().addObserver("openLoginButton",
                                                              [&](const foundation::Notification&) { ++openLogin; });
  ASSERT_EQ(manager_->showMain(true), 0);
  // On the tablet, code 1 gives LandscapeRight, as statusBarOrientationOf maps it.
  EXPECT_EQ(window().statusBarOrientation(), InterfaceOrientation::LandscapeRight);
  EXPECT_FALSE(window().showsPortraitUpright());
  const auto& popover = manager_->lumoPopoverController();
  EXPECT_TRUE(popover->isPopoverVisible());
  // The popover takes its content size from the main view, 320 x 480.
  EXPECT_EQ(popover->popoverContentSize(), ui::Size(320, 480));
  ASSERT_NE(manager_->getLumoIcon(), nullptr);
  EXPECT_TRUE(manager_->getLumoIcon()->isHidden());
  EXPECT_EQ(m->view->superview(), manager_->lumoViewController()->view().get());

  popover->dismissPopoverAnimated(false);
  // The test calls the delegate method itself after dismissing without animation.
  manager_->popoverControllerDidDismissPopover(*popover);
  EXPECT_EQ(m->dismissals, 1);
  EXPECT_EQ(openLogin, 1);
  // After the dismissal the host view is emptied and detached.
  EXPECT_TRUE(manager_->lumoViewController()->view()->subviews().empty());
  EXPECT_EQ(manager_->lumoViewController()->view()->superview(), nullptr);
}

TEST_F(PresentationTest, AccountPopoverAnchorByOrientationAndSystem) {
  // For code 1 with w 1024 and h 768, the new system anchors at (507, 379), the centre, while the
  // old system anchors at (1024, 379), the right edge. Every anchor is 10 x 10.
  const float w = 1024, h = 768;
  const struct {
    int32_t code;
    bool newSystem;
    ui::Rect anchor;
  } cases[] = {
      {4, true, {0, h / 2 - 5, 10, 10}},         {4, false, {0, h / 2 - 5, 10, 10}},
      {2, true, {w / 2 - 5, h - 10, 10, 10}},    {2, false, {w / 2 - 5, h - 10, 10, 10}},
      {1, true, {w / 2 - 5, h / 2 - 5, 10, 10}}, {1, false, {w, h / 2 - 5, 10, 10}},
      {0, true, {w / 2 - 5, 0, 10, 10}},         {3, false, {w / 2 - 5, 0, 10, 10}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lumo::LumoManager::accountPopoverAnchor(c.code, c.newSystem, w, h), c.anchor)
        << c.code << " " << c.newSystem;
}

TEST_F(PresentationTest, StatusBarOrientationOfACode) {
  const struct {
    int32_t code;
    InterfaceOrientation o;
  } cases[] = {{0, InterfaceOrientation::Portrait},
               {1, InterfaceOrientation::LandscapeRight},
               {2, InterfaceOrientation::PortraitUpsideDown},
               {4, InterfaceOrientation::LandscapeLeft},
               {7, InterfaceOrientation::LandscapeLeft}};
  // Code 7 gives LandscapeLeft, the same as code 4.
  for (const auto& c : cases) EXPECT_EQ(lumo::LumoManager::statusBarOrientationOf(c.code), c.o) << c.code;
}

// ---- floating icon

TEST(LumoIconCorners, TheCornerThePlayerSeesForEachOrientation) {
  const struct {
    int32_t code;
    int32_t corners[4];
  } cases[] = {{1, {1, 3, 0, 2}}, {2, {3, 2, 1, 0}}, {4, {2, 0, 3, 1}}, {0, {0, 1, 2, 3}}, {3, {0, 1, 2, 3}}};
  for (const auto& c : cases)
    for (int type = 0; type < 4; ++type)
      EXPECT_EQ(lumo::LumoManager::iconCornerFor(c.code, type), c.corners[type]) << c.code << " " << type;
}

TEST_F(PresentationTest, IconStandsInTheCornerThePlayerSees) {
  // The manager is made without a main module, since only the icon is needed.
  manager_ = lumo::LumoManager::initWithOrientation(1);
  utilities::ImageButton* icon = manager_->getLumoIcon();
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->isHidden());
  EXPECT_EQ(icon->superview(), window().rootView().get());
  // The creation size is kept to show that a later showIcon does not resize the icon.
  const ui::Size created = icon->frame().size;

  // Type 1 right after creation: the images stay, the icon only shows.
  EXPECT_TRUE(manager_->showIcon(1));
  EXPECT_FALSE(icon->isHidden());
  EXPECT_EQ(icon->frame().size, created);

  const ui::Rect app = window().applicationFrame();
  EXPECT_TRUE(manager_->showIcon(0));  // top left as the player holds the device: the frame's top right
  const ui::Rect f = icon->frame();
  // With the frame's top right, x is the application width minus the icon width and y is 0.
  EXPECT_NEAR(f.origin.x, app.size.width - f.size.width, 0.01f);
  EXPECT_NEAR(f.origin.y, 0, 0.01f);
  // The manager remembers the type that was last asked for.
  EXPECT_EQ(manager_->iconPositionType(), 0);
  EXPECT_TRUE(manager_->hideIcon());
  EXPECT_FALSE(manager_->isShowIcon());
}

TEST_F(PresentationTest, BadgeBlinksOnlyWithTheIconAndStopsOnceHidden) {
  manager_ = lumo::LumoManager::initWithOrientation(1);
  // Called only to create the icon, which starts hidden.
  manager_->getLumoIcon();
  manager_->showIconNew();  // the icon is hidden: nothing
  EXPECT_TRUE(manager_->getLumoIconNew()->isHidden());
  EXPECT_FALSE(manager_->isIconAnimating());

  // Setting new requests before showing the icon makes the badge appear along with it.
  manager_->setNumberOfNewRequests(2);
  manager_->showIcon(1);  // new requests: the badge comes with the icon
  ui::ImageView* badge = manager_->getLumoIconNew();
  EXPECT_FALSE(badge->isHidden());
  EXPECT_TRUE(manager_->isIconAnimating());
  advance(1.5 + 0.8 + 0.1);  // faded out, now fading in
  EXPECT_TRUE(manager_->isIconAnimating());
  // It is still animating a further 3.2 seconds later, so the blinking keeps going while the icon
  // shows.
  advance(3.2);
  EXPECT_TRUE(manager_->isIconAnimating());

  // Hiding the icon hides the badge at once, but the animation flag drops only when the next step
  // runs.
  manager_->hideIcon();
  EXPECT_TRUE(badge->isHidden());
  advance(3.2);  // the next half-cycle finds the badge hidden
  EXPECT_FALSE(manager_->isIconAnimating());
}

TEST_F(PresentationTest, IconTapOpensTheMainWindowOnTheHomeTab) {
  ViewMain* m = makeManagerWithMain();
  // A tap opens the main window on tab 1 and shows it.
  manager_->onLumoIcon();
  ASSERT_FALSE(m->tabs.empty());
  EXPECT_EQ(m->tabs.back(), 1);
  EXPECT_TRUE(manager_->isShowMain());
}

}  // namespace
