// The address-book scan against the fake service: a folder of vCard files read only after the
// player agreed, one search, the contact-name cache rewritten and uploaded.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/text.h"
#include "platform/foundation/write_batch.h"
#include "platform/services/address_book.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "support/social_servers.h"
#include "wrapper/lumo/core/LumoCodes.h"
#include "wrapper/lumo/friends/LumoFriendMultiPurposeCell.h"
#include "wrapper/lumo/friends/LumoMainFriendService.h"
#include "wrapper/lumo/friends/ScanContactsTableController.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/lumo/service_modules_kit.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/widgets.h"

using namespace lumo;

namespace {

// The contact folder that the ContactsFolder setting points at in SetUp.
const std::filesystem::path kBook = std::filesystem::path(GRULK_FIXTURES_DIR) / "contacts-scan";

class ScanContactsTest : public lumo_testing::ServiceModulesTest {
 protected:
  void SetUp() override {
    ServiceModulesTest::SetUp();
    ui::Window::shared().reset();
    // Access is reset so that each test starts before any consent answer has been given.
    services::FolderAddressBook::resetAccessForTests();
    testing_support::mergeSettings({{"ContactsFolder", foundation::Value(kBook.string())}});
    root_ = std::make_shared<ui::ViewController>();
    nav_ = ui::NavigationController::create(root_);
    ui::Window::shared().rootView()->addSubview(nav_->view());
    // Cy, Di and Nemo are the accounts the folder's contacts match; Bo is the player who logs in.
    bo_ = world().addAccount("Bo", "bo@grulk.com", "secret").uid;
    cy_ = world().addAccount("Cy", "ann@example.com", "pw").uid;
    di_ = world().addAccount("Di", "bob@example.com", "pw").uid;
    nemo_ = world().addAccount("Nemo", "nameless@example.com", "pw").uid;
    logIn("Bo", "secret");
    // The login asks for the stored cache (there is none); let that settle first.
    ASSERT_TRUE(waitFor([&] { return !sent("download_data").empty(); }));
    advance(0.5);
    // Invitations are recorded by address instead of opening the invite screen. An empty address
    // means none was offered.
    FriendScreenFactory::shared().invite = [this](const std::string& email, std::shared_ptr<FriendScreenService>,
                                                  std::weak_ptr<ui::ViewController>) {
      invited_.push_back(email);
      return std::make_shared<ui::ViewController>();
    };
  }
  // The overrides are undone, and the main loop runs briefly so work queued by the last screen
  // settles before the service modules are torn down.
  void TearDown() override {
    FriendScreenFactory::shared() = FriendScreenFactory{};
    ScanContactsTableController::setAddressBookMaker(nullptr);
    services::FolderAddressBook::resetAccessForTests();
    nav_.reset();
    root_.reset();
    ui::Window::shared().reset();
    foundation::RunLoop::main().runFor(0.2);
    ServiceModulesTest::TearDown();
  }
  bool waitFor(const std::function<bool()>& done, double seconds = 10) {
    return foundation::RunLoop::main().runUntil(done, seconds, 1.0 / 60);
  }
  void advance(double seconds) { foundation::RunLoop::main().runFor(seconds); }
  std::vector<lumofake::Request> sent(const std::string& type) { return fake_.service().requestsOfType(type); }
  // The aliasing shared_ptr keeps the shared manager alive while the service points at the main
  // module. Loading the view starts the scan, which first puts up the consent alert.
  std::shared_ptr<ScanContactsTableController> openScreen() {
    auto screen = ScanContactsTableController::create(
        LumoMainFriendService::create(std::shared_ptr<LumoMain>(LumoManager::shared(), mainModule())), root_);
    nav_->pushViewController_animated(screen, false);
    screen->view();
    return screen;
  }
  // Opens the screen, answers the consent alert with `button` and waits until the screen is idle.
  std::shared_ptr<ScanContactsTableController> scan(const std::string& button) {
    auto screen = openScreen();
    EXPECT_TRUE(ui::testkit::answerAlert(button));
    EXPECT_TRUE(waitFor([&] { return !screen->isWorking(); }));
    return screen;
  }
  // The manager's contact-name cache, whose keys are "uid_" followed by an account id.
  const std::shared_ptr<utilities::AdditionalInformation>& cache() { return manager().contactsFriendCache(); }
  // Waits until one more logout than before has been seen.
  void logOut() {
    const size_t before = countOf(LUMO_TYPE_LOGOUT);
    ASSERT_EQ(account()->logout(nullptr), 0);
    ASSERT_TRUE(waitForType(LUMO_TYPE_LOGOUT, before + 1));
  }
  static std::vector<std::string> names(const LumoSearchUsers& users) {
    std::vector<std::string> out;
    for (const auto& u : users.users()) out.push_back(u->username().value_or("<none>"));
    return out;
  }
  // Reloads, then asks the data source directly for the cell, so a row is reached whether or not
  // it is on screen.
  static std::shared_ptr<LumoFriendMultiPurposeCell> rowAt(ScanContactsTableController& screen, int section, int row) {
    auto table = screen.tableView();
    table->reloadData();
    return std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(
        screen.tableView_cellForRowAtIndexPath(*table, ui::IndexPath{section, row}));
  }
  static int sections(ScanContactsTableController& screen) {
    return screen.numberOfSectionsInTableView(*screen.tableView());
  }

