// The Friend tab against the fake service: the root screen's three states, its switch across a
// logout and a new login, the friends overview's rows while friends are removed, and the requests
// overview's answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/table_view.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/core/LumoCodes.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/friends/FriendNavigationController.h"
#include "wrapper/lumo/friends/FriendRootViewController.h"
#include "wrapper/lumo/friends/FriendsOverviewTableController.h"
#include "wrapper/lumo/friends/RequestsOverviewTableController.h"
#include "wrapper/lumo/friends/UserProfileTableController.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/service_modules_kit.h"
#include "wrapper/utilities/widgets.h"

using namespace lumo;

namespace {

class FriendTabTest : public lumo_testing::ServiceModulesTest {
 protected:
  // The base fixture is set up first so the services exist before anything else runs. The window
  // is reset so no view from an earlier test stays in it. Game "1024" is added here because the
  // removal test lists friends by whether that id is among their games.
  void SetUp() override {
    ServiceModulesTest::SetUp();
    ui::Window::shared().reset();
    UserProfileTableController::registerScreens();
    world().addGame({"1024", "Grulk Band"});
  }
  // This runs in the reverse order of SetUp. The view is removed only if it is already loaded,
  // because asking an unloaded controller for its view would load it. The screen factory's shared
  // instance is set back to a default one, so a later test never sees screens registered here.
  void TearDown() override {
    if (nav_ && nav_->isViewLoaded()) nav_->view()->removeFromSuperview();
    nav_.reset();
    FriendScreenFactory::shared() = FriendScreenFactory{};
    ui::Window::shared().reset();
    ServiceModulesTest::TearDown();
  }
  // The tab as the main window makes it, in the toolkit's window (its root screen loads).
  FriendNavigationController& tab() {
    // The tab is built once per test, on first use. A test that logs in before calling tab() or
    // root() therefore meets a tab whose view loads after the login has happened.
    if (!nav_) {
      nav_ = FriendNavigationController::create(mainModule());
      nav_->view()->setFrame(ui::Rect(0, 0, 320, 411));
      ui::Window::shared().rootView()->addSubview(nav_->view());
    }
    return *nav_;
  }
  // Going through tab() means the first call to root() also creates the tab and adds it to the
  // window.
  FriendRootViewController& root() { return *tab().rootViewController(); }
  // Runs the main run loop until done returns true or the loop's limit is reached, and returns
  // whether done held. Callers wrap it in ASSERT_TRUE so a timeout stops the test.
  bool waitFor(const std::function<bool()>& done) { return foundation::RunLoop::main().runUntil(done, 10, 1.0 / 60); }
  // Moves the test clocks forward and then runs one pass of the loop, so anything that came due at
  // the new time runs before the test reads views.
  void advance(double seconds) {
    clocks_.advance(seconds);
    foundation::RunLoop::main().runOnce();
  }
  // Returns every request of one type that the fake service has recorded. Tests take its size
  // before an action and expect one more after it.
  std::vector<lumofake::Request> sent(const std::string& type) { return fake_.service().requestsOfType(type); }
  // Logs in and waits for the manager's friend list.
  void logInWithFriends(const std::string& name, size_t friends) {
    // Waits for two things: the friend count reaching the target and a friend_list request having
    // been sent. A failed ASSERT inside this void helper returns only from the helper, not from
    // the test.
    logIn(name, "secret");
    ASSERT_TRUE(waitFor([&] { return LumoUserMe::me()->allFriends().size() == friends && !sent("friend_list").empty(); }));
  }
  void logOut() {
    // Counts logout requests before logging out, so the wait ends only when this logout's request
    // arrives and not an earlier one.
    const size_t before = countOf(LUMO_TYPE_LOGOUT);
    ASSERT_EQ(account()->logout(nullptr), 0);
    ASSERT_TRUE(waitForType(LUMO_TYPE_LOGOUT, before + 1));
  }
  // Taps the segment's own view, so the control's tap handling decides whether the value changes.
  // A disabled segment is therefore checked the same way a user would meet it.
  void tapSegment(int index) { ASSERT_TRUE(ui::testkit::tap(root().segmentedControl()->segmentViewAtIndex(index).get())); }

