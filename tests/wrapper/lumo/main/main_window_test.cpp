// The main window: its tabs by start option, tab presses and their blocking, the slide down and
// up on a phone with its events, the close button, the user's name in the title bar.
#include <gtest/gtest.h>

#include "platform/foundation/notifications.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoViewController.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/main/LumoMainView.h"
#include "wrapper/lumo/main/LumoTabs.h"
#include "wrapper/lumo/screen_test_kit.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "platform/ui/table_view_controller.h"
#include "platform/ui/table_view_cell.h"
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
    lumo::LumoManager::setShared(nullptr);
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
  // The manager's logged-in user logs in as `name` and the module hears of it; null without a user.
  std::shared_ptr<lumo::LumoUserMe> logIn(LumoMain* main, const std::string& name) {
    lumo::LumoManager::setShared(manager_);
    auto me = lumo::LumoUserMe::me();
    if (!me) return nullptr;
    me->setLogin(true);
    me->setUsername(name);
    main->initDefaultInfo();
    return me;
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

// A Game tab whose root is a long list, and a Friend tab that counts the logins it hears.
class LongListScreen : public ui::TableViewController {
 public:
  int tableView_numberOfRowsInSection(ui::TableView&, int) override { return 60; }
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return ui::TableViewCell::create(ui::TableViewCellStyle::Default, "row");
  }
};
class CountingFriendTab : public lumo::LumoTabNavigationController {
 public:
  void onLogin() override { ++logins; }
  int logins = 0;
};

