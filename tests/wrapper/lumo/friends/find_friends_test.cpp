/*
 * Exercises the find-friends screens against the fake service: the typed-text check, the menu that
 * opens each way of finding friends, the Orvane Lumo search, the e-mail invitation, and how the
 * focus and a handed-in address reach the text field. FindFriendsTest puts a navigation controller
 * with an empty root screen into the window, so a pushed screen makes a stack of two and a screen
 * opened from it a stack of three. Requests are checked by reading back what the fake recorded for
 * each request type. Row buttons are checked by the views a row shows once its fade has run on the
 * virtual clock.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/device/profile.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/friends/AddFriendTableController.h"
#include "wrapper/lumo/friends/FindFriendsScreens.h"
#include "wrapper/lumo/friends/InviteTableController.h"
#include "wrapper/lumo/friends/LumoMainFriendService.h"
#include "wrapper/lumo/friends/SearchLumoTableController.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/lumo/service_modules_kit.h"
#include "wrapper/utilities/widgets.h"

using namespace lumo;

namespace {

// Error-box text colors compared by the invitation test: red for a refusal or a standing message,
// white for a mail that was sent.
const ui::Color kRed{255, 0, 0, 255};
const ui::Color kWhite{255, 255, 255, 255};

class FindFriendsTest : public lumo_testing::ServiceModulesTest {
 protected:
  // The base fixture's set-up runs first, so the manager and the fake exist before the window is
  // reset and the navigation controller, with root_ at its bottom, is placed in it.
  void SetUp() override {
    ServiceModulesTest::SetUp();
    ui::Window::shared().reset();
    root_ = std::make_shared<ui::ViewController>();
    nav_ = ui::NavigationController::create(root_);
    ui::Window::shared().rootView()->addSubview(nav_->view());
  }
  // Screens go first, then the shared screen factory and the device profile go back to defaults,
  // so registrations or the tablet profile from one test don't reach the next; the base fixture's
  // tear-down runs last.
  void TearDown() override {
    nav_.reset();
    root_.reset();
    FriendScreenFactory::shared() = FriendScreenFactory{};
    device::DeviceProfile::setCurrent(device::DeviceProfile{});
    ui::Window::shared().reset();
    ServiceModulesTest::TearDown();
  }
  // Each call builds a new friend service over the shared manager; the aliasing shared_ptr
  // constructor shares ownership with LumoManager::shared() while pointing at mainModule(), so the
  // main module stays reachable as long as the manager handle lives.
  std::shared_ptr<LumoMainFriendService> service() {
    return LumoMainFriendService::create(std::shared_ptr<LumoMain>(LumoManager::shared(), mainModule()));
  }
  // Turns the main run loop in 1/60-second steps until done holds, with a limit of 10 seconds; the
  // result says whether done held.
  bool waitFor(const std::function<bool()>& done) { return foundation::RunLoop::main().runUntil(done, 10, 1.0 / 60); }
  // Moves the virtual clock forward and turns the run loop once, so timers and fades due by then
  // run; tests use 0.3 seconds to let a row's button fade finish.
  void advance(double seconds) {
    clocks_.advance(seconds);
    foundation::RunLoop::main().runOnce();
  }
  // Requests of the given type that the fake has recorded; tests read back() as the latest one.
  std::vector<lumofake::Request> sent(const std::string& type) { return fake_.service().requestsOfType(type); }
  // Pushes without animation so the stack changes at once, then calls view() so the screen loads
  // its views before the test reads its fields.
  template <class Screen>
  std::shared_ptr<Screen> open(std::shared_ptr<Screen> screen) {
    nav_->pushViewController_animated(screen, false);
    screen->view();
    return screen;
  }
  // The player "Grulk" logged in; the others as the fake knows them.
  void logInGrulk() {
    // The account must exist in the fake's world before the login; its address is the one the
    // own-account checks refuse.
    world().addAccount("Grulk", "grulk@road.test", "secret");
    logIn("Grulk", "secret");
  }
  // Reloads and lays out the table first so the screen answers from current data, then asks the
  // screen itself for the cell; the cast gives null when the row isn't a
  // LumoFriendMultiPurposeCell, which callers assert against.
  static std::shared_ptr<LumoFriendMultiPurposeCell> rowAt(UserFinderTableController& screen, int section, int row) {
    auto table = screen.tableView();
    table->reloadData();
    table->layoutIfNeeded();
    return std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(
        screen.tableView_cellForRowAtIndexPath(*table, ui::IndexPath{section, row}));
  }
  // The buttons (or the check mark's label) a row shows.
  static std::string shown(const LumoFriendMultiPurposeCell& c) {
    // A view counts only when it exists, isn't hidden and has alpha above zero, so a button that
    // is fading out counts until its alpha reaches zero; names are space-joined in the fixed order
    // below, e.g. "ACCEPT DENY".
    std::string out;
    auto add = [&](ui::View* v, const char* name) {
      if (v && !v->isHidden() && v->alpha() > 0) out += std::string(out.empty() ? "" : " ") + name;
    };
    add(c.addedLabel(), "ADDED");
    add(c.requestButton(), "REQUEST");
    add(c.acceptButton(), "ACCEPT");
    add(c.denyButton(), "DENY");
    add(c.cancelButton(), "CANCEL");
    return out;
  }
  static std::vector<std::string> names(const LumoSearchUsers& users) {
    std::vector<std::string> out;
    for (const auto& u : users.users()) out.push_back(u->username().value_or("<none>"));
    return out;
  }

  std::shared_ptr<ui::ViewController> root_;
  std::shared_ptr<ui::NavigationController> nav_;
};

// Each case pairs typed text and the e-mail-only flag with the message findTextProblem must give,
// or none. The length rule counts characters, not bytes, so the 9-byte, 3-character entry is still
// refused. The own-address check is exact, so a differently cased copy passes. In e-mail-only mode
// a name that passes the length rule is still refused as not an address.
TEST_F(FindFriendsTest, TypedTextChecks) {
  logInGrulk();
  struct Case {
    const char* typed;
    bool emailOnly;
    const char* problem;  // null: it may be sent
  } cases[] = {
      {"", false, "Enter more than 3 characters."},
      {"abc", false, "Enter more than 3 characters."},
      {"abcd", false, nullptr},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", false, "Enter more than 3 characters."},  // 3 characters, 9 bytes
      {"grulk@road.test", false, "'grulk@road.test' is your own account."},
      {"Grulk@Road.test", false, nullptr},  // the own address compares exactly
      {"bob by", false, "Enter a valid account name or email address."},
      {"bob by@x.com", false, "Enter a valid account name or email address."},
      {"bo.b_-1", false, nullptr},
      {"bob@x.com", false, nullptr},
      {"abc", true, "Enter more than 3 characters."},
      {"bobby", true, "Enter a valid email address."},
      {"grulk@road.test", true, "'grulk@road.test' is your own account."},
      {"bob@x.com", true, nullptr},
  };
  for (const auto& c : cases) {
    // Names the failing case in the test output.
    SCOPED_TRACE(testing::Message() << "'" << c.typed << "' e-mail only " << c.emailOnly);
    auto problem = findTextProblem(c.typed, c.emailOnly);
    if (c.problem) EXPECT_EQ(problem, std::optional<std::string>(c.problem));
    else EXPECT_EQ(problem, std::nullopt);
  }
}

TEST_F(FindFriendsTest, MenuRowsOpenTheirScreens) {
  logInGrulk();
  registerFindFriendsScreens();
  auto& factory = FriendScreenFactory::shared();
  ASSERT_TRUE(factory.findFriends && factory.invite);
  // stand-ins for the screens other libraries register, told apart by their titles
  auto standIn = [](const std::string& title) {
    return [title](std::shared_ptr<FriendScreenService> s, std::weak_ptr<ui::ViewController> r) {
      auto screen = std::make_shared<FriendBaseTableController>(std::move(s), std::move(r), ui::TableViewStyle::Plain);
      screen->setTitle(title);
      return screen;
    };
  };
  factory.addressBook = standIn("contacts");
  factory.searchFacebook = standIn("facebook");
  factory.searchTwitter = standIn("twitter");
  factory.searchGoogle = standIn("google");

  // The menu comes from the factory's findFriends entry, with root_ as the screen it returns to.
  auto menu = std::dynamic_pointer_cast<AddFriendTableController>(factory.findFriends(service(), root_));
  ASSERT_TRUE(menu);
  open(menu);
  EXPECT_EQ(menu->title(), "Find Friends");
  auto table = menu->tableView();
  ASSERT_EQ(table->numberOfRowsInSection(0), 6);
  struct Row {
    const char* icon;
    const char* text;
    std::function<bool(ui::ViewController&)> opened;
  } rows[] = {
      {"friend_searchLumoIcon.png", "Search Orvane Lumo",
       [](ui::ViewController& s) { return dynamic_cast<SearchLumoTableController*>(&s) != nullptr; }},
      {"friend_scanContactIcon.png", "Find iPhone Contacts", [](ui::ViewController& s) { return s.title() == "contacts"; }},
      {"friend_facebookIcon.png", "Facebook Friends", [](ui::ViewController& s) { return s.title() == "facebook"; }},
      {"friend_twitterIcon.png", "Twitter Friends", [](ui::ViewController& s) { return s.title() == "twitter"; }},
      {"friend_googleIcon.png", "Google Contacts", [](ui::ViewController& s) { return s.title() == "google"; }},
      {"friend_inviteIcon.png", "Invite Friends",
       [](ui::ViewController& s) { return dynamic_cast<InviteTableController*>(&s) != nullptr; }},
  };
  // Each row is tapped, checked and popped, so the next row starts from the same stack of root_
  // plus the menu, and the screen it opens makes three; the menu's back button reads Back for
  // whatever it opened.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(AddFriendTableController::rowIconName(i), rows[i].icon);
    EXPECT_EQ(AddFriendTableController::rowText(i), rows[i].text);
    menu->tableView_didSelectRowAtIndexPath(*table, ui::IndexPath{0, i});
    ASSERT_EQ(nav_->viewControllers().size(), 3u);
    EXPECT_TRUE(rows[i].opened(*nav_->topViewController()));
    EXPECT_EQ(menu->navigationItem()->backBarButtonItem()->title(), "Back");
    nav_->popViewControllerAnimated(false);
  }
  // on the tablet the contacts row names the tablet; a way nobody registered opens nothing
  device::DeviceProfile tablet;
  // With the tablet profile current the contacts row names the tablet; after addressBook is
  // cleared, tapping that row pushes nothing and the stack stays at two.
  tablet.model = "iPad";
  device::DeviceProfile::setCurrent(tablet);
  EXPECT_EQ(AddFriendTableController::rowText(1), "Find iPad Contacts");
  factory.addressBook = nullptr;
  menu->tableView_didSelectRowAtIndexPath(*table, ui::IndexPath{0, 1});
  EXPECT_EQ(nav_->viewControllers().size(), 2u);
}

// Walks the Orvane Lumo search through a too-short refusal, a search and its sorted result, a
// friend request from a row, opening a profile, and an empty result.
TEST_F(FindFriendsTest, ServiceSearchChecksSearchesAndAnswersRows) {
  world().addRoadSearchAccounts();
  world().addAccount("Ann", "ann@road.test", "secret");
  logInGrulk();
  auto search = open(SearchLumoTableController::create(service(), root_));
  EXPECT_EQ(search->title(), "Orvane Lumo");
  auto field = search->keywordField();
  ASSERT_TRUE(field);
  // The screen takes the focus when the navigation controller says it will show it, so the test
  // makes that call by hand.
  search->navigationController_willShowViewController_animated(*nav_, *search, false);
  EXPECT_TRUE(field->isFirstResponder());

  // "bob" is too short: its message, nothing sent, the text stays in the focused field
  field->setText("bob");
  // Three letters fail the more-than-3 rule: the message shows, the typed text and the focus stay,
  // the placeholder keeps its prompt, and no friend_search goes out.
  search->searchBarSearchButtonClicked(*field);
  EXPECT_EQ(search->errorBox()->text(), "Enter more than 3 characters.");
  EXPECT_EQ(field->text(), "bob");
  EXPECT_EQ(field->placeholder(), "Enter account name or email address");
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(sent("friend_search").empty());

  // one letter more is searched: the field shows what was searched and is emptied
  field->setText("bobb");
  // Four letters pass: before any reply the screen is working, the field is emptied and loses the
  // focus, and the searched text moves into the placeholder.
  search->searchBarSearchButtonClicked(*field);
  EXPECT_TRUE(search->isWorking());
  EXPECT_EQ(search->errorBox()->text(), "");
  EXPECT_EQ(field->placeholder(), "Search by 'bobb'");
  EXPECT_EQ(field->text(), "");
  EXPECT_FALSE(field->isFirstResponder());
  ASSERT_TRUE(waitFor([&] { return !search->isWorking(); }));
  // Exactly one friend_search went out, tagged requestfrom lumosearch and carrying the keyword.
  auto searches = sent("friend_search");
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0].field("requestfrom"), "lumosearch");
  EXPECT_EQ(searches[0].field("keyword"), "bobb");
  // by name, letter case ignored (a plain byte order would put "BOBBY_DRUMS" first)
  const std::vector<std::string> sorted{"Bobby", "bobby.k", "BOBBY_DRUMS"};
  // The screen and the main module hold the same sorted list; the error box stays empty and the
  // spinner is gone.
  EXPECT_EQ(names(*search->searchedUsers()), sorted);
  EXPECT_EQ(names(*mainModule()->searchedUsers()), sorted);
  EXPECT_EQ(search->tableView()->numberOfRowsInSection(0), 3);
  EXPECT_EQ(search->errorBox()->text(), "");
  EXPECT_FALSE(search->progressView()->currentView());

  // REQUEST on a row goes out with the search's source tag; the row then offers CANCEL
  auto row = rowAt(*search, 0, 1);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->nameLabel()->text(), "bobby.k");
  // Lets the row's first button set finish fading in before it is read.
  advance(0.3);
  EXPECT_EQ(shown(*row), "REQUEST");
  // The row's spinner shows until the reply sets the user's relationship to kRelationshipRequest;
  // the button set then becomes CANCEL once its fade ends.
  row->goRequest(*row->requestButton());
  EXPECT_TRUE(row->progressView() && !row->progressView()->isHidden());
  ASSERT_TRUE(waitFor([&] { return search->userAtRow(1)->relationship() == kRelationshipRequest; }));
  advance(0.3);
  EXPECT_EQ(shown(*row), "CANCEL");
  ASSERT_EQ(sent("friend_request").size(), 1u);
  // The request carries the search screen's source tag and names the row's user by unique id.
  EXPECT_EQ(sent("friend_request")[0].field("requestfrom"), "lumosearch");
  EXPECT_EQ(sent("friend_request")[0].field("opponentuid"), search->userAtRow(1)->uniqueId());

  // a row opens the user's profile
  std::shared_ptr<LumoUser> profiled;
  FriendScreenFactory::shared().profile = [&](const std::shared_ptr<LumoUser>& user, std::shared_ptr<FriendScreenService> s,
                                              std::weak_ptr<ui::ViewController> r) {
    profiled = user;
    return std::make_shared<FriendBaseTableController>(std::move(s), std::move(r), ui::TableViewStyle::Plain);
  };
  search->tableView_didSelectRowAtIndexPath(*search->tableView(), ui::IndexPath{0, 2});
  ASSERT_TRUE(profiled);
  EXPECT_EQ(profiled->username(), "BOBBY_DRUMS");
  nav_->popViewControllerAnimated(false);

  // nobody by that name: "No matches." and an empty table
  field->setText("zzzz");
  // goSearch is the same action as the search button; a keyword nobody matches gives "No matches."
  // and no rows, and still moves the text into the placeholder.
  search->goSearch();
  ASSERT_TRUE(waitFor([&] { return !search->isWorking(); }));
  EXPECT_EQ(search->errorBox()->text(), "No matches.");
  EXPECT_EQ(search->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_EQ(field->placeholder(), "Search by 'zzzz'");
  EXPECT_EQ(field->text(), "");
}

// With nobody logged in the main module refuses both requests, so each screen stops working at
// once with no spinner and no message, and after 0.2 seconds of run loop the fake has received
// nothing.
TEST_F(FindFriendsTest, SearchesThatCannotGoOutEndAtOnce) {
  // nobody logged in: the main module refuses both requests and the screens come back at once
  auto search = open(SearchLumoTableController::create(service(), root_));
  search->keywordField()->setText("bobby");
  search->goSearch();
  EXPECT_FALSE(search->isWorking());
  EXPECT_FALSE(search->progressView()->currentView());
  EXPECT_EQ(search->errorBox()->text(), "");
  auto invite = open(InviteTableController::create(service(), root_));
  invite->emailField()->setText("new@road.test");
  invite->goSearch();
  EXPECT_FALSE(invite->isWorking());
  EXPECT_FALSE(invite->progressView()->currentView());
  EXPECT_EQ(invite->errorBox()->text(), "");
  foundation::RunLoop::main().runFor(0.2);
  EXPECT_TRUE(fake_.service().requests().empty());
}

// Sets up one account per standing towards Grulk: Bo a friend, Cy asked by Grulk, Di asking Grulk,
// Ed a plain member, plus an address nobody has. Each address is first looked up with a
// friend_search tagged invite; only the unknown address then gets a friend_request_invite mail,
// while for a member the standing is told in red and the row shows the matching buttons.
TEST_F(FindFriendsTest, InvitationLooksTheAddressUpThenMailsOrTellsTheStanding) {
  logInGrulk();
  const std::string me = world().findLogin("Grulk")->uid;
  const std::string bo = world().addAccount("Bo", "bo@road.test", "secret").uid;
  const std::string cy = world().addAccount("Cy", "cy@road.test", "secret").uid;
  auto& di = world().addAccount("Di", "di@road.test", "secret");
  // Di's sent request names Grulk, so Grulk sees Di as asking.
  di.requestsSent.insert(me);
  world().addAccount("Ed", "ed@road.test", "secret");
  world().befriend(me, bo);
  // Grulk's own sent set holds Cy, so Cy counts as already asked.
  world().findUid(me)->requestsSent.insert(cy);

  struct Case {
    const char* address;
    const char* message;
    ui::Color color;
    const char* row;  // the buttons of the user's row; null: no row
  } cases[] = {
      {"new@road.test", "Email has been successfully sent.", kWhite, nullptr},
      {"bo@road.test", "'Bo' is already your friend.", kRed, "ADDED"},
      {"cy@road.test", "Already sent friend request.", kRed, "CANCEL"},
      {"di@road.test", "'Di' has sent you a friend request.", kRed, "ACCEPT DENY"},
      {"ed@road.test", "'Ed' is already a Orvane Lumo user.", kRed, "REQUEST"},
  };
  auto invite = open(InviteTableController::create(service(), root_));
  EXPECT_EQ(invite->title(), "Email Invitation");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // Counts taken before each case, so the checks below measure only what that case sent.
    const size_t searchesBefore = sent("friend_search").size(), invitesBefore = sent("friend_request_invite").size();
    invite->emailField()->setText(c.address);
    invite->goSearch();  // INVITE's action
    EXPECT_EQ(invite->emailField()->placeholder(), std::string("Search by '") + c.address + "'");
    EXPECT_EQ(invite->emailField()->text(), "");
    // Waits for both the work flag and the spinner to end, then for the expected message text.
    ASSERT_TRUE(waitFor([&] { return !invite->isWorking() && !invite->progressView()->currentView(); }));
    ASSERT_TRUE(waitFor([&] { return invite->errorBox()->text() == c.message; }));
    EXPECT_EQ(invite->errorBox()->textColor(), c.color);
    ASSERT_EQ(sent("friend_search").size(), searchesBefore + 1);
    EXPECT_EQ(sent("friend_search").back().field("requestfrom"), "invite");
    EXPECT_EQ(sent("friend_search").back().field("keyword"), c.address);
    // Without a member row the address was mailed: the placeholder switches to "Send to" and
    // section 1 stays empty.
    if (!c.row) {
      ASSERT_EQ(sent("friend_request_invite").size(), invitesBefore + 1);
      EXPECT_EQ(sent("friend_request_invite").back().field("email"), c.address);
      EXPECT_EQ(invite->emailField()->placeholder(), std::string("Send to ") + c.address);
      EXPECT_EQ(invite->tableView()->numberOfRowsInSection(1), 0);
      continue;
    }
    EXPECT_EQ(sent("friend_request_invite").size(), invitesBefore);  // a member gets no mail
    // A member's row sits in section 1 as its only row.
    ASSERT_EQ(invite->tableView()->numberOfRowsInSection(1), 1);
    auto row = rowAt(*invite, 1, 0);
    ASSERT_TRUE(row);
    advance(0.3);
    EXPECT_EQ(shown(*row), c.row);
  }

  // Ed's REQUEST goes out with the invitation's source tag
  auto row = rowAt(*invite, 1, 0);
  row->goRequest(*row->requestButton());
  ASSERT_TRUE(waitFor([&] { return invite->user()->relationship() == kRelationshipRequest; }));
  advance(0.3);
  EXPECT_EQ(shown(*row), "CANCEL");
  EXPECT_EQ(sent("friend_request").back().field("requestfrom"), "invite");

  // a check that fails sends nothing and keeps the typed text; the user row goes
  const size_t searches = sent("friend_search").size();
  for (const auto& [typed, message] : std::vector<std::pair<std::string, std::string>>{
           {"", "Enter more than 3 characters."},
           {"bobby", "Enter a valid email address."},
           {"grulk@road.test", "'grulk@road.test' is your own account."}}) {
    invite->emailField()->setText(typed);
    invite->goSearch();
    EXPECT_EQ(invite->errorBox()->text(), message);
    EXPECT_EQ(invite->errorBox()->textColor(), kRed);
    EXPECT_EQ(invite->emailField()->text(), typed);
    EXPECT_EQ(invite->emailField()->placeholder(), "Enter an email address");
    EXPECT_TRUE(invite->emailField()->isFirstResponder());
    EXPECT_EQ(invite->tableView()->numberOfRowsInSection(1), 0);
  }
  foundation::RunLoop::main().runFor(0.2);
  EXPECT_EQ(sent("friend_search").size(), searches);
  // the return key does nothing on an empty field
  invite->emailField()->setText("");
  // The return key handler answers false for an empty field.
  EXPECT_FALSE(invite->roundedRectTextFieldShouldReturn(*invite->emailField()));
}

// A delegate forwards willShow to the pushed screen before its view is in the window, as a tab's
// navigation controller does; each field must still end up focused without the test calling view()
// first.
TEST_F(FindFriendsTest, FieldTakesTheFocusOnceTheScreenIsShown) {
  // the tab's navigation controller tells the screen before its view is in the window
  struct Relay : ui::NavigationControllerDelegate {
    void navigationController_willShowViewController_animated(ui::NavigationController& n, ui::ViewController& v,
                                                              bool a) override {
      if (auto* d = dynamic_cast<ui::NavigationControllerDelegate*>(&v)) d->navigationController_willShowViewController_animated(n, v, a);
    }
  };
  auto relay = std::make_shared<Relay>();
  nav_->setDelegate(relay);
  auto search = SearchLumoTableController::create(service(), root_);
  nav_->pushViewController_animated(search, false);
  ASSERT_TRUE(search->keywordField());
  EXPECT_TRUE(search->keywordField()->isFirstResponder());
  auto invite = InviteTableController::create(service(), root_);
  nav_->pushViewController_animated(invite, false);
  EXPECT_TRUE(invite->emailField()->isFirstResponder());
}

TEST_F(FindFriendsTest, HandedInAddressIsPutInOnce) {
  logInGrulk();
  registerFindFriendsScreens();
  auto list = open(std::make_shared<FriendBaseTableController>(service(), root_, ui::TableViewStyle::Plain));
  // Pushes the invitation screen with a handed-in address; the field receives it when section 1's
  // header is built, and building that header again must not overwrite what was typed since.
  list->LoadInviteTableController("pal@road.test");
  auto invite = std::dynamic_pointer_cast<InviteTableController>(nav_->topViewController());
  ASSERT_TRUE(invite);
  invite->view();
  auto table = invite->tableView();
  table->layoutIfNeeded();
  invite->tableView_viewForHeaderInSection(*table, 1);
  EXPECT_EQ(invite->emailField()->text(), "pal@road.test");
  invite->emailField()->setText("other@road.test");
  invite->tableView_viewForHeaderInSection(*table, 1);
  EXPECT_EQ(invite->emailField()->text(), "other@road.test");
}

}  // namespace
