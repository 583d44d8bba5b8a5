/*
 * Drives the paged friend and game list screens against a recording implementation of the friend
 * service, so each test can see exactly which page requests go out and can answer them by hand.
 * RecordingService logs every send in order and keeps a reply handler only for sends it accepts; a
 * test answers the newest accepted send through handlers.back(). The fixture installs a fresh
 * shared manager and a current user with id "1", so screens built for "1" slice the local friend
 * records, while screens built for another id page through the service. The tests look for a
 * screen's first page request only after show() has run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/renderer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/testing.h"
#include "platform/ui/ui_test_support.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/friends/PagedListControllers.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUserMe.h"

using namespace lumo;

namespace {

// Records what the screens send and lets the test answer.
class RecordingService : public FriendScreenService {
 public:
  // One recorded send. For friend_request_action, count holds the action code; for user_profile,
  // count and offset hold the game and friend counts asked for. about joins the text arguments
  // with a single space, as in "77 all".
  struct Sent {
    std::string what;
    int count = 0, offset = 0;
    std::string about;
  };
  std::vector<Sent> sent;
  std::vector<FriendReplyHandler> handlers;
  // Zero accepts a send and keeps its handler. Any other value is returned to the screen and the
  // handler is dropped, so the screen never hears back about that send.
  int32_t refuse = 0;  // what the sends answer
  // When false, the remove result reports failure and leaves both the user and the current user's
  // friend records untouched.
  bool removalWorks = true;
  // Handed out as the main view. The tests read its user-interaction flag to tell whether a
  // spinner is holding the window while a page is outstanding.
  std::shared_ptr<ui::View> view = ui::View::create(ui::Rect(0, 0, 320, 480));

  // Every send is logged, even a refused one, but only accepted sends leave a handler. That keeps
  // handlers.back() pointing at the latest accepted request.
  int32_t record(Sent s, FriendReplyHandler h) {
    sent.push_back(std::move(s));
    if (refuse == 0) handlers.push_back(std::move(h));
    return refuse;
  }
  int32_t requestFriendRequest(FriendReplyHandler h, const Text& uid, const Text& from) override {
    return record({"friend_request", 0, 0, uid.value_or("") + " " + from.value_or("")}, std::move(h));
  }
  int32_t requestFriendRequestAction(FriendReplyHandler h, const Text& uid, int32_t action) override {
    return record({"friend_request_action", action, 0, uid.value_or("")}, std::move(h));
  }
  int32_t requestUserProfile(FriendReplyHandler h, const Text& uid, int32_t g, int32_t f) override {
    return record({"user_profile", g, f, uid.value_or("")}, std::move(h));
  }
  int32_t requestFriendList(FriendReplyHandler h, const Text& uid, int32_t c, int32_t o, const Text& type) override {
    return record({"friend_list", c, o, uid.value_or("") + " " + type.value_or("")}, std::move(h));
  }
  int32_t requestUserGameList(FriendReplyHandler h, const Text& uid, int32_t c, int32_t o) override {
    return record({"user_game_list", c, o, uid.value_or("")}, std::move(h));
  }
  int32_t requestGameFriendList(FriendReplyHandler h, const Text& code, int32_t c, int32_t o) override {
    return record({"game_friend_list", c, o, code.value_or("")}, std::move(h));
  }
  // Only the remove outcome is modelled here; the request, accept, deny and cancel outcomes all
  // report failure.
  bool friendRequestResult_user(const std::shared_ptr<LumoResponse>&, const std::shared_ptr<LumoUser>&) override { return false; }
  bool friendRequestActionAcceptResult_user(const std::shared_ptr<LumoResponse>&, const std::shared_ptr<LumoUser>&) override { return false; }
  bool friendRequestActionDenyResult_user(const std::shared_ptr<LumoResponse>&, const std::shared_ptr<LumoUser>&) override { return false; }
  bool friendRequestActionCancelResult_user(const std::shared_ptr<LumoResponse>&, const std::shared_ptr<LumoUser>&) override { return false; }
  // A null reply counts as failure. On success the user drops to no relationship and leaves the
  // current user's friend records, so a later refresh of the list no longer finds them.
  bool friendRequestActionRemoveResult_user(const std::shared_ptr<LumoResponse>& reply, const std::shared_ptr<LumoUser>& user) override {
    if (!reply || !removalWorks) return false;
    user->setRelationship(kRelationshipNone);
    if (auto me = LumoUserMe::me()) me->removeFriend(user.get());  // as the main module does
    return true;
  }
  std::weak_ptr<LumoMainModule> mainModule() const override { return {}; }
  std::shared_ptr<ui::View> lumoMainView() const override { return view; }
};

// Builds count friends numbered from from, with ids 1000 + i and usernames "player" + i. For
// example, someUsers(0, 23) gives ids 1000 to 1022 in order.
std::vector<std::shared_ptr<LumoUser>> someUsers(int from, int count) {
  std::vector<std::shared_ptr<LumoUser>> out;
  for (int i = from; i < from + count; ++i) {
    auto u = LumoUser::userWithUniqueId(std::to_string(1000 + i));
    u->setUsername("player" + std::to_string(i));
    u->setRelationship(kRelationshipFriends);
    out.push_back(u);
  }
  return out;
}
// Games are numbered the same way, with codes 2000 + i; someGames(50, 1) yields the code 2050 that
// the game friend requests carry in about.
std::vector<std::shared_ptr<LumoGame>> someGames(int from, int count) {
  std::vector<std::shared_ptr<LumoGame>> out;
  for (int i = from; i < from + count; ++i) {
    auto g = LumoGame::game();
    g->setGameCode(std::to_string(2000 + i));
    g->setGameName("game" + std::to_string(i));
    out.push_back(g);
  }
  return out;
}

class PagedListTest : public UiTest {
 protected:
  // The current user gets id "1", so screens opened for "1" list its local records. The service
  // view joins the window so that its interaction flag reflects the spinner.
  void SetUp() override {
    UiTest::SetUp();
    LumoManager::setShared(LumoManager::initWithOrientation(0));
    me_ = LumoUserMe::me();
    me_->setUniqueId(std::string("1"));
    service_ = std::make_shared<RecordingService>();
    window().rootView()->addSubview(service_->view);
  }
  // Drops the shared manager installed in SetUp before the base fixture tears down.
  void TearDown() override {
    LumoManager::setShared(nullptr);
    UiTest::TearDown();
  }
  // Puts the screen up in a 320 x 480 frame and lays its rows out.
  void show(const std::shared_ptr<ui::TableViewController>& screen) {
    screen->view()->setFrame(ui::Rect(0, 0, 320, 480));
    screen->viewWillAppear(false);
    screen->tableView()->reloadData();
    screen->tableView()->layoutIfNeeded();
  }
  // Taps the last row (the "More..." row while the list is incomplete).
  void tapLastRow(ui::TableViewController& screen, int section = 0) {
    // rows - 1 is the More row only while the list is incomplete; on a complete list the same call
    // selects the last item instead.
    auto table = screen.tableView();
    const int rows = table->numberOfRowsInSection(section);
    screen.tableView_didSelectRowAtIndexPath(*table, ui::IndexPath{section, rows - 1});
  }
  // Builds a successful friend list reply carrying count users numbered from from, plus the two
  // totals. For type "all" the screen adds the totals, as 4 + 9 = 13 in PagesAskedOfTheService.
  static std::shared_ptr<LumoMainResponseFriendList> friendPage(int from, int count, int games, int others) {
    auto reply = std::make_shared<LumoMainResponseFriendList>();
    reply->succeeded(true);
    reply->setFriends(std::make_shared<LumoUserList>(someUsers(from, count)));
    reply->setAll_game_friends_count(games);
    reply->setAll_other_friends_count(others);
    return reply;
  }
  std::shared_ptr<LumoUserMe> me_;
  std::shared_ptr<RecordingService> service_;
  testing_support::TempDataDir data_;
};

// The user's own list is shown ten records at a time from the local friend records, with no
// service traffic at all.
TEST_F(PagedListTest, OwnFriendListIsSlicedWithoutRequests) {
  for (const auto& u : someUsers(0, 23)) me_->addFriend_hasPlayedCurrentGame(u, true);
  auto screen = MoreFriendsTableController::create("My Friends", "1", "all", service_, {});
  show(screen);
  // loaded and rows start with the first page and gain one entry per tap: 10, then 20, then all
  // 23. rows is one higher while the More row remains and equals 23 once nothing is left.
  std::vector<int> loaded{int(screen->friends().size())};
  std::vector<int> rows{screen->tableView()->numberOfRowsInSection(0)};
  for (int tap = 0; tap < 2; ++tap) {
    tapLastRow(*screen);
    loaded.push_back(int(screen->friends().size()));
    rows.push_back(screen->tableView()->numberOfRowsInSection(0));
  }
  EXPECT_EQ(loaded, (std::vector<int>{10, 20, 23}));
  EXPECT_EQ(rows, (std::vector<int>{11, 21, 23}));  // "More..." while incomplete
  EXPECT_TRUE(service_->sent.empty());
  EXPECT_TRUE(service_->view->isUserInteractionEnabled());  // no spinner
  // Only the user's own list gets an Edit button.
  EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), screen->editButtonItem());
}

TEST_F(PagedListTest, TheMoreRowIsAsDarkAsTheRowsAboveIt) {
  for (const auto& u : someUsers(0, 23)) me_->addFriend_hasPlayedCurrentGame(u, true);
  auto screen = MoreFriendsTableController::create("My Friends", "1", "all", service_, {});
  // The screen joins the window so that window().draw paints its cells.
  window().rootView()->addSubview(screen->view());
  show(screen);
  // Within the landscape window, scrolled to the end of the first page: its last friend and "More...".
  screen->view()->setFrame(ui::Rect(0, 0, 320, 300));
  auto table = screen->tableView();
  table->setContentOffset(table->maximumContentOffset());
  table->layoutIfNeeded();
  auto more = table->cellForRowAtIndexPath(ui::IndexPath{0, 10});
  auto last = table->cellForRowAtIndexPath(ui::IndexPath{0, 9});
  ASSERT_TRUE(more && last);
  // A software renderer cleared to opaque black, so any pixel a cell leaves unpainted would read
  // black instead of the row colour.
  auto renderer = engine::Renderer::createSoftware();
  ASSERT_TRUE(renderer);
  renderer->clear(engine::Color4B{0, 0, 0, 255});
  window().draw(*renderer);
  // Converts a point inside a cell to window coordinates, then flips y against the window height
  // of 320, because the renderer counts pixel rows from the opposite edge.
  auto pixel = [&](const ui::View& v, ui::Point local) {
    const ui::Point p = ui::testkit::framePointOf(v, local);
    return renderer->pixelAtPoint(ui::Point(p.x, 320 - p.y));
  };
  // The background expected under both the last friend row and the More row.
  const engine::Color4B dark{31, 31, 31, 255};
  EXPECT_EQ(pixel(*last, ui::Point(160, 2)), dark);
  // Beside its text and before its arrow, top to bottom.
  for (float y : {2.0f, 21.0f, 40.0f}) EXPECT_EQ(pixel(*more, ui::Point(250, y)), dark) << y;
}

// Each Step is what one request must ask for (count at offset) and how many items the test then
// delivers in its reply.
TEST_F(PagedListTest, PagesAskedOfTheService) {
  struct Step {
    int count, offset, delivered;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // a game list handed 3 of 25: 7 at 3, then tens
  {
    // Handed 3 of 25 games, the screen's first request only fills the page to ten: 7 at offset 3.
    auto screen = MoreGamesTableController::create("Bo's Games", "77", someGames(0, 3), 25, service_, {});
    show(screen);
    // 3 + 7 + 10 + 5 reaches the total of 25, so the third delivered page completes the list.
    const std::vector<Step> steps{{7, 3, 7}, {10, 10, 10}, {10, 20, 5}};
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(service_->sent.size(), i + 1);
      EXPECT_EQ(service_->sent[i].what, "user_game_list");
      EXPECT_EQ(service_->sent[i].count, steps[i].count);
      EXPECT_EQ(service_->sent[i].offset, steps[i].offset);
      EXPECT_FALSE(service_->view->isUserInteractionEnabled());  // the spinner holds the window
      auto reply = std::make_shared<LumoMainResponseUserGameList>();
      reply->succeeded(true);
      reply->setAll_games_count(25);
      reply->setGames(std::make_shared<LumoGameList>(someGames(100 + int(i) * 10, steps[i].delivered)));
      // Answering the latest handler ends the spinner. Tapping More then sends the next step,
      // except after the last one, where the list is already full.
      service_->handlers.back()(reply);
      EXPECT_TRUE(service_->view->isUserInteractionEnabled());
      if (i + 1 < steps.size()) tapLastRow(*screen);
    }
    EXPECT_EQ(screen->games().size(), 25u);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 25);  // complete: no "More..."
  }
  // game friends: 3 at 0, then up to the next ten; a short page is topped up to the next ten
  service_->sent.clear();
  {
    auto game = someGames(50, 1)[0];
    auto screen = GameFriendsTableController::create(game, service_, {});
    show(screen);
    // First 3 at 0, then 7 to reach ten. The 10 asked at offset 10 returns only 7, leaving 17
    // loaded, so the next request asks for just 3 to reach 20. The total of 40 keeps More shown
    // throughout.
    const std::vector<Step> steps{{3, 0, 3}, {7, 3, 7}, {10, 10, 7}, {3, 17, 3}};
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(service_->sent.size(), i + 1);
      EXPECT_EQ(service_->sent[i].what, "game_friend_list");
      EXPECT_EQ(service_->sent[i].about, "2050");
      EXPECT_EQ(service_->sent[i].count, steps[i].count);
      EXPECT_EQ(service_->sent[i].offset, steps[i].offset);
      auto reply = std::make_shared<LumoMainResponseGameFriendList>();
      reply->succeeded(true);
      reply->setAll_friends_count(40);
      reply->setFriends(std::make_shared<LumoUserList>(someUsers(100 + int(i) * 10, steps[i].delivered)));
      service_->handlers.back()(reply);
      // The More row of a game friend list is in section 1, below the game row. The tap after the
      // last step sends a fifth request that the loop never checks.
      tapLastRow(*screen, 1);
    }
  }
  // another user's friends of type "all": the total is both counts
  service_->sent.clear();
  {
    // Another user's list is paged from the service ten at a time, and about joins the uid and the
    // type.
    auto screen = MoreFriendsTableController::create("Bo's Friends", "77", "all", service_, {});
    show(screen);
    ASSERT_EQ(service_->sent.size(), 1u);
    EXPECT_EQ(service_->sent[0].about, "77 all");
    EXPECT_EQ(service_->sent[0].count, 10);
    service_->handlers.back()(friendPage(0, 10, 4, 9));
    EXPECT_EQ(screen->totalCount(), 13u);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 11);
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), nullptr);  // not mine: nothing to edit
    tapLastRow(*screen);
    // With a total of 13 and 10 loaded, the second page still asks for a full 10 at offset 10.
    EXPECT_EQ(service_->sent.back().offset, 10);
    EXPECT_EQ(service_->sent.back().count, 10);
    service_->handlers.back()(nullptr);  // a failed page keeps "More..." to ask again
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 11);
  }
}

TEST_F(PagedListTest, EmptyAndRefusedLists) {
  service_->refuse = -3;  // nobody logged in
  auto friends = MoreFriendsTableController::create("Bo's Friends", "77", "all", service_, {});
  show(friends);
  EXPECT_EQ(friends->tableView()->numberOfRowsInSection(0), 0);  // first page refused: empty
  // A refused first page leaves no spinner behind.
  EXPECT_TRUE(service_->view->isUserInteractionEnabled());
  auto game = someGames(60, 1)[0];
  auto gameFriends = GameFriendsTableController::create(game, service_, {});
  show(gameFriends);
  ASSERT_EQ(gameFriends->tableView()->numberOfRowsInSection(0), 1);  // the game row
  ASSERT_EQ(gameFriends->tableView()->numberOfRowsInSection(1), 1);  // "No friends are added to the list."
  auto row = gameFriends->tableView()->cellForRowAtIndexPath(ui::IndexPath{1, 0});
  ASSERT_TRUE(row);
  EXPECT_TRUE(ui::testkit::findViewWithText("No friends are added to the list.", row.get()));
  const size_t before = service_->sent.size();
  gameFriends->tableView_didSelectRowAtIndexPath(*gameFriends->tableView(), ui::IndexPath{1, 0});
  EXPECT_EQ(service_->sent.size(), before);  // tapping it does nothing

  service_->refuse = 0;
  auto empty = MoreFriendsTableController::create("Cy's Friends", "78", "all", service_, {});
  show(empty);
  // An accepted empty page whose two totals are both zero.
  service_->handlers.back()(friendPage(0, 0, 0, 0));
  EXPECT_EQ(empty->tableView()->numberOfRowsInSection(0), 0);  // total 0: no "More..."

  // a game list handed a full page or more asks for nothing at first
  auto full = MoreGamesTableController::create("Games", "77", someGames(0, 12), 30, service_, {});
  const size_t sentBefore = service_->sent.size();
  show(full);
  EXPECT_EQ(service_->sent.size(), sentBefore);
  EXPECT_EQ(full->tableView()->numberOfRowsInSection(0), 13);
  // firstGamePage gives what the first request adds to reach ten: 10 - 3 = 7, and 0 when 15 are
  // already held.
  EXPECT_EQ(FriendListPaging::firstGamePage(3), 7);
  EXPECT_EQ(FriendListPaging::firstGamePage(15), 0);
}

TEST_F(PagedListTest, TheManagersRefreshSeesTheListMoveAndEdit) {
  for (const auto& u : someUsers(0, 23)) me_->addFriend_hasPlayedCurrentGame(u, true);
  auto screen = MoreFriendsTableController::create("My Friends", "1", "all", service_, {});
  // The same screen seen through MoreFriendsScreen, the interface the manager calls when it
  // refreshes lists.
  std::shared_ptr<lumo::MoreFriendsScreen> seen = screen;  // what the manager refreshes
  EXPECT_FALSE(seen->isTableEditing());  // no view yet
  // The table state is read before and after the view is loaded; before loading, it reports no
  // editing.
  window().presentationLayer()->addSubview(screen->view());
  show(screen);
  EXPECT_FALSE(seen->isTableEditing() || seen->isTableDragging() || seen->isTableDecelerating());
  screen->setEditing_animated(true, false);
  EXPECT_TRUE(seen->isTableEditing());
  screen->setEditing_animated(false, false);
  // a friend the records lost goes from the list when the manager asks for a refresh
  me_->removeFriend(screen->friends()[0].get());
  // The refresh compares the list with the records: 23 minus the lost friend leaves 22.
  seen->refineFriendsList();
  EXPECT_EQ(screen->totalCount(), 22u);
}

TEST_F(PagedListTest, RemovalsInEditModeAreToppedUpOnDone) {
  for (const auto& u : someUsers(0, 23)) me_->addFriend_hasPlayedCurrentGame(u, true);
  auto screen = MoreFriendsTableController::create("My Friends", "1", "all", service_, {});
  window().presentationLayer()->addSubview(screen->view());
  show(screen);
  screen->setEditing_animated(true, false);
  EXPECT_EQ(screen->editButtonItem()->title(), "Done");
  auto more = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 10});
  auto first = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  ASSERT_TRUE(first);
  // Lets the edit-mode animation finish before the arrow's alpha is read.
  advance(0.3);
  EXPECT_EQ(first->rightArrow()->alpha(), 0);  // arrows hidden while editing
  // Friend rows can be removed; the More row at index 10 cannot.
  EXPECT_TRUE(screen->tableView_canEditRowAtIndexPath(*screen->tableView(), ui::IndexPath{0, 3}));
  EXPECT_FALSE(screen->tableView_canEditRowAtIndexPath(*screen->tableView(), ui::IndexPath{0, 10}));

  // Removes one row through its own remove button. count 4 is the action code carried by the
  // recorded friend_request_action for a removal, and the successful reply is what drops the row.
  auto removeRow = [&](int row) {
    auto cell = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, row}));
    ASSERT_TRUE(cell);
    screen->tableView()->showDeleteConfirmationForRowAtIndexPath(ui::IndexPath{0, row});
    advance(0.3);
    ASSERT_TRUE(ui::testkit::tap(cell->removeButton()));
    ASSERT_EQ(service_->sent.back().what, "friend_request_action");
    EXPECT_EQ(service_->sent.back().count, 4);
    auto ok = std::make_shared<LumoMainResponseFriendRequestAction>();
    ok->succeeded(true);
    service_->handlers.back()(ok);
    advance(0.5);
  };
  // The id is read before the removal, because afterwards row 1 holds someone else.
  const std::string second = *screen->friends()[1]->uniqueId();
  removeRow(1);
  EXPECT_EQ(service_->sent.back().about, second);
  // Row 4 of the shrunken list: of ids 1000, 1002, 1003, 1004 and 1005, it removes 1005.
  removeRow(4);
  // Ten minus two gives 8 friends and 9 rows with More. The removals stay counted until Done.
  EXPECT_EQ(screen->friends().size(), 8u);
  EXPECT_EQ(screen->numOfDeletedCell(), 2);
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 9);

  // the records now hold 21 friends; Done tops the list up with 2 from offset 8
  screen->setEditing_animated(false, false);
  EXPECT_EQ(screen->editButtonItem()->title(), "Edit");
  // Of the 21 records left (1000, 1002 to 1004, then 1006 onward), positions 8 and 9 are 1010 and
  // 1011. These are appended to restore a full page of 10.
  EXPECT_EQ(screen->friends().size(), 10u);
  EXPECT_EQ(screen->totalCount(), 21u);
  EXPECT_EQ(*screen->friends()[8]->uniqueId(), std::to_string(1000 + 10));  // records 8 and 9 of the 21 left
  advance(0.3);
  // Leaving edit mode brings the arrows back.
  EXPECT_EQ(first->rightArrow()->alpha(), 1);

  // an unsuccessful removal reloads the row, which stays
  screen->setEditing_animated(true, false);
  // The remove result now fails, so removing row 0 must leave the list at its former size.
  service_->removalWorks = false;
  const size_t count = screen->friends().size();
  removeRow(0);
  EXPECT_EQ(screen->friends().size(), count);
}

}  // namespace
