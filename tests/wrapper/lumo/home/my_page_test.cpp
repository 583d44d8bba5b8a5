// My page on the Home tab: its sections for 0, 1-3, 4 and 40 games and friends, the "More..."
// rows that push the full lists, the rows that open a game's friends and a friend's profile, and
// "Use Public Avatar" against the fake service.
#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/text.h"
#include "platform/ui/label.h"
#include "platform/ui/testing.h"
#include "wrapper/lumo/friends/PagedListControllers.h"
#include "wrapper/lumo/friends/UserProfileTableController.h"
#include "wrapper/lumo/home/AccountSettingTableController.h"
#include "wrapper/lumo/home/ChangeChoiceScreens.h"
#include "wrapper/lumo/home/ChangeTextScreens.h"
#include "wrapper/lumo/home/GamerInfoTableController.h"
#include "wrapper/lumo/home/home_tab_kit.h"
#include "wrapper/lumo/screen_test_kit.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/utilities/widgets.h"

using namespace lumo;

namespace {

// Most tests build Me straight in the model and never log in against the fake; `page_` holds the
// My page last opened so that `rowText` and `tapRow` work on it.
class MyPageTest : public lumo_testing::HomeTabTest {
 protected:
  void TearDown() override {
    // The fixture lets go of its hold on My page before the base TearDown takes the main view out
    // of the window and resets the screen factories.
    page_.reset();
    HomeTabTest::TearDown();
  }
  // Me with `games` games and `friends` friends, and My page on top of the Home tab.
  GamerInfoTableController& openMyPage(int games, int friends) {
    // Me is set up again on each call: the section-count test opens the page five times in one
    // test, so the games and friends of the last call are removed first.
    auto me = LumoUserMe::me();
    me->setLogin(true);
    me->setUsername(std::string("Bo"));
    me->setUniqueId(std::string("1001"));
    me->removeAllGames();
    me->removeAllFriends();
    // Games get codes from 700 up and names from "Game 0" up; for 3 games these are 700, 701 and
    // 702, named "Game 0" to "Game 2".
    for (int g = 0; g < games; ++g) {
      auto game = LumoGame::game();
      game->setGameCode(std::to_string(700 + g));
      game->setGameName("Game " + std::to_string(g));
      me->addGame(game);
    }
    // Friends get unique ids from 2000 up and names "F0", "F1" and so on, in the order they are
    // added.
    for (int f = 0; f < friends; ++f) {
      auto user = LumoUser::userWithUniqueId(std::to_string(2000 + f));
      user->setUsername("F" + std::to_string(f));
      me->addFriend_hasPlayedCurrentGame(user, true);
    }
    // Going back to the front page first means `showGamerInfo` pushes a new My page right above
    // the root, so the top controller is always the page just built for this Me.
    home().popToRootViewControllerAnimated(false);
    front().showGamerInfo(false);
    page_ = std::dynamic_pointer_cast<GamerInfoTableController>(home().topViewController());
    // EXPECT and not ASSERT, since a gtest ASSERT cannot return from a function that returns a
    // reference.
    EXPECT_TRUE(page_);
    return *page_;
  }
  // The cell comes from the page's data source, not from the table's visible cells. `labelTexts`
  // then joins its shown labels, so a "More..." row reads as exactly "More...".
  std::string rowText(int section, int row) {
    return lumo_testing::labelTexts(
        page_->tableView_cellForRowAtIndexPath(*page_->tableView(), ui::IndexPath{section, row}).get());
  }
  // The page's delegate method is called directly, with no touch, so a row that is not on screen
  // can still be tapped.
  void tapRow(int section, int row) {
    page_->tableView_didSelectRowAtIndexPath(*page_->tableView(), ui::IndexPath{section, row});
  }
  std::shared_ptr<GamerInfoTableController> page_;
};

// Each count is used for both games and friends. Sections 1 and 2 show at most four rows: with 4
// or more items, the fourth row is "More...", so 40 items give three item rows and a "More..."
// row.
TEST_F(MyPageTest, SectionCountsForNoneFewFourAndForty) {
  struct Case {
    int items, rows;
    bool more;
  } cases[] = {{0, 1, false}, {1, 1, false}, {3, 3, false}, {4, 4, true}, {40, 4, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    auto& page = openMyPage(c.items, c.items);
    auto& table = *page.tableView();
    EXPECT_EQ(page.title(), "Bo");
    EXPECT_EQ(page.numberOfSectionsInTableView(table), 3);
    EXPECT_EQ(page.tableView_numberOfRowsInSection(table, 0), 4);
    EXPECT_EQ(page.tableView_numberOfRowsInSection(table, 1), c.rows);
    EXPECT_EQ(page.tableView_numberOfRowsInSection(table, 2), c.rows);
    EXPECT_EQ(page.tableView_heightForHeaderInSection(table, 0), 0.f);
    EXPECT_EQ(page.tableView_heightForHeaderInSection(table, 1), 25.f);
    if (c.items == 0) {
      // With nothing in a list, the one row is a text row.
      EXPECT_EQ(rowText(1, 0), "No games played at the moment.");
      EXPECT_EQ(rowText(2, 0), "No friends are added to the list.");
      tapRow(1, 0);
      tapRow(2, 0);
      // The top screen is still My page: nothing was pushed.
      EXPECT_EQ(home().topViewController(), page_);  // untappable
      continue;
    }
    // For 1 and 3 items the last row is an item, not "More...", so the comparison must come out
    // false.
    EXPECT_EQ(rowText(1, c.rows - 1) == "More...", c.more);
    EXPECT_EQ(rowText(2, c.rows - 1) == "More...", c.more);
    // The first friend row holds a friend cell bound to the first friend added, the one named
    // "F0".
    auto first = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(
        page.tableView_cellForRowAtIndexPath(table, ui::IndexPath{2, 0}));
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->user());
    EXPECT_EQ(first->user()->username(), "F0");
  }
}

// With 40 items, row 3 of a section is its "More..." row; each full list reports all 40 items, not
// just the three on the page.
TEST_F(MyPageTest, MorePushesTheFullLists) {
  auto& page = openMyPage(40, 40);
  tapRow(1, 3);
  auto games = std::dynamic_pointer_cast<MoreGamesTableController>(home().topViewController());
  ASSERT_TRUE(games);
  EXPECT_EQ(games->totalCount(), 40u);
  EXPECT_EQ(page.navigationItem()->backBarButtonItem()->title(), "Back");
  // Popping back to My page without animation makes the next push land straight on top of it.
  home().popToViewController_animated(&page, false);
  tapRow(2, 3);
  auto friends = std::dynamic_pointer_cast<MoreFriendsTableController>(home().topViewController());
  ASSERT_TRUE(friends);
  EXPECT_EQ(friends->totalCount(), 40u);
  home().popToViewController_animated(&page, false);
  // the first three rows open a game's friends and a friend's profile
  tapRow(1, 2);
  EXPECT_TRUE(std::dynamic_pointer_cast<GameFriendsTableController>(home().topViewController()));
  home().popToViewController_animated(&page, false);
  tapRow(2, 0);
  auto profile = std::dynamic_pointer_cast<UserProfileTableController>(home().topViewController());
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->user()->username(), "F0");
}