  // What the root screen shows: its view, the selected segment, whether the switch, Add and Edit
  // take taps, and the Login / Join button.
  std::string state() {
    // The view is tested in a fixed order: the not-connected view wins, then whichever overview is
    // shown, and anything else gives "other". Add counts as on only if it is the left item and
    // also enabled. A typical result is "friends, segment 0, switch on, add on, Edit on".
    auto& r = root();
    std::string view = "other";
    if (r.view() == r.notConnectedView()) view = "not connected";
    else if (r.shownOverview() == r.friendsOverviewController().get()) view = "friends";
    else if (r.shownOverview() == r.requestsOverviewController().get()) view = "requests";
    const auto& item = r.navigationItem();
    auto* login = r.notConnectedView() ? r.notConnectedView()->viewWithTag(FriendRootViewController::kLoginButtonTag) : nullptr;
    const auto& right = item->rightBarButtonItem();
    return view + ", segment " + std::to_string(r.segmentedControl()->selectedSegmentIndex()) +
           (r.segmentedControl()->isEnabledForSegmentAtIndex(0) && r.segmentedControl()->isEnabledForSegmentAtIndex(1)
                ? ", switch on"
                : ", switch off") +
           (item->leftBarButtonItem() == r.barButtonAdd() && r.barButtonAdd()->isEnabled() ? ", add on" : ", add off") +
           (right ? ", " + right->title() + (right->isEnabled() ? " on" : " off") : ", no right") +
           (view == "not connected" && login && !login->isHidden() ? ", login button" : "");
  }
  // A control counts as shown only if it exists, is not hidden and has an alpha above zero. Names
  // are always listed in the order REQUEST ACCEPT DENY CANCEL ADDED, joined by single spaces, for
  // example "ACCEPT DENY".
  static std::string buttons(const LumoFriendMultiPurposeCell& c) {
    std::string out;
    auto add = [&](ui::View* v, const char* name) {
      if (v && !v->isHidden() && v->alpha() > 0) out += std::string(out.empty() ? "" : " ") + name;
    };
    add(c.requestButton(), "REQUEST");
    add(c.acceptButton(), "ACCEPT");
    add(c.denyButton(), "DENY");
    add(c.cancelButton(), "CANCEL");
    add(c.addedLabel(), "ADDED");
    return out;
  }
  // Lays out the table first so the cell at that index exists. The result is null when there is no
  // cell there or the cell is of another class.
  std::shared_ptr<LumoFriendMultiPurposeCell> row(ui::TableViewController& screen, int section, int index) {
    screen.tableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(
        screen.tableView()->cellForRowAtIndexPath(ui::IndexPath{section, index}));
  }