  std::shared_ptr<ui::ViewController> root_;
  std::shared_ptr<ui::NavigationController> nav_;
  std::string bo_, cy_, di_, nemo_;
  std::vector<std::string> invited_;
};

TEST(ScanContactsAddresses, OnlyValidAddressesThatCannotBreakTheListsAreUsed) {
  const struct {
    const char* address;
    bool usable;
  } cases[] = {
      {"ann@example.com", true},       {"first.last@mail.example.org", true},
      {"bob|eve@example.com", false},  // "|" would split the keyword
      {"a,b@example.com", false},      // "," and blanks would split the row's list
      {"\"a b\"@example.com", false},  {"carl at home", false},
      {"nobody", false},               {"x@localhost", false},
      {"", false},
  };
  // Each address is checked on its own; the comment printed with a failure names it.
  for (const auto& c : cases)
    EXPECT_EQ(ScanContactsTableController::isUsableAddress(c.address), c.usable) << c.address;
}

TEST_F(ScanContactsTest, AfterConsentTheBookIsSearchedByFirstAddressesAndTheCacheRewrittenAndUploaded) {
  // An entry from before this scan. The expected contents below lack it, because the scan rewrites
  // the cache as a whole.
  ASSERT_TRUE(cache()->setAttribute_value("uid_999", "From an older scan"));
  auto screen = openScreen();
  // Nothing is read or sent while the player has not answered.
  EXPECT_TRUE(ui::Window::shared().hasModalView());
  advance(0.5);
  EXPECT_TRUE(sent("friend_search").empty());
  EXPECT_EQ(sections(*screen), 0);
  EXPECT_EQ(screen->allUsers()->count(), 0u);
  ASSERT_TRUE(ui::testkit::answerAlert(services::FolderAddressBook::kAllowTitle));
  // Waits for the screen to go idle and for the upload that follows the search.
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking() && !sent("upload_data").empty(); }));

  // By last name; Carl has no usable address, Zoe shares Ann's and is asked for once.
  const auto searches = sent("friend_search");
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0].field("requestfrom"), std::optional<std::string>("addressbook"));
  // One keyword covers every person: the first usable address of each, joined by "|". An address
  // two people share is sent once.
  EXPECT_EQ(searches[0].field("keyword"),
            std::optional<std::string>(
                "bob@example.com|d1@example.com|eve@example.com|ann@example.com|nameless@example.com"));

  // Matched accounts show their username with the contact's name in parentheses; a contact without
  // a name adds none, as for Nemo.
  EXPECT_EQ(names(*screen->searchedUsers()), (std::vector<std::string>{"Cy (Ann Lee)", "Di (Bob Baker)", "Nemo"}));
  EXPECT_EQ(names(*screen->allUsers()), (std::vector<std::string>{"Carl", "Dora Diaz", "Eve Evans", "Zoe Lee"}));
  // Dora's row lists all her addresses, joined by commas, though only the first was searched.
  EXPECT_EQ(screen->allUsers()->userAtIndex(1)->comment(),
            std::optional<std::string>("d1@example.com, d2@example.com, d3@example.com, d4@example.com"));
  EXPECT_EQ(sections(*screen), 2);

  // The cache holds only this scan's members, in a sealed file that is the owner's alone.
  const std::map<std::string, std::string> expected{
      {"uid_" + cy_, "Ann Lee"}, {"uid_" + di_, "Bob Baker"}, {"uid_" + nemo_, ""}};
  // Values are the contacts' names, empty for the contact that has none.
  EXPECT_EQ(cache()->contents(), expected);
  // the file is written by the writer thread: on a busy machine it may not have landed yet
  foundation::WriteBatch::shared().flush();
  struct stat st {};
  ASSERT_EQ(::stat(cache()->filePath().c_str(), &st), 0);
  // Only the owner may read or write the cache file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A fresh instance opened with Bo's id as its key reads the same entries, so the file is sealed
  // under the player's id.
  auto reread = utilities::AdditionalInformation::create(std::string("contactsfriendcache.conf"));
  reread->setKeyForKey(bo_);
  ASSERT_TRUE(reread->load());
  EXPECT_EQ(reread->contents(), expected);

  // The service got the same sealed store under the data id.
  const auto uploads = sent("upload_data");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].field("dataid"), std::optional<std::string>("addressbookData"));
  auto stored = world().stored().find({bo_, "addressbookData"});
  ASSERT_NE(stored, world().stored().end());
  auto fromService = utilities::AdditionalInformation::create(std::string("blob.conf"));
  fromService->setKeyForKey(bo_);
  // The stored copy is base64 text; decoded and parsed under the same key, it gives the same
  // entries.
  ASSERT_TRUE(fromService->parse(foundation::base64Decoded(stored->second).value_or("")));
  EXPECT_EQ(fromService->contents(), expected);

  // A member's REQUEST goes out with the screen's source tag.
  auto nemoRow = rowAt(*screen, 0, 2);
  ASSERT_TRUE(nemoRow);
  // Row 2 of section 0 is Nemo, the third matched account.
  screen->goRequest_tableCell(2, *nemoRow);
  ASSERT_TRUE(waitFor([&] { return !sent("friend_request").empty(); }));
  EXPECT_EQ(sent("friend_request")[0].field("requestfrom"), std::optional<std::string>("addressbook"));
  EXPECT_EQ(sent("friend_request")[0].field("opponentuid"), std::optional<std::string>(nemo_));
}

