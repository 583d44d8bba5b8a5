// The main window: its tabs by start option, tab presses and their blocking, the slide down and
// up on a phone with its events, the close button, the user's name in the title bar.
#include <gtest/gtest.h>

#include "platform/foundation/notifications.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoViewController.h"
#include "wrapper/lumo/main/LumoMainView.h"
#include "wrapper/lumo/service_window_kit.h"
#include "wrapper/utilities/widgets.h"

namespace {

using lumo::LumoMain;
using lumo::LumoMainView;
using ui::InterfaceOrientation;

std::vector<int32_t> events;
void recordEvent(void*, int32_t event, void*) { events.push_back(event); }

class MainWindowTest : public lumo_testing::ServiceWindowTest {
 protected:
  void SetUp() override {
    ServiceWindowTest::SetUp();
    events.clear();
    manager_ = lumo::LumoManager::initWithOrientation(1);
    LumoMainView::registerWindowMaker();
  }
  void TearDown() override {
    lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::Main, nullptr);
    LumoMain::setWindowMaker(nullptr);
    manager_.reset();
    ServiceWindowTest::TearDown();
  }
  // The manager's main module for the start option, with its window built.
  LumoMain* makeMain(int32_t startOption) {
    lumo::LumoManager::setModuleMaker(lumo::LumoModuleKind::Main, [](lumo::LumoManager& m, int32_t option) {
      return std::static_pointer_cast<lumo::LumoCallbackImpl>(LumoMain::create(&m, option));
    });
    EXPECT_TRUE(manager_->initializeMain(startOption));
    auto* main = static_cast<LumoMain*>(manager_->main());
    EXPECT_TRUE(main->initializeView());
    main->setLumoEvent_callback_param(0x1002, recordEvent, nullptr);
    main->setLumoEvent_callback_param(0x1003, recordEvent, nullptr);
    return main;
  }
  static LumoMainView& windowOf(LumoMain* main) { return static_cast<LumoMainView&>(*main->window()); }
  static bool shows(const std::shared_ptr<lumo::LumoTabNavigationController>& tab) { return !tab->view()->isHidden(); }

  std::shared_ptr<lumo::LumoManager> manager_;
};

TEST_F(MainWindowTest, StartOptionChoosesTheVisibleTabAndItsButton) {
  const struct {
    int32_t option;
    bool home, friends, game;
    int32_t tabImage;
  } cases[] = {
      {1, true, false, false, 1}, {2, false, true, false, 2}, {3, false, false, true, 3}, {5, true, true, true, 0}};
  for (const auto& c : cases) {
    manager_->uninitializeMain();
    LumoMainView& w = windowOf(makeMain(c.option));
    EXPECT_EQ(shows(w.homeController()), c.home) << c.option;
    EXPECT_EQ(shows(w.friendController()), c.friends) << c.option;
    EXPECT_EQ(shows(w.gameController()), c.game) << c.option;
    EXPECT_EQ(w.tabImage(), c.tabImage) << c.option;
    EXPECT_EQ(w.frame(), ui::Rect(0, 0, 320, 480));
    EXPECT_TRUE(w.isHidden());
  }
  // Start option 5: the Friend view was added last, so it is on top.
  LumoMainView& w = windowOf(static_cast<LumoMain*>(manager_->main()));
  ASSERT_FALSE(w.homeController()->view()->superview()->subviews().empty());
  EXPECT_EQ(w.homeController()->view()->superview()->subviews().back(), w.friendController()->view());
}