// This is a real login against the fake, so Me has the public avatar address that the fake hands
// out.
TEST_F(MyPageTest, UsePublicAvatarSendsOneRequestAndFetchesTheNewPicture) {
  world().addAccount("Bo", "bo@grulk.com", "secret");
  shownModule();
  logIn("Bo", "secret");
  auto me = LumoUserMe::me();
  ASSERT_TRUE(me->pubAvatarUrl());
  home().popToRootViewControllerAnimated(false);
  front().showGamerInfo(false);
  page_ = std::dynamic_pointer_cast<GamerInfoTableController>(home().topViewController());
  ASSERT_TRUE(page_);
  // the sheet of the private avatar: Cancel does nothing, the first button sends the request
  page_->changePrivateAvatar(nullptr);
  ASSERT_TRUE(page_->actionSheet());
  EXPECT_EQ(page_->actionSheet()->title(), "Select Private Avatar Source");
  EXPECT_EQ(page_->actionSheet()->buttonTitleAtIndex(0), "Use Public Avatar");
  // Button 2 is Cancel: it must send no request.
  page_->actionSheet_clickedButtonAtIndex(*page_->actionSheet(), 2);
  EXPECT_TRUE(sent("private_avatar_modify").empty());
  page_->actionSheet_clickedButtonAtIndex(*page_->actionSheet(), 0);
  // The page is already working on the first request, and the count of one below shows that this
  // second tap sends nothing more.
  page_->onRemovePhoto(nullptr);  // a second tap while the first is out
  EXPECT_TRUE(page_->isWorking());
  ASSERT_TRUE(waitFor([&] { return !page_->isWorking(); }));
  auto requests = sent("private_avatar_modify");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].field("avatartype"), "url");
  // A missing field decodes as an empty string, so the test fails here instead of crashing. The
  // sent value is the public address in base64.
  EXPECT_EQ(foundation::base64Decoded(requests[0].field("avatar").value_or("")), me->pubAvatarUrl());
  // the reply's address is new: the picture is fetched and shown
  ASSERT_TRUE(waitFor([&] { return me->privAvatar() != nullptr; }));
  EXPECT_EQ(page_->getPrivateAvatarContent()->image(), me->privAvatar());
}