TEST_F(ScanContactsTest, ThePlayerWhoLogsInNextSeesNoneOfTheLastPlayersContactNames) {
  scan(services::FolderAddressBook::kAllowTitle);
  ASSERT_TRUE(waitFor([&] { return !sent("upload_data").empty(); }));
  auto cy = LumoUser::userWithUniqueId(cy_);
  cy->setUsername(std::string("Cy"));
  // While Bo is logged in, the cache adds Ann Lee to Cy's row.
  EXPECT_EQ(LumoFriendMultiPurposeCell::refinedUsername(*cy), "Cy (Ann Lee)");

  logOut();
  // Logout empties the loaded cache, so the name leaves the row at once.
  EXPECT_TRUE(cache()->contents().empty());
  EXPECT_EQ(LumoFriendMultiPurposeCell::refinedUsername(*cy), "Cy");
  // Di has no copy on the service: the rows stay bare after the download was answered too.
  logIn("Di", "pw");
  EXPECT_EQ(LumoFriendMultiPurposeCell::refinedUsername(*cy), "Cy");
  // The second download_data is Di's login; the first came from Bo's login in SetUp.
  ASSERT_TRUE(waitFor([&] { return sent("download_data").size() == 2; }));
  advance(0.5);
  EXPECT_TRUE(cache()->contents().empty());
  EXPECT_EQ(LumoFriendMultiPurposeCell::refinedUsername(*cy), "Cy");

  // Bo's names were not lost: the file is still Bo's when Bo comes back.
  logOut();
  logIn("Bo", "secret");
  // Bo's login reloads the file under Bo's key, and the name returns.
  EXPECT_EQ(LumoFriendMultiPurposeCell::refinedUsername(*cy), "Cy (Ann Lee)");
}

TEST_F(ScanContactsTest, ACacheSealedUnderAnotherKeyIsReplacedOnceTheLoginSetsTheKey) {
  // The run starts with a cache another key sealed: it cannot be opened before the login.
  logOut();
  {
    auto other = utilities::AdditionalInformation::create(std::string("contactsfriendcache.conf"));
    other->setKeyForKey(std::string("someone else"));
    ASSERT_TRUE(other->setAttribute_value("uid_1", "Not Bo's"));
  }
  // With no key the cache cannot open the foreign file, and it turns read-only instead.
  cache()->setKeyForKey(std::nullopt);
  EXPECT_FALSE(cache()->load());
  EXPECT_TRUE(cache()->isReadOnly());

  logIn("Bo", "secret");
  // The login's key makes the cache writable, with no entries because the old file stays unread.
  EXPECT_FALSE(cache()->isReadOnly());
  EXPECT_TRUE(cache()->contents().empty());
  scan(services::FolderAddressBook::kAllowTitle);
  ASSERT_TRUE(waitFor([&] { return !sent("upload_data").empty(); }));
  const std::map<std::string, std::string> expected{
      {"uid_" + cy_, "Ann Lee"}, {"uid_" + di_, "Bob Baker"}, {"uid_" + nemo_, ""}};
  EXPECT_EQ(cache()->contents(), expected);

  // The next run reads it under Bo's key; the file it replaced was set aside, not overwritten.
  auto next = utilities::AdditionalInformation::create(std::string("contactsfriendcache.conf"));
  next->setKeyForKey(bo_);
  ASSERT_TRUE(next->load());
  EXPECT_EQ(next->contents(), expected);
  std::vector<std::filesystem::path> aside;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(cache()->filePath()).parent_path()))
    if (e.path().filename().string().rfind("contactsfriendcache.conf.unreadable-", 0) == 0) aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  auto old = utilities::AdditionalInformation::create(aside[0].filename().string());
  old->setKeyForKey(std::string("someone else"));
  // The copy still opens under its own key, with its one entry intact.
  ASSERT_TRUE(old->load());
  EXPECT_EQ(old->contents(), (std::map<std::string, std::string>{{"uid_1", "Not Bo's"}}));
}