  // Stays null until tab() is first called in a test.
  std::shared_ptr<FriendNavigationController> nav_;
};

TEST_F(FriendTabTest, LoggedOutTemporaryUserAndLoggedIn) {
  auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
  auto& tem = world().addAccount("guest77", "", "secret");
  // logged out: the not-connected view with Login / Join; the switch and Add do nothing
  EXPECT_EQ(state(), "not connected, segment -1, switch off, add off, no right, login button");
  EXPECT_TRUE(ui::testkit::findViewWithText("Login to see your friends list."));
  // The segment is both tapped and sent a value change by hand, so that even a change delivered
  // directly must leave the logged-out state as it was.
  ui::testkit::tap(root().segmentedControl()->segmentViewAtIndex(1).get());
  root().onSegmentValueChanged(*root().segmentedControl());
  EXPECT_EQ(state(), "not connected, segment -1, switch off, add off, no right, login button");
  // The attempted switch to Requests must not send any request.
  EXPECT_TRUE(sent("friend_request_list").empty());
  // the switch: twice the wider title plus 8, 30 high
  const ui::Font font{"HelveticaNeue", 14};
  const float widest = std::max(ui::textWidth("Friends", font), ui::textWidth("Requests", font));
  // Worked example: if "Requests" is the wider title at width w, the expected size is 2*(w+8) wide
  // and 30 high.
  EXPECT_EQ(root().segmentedControl()->frame().size, ui::Size(2 * (widest + 8), 30));

  // a temporary user: the text without the button, switch and Add still off
  auto* store = utilities::ApplicationSetting::processStore().get();
  // Storing the guest's uid and name under these keys is what makes the next login a temporary
  // user's. The uid is removed again below, so Bo's later login counts as a normal one.
  store->setAttribute_value(std::string("____lumoTempUserUniqueId"), tem.uid);
  store->setAttribute_value(std::string("____lumoTempUserUsername"), std::string("guest77"));
  logIn("guest77", "secret");
  // onLogin is called by hand, standing in for the notice the main window would pass on after a
  // login.
  tab().onLogin();
  EXPECT_EQ(state(), "not connected, segment -1, switch off, add off, no right");
  EXPECT_TRUE(ui::testkit::findViewWithText("Login to see your friends list."));
  logOut();
  tab().onLogout();
  EXPECT_EQ(state(), "not connected, segment -1, switch off, add off, no right, login button");
  store->removeAttribute(std::string("____lumoTempUserUniqueId"));

  // logged in: the friends table on Friends, Add and Edit on; a repeated login changes nothing
  logIn("Bo", "secret");
  tab().onLogin();
  EXPECT_EQ(state(), "friends, segment 0, switch on, add on, Edit on");
  // A second onLogin with the same user must leave the state exactly as it was.
  tab().onLogin();
  EXPECT_EQ(state(), "friends, segment 0, switch on, add on, Edit on");
  // Checks that the account's nickname is what the logged-in user reports as its username.
  EXPECT_EQ(bo.nickname, *LumoUserMe::me()->username());
}

TEST_F(FriendTabTest, ALoginBeforeTheViewLoadsIsAppliedOnItsFirstLoad) {
  world().addAccount("Bo", "bo@grulk.com", "secret");
  logIn("Bo", "secret");
  // The tab is created only by this state() call, after the login, so the state shows the login
  // being applied on the view's first load.
  EXPECT_EQ(state(), "friends, segment 0, switch on, add on, Edit on");
  EXPECT_TRUE(root().isLoggedin());
}

TEST_F(FriendTabTest, ANewLoginAfterALogoutOnRequestsShowsFriendsUnderFriends) {
  world().addAccount("Bo", "bo@grulk.com", "secret");
  logIn("Bo", "secret");
  tab();
  tapSegment(1);
  EXPECT_EQ(state(), "requests, segment 1, switch on, add on, no right");
  ASSERT_TRUE(waitFor([&] { return !sent("friend_request_list").empty(); }));
  // no requests either way: the two hints
  auto& requests = *root().requestsOverviewController();
  // Waits for the progress view to go away before looking for the empty-list hints, which are
  // checked only once loading has finished.
  ASSERT_TRUE(waitFor([&] { return !requests.progressView()->currentView(); }));
  EXPECT_TRUE(ui::testkit::findViewWithText(
      "There are no requests for you. Tap on the button on the top of the page to add friends."));
  EXPECT_TRUE(ui::testkit::findViewWithText("You have no requests."));

  logOut();
  tab().onLogout();
  // The segment index stays 1 while logged out, yet the new login below must show segment 0.
  EXPECT_EQ(state(), "not connected, segment 1, switch off, add off, Edit off, login button");
  logIn("Bo", "secret");
  tab().onLogin();
  EXPECT_EQ(state(), "friends, segment 0, switch on, add on, Edit on");
  // the main window's Friend button re-selects the segment; Requests stays Requests
  root().initStateOfSegment();
  EXPECT_EQ(state(), "friends, segment 0, switch on, add on, Edit on");
  tapSegment(1);
  root().initStateOfSegment();
  EXPECT_EQ(state(), "requests, segment 1, switch on, add on, no right");
}

TEST_F(FriendTabTest, RowsOfAFriendsSectionUnderRemovals) {
  // friends, removals -> rows; each removal takes exactly one row away
  const struct {
    int friends, removed, rows;
  } cases[] = {{0, 0, 1}, {1, 0, 1}, {3, 0, 3}, {4, 0, 4}, {6, 0, 4}, {5, 1, 3}, {4, 2, 2}, {0, 1, 0}, {3, 3, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(FriendsOverviewTableController::rowsOfSection(c.friends, c.removed), c.rows) << c.friends << " " << c.removed;
  // For every n and d in range, rows(n, d) minus rows(n-1, d+1) must equal 1. For example rows(4,
  // 0) is 4 and rows(3, 1) is 3.
  for (int n = 1; n <= 8; ++n)
    for (int d = 0; n + d <= 8 && d < 3; ++d)
      EXPECT_EQ(FriendsOverviewTableController::rowsOfSection(n, d) - FriendsOverviewTableController::rowsOfSection(n - 1, d + 1), 1)
          << n << " " << d;
}

TEST_F(FriendTabTest, RemovingFriendsInEditingModeKeepsTheTableConsistent) {
  auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
  const std::string boUid = bo.uid;
  for (int i = 0; i < 8; ++i) {
    auto& f = world().addAccount("F" + std::to_string(i), "f" + std::to_string(i) + "@grulk.com", "secret");
    if (i < 6) f.games.push_back("1024");  // six play this game, two do not
    world().befriend(boUid, f.uid);
  }
  // Clearing Bo's pending updates means the fake sends no list changes on its own, so only the
  // test's actions change the lists.
  world().findUid(boUid)->updates.clear();  // the lists change below only when the test says
  logInWithFriends("Bo", 8);
  auto& friends = *root().friendsOverviewController();
  auto table = friends.tableView();
  table->reloadData();
  // The six friends with game "1024" show as four rows in section 0, the last being "More...". The
  // two other friends fill section 1.
  EXPECT_EQ(table->numberOfRowsInSection(0), 4);
  EXPECT_EQ(table->numberOfRowsInSection(1), 2);
  EXPECT_FALSE(friends.tableView_canEditRowAtIndexPath(*table, ui::IndexPath{0, 3}));  // "More..."
  EXPECT_TRUE(friends.tableView_canEditRowAtIndexPath(*table, ui::IndexPath{0, 2}));

  // Editing turns off the switch and Add, and changes the right button to Done.
  root().navigationItem()->rightBarButtonItem()->trigger();  // Edit
  ASSERT_TRUE(friends.isEditing());
  EXPECT_EQ(state(), "friends, segment 0, switch off, add off, Done on");
  // Each pass removes the top row. It waits until the overview counts that removal, then expects 4
  // - removal rows with "More..." at index 3 - removal.
  for (int removal = 1; removal <= 2; ++removal) {
    auto first = row(friends, 0, 0);
    ASSERT_TRUE(first);
    EXPECT_NO_THROW({
      first->goRemove(*first->removeButton());
      ASSERT_TRUE(waitFor([&] { return friends.removedFromSection(0) == removal; }));
    });
    EXPECT_EQ(sent("friend_request_action").back().field("action"), "remove");
    EXPECT_EQ(table->numberOfRowsInSection(0), 4 - removal);
    // the "More..." row moved up with the removals and still cannot be edited
    EXPECT_FALSE(friends.tableView_canEditRowAtIndexPath(*table, ui::IndexPath{0, 3 - removal}));
  }
  // Six friends had the game and two were removed, which leaves 4.
  EXPECT_EQ(LumoUserMe::me()->friendsWithCurrentGame().size(), 4u);
  EXPECT_EQ(table->numberOfRowsInSection(1), 2);
  // The other section's list grows while a removal is out (the manager's update): the table is
  // read anew instead of failing its update check.
  auto third = row(friends, 0, 0);
  third->goRemove(*third->removeButton());
  auto newcomer = LumoUser::userWithUniqueId(std::string("99"));
  newcomer->setUsername("Newcomer");
  // The newcomer is added as a friend without the current game, so the new friend goes to section
  // 1 while the third removal is still waiting on its request.
  LumoUserMe::me()->addFriend_hasPlayedCurrentGame(newcomer, false);
  EXPECT_NO_THROW(ASSERT_TRUE(waitFor([&] { return sent("friend_request_action").size() == 3 && !friends.progressView()->currentView(); })));
  EXPECT_EQ(LumoUserMe::me()->friendsWithCurrentGame().size(), 3u);
  // Section 0 now shows 2 rows: the one friend still listed and the "More..." row.
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);  // one friend and "More..." until Done
  EXPECT_EQ(table->numberOfRowsInSection(1), 3);

  root().navigationItem()->rightBarButtonItem()->trigger();  // Done
  EXPECT_FALSE(friends.isEditing());
  EXPECT_EQ(friends.removedFromSection(0), 0);
  // Done sets the removal count back to zero. The three friends left give rowsOfSection(3, 0),
  // which is 3 rows.
  EXPECT_EQ(table->numberOfRowsInSection(0), 3);
  EXPECT_EQ(state(), "friends, segment 0, switch on, add on, Edit on");
}

TEST_F(FriendTabTest, RequestsAreAnsweredAndTheRowsFollow) {
  auto& bo = world().addAccount("Bo", "bo@grulk.com", "secret");
  const std::string boUid = bo.uid;
  std::vector<std::string> uids;
  for (const char* name : {"Cy", "Di", "Ed"})
    uids.push_back(world().addAccount(name, std::string(name) + "@grulk.com", "secret").uid);
  // Cy and Di each send Bo a request, and Bo sends one to Ed. The overview lists received requests
  // in section 0 (friendRequested) and sent ones in section 1 (friendRequest).
  world().findUid(uids[0])->requestsSent.insert(boUid);
  world().findUid(uids[1])->requestsSent.insert(boUid);
  world().findUid(boUid)->requestsSent.insert(uids[2]);
  logIn("Bo", "secret");
  tapSegment(1);
  auto& requests = *root().requestsOverviewController();
  ASSERT_TRUE(waitFor([&] { return requests.friendRequested().size() == 2 && requests.friendRequest().size() == 1; }));
  auto table = requests.tableView();
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
  EXPECT_EQ(table->numberOfRowsInSection(1), 1);

  // received: ACCEPT and DENY; sent: CANCEL. Each answer keeps the row and shows the new buttons.
  const struct {
    int section, index;
    const char* before;
    void (LumoFriendMultiPurposeCell::*tap)(ui::Control&);
    utilities::ImageButton* (LumoFriendMultiPurposeCell::*button)() const;
    const char *action, *after;
    int relationship;
  } cases[] = {
      {0, 0, "ACCEPT DENY", &LumoFriendMultiPurposeCell::goAccept, &LumoFriendMultiPurposeCell::acceptButton, "accept",
       "ADDED", kRelationshipFriends},
      {0, 1, "ACCEPT DENY", &LumoFriendMultiPurposeCell::goDeny, &LumoFriendMultiPurposeCell::denyButton, "deny", "REQUEST",
       kRelationshipNone},
      {1, 0, "CANCEL", &LumoFriendMultiPurposeCell::goCancel, &LumoFriendMultiPurposeCell::cancelButton, "cancel",
       "REQUEST", kRelationshipNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    auto cell = row(requests, c.section, c.index);
    ASSERT_TRUE(cell);
    // Advancing the clocks first lets timed changes to the buttons settle before they are read.
    advance(0.3);
    EXPECT_EQ(buttons(*cell), c.before);
    // The user is taken from the list before the tap, so the wait below checks the relationship on
    // the same object the row shows.
    auto user = (c.section == 0 ? requests.friendRequested() : requests.friendRequest())[size_t(c.index)];
    const size_t before = sent("friend_request_action").size();
    ((*cell).*c.tap)(*((*cell).*c.button)());
    ASSERT_TRUE(waitFor([&] { return user->relationship() == c.relationship && !cell->progressView()->currentView(); }));
    ASSERT_EQ(sent("friend_request_action").size(), before + 1);
    EXPECT_EQ(sent("friend_request_action").back().field("action"), c.action);
    EXPECT_EQ(sent("friend_request_action").back().field("opponentuid"), user->uniqueId());
    advance(0.3);
    EXPECT_EQ(buttons(*cell), c.after);
    // An answer never removes a row: each section keeps its count of 2 or 1.
    EXPECT_EQ(table->numberOfRowsInSection(c.section), c.section == 0 ? 2 : 1);
  }
  // the denied user can be asked from its row: the source tag of the overview
  auto denied = row(requests, 0, 1);
  denied->goRequest(*denied->requestButton());
  ASSERT_TRUE(waitFor([&] { return !sent("friend_request").empty() && !denied->progressView()->currentView(); }));
  EXPECT_EQ(sent("friend_request").back().field("requestfrom"), "lumorelationship");
  advance(0.3);
  EXPECT_EQ(buttons(*denied), "CANCEL");
  // at logout both lists are emptied
  tab().onLogout();
  EXPECT_TRUE(requests.friendRequest().empty());
  EXPECT_TRUE(requests.friendRequested().empty());
}

}  // namespace

TEST_F(FriendTabTest, RequestsAskedForFromAboveTheRootAreFetchedOnTheRequestsSegment) {
  world().addAccount("Bo", "bo@grulk.com", "secret");
  logIn("Bo", "secret");
  tab();
  // A plain screen is pushed above the root, so the root is not the top screen when the requests
  // are asked for.
  tab().pushViewController_animated(std::make_shared<ui::ViewController>(), false);
  ASSERT_NE(tab().topViewController().get(), &root());
  // What the manager's "show the requests" does once its delay has passed.
  root().reRequestFriendRequests();
  // Asking again for the requests brings the root back to the top and selects the Requests
  // segment.
  EXPECT_EQ(tab().topViewController().get(), &root());
  EXPECT_EQ(state(), "requests, segment 1, switch on, add on, no right");
  ASSERT_TRUE(waitFor([&] { return !sent("friend_request_list").empty(); }));
  // Logged out, the switch is off and nothing is asked.
  const size_t asked = sent("friend_request_list").size();
  logOut();
  tab().onLogout();
  root().reRequestFriendRequests();
  // The loop runs for a short while to give any request time to go out. The count must stay the
  // same, because nothing is asked while logged out.
  foundation::RunLoop::main().runFor(0.2);
  EXPECT_EQ(sent("friend_request_list").size(), asked);
}