TEST_F(MyPageTest, UsePublicAvatarWithoutAPublicAvatarDoesNothing) {
  auto& page = openMyPage(0, 0);
  // An empty public address makes "Use Public Avatar" start no work and send no request.
  LumoUserMe::me()->setPubAvatarUrl(std::string());
  page.onRemovePhoto(nullptr);
  EXPECT_FALSE(page.isWorking());
  EXPECT_TRUE(sent("private_avatar_modify").empty());
}

}  // namespace

namespace {

TEST_F(MyPageTest, AvatarChoiceAskedBeforeTheWindowOpensOnMyPage) {
  openMyPage(0, 0);
  manager().setWillShowChangePublicAvatarActionSheet(true);
  // Calling `slideDownStopped` directly stands for the end of the window's slide; the page opens
  // the sheet that was asked for and clears the flag.
  window().slideDownStopped();
  EXPECT_FALSE(manager().willShowChangePublicAvatarActionSheet());
  ASSERT_TRUE(page_->actionSheet());
  EXPECT_EQ(page_->actionSheet()->title(), "Select Public Avatar Source");
  EXPECT_EQ(page_->actionSheet()->buttonTitleAtIndex(0), "Select out of game characters");
  // The sheet is closed without animation, so the private sheet asked for next replaces it at
  // once.
  page_->actionSheet()->dismissWithClickedButtonIndex(2, false);
  manager().setWillShowChangePrivateAvatarActionSheet(true);
  window().slideDownStopped();
  EXPECT_FALSE(manager().willShowChangePrivateAvatarActionSheet());
  EXPECT_EQ(page_->actionSheet()->title(), "Select Private Avatar Source");
}

}  // namespace

namespace {

TEST_F(MyPageTest, AccountSettingsAndTheCommentScreenOpenFromMyPage) {
  auto& page = openMyPage(0, 0);
  LumoUserMe::me()->setComment(std::string("On stage tonight"));
  // The page takes up the new comment here, before the comment screen reads it as its starting
  // contents.
  page.applyUpdatedInfo();
  // The account setting button is found by its type inside the fourth row of section 0.
  auto* button = ui::testkit::findView<utilities::ImageButton>(
      page.tableView_cellForRowAtIndexPath(*page.tableView(), ui::IndexPath{0, 3}).get());
  ASSERT_TRUE(button);
  page.onAccountSettingPressed(*button);
  EXPECT_TRUE(std::dynamic_pointer_cast<AccountSettingTableController>(home().topViewController()));
  home().popViewControllerAnimated(false);
  // the comment row: tabs blocked while the comment screen shows, free again back on My page
  tapRow(0, 2);
  auto comment = std::dynamic_pointer_cast<ChangeCommentTableController>(home().topViewController());
  ASSERT_TRUE(comment);
  EXPECT_EQ(comment->orgContents(), "On stage tonight");
  // Tab changes stay blocked only while the comment screen is on top.
  EXPECT_FALSE(window().isTabChangeAllowed());
  home().popViewControllerAnimated(false);
  EXPECT_TRUE(window().isTabChangeAllowed());
}

TEST_F(MyPageTest, HomeTabMarksThePrivacyChoiceOnceTheScreenShows) {
  auto& page = openMyPage(0, 0);
  // The privacy screen is made with My page as its owner, cast back from the page's own shared
  // pointer.
  auto screen = ChangeAuthTableController::create(std::static_pointer_cast<GamerInfoTableController>(page.shared_from_this()));
  screen->setOrgAuth(std::string("Friends only"));
  home().pushViewController_animated(screen, true);
  // The frames of the slide lay the screen out; when it ends, the screen has shown.
  screen->tableView()->layoutSubviews();
  screen->authSegTable()->layoutSubviews();
  advance(0.5);
  ASSERT_EQ(home().topViewController(), screen);
  // "Friends only" is expected to map to choice 1, and that cell must be marked.
  ASSERT_EQ(screen->selectedIndex(), 1);
  auto marked = screen->authSegTable()->cellForRowAtIndexPath(ui::IndexPath{0, 1});
  ASSERT_TRUE(marked);
  EXPECT_TRUE(marked->isSelected());
}

}  // namespace