TEST_F(ScanContactsTest, InviteOffersThePersonsAddresses) {
  auto screen = scan(services::FolderAddressBook::kAllowTitle);
  ASSERT_EQ(sections(*screen), 2);
  // Carl: no usable address, the invitation opens empty; Eve: her one address, directly.
  for (int row : {0, 2}) {
    auto cell = rowAt(*screen, 1, row);
    ASSERT_TRUE(cell && cell->inviteButton() && !cell->inviteButton()->isHidden());
    screen->goInvite_tableCell(row, *cell);
  }
  EXPECT_EQ(invited_, (std::vector<std::string>{"", "eve@example.com"}));
  // Neither case needed a choice, so no address sheet was made.
  EXPECT_FALSE(screen->addressSheet());

  // Dora: her first four addresses in a sheet, then Cancel.
  auto dora = rowAt(*screen, 1, 1);
  screen->goInvite_tableCell(1, *dora);
  auto sheet = screen->addressSheet();
  ASSERT_TRUE(sheet && sheet->isVisible());
  EXPECT_EQ(sheet->title(), "Select Email");
  // Four addresses and a Cancel button, at index 4.
  ASSERT_EQ(sheet->numberOfButtons(), 5);
  EXPECT_EQ(sheet->cancelButtonIndex(), 4);
  EXPECT_EQ(sheet->buttonTitleAtIndex(3), "d4@example.com");
  // Button 1 is Dora's second address.
  sheet->clickButtonAtIndex(1);
  advance(0.5);
  EXPECT_EQ(invited_.back(), "d2@example.com");
  const size_t before = invited_.size();
  screen->goInvite_tableCell(1, *rowAt(*screen, 1, 1));
  // Choosing Cancel invites nobody.
  screen->addressSheet()->clickButtonAtIndex(4);
  advance(0.5);
  EXPECT_EQ(invited_.size(), before);
}

TEST_F(ScanContactsTest, ARefusedConsentReadsNothingAndSendsNothing) {
  ASSERT_TRUE(cache()->setAttribute_value("uid_999", "Kept"));
  // A fake book holding one person, which answers the consent prompt with a refusal.
  auto book = std::make_shared<services::FakeAddressBook>();
  book->setPeople({{"Ann", "Lee", {"ann@example.com"}, {}, ""}});
  book->setConsentAnswer(false);
  ScanContactsTableController::setAddressBookMaker([book] { return book; });
  auto screen = openScreen();
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
  advance(0.5);
  // Consent was asked for once, and the people were never read.
  EXPECT_EQ(book->timesAsked(), 1);
  EXPECT_EQ(book->timesRead(), 0);
  EXPECT_TRUE(screen->accessRefused());
  EXPECT_TRUE(sent("friend_search").empty());
  EXPECT_TRUE(sent("upload_data").empty());
  // The cache keeps what it held before.
  EXPECT_EQ(cache()->contents(), (std::map<std::string, std::string>{{"uid_999", "Kept"}}));
  EXPECT_EQ(sections(*screen), 0);
  ASSERT_TRUE(screen->errorBox());
  EXPECT_EQ(screen->errorBox()->text(), ScanContactsTableController::kAccessRefused);
}