TEST_F(MainWindowTest, TabPressesSwitchTabsUnlessBlocked) {
  LumoMainView& w = windowOf(makeMain(1));
  w.changeTab(3);
  EXPECT_TRUE(shows(w.gameController()));
  EXPECT_FALSE(shows(w.homeController()));
  w.changeTab(2);
  EXPECT_TRUE(shows(w.friendController()));
  EXPECT_FALSE(shows(w.gameController()));
  EXPECT_EQ(w.tabImage(), 2);

  w.blockTabChange();
  w.changeTab(3);  // the tab stays, the Game button shows On
  EXPECT_TRUE(shows(w.friendController()));
  EXPECT_FALSE(shows(w.gameController()));
  EXPECT_EQ(w.tabImage(), 3);
  w.changeTab(7);  // not a tab: every button Off
  EXPECT_EQ(w.tabImage(), 0);
  w.resetLumoMainView();  // closing unblocks
  EXPECT_TRUE(w.isTabChangeAllowed());
}

TEST_F(MainWindowTest, TabPressesAfterTheHomeTabHandedItselfBackSkipIt) {
  LumoMainView& w = windowOf(makeMain(1));
  w.postViewHidden(w.homeController().get());
  ASSERT_EQ(w.homeController(), nullptr);
  w.changeTab(2);
  EXPECT_TRUE(shows(w.friendController()));
  EXPECT_FALSE(shows(w.gameController()));
  w.changeTab(3);
  EXPECT_TRUE(shows(w.gameController()));
  EXPECT_FALSE(shows(w.friendController()));
  w.changeTab(1);  // no Home tab to show: the Game tab stays
  EXPECT_TRUE(shows(w.gameController()));
  EXPECT_EQ(w.tabImage(), 1);
}

TEST_F(MainWindowTest, PhoneSlidesDownAndUpAndTellsEachOnce) {
  LumoMain* main = makeMain(1);
  LumoMainView& w = windowOf(main);
  ASSERT_EQ(manager_->showMain(true), 0);
  EXPECT_EQ(events, std::vector<int32_t>{0x1002});  // at once, not after the slide
  EXPECT_FALSE(w.isHidden());
  EXPECT_TRUE(ui::Window::shared().showsPortraitUpright());
  advance(0.6);
  EXPECT_EQ(w.frame().origin.y, 0);

  // The close button, seen upright on the landscape frame.
  ASSERT_TRUE(ui::testkit::tap(w.closeButton()));
  EXPECT_TRUE(main->hidden());
  EXPECT_TRUE(w.isCloseWorking());
  w.hide();  // a second hide during the slide does nothing
  advance(0.25);
  EXPECT_EQ(events, std::vector<int32_t>{0x1002});
  advance(0.5);
  EXPECT_EQ(events, (std::vector<int32_t>{0x1002, 0x1003}));
  EXPECT_TRUE(w.isHidden());
  EXPECT_FALSE(w.isCloseWorking());
  EXPECT_EQ(ui::Window::shared().statusBarOrientation(), InterfaceOrientation::LandscapeRight);
  EXPECT_FALSE(ui::Window::shared().showsPortraitUpright());
  EXPECT_EQ(manager_->lumoViewController()->view()->superview(), nullptr);
  EXPECT_EQ(LumoIsMainShown(main), 0);
}

TEST_F(MainWindowTest, TabletHideAfterTheCloseButtonMarkedItHiddenTellsNothing) {
  useTablet();
  LumoMain* main = makeMain(1);
  LumoMainView& w = windowOf(main);
  main->setHidden(true);
  w.hide();
  EXPECT_TRUE(events.empty());
}

TEST_F(MainWindowTest, TheNameReplacesTheLogo) {
  LumoMainView& w = windowOf(makeMain(1));
  EXPECT_TRUE(w.gamernameView()->isHidden());
  EXPECT_FALSE(w.logoView()->isHidden());
  w.setUserName("Bo");
  EXPECT_EQ(w.gamernameTop()->text(), "Bo");
  EXPECT_FALSE(w.gamernameView()->isHidden());
  EXPECT_TRUE(w.logoView()->isHidden());
  int finished = 0;
  foundation::NotificationCenter::defaultCenter().addObserver("LogOut_Finish",
                                                              [&](const foundation::Notification&) { ++finished; });
  w.onLogout();
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(w.gamernameView()->isHidden());
  EXPECT_FALSE(w.logoView()->isHidden());
}

}  // namespace