namespace {

// Pictures of the Home tab as the player sees it (in GRULK_SCREENSHOTS, else the working folder):
// the front page before and after the login, with the fake's news, and My page with the avatars,
// the games and the friends the fake hands out.
TEST_F(MyPageTest, PicturesOfTheFrontPageAndMyPage) {
  auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
  bo.comment = "Drums all night";
  bo.privavatar = fake_.baseURL() + "/avatars/private/" + bo.uid + "_s.png";
  const std::string boUid = bo.uid;
  for (int i = 0; i < 5; ++i) {
    auto& f = world().addAccount("Friend" + std::to_string(i), "f" + std::to_string(i) + "@grulk.com", "x");
    f.privavatar = fake_.baseURL() + "/avatars/private/" + f.uid + "_s.png";
    world().befriend(boUid, f.uid);
  }
  for (int g = 0; g < 2; ++g) {
    world().addGame({std::to_string(800 + g), "Grulk Game " + std::to_string(g)});
    world().findUid(boUid)->games.push_back(std::to_string(800 + g));
  }
  shownModule();
  // The front page is pictured only once both kinds of news have settled.
  ASSERT_TRUE(newsSettled());
  front().tableView()->layoutIfNeeded();
  lumo_test::savePortraitPicture(window(), "home_front_logged_out.png");

  logIn("Bo", "secret");
  window().onLogin();
  auto me = LumoUserMe::me();
  // The login fetches are awaited: five friends, two games and the private avatar, before the
  // front page is reloaded.
  ASSERT_TRUE(waitFor([&] { return me->numberOfFriends() == 5 && me->numberOfGames() == 2 && me->privAvatar(); }));
  front().reloadTable();
  front().tableView()->layoutIfNeeded();
  EXPECT_EQ(front().usernameLabel()->text(), "Bo");
  lumo_test::savePortraitPicture(window(), "home_front_logged_in.png");

  front().showGamerInfo(false);
  page_ = std::dynamic_pointer_cast<GamerInfoTableController>(home().topViewController());
  ASSERT_TRUE(page_);
  page_->tableView()->layoutIfNeeded();
  // Two games give two rows; five friends give four rows (three friends and "More...").
  EXPECT_EQ(page_->tableView_numberOfRowsInSection(*page_->tableView(), 1), 2);
  EXPECT_EQ(page_->tableView_numberOfRowsInSection(*page_->tableView(), 2), 4);
  // the rows' pictures come from the fake
  ASSERT_TRUE(waitFor([&] { return me->friendAtIndex(0)->privAvatar() && me->gameAtIndex(0)->iconImage(); }))
      << me->friendAtIndex(0)->privAvatarUrl().value_or("-") << " " << me->gameAtIndex(0)->iconImageUrl().value_or("-")
      << " " << page_->tableView()->frame().size.width << "x" << page_->tableView()->frame().size.height << " "
      << page_->tableView()->visibleCells().size();
  // The table is reloaded so its cells pick up the pictures fetched after they were first built.
  page_->tableView()->reloadData();
  page_->tableView()->layoutIfNeeded();
  lumo_test::savePortraitPicture(window(), "home_my_page.png");
}

}  // namespace