TEST_F(ScanContactsTest, WithoutAddressesNothingIsSentAndThePeopleAreListed) {
  const struct {
    std::vector<services::Person> people;
    std::vector<std::string> listed;
    std::string firstRowText;  // the message row's text, when the list is empty
  } cases[] = {
      {{}, {}, "There is no one to invite."},
      {{{"Carl", "", {"carl at home"}, {}, ""}, {"", "Lee", {}, {}, ""}}, {"Carl", "Lee"}, ""},
  };
  // Each case gets a fresh fake book and screen. The screen is popped at the end so the next case
  // opens its own.
  for (const auto& c : cases) {
    auto book = std::make_shared<services::FakeAddressBook>();
    book->setPeople(c.people);
    ScanContactsTableController::setAddressBookMaker([book] { return book; });
    auto screen = openScreen();
    ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
    EXPECT_EQ(book->timesRead(), 1);
    // Without a usable address there is no keyword, and so no search.
    EXPECT_FALSE(screen->keyword());
    EXPECT_EQ(names(*screen->allUsers()), c.listed);
    EXPECT_EQ(sections(*screen), 1);
    auto table = screen->tableView();
    // An empty list still has one row: the message row.
    EXPECT_EQ(screen->tableView_numberOfRowsInSection(*table, 0), std::max<int>(1, int(c.listed.size())));
    if (!c.firstRowText.empty()) {
      EXPECT_TRUE(ui::testkit::findViewWithText(c.firstRowText,
                                                screen->tableView_cellForRowAtIndexPath(*table, {0, 0}).get()));
    }
    nav_->popViewControllerAnimated(false);
  }
  advance(0.5);
  EXPECT_TRUE(sent("friend_search").empty());
  EXPECT_TRUE(sent("upload_data").empty());
}

// A person's photo is decoded on the decoding worker, not while the book is read: the record made
// of the person has none, and the row on the screen shows the photo once it arrives.
TEST_F(ScanContactsTest, PhotosAreDecodedOffTheMainThreadAndShownInTheirRows) {
  const auto photo = foundation::files::read(std::filesystem::path(GRULK_FIXTURES_DIR) / "pictures" / "avatar.png");
  ASSERT_TRUE(photo);
  const services::Person carl{"Carl", "", {}, {}, *photo};
  // The record built straight from the person has no avatar yet, because decoding happens later.
  EXPECT_FALSE(ScanContactsTableController::personRecord(carl)->pubAvatar());

  auto book = std::make_shared<services::FakeAddressBook>();
  book->setPeople({carl, {"Dora", "", {}, {}, "not a picture"}});
  ScanContactsTableController::setAddressBookMaker([book] { return book; });
  auto screen = openScreen();
  ASSERT_TRUE(waitFor([&] { return !screen->isWorking(); }));
  ASSERT_EQ(names(*screen->allUsers()), (std::vector<std::string>{"Carl", "Dora"}));
  auto carlRecord = screen->allUsers()->userAtIndex(0);
  // The photo arrives after the list is shown; the fixture picture decodes to 6 by 4.
  ASSERT_TRUE(waitFor([&] { return carlRecord->pubAvatar() != nullptr; }));
  EXPECT_EQ(carlRecord->pubAvatar()->size(), engine::Size(6, 4));
  // Dora's bytes are not a picture, so after a while she still has no avatar.
  advance(0.2);
  EXPECT_FALSE(screen->allUsers()->userAtIndex(1)->pubAvatar());

  // the rows on the screen: Carl's shows the photo, Dora's the default icon
  std::map<std::string, std::shared_ptr<ui::Image>> shown;
  for (const auto& cell : screen->tableView()->visibleCells())
    if (auto row = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(cell); row && row->user())
      shown[row->user()->username().value_or("")] = row->avatarView()->image();
  ASSERT_EQ(shown.size(), 2u);
  // Carl's row shows the very image on his record, and Dora's shows the screen's default.
  EXPECT_EQ(shown["Carl"], carlRecord->pubAvatar());
  EXPECT_EQ(shown["Dora"], screen->defaultAvatarImage());
}

TEST_F(ScanContactsTest, AFailedSearchLeavesTheCacheAndListsEveryone) {
  ASSERT_TRUE(cache()->setAttribute_value("uid_999", "Kept"));
  // The fake service answers every friend search with status 503.
  fake_.service().setFault("friend_search", lumofake::Fault::Status503);
  auto screen = scan(services::FolderAddressBook::kAllowTitle);
  EXPECT_EQ(sent("friend_search").size(), 1u);
  advance(0.5);
  EXPECT_TRUE(sent("upload_data").empty());
  EXPECT_EQ(cache()->contents(), (std::map<std::string, std::string>{{"uid_999", "Kept"}}));
  EXPECT_EQ(screen->searchedUsers()->count(), 0u);
  // With no search result, all 7 people in the folder, including the 3 who matched accounts in a
  // successful scan, are listed unmatched in a single section.
  EXPECT_EQ(screen->allUsers()->count(), 7u);
  EXPECT_EQ(sections(*screen), 1);
}

}  // namespace
