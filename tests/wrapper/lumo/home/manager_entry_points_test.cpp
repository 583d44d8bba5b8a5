// The manager's ways into the main window from outside, in the real window with the Home and
// Friend tabs: the player's own page (with or without an avatar choice opened once the window has
// slid in), a user's profile after a language change, letting the tabs' screens go and building
// them again, and the floating icon's new-request mark fed by an update from the fake service.
#include <gtest/gtest.h>

#include "platform/ui/action_sheet.h"
#include "wrapper/lumo/friends/FriendNavigationController.h"
#include "wrapper/lumo/friends/FriendRootViewController.h"
#include "wrapper/lumo/friends/FriendTabScreens.h"
#include "wrapper/lumo/home/GamerInfoTableController.h"
#include "wrapper/lumo/home/home_tab_kit.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUserMe.h"

using namespace lumo;

namespace {

class ManagerEntryPointsTest : public lumo_testing::HomeTabTest {
 protected:
  void SetUp() override {
    HomeTabTest::SetUp();
    registerFriendTab();
  }
  void TearDown() override {
    setTabMaker(LumoTab::Friend, nullptr);
    HomeTabTest::TearDown();
  }
  FriendNavigationController& friends() {
    return *std::static_pointer_cast<FriendNavigationController>(window().friendController());
  }
  // Bo logged in, with the window built and in the toolkit's window.
  void loggedIn() {
    world().addAccount("Bo", "bo@grulk.com", "secret");
    shownModule();
    logIn("Bo", "secret");
    advance(0.2);
  }
  std::shared_ptr<GamerInfoTableController> myPage() {
    return std::dynamic_pointer_cast<GamerInfoTableController>(home().topViewController());
  }
};

TEST_F(ManagerEntryPointsTest, PrivateProfileIsMyPageOnTheHomeTabsFrontPage) {
  loggedIn();
  // The player is elsewhere: on the Friend tab, with a deeper screen on the Home tab.
  window().changeTab(2);
  auto root = home().rootViewController();
  front().showGamerInfo(false);
  home().pushViewController_animated(std::make_shared<ui::ViewController>(), false);
  ASSERT_EQ(home().viewControllers().size(), 3u);

  EXPECT_EQ(manager().showPrivateProfile(), 0);
  ASSERT_EQ(home().viewControllers().size(), 2u);  // pushed at once: no animation
  EXPECT_EQ(home().viewControllers()[0], root);
  EXPECT_TRUE(myPage());
  EXPECT_FALSE(home().view()->isHidden());
  EXPECT_TRUE(friends().view()->isHidden());
  EXPECT_EQ(window().tabImage(), 1);
  EXPECT_FALSE(manager().willShowChangePublicAvatarActionSheet());
  EXPECT_FALSE(manager().willShowChangePrivateAvatarActionSheet());
  // Nothing opens when the window slides in.
  EXPECT_EQ(manager().showMain(true), 0);
  advance(LumoMainView::kSlideSeconds + 0.1);
  EXPECT_FALSE(myPage()->actionSheet());
}

TEST_F(ManagerEntryPointsTest, AvatarFormsOpenTheirChoiceOnceTheWindowHasSlidIn) {
  loggedIn();
  const struct {
    int32_t (LumoManager::*open)();
    bool (LumoManager::*flag)() const;
    const char* title;
  } cases[] = {
      {&LumoManager::showPrivateProfileAndChangePublicAvatar, &LumoManager::willShowChangePublicAvatarActionSheet,
       "Select Public Avatar Source"},
      {&LumoManager::showPrivateProfileAndChangePrivateAvatar, &LumoManager::willShowChangePrivateAvatarActionSheet,
       "Select Private Avatar Source"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ((manager().*c.open)(), 0) << c.title;
    auto page = myPage();
    ASSERT_TRUE(page) << c.title;
    EXPECT_TRUE((manager().*c.flag)()) << c.title;
    EXPECT_FALSE(page->actionSheet()) << "not before the window is up";
    ASSERT_EQ(manager().showMain(true), 0);
    advance(LumoMainView::kSlideSeconds / 2);
    EXPECT_FALSE(page->actionSheet()) << "not while it slides";
    advance(LumoMainView::kSlideSeconds / 2 + 0.1);
    ASSERT_TRUE(page->actionSheet()) << c.title;
    EXPECT_EQ(page->actionSheet()->title(), c.title);
    EXPECT_FALSE((manager().*c.flag)()) << c.title;
    page->actionSheet_clickedButtonAtIndex(*page->actionSheet(), 2);  // Cancel
    manager().showMain(false);
    advance(LumoMainView::kSlideSeconds + 0.1);
  }
}

TEST_F(ManagerEntryPointsTest, UserProfileRebuildsTheWindowOnceAfterALanguageChange) {
  loggedIn();
  auto user = LumoUser::userWithUniqueId(std::string("77"));
  auto homeRoot = home().rootViewController();
  auto friendRoot = friends().rootViewController();
  manager().setMainLanguageChanged(true);
  EXPECT_EQ(manager().showUserProfile(user), 0);
  EXPECT_FALSE(manager().mainLanguageChanged());
  EXPECT_NE(home().rootViewController(), homeRoot);
  ASSERT_TRUE(friends().rootViewController());
  EXPECT_NE(friends().rootViewController(), friendRoot);
  EXPECT_FALSE(friends().view()->isHidden());

  homeRoot = home().rootViewController();
  friendRoot = friends().rootViewController();
  EXPECT_EQ(manager().showUserProfile(user), 0);
  EXPECT_EQ(home().rootViewController(), homeRoot);
  EXPECT_EQ(friends().rootViewController(), friendRoot);
}

TEST_F(ManagerEntryPointsTest, ReleasedTabsAreBuiltAgainByTheNextPresentationOnly) {
  loggedIn();
  front().showGamerInfo(false);
  ASSERT_EQ(home().viewControllers().size(), 2u);
  ASSERT_EQ(friends().viewControllers().size(), 1u);

  EXPECT_EQ(manager().releaseTabResources(), 0);
  EXPECT_TRUE(manager().mainTabsReleased());
  EXPECT_TRUE(home().viewControllers().empty());
  EXPECT_FALSE(home().rootViewController());
  EXPECT_TRUE(friends().viewControllers().empty());
  EXPECT_FALSE(friends().rootViewController());
  EXPECT_FALSE(window().homeTopScreen());

  // A second call before the next presentation lets nothing go.
  home().reInitializeRoot();
  EXPECT_EQ(manager().releaseTabResources(), 0);
  EXPECT_EQ(home().viewControllers().size(), 1u);

  ASSERT_EQ(manager().showMain(true), 0);
  EXPECT_FALSE(manager().mainTabsReleased());
  auto homeRoot = home().rootViewController();
  auto friendRoot = friends().rootViewController();
  ASSERT_TRUE(homeRoot);
  ASSERT_TRUE(friendRoot);
  EXPECT_EQ(home().viewControllers().size(), 1u);
  EXPECT_EQ(friends().viewControllers(), std::vector<std::shared_ptr<ui::ViewController>>{friendRoot});
  advance(LumoMainView::kSlideSeconds + 0.1);
  manager().showMain(false);
  advance(LumoMainView::kSlideSeconds + 0.1);
  ASSERT_EQ(manager().showMain(true), 0);
  EXPECT_EQ(home().rootViewController(), homeRoot);
  EXPECT_EQ(friends().rootViewController(), friendRoot);

  // The Game tab's release is only asked for.
  EXPECT_FALSE(mainModule()->willReleaseGameTab());
  manager().setReleaseGameTabWhenMainClosed();
  EXPECT_TRUE(mainModule()->willReleaseGameTab());
}

TEST_F(ManagerEntryPointsTest, AFriendRequestInAnUpdateBlinksTheMarkAndTheNextLoginClearsIt) {
  auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
  auto& cy = world().addAccount("Cy", "cy@grulk.com", "pw");
  auto& di = world().addAccount("Di", "di@grulk.com", "pw");
  shownModule();
  logIn("Bo", "secret");
  ASSERT_TRUE(waitFor([&] { return !sent("update").empty(); }));
  advance(0.2);
  ASSERT_EQ(manager().numberOfNewRequests(), 0);
  auto update = [&](const lumofake::Account& from, int32_t count) {
    world().findUid(bo.uid)->updates.emplace_back("friend_request", from.uid);
    world().findUid(from.uid)->requestsSent.insert(bo.uid);
    manager().updateTimerCallbackFunction();
    return waitFor([&] { return manager().numberOfNewRequests() == count; });
  };

  // The icon is away: the count grows, no mark shows.
  manager().hideIcon();
  ASSERT_TRUE(update(cy, 1));
  EXPECT_TRUE(manager().getLumoIconNew()->isHidden());
  EXPECT_FALSE(manager().isIconAnimating());

  // The icon shows (the count brings the mark with it); then the next request keeps it blinking.
  manager().showIcon(1);
  manager().hideIconNew();
  advance(2.5);  // the blinking ends at its next half-cycle
  ASSERT_FALSE(manager().isIconAnimating());
  ASSERT_TRUE(update(di, 2));
  EXPECT_FALSE(manager().getLumoIconNew()->isHidden());
  EXPECT_TRUE(manager().isIconAnimating());

  manager().onLogin();
  EXPECT_EQ(manager().numberOfNewRequests(), 0);
  EXPECT_TRUE(manager().getLumoIconNew()->isHidden());
}

}  // namespace