TEST_F(MainWindowTest, AfterTheHomeTabHandedItselfBackTabPressesSkipItAndALoginReachesTheRest) {
  std::shared_ptr<LongListScreen> games;
  std::shared_ptr<CountingFriendTab> friends;
  lumo::setTabMaker(lumo::LumoTab::Game, [&games](LumoMain&) -> std::shared_ptr<lumo::LumoTabNavigationController> {
    auto nav = std::make_shared<lumo::LumoTabNavigationController>();
    games = std::make_shared<LongListScreen>();
    nav->setViewControllers({games});
    return nav;
  });
  lumo::setTabMaker(lumo::LumoTab::Friend, [&friends](LumoMain&) -> std::shared_ptr<lumo::LumoTabNavigationController> {
    friends = std::make_shared<CountingFriendTab>();
    friends->setViewControllers({std::make_shared<ui::ViewController>()});
    return friends;
  });
  LumoMain* main = makeMain(1);
  lumo::setTabMaker(lumo::LumoTab::Game, nullptr);
  lumo::setTabMaker(lumo::LumoTab::Friend, nullptr);
  ASSERT_TRUE(games && friends);
  LumoMainView& w = windowOf(main);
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

  // A login still shows the name and reaches the Friend tab; the Game tab stays.
  ASSERT_EQ(manager_->showMain(true), 0);
  advance(0.6);
  auto me = logIn(main, "Bo");
  ASSERT_TRUE(me);
  EXPECT_EQ(w.gamernameTop()->text(), "Bo");
  EXPECT_FALSE(w.gamernameView()->isHidden());
  EXPECT_TRUE(w.logoView()->isHidden());
  EXPECT_EQ(friends->logins, 1);
  EXPECT_TRUE(shows(w.gameController()));
  EXPECT_EQ(w.tabImage(), 1);
  lumo_test::savePortraitPicture(w, "lumo_main_login_without_home.png");

  // A tap on the title bar brings the Game tab's list back to its top.
  ui::TableView& table = *games->tableView();
  table.setContentOffset(ui::Point(0, 300));
  ASSERT_EQ(table.contentOffset().y, 300);
  ASSERT_TRUE(ui::testkit::tapAt(ui::testkit::framePointOf(w, ui::Point(120, 14))));
  advance(1.0);
  EXPECT_EQ(table.contentOffset().y, 0);
  me->reset();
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

TEST_F(MainWindowTest, AWindowAHostMakesIsTheModulesWindow) {
  LumoMain* main = makeMain(1);
  std::weak_ptr<ui::View> first = main->mainView();
  auto host = lumo::LumoMainViewController::create(main, ui::Rect(0, 0, 320, 480));
  LumoMainView& w = *host->mainView();
  EXPECT_EQ(main->mainView().get(), &w);
  EXPECT_TRUE(first.expired()) << "the window the module had before is let go";
  // A login and a logout reach it.
  auto me = logIn(main, "Bo");
  ASSERT_TRUE(me);
  EXPECT_EQ(w.gamernameTop()->text(), "Bo");
  me->reset();
  main->resetDefaultInfo();
  EXPECT_EQ(w.gamernameTop()->text(), "");
  EXPECT_FALSE(w.logoView()->isHidden());
  // So does "more games".
  EXPECT_EQ(manager_->showMoreGames(), 0);
  EXPECT_TRUE(shows(w.gameController()));
  EXPECT_FALSE(shows(w.homeController()));
  EXPECT_EQ(w.tabImage(), 3);
}

TEST_F(MainWindowTest, ViewControllerHostTurnsUprightOnlyWhileItsWindowShows) {
  LumoMain* main = makeMain(1);
  auto host = lumo::LumoMainViewController::create(main, ui::Rect(0, 0, 320, 480));
  auto window = host->mainView();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->frame(), ui::Rect(0, 0, 320, 480));
  EXPECT_EQ(host->view()->subviews().back(), window);  // put in when the view is loaded
  const InterfaceOrientation all[] = {InterfaceOrientation::Portrait, InterfaceOrientation::PortraitUpsideDown,
                                      InterfaceOrientation::LandscapeLeft, InterfaceOrientation::LandscapeRight};
  for (bool hidden : {false, true}) {
    window->setHidden(hidden);
    for (InterfaceOrientation o : all)
      EXPECT_EQ(host->shouldAutorotateToInterfaceOrientation(o), !hidden && o == InterfaceOrientation::Portrait)
          << hidden << " " << static_cast<int>(o);
  }
  // A memory warning lets the unshown view go, and the window leaves it; the host's end too.
  host->didReceiveMemoryWarning();
  EXPECT_FALSE(host->isViewLoaded());
  EXPECT_EQ(window->superview(), nullptr);
  host->view();
  EXPECT_EQ(window->superview(), host->view().get());
  host.reset();
  EXPECT_EQ(window->superview(), nullptr);
}

// A view that records the touches handed to it.
class TouchRecorder : public ui::View {
 public:
  using ui::View::View;
  std::vector<std::string> seen;
  void touchBegan(ui::Point p) override { seen.push_back("began " + std::to_string(int(p.y))); }
  void touchMoved(ui::Point p) override { seen.push_back("moved " + std::to_string(int(p.y))); }
  void touchEnded(ui::Point p) override { seen.push_back("ended " + std::to_string(int(p.y))); }
  void touchCancelled() override { seen.push_back("cancelled"); }
};

