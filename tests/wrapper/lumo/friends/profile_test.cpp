/*
 * Runs the user profile page end to end against the fake service world. Accounts, friendships and
 * games are set up in the world, a player logs in, and the page's requests and the relationship
 * changes they cause are checked as the fake receives them. The fixture registers the profile
 * screens in SetUp and, in TearDown, drops its own navigation before resetting the screen factory
 * and window. A second test checks how the action row lays out the buttons described by the
 * callbacks of a ProfileUserInteraction record.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/friends/LumoMainFriendService.h"
#include "wrapper/lumo/friends/PagedListControllers.h"
#include "wrapper/lumo/friends/UserProfileTableController.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/lumo/service_modules_kit.h"
#include "wrapper/utilities/widgets.h"

using namespace lumo;

namespace {

class ProfileTest : public lumo_testing::ServiceModulesTest {
 protected:
  void SetUp() override {
    ServiceModulesTest::SetUp();
    // Each test starts with a fresh shared window.
    ui::Window::shared().reset();
    UserProfileTableController::registerScreens();
  }
  void TearDown() override {
    // Releases the test's screens before the shared factory and window they were built under are
    // reset.
    nav_.reset();
    root_.reset();
    FriendScreenFactory::shared() = FriendScreenFactory{};
    ui::Window::shared().reset();
    ServiceModulesTest::TearDown();
  }
  // The aliasing shared_ptr constructor shares ownership of the shared manager while pointing at
  // the main module, so the service keeps the manager alive for as long as it holds the module.
  std::shared_ptr<LumoMainFriendService> service() {
    return LumoMainFriendService::create(std::shared_ptr<LumoMain>(LumoManager::shared(), mainModule()));
  }
  // Moves the test clocks on, then runs one pass of the main loop so that anything due by then
  // gets its turn.
  void advance(double seconds) {
    clocks_.advance(seconds);
    foundation::RunLoop::main().runOnce();
  }
  // Polls the main loop in steps of a sixtieth of a second until done holds, giving up after 10
  // seconds.
  bool waitFor(const std::function<bool()>& done) { return foundation::RunLoop::main().runUntil(done, 10, 1.0 / 60); }
  // The main requests of a type the fake has read, in order.
  std::vector<lumofake::Request> sent(const std::string& type) {
    std::vector<lumofake::Request> out;
    for (const auto& r : fake_.service().requests())
      if (r.type == type) out.push_back(r);
    return out;
  }
  // Row 0 of section 0 is the profile row that carries the request buttons. The table is laid out
  // first so that the cell exists.
  std::shared_ptr<LumoFriendMultiPurposeCell> profileRow(UserProfileTableController& page) {
    page.tableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(page.tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  }
  // Names the visible buttons, skipping hidden or fully transparent ones, in a fixed order joined
  // by spaces; for example, a pending request from the other player reads "ACCEPT DENY".
  static std::string shown(const LumoFriendMultiPurposeCell& c) {
    std::string out;
    auto add = [&](ui::View* v, const char* name) {
      if (v && !v->isHidden() && v->alpha() > 0) out += std::string(out.empty() ? "" : " ") + name;
    };
    add(c.requestButton(), "REQUEST");
    add(c.acceptButton(), "ACCEPT");
    add(c.denyButton(), "DENY");
    add(c.cancelButton(), "CANCEL");
    add(c.removeButton(), "REMOVE");
    return out;
  }
  std::shared_ptr<ui::ViewController> root_;
  std::shared_ptr<ui::NavigationController> nav_;
};

TEST_F(ProfileTest, ProfileWithGamesFriendsPagingAndTheRequestFlow) {
  auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
  auto& cy = world().addAccount("Cy", "cy@grulk.com", "secret");
  const std::string boUid = bo.uid, cyUid = cy.uid;
  // Cy gets 13 friends and 4 games, more than the profile shows, so both the games and friends
  // sections end in a More row.
  for (int i = 0; i < 13; ++i) {
    auto& f = world().addAccount("F" + std::to_string(i), "f" + std::to_string(i) + "@grulk.com", "secret");
    world().befriend(cyUid, f.uid);
  }
  for (int g = 0; g < 4; ++g) {
    world().addGame({std::to_string(500 + g), "Game " + std::to_string(g)});
    world().findUid(cyUid)->games.push_back(std::to_string(500 + g));
  }
  logIn("Bo", "secret");

  root_ = std::make_shared<ui::ViewController>();
  nav_ = ui::NavigationController::create(root_);
  ui::Window::shared().rootView()->addSubview(nav_->view());
  // a user the registry has not met: the page registers it instead of running without one
  auto stranger = LumoUser::userWithUniqueId(cyUid);
  stranger->setUsername("Cy");
  auto page = UserProfileTableController::create(stranger, service(), root_);
  ASSERT_TRUE(page->user());
  EXPECT_TRUE(LumoUsers::sharedUsers()->findFromUniqueId(cyUid));
  nav_->pushViewController_animated(page, false);
  page->view();
  // The profile reply arrives asynchronously; waiting for the games keeps the page from being read
  // early.
  ASSERT_TRUE(waitFor([&] { return page->games().size() == 3; }));
  auto profiles = sent("friend_profile");
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].field("opponentuid"), cyUid);
  // The profile asks for 3 games and 3 friends. Each section then shows those 3 rows plus More,
  // hence 4 rows in sections 1 and 2.
  EXPECT_EQ(profiles[0].field("gamescount"), "3");
  EXPECT_EQ(profiles[0].field("friendscount"), "3");
  EXPECT_EQ(page->friends().size(), 3u);
  auto table = page->tableView();
  EXPECT_EQ(table->numberOfRowsInSection(1), 4);
  EXPECT_EQ(table->numberOfRowsInSection(2), 4);
  EXPECT_EQ(page->friendActionMode(), 2);  // not friends: the add button
  EXPECT_EQ(page->title(), "Cy");

  // request, then cancel
  page->onAddFriend();
  auto row = profileRow(*page);
  ASSERT_TRUE(row);
  // Lets the row's button animation settle before visibility is read.
  advance(0.3);
  EXPECT_EQ(shown(*row), "REQUEST");
  row->goRequest(*row->requestButton());
  ASSERT_TRUE(waitFor([&] { return page->user()->relationship() == kRelationshipRequest; }));
  advance(0.3);
  EXPECT_EQ(shown(*row), "CANCEL");
  ASSERT_EQ(sent("friend_request").size(), 1u);
  EXPECT_EQ(sent("friend_request")[0].field("opponentuid"), cyUid);
  // The profile page tags its friend requests with this source.
  EXPECT_EQ(sent("friend_request")[0].field("requestfrom"), "lumorelationship");
  row->goCancel(*row->cancelButton());
  ASSERT_TRUE(waitFor([&] { return page->user()->relationship() == kRelationshipNone; }));
  advance(0.3);
  EXPECT_EQ(shown(*row), "REQUEST");
  EXPECT_EQ(sent("friend_request_action").back().field("action"), "cancel");

  // Cy asks Bo; deny, then Cy asks again and Bo accepts
  world().findUid(cyUid)->requestsSent.insert(boUid);
  // Edit mode is left and the profile is fetched again so that the page learns of Cy's pending
  // request. The progress view must be gone before the row is read.
  page->setEditing_animated(false, false);
  page->requestUserProfile();
  ASSERT_TRUE(waitFor([&] { return page->user()->relationship() == kRelationshipRequested && !page->progressView()->currentView(); }));
  page->onAddFriend();
  row = profileRow(*page);
  advance(0.3);
  EXPECT_EQ(shown(*row), "ACCEPT DENY");
  row->goDeny(*row->denyButton());
  ASSERT_TRUE(waitFor([&] { return page->user()->relationship() == kRelationshipNone; }));
  EXPECT_EQ(sent("friend_request_action").back().field("action"), "deny");
  // Cy's request is placed again before the second round, which ends in acceptance.
  world().findUid(cyUid)->requestsSent.insert(boUid);
  page->setEditing_animated(false, false);
  page->requestUserProfile();
  ASSERT_TRUE(waitFor([&] { return page->user()->relationship() == kRelationshipRequested && !page->progressView()->currentView(); }));
  page->onAddFriend();
  row = profileRow(*page);
  row->goAccept(*row->acceptButton());
  // Mode 1 is the friends mode the page switches to once the request is accepted.
  ASSERT_TRUE(waitFor([&] { return page->user()->relationship() == kRelationshipFriends && page->friendActionMode() == 1; }));
  EXPECT_EQ(sent("friend_request_action").back().field("action"), "accept");
  EXPECT_FALSE(page->isEditing());  // accepted: Edit mode ends and the profile comes again
  // One initial fetch, two manual ones and the one after acceptance make at least four.
  ASSERT_TRUE(waitFor([&] { return sent("friend_profile").size() >= 4; }));

  // remove the friend
  page->onRemoveFriend();
  row = profileRow(*page);
  advance(0.3);
  EXPECT_EQ(shown(*row), "REMOVE");
  row->goRemove(*row->removeButton());
  ASSERT_TRUE(waitFor([&] { return page->user()->relationship() == kRelationshipNone && page->friendActionMode() == 2; }));
  EXPECT_EQ(sent("friend_request_action").back().field("action"), "remove");
  EXPECT_FALSE(page->isEditing());
  // After the removal the profile reloads and shows the first 3 friends again, with the progress
  // view gone.
  ASSERT_TRUE(waitFor([&] { return page->friends().size() == 3 && !page->progressView()->currentView(); }));

  // "More..." of the friends: the paged list, ten at a time
  page->tableView_didSelectRowAtIndexPath(*table, ui::IndexPath{2, 3});
  auto more = std::dynamic_pointer_cast<MoreFriendsTableController>(nav_->topViewController());
  ASSERT_TRUE(more);
  more->view();
  ASSERT_TRUE(waitFor([&] { return more->friends().size() == 10; }));
  // Row 10 is that list's More row after the first ten friends.
  more->tableView_didSelectRowAtIndexPath(*more->tableView(), ui::IndexPath{0, 10});
  ASSERT_TRUE(waitFor([&] { return more->friends().size() == 13; }));
  auto lists = sent("friend_list");
  ASSERT_GE(lists.size(), 2u);
  // Only the last two friend_list requests are checked, since the profile may have sent others
  // before.
  const auto& first = lists[lists.size() - 2];
  const auto& second = lists.back();
  EXPECT_EQ(first.field("opponentuid"), cyUid);
  EXPECT_EQ(first.field("count"), "10");
  EXPECT_EQ(first.field("offset"), "0");
  EXPECT_EQ(second.field("count"), "10");
  EXPECT_EQ(second.field("offset"), "10");
  EXPECT_EQ(more->tableView()->numberOfRowsInSection(0), 13);
}

TEST_F(ProfileTest, ActionRowLayout) {
  struct Record {
    int count, perRow;
  };
  // Each case gives the button count and per-row count the callbacks report, with the expected
  // height and frames for user 42 and relationship 1. Rows are 28 tall at y 7 and 42, so one row
  // gives height 42 and two give 77. No buttons, or zero per row, lay out nothing. With -1 per
  // row, 5 buttons fall into 4 of width 62 and a last one of width 113.
  struct Case {
    int count, perRow;
    float height;
    std::vector<ui::Rect> frames;
  } cases[] = {
      {5, -1, 77, {{15, 7, 62, 28}, {91, 7, 62, 28}, {167, 7, 62, 28}, {243, 7, 62, 28}, {103, 42, 113, 28}}},
      {3, 2, 77, {{40, 7, 113, 28}, {167, 7, 113, 28}, {103, 42, 113, 28}}},
      {3, 9, 42, {{14, 7, 88, 28}, {116, 7, 88, 28}, {218, 7, 88, 28}}},
      {1, 1, 42, {{103, 7, 113, 28}}},
      {3, 0, 0, {}},
      {0, 4, 0, {}},
  };
  // The callbacks capture nothing, so they read the case's values from these statics, which are
  // set before each layout.
  static int count = 0, perRow = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " buttons, " << c.perRow << " a row");
    count = c.count, perRow = c.perRow;
    ProfileUserInteraction record{};
    record.getButtonCount = [] { return count; };
    record.getButtonCountPerRow = [](int32_t) { return perRow; };
    auto layout = UserProfileTableController::actionLayout(&record, 42, 1);
    EXPECT_EQ(layout.height, c.height);
    ASSERT_EQ(layout.buttons.size(), c.frames.size());
    for (size_t i = 0; i < c.frames.size(); ++i) {
      EXPECT_EQ(layout.buttons[i].frame, c.frames[i]) << i;
      EXPECT_TRUE(layout.buttons[i].enabled);  // no enabled test: all enabled
      EXPECT_EQ(layout.buttons[i].title, "");  // no title slot: empty titles
    }
  }
  // A null record also yields an empty layout.
  EXPECT_EQ(UserProfileTableController::actionLayout(nullptr, 42, 1).height, 0);

  // titles and the enabled test see the index, the user id and the relationship; a title that
  // fills the whole buffer without its end mark is cut inside the buffer
  static std::vector<std::string> calls;
  // Like count and perRow, the log is static so the capture-free callbacks can reach it.
  calls.clear();
  ProfileUserInteraction record{};
  record.getButtonCount = [] { return 2; };
  record.isButtonEnabled = [](int32_t i, int64_t uid, int32_t rel) {
    calls.push_back("enabled " + std::to_string(i) + " " + std::to_string(uid) + " " + std::to_string(rel));
    return i == 0 ? 1 : 0;
  };
  // The title callback gets a 256-byte buffer. Index 0 writes a short terminated title; index 1
  // fills every byte with no terminator.
  record.getButtonTitle = [](int32_t i, int64_t uid, int32_t rel, char* buffer, int32_t size) {
    calls.push_back("title " + std::to_string(i) + " " + std::to_string(size));
    if (i == 0) std::snprintf(buffer, size_t(size), "Duel");
    else std::memset(buffer, 'x', size_t(size));  // no end mark
  };
  // A uid past the 32-bit range checks that the id reaches the callbacks unchanged.
  auto layout = UserProfileTableController::actionLayout(&record, 9000000000LL, 5);
  ASSERT_EQ(layout.buttons.size(), 2u);
  EXPECT_EQ(layout.buttons[0].title, "Duel");
  EXPECT_TRUE(layout.buttons[0].enabled);
  // The unterminated title is cut to 255 characters, all inside the buffer.
  EXPECT_EQ(layout.buttons[1].title, std::string(255, 'x'));
  EXPECT_FALSE(layout.buttons[1].enabled);
  // For each button the title is asked for before the enabled test, and each callback runs once
  // per button.
  EXPECT_EQ(calls, (std::vector<std::string>{"title 0 256", "enabled 0 9000000000 5", "title 1 256", "enabled 1 9000000000 5"}));
}

}  // namespace