TEST_F(MainWindowTest, InvisibleCoverClosesFromTheTitleBarsRightEndAndPassesTheRestOn) {
  LumoMain* main = makeMain(1);
  LumoMainView& w = windowOf(main);
  // The cover lies over the window below the title bar's top; the tab area hears what it passes.
  auto middle = std::make_shared<TouchRecorder>(ui::Rect(0, 29, 320, 411));
  w.addSubview(middle);
  auto cover = lumo::LumoInvisibleView::create(&w, middle.get(), ui::Rect(0, 10, 320, 470));
  w.addSubview(cover);
  using P = ui::Point;
  // Points are the cover's: y 20 in the cover is y 30 in the window.
  const struct {
    const char* what;
    P begin, end;
    bool closes;
    std::vector<std::string> passed;  // every touch also moves through y 50 (31 in the tab area)
  } cases[] = {
      {"right end, both", P(300, 5), P(295, 20), true, {"moved 31"}},
      {"left of the close button", P(288, 5), P(300, 5), false, {"moved 31"}},
      {"ends below the title bar", P(300, 5), P(300, 100), false, {"moved 31", "ended 81"}},
      {"begins below the title bar", P(300, 100), P(300, 5), false, {"began 81", "moved 31"}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(manager_->showMain(true), 0);
    advance(0.6);
    middle->seen.clear();
    cover->touchBegan(c.begin);
    cover->touchMoved(P(300, 50));
    cover->touchEnded(c.end);
    EXPECT_EQ(main->hidden(), c.closes) << c.what;
    EXPECT_EQ(w.isCloseWorking(), c.closes) << c.what;
    EXPECT_EQ(middle->seen, c.passed) << c.what;
    EXPECT_FALSE(lumo::LumoInvisibleView::isCloseArmed()) << c.what;
    manager_->showMain(false);
    advance(0.6);
  }
  // A cancelled touch disarms the close; a touch that only moves leaves the flag as it was.
  cover->touchBegan(P(300, 5));
  EXPECT_TRUE(lumo::LumoInvisibleView::isCloseArmed());
  cover->touchMoved(P(300, 6));
  EXPECT_TRUE(lumo::LumoInvisibleView::isCloseArmed());
  cover->touchCancelled();
  EXPECT_FALSE(lumo::LumoInvisibleView::isCloseArmed());
}

TEST_F(MainWindowTest, UninitializingTheViewTakesTheWindowOffTheScreen) {
  LumoMain* main = makeMain(1);
  ASSERT_EQ(manager_->showMain(true), 0);
  advance(0.6);
  std::weak_ptr<ui::View> window = main->mainView();
  ASSERT_TRUE(window.lock()->superview());
  main->uninitializeView();
  EXPECT_FALSE(main->hasMainView());
  EXPECT_TRUE(window.expired()) << "nothing on the screen holds the window any more";
  EXPECT_TRUE(manager_->lumoViewController()->view()->subviews().empty());
}

TEST_F(MainWindowTest, TabletRefitsThePopoverAMomentAfterTheKeyboardHides) {
  useTablet();
  LumoMain* main = makeMain(1);
  ASSERT_EQ(manager_->showMain(true), 0);
  const auto& popover = manager_->lumoPopoverController();
  auto keyboardGone = [] { foundation::NotificationCenter::defaultCenter().post(ui::UIKeyboardDidHideNotification); };
  popover->setPopoverContentSize_animated(ui::Size(320, 200), false);
  keyboardGone();
  EXPECT_EQ(popover->popoverContentSize(), ui::Size(320, 200));
  advance(LumoMain::kRefineDelaySeconds + 1.0 / 60);
  EXPECT_EQ(popover->popoverContentSize(), ui::Size(320, 480));
  // Not while the window is hidden, and not after the window is gone.
  popover->setPopoverContentSize_animated(ui::Size(320, 200), false);
  main->mainView()->setHidden(true);
  keyboardGone();
  advance(0.2);
  EXPECT_EQ(popover->popoverContentSize(), ui::Size(320, 200));
  main->mainView()->setHidden(false);
  main->uninitializeView();
  keyboardGone();
  advance(0.2);
  EXPECT_EQ(popover->popoverContentSize(), ui::Size(320, 200));
}

TEST_F(MainWindowTest, PhoneDoesNotHearTheKeyboard) {
  LumoMain* main = makeMain(1);
  ASSERT_EQ(manager_->showMain(true), 0);
  advance(0.6);
  const auto& popover = manager_->lumoPopoverController();
  popover->setPopoverContentSize_animated(ui::Size(320, 200), false);
  foundation::NotificationCenter::defaultCenter().post(ui::UIKeyboardDidHideNotification);
  advance(0.2);
  EXPECT_EQ(popover->popoverContentSize(), ui::Size(320, 200));
  EXPECT_FALSE(main->hidden());
}

}  // namespace
