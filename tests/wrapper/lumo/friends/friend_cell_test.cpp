/*
 * Exercises LumoFriendMultiPurposeCell directly, without a service: which action views each row
 * kind shows for a relationship and a membership, where its views sit, how button sets change
 * after a request or a delete confirmation, the game's removal test, address-book names and avatar
 * loading. Rows are built through the fixture with FakeMain as the main module and Recorder as the
 * delegate, which logs each tap and each loaded image with the row index. Button changes fade, so
 * tests advance time by 0.3 seconds before reading what a row shows.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/foundation/background_work.h"
#include "platform/social/contact_photos.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_controller.h"
#include "platform/ui/testing.h"
#include "platform/ui/ui_test_support.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoModules.h"
#include "wrapper/lumo/core/CountryPickers.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/friends/LumoFriendMultiPurposeCell.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/widgets.h"

using namespace lumo;

namespace {

// The main module as the row sees it: only the game's user-interaction record.
class FakeMain : public LumoMainModule {
 public:
  bool hasMainView() const override { return false; }
  bool initializeView() override { return false; }
  void changeTab(int32_t) override {}
  void show() override {}
  void close() override {}
  bool hidden() const override { return true; }
  // Only slot 1 answers, and only once a record is set; an empty record reads as no record at all.
  const std::vector<uint8_t>* getUserInteraction(uint32_t slot) const override {
    return slot == 1 && !record.empty() ? &record : nullptr;
  }
  // Copies the function pointer's bytes to the start of the record and pads eight zero bytes after
  // them, so even a null test gives a non-empty record.
  void setRemovalTest(FriendRemovalTest test) {
    record.assign(sizeof(test) + 8, 0);
    std::memcpy(record.data(), &test, sizeof(test));
  }
  std::vector<uint8_t> record;
};

// Logs each button tap as its action plus the row index, and each loaded image by row index, in
// the order they arrive.
class Recorder : public FriendCellDelegate {
 public:
  void goRequest_tableCell(int i, LumoFriendMultiPurposeCell&) override { taps.push_back("request " + std::to_string(i)); }
  void goAccept_tableCell(int i, LumoFriendMultiPurposeCell&) override { taps.push_back("accept " + std::to_string(i)); }
  void goDeny_tableCell(int i, LumoFriendMultiPurposeCell&) override { taps.push_back("deny " + std::to_string(i)); }
  void goRemove_tableCell(int i, LumoFriendMultiPurposeCell&) override { taps.push_back("remove " + std::to_string(i)); }
  void didFinishLoadingImage_tableCell_image(int i, LumoFriendMultiPurposeCell&,
                                             const std::shared_ptr<ui::Image>& image) override {
    images.push_back(i);
  }
  std::vector<std::string> taps;
  std::vector<int> images;
};

// Returns 0, which disables REMOVE, only for uid 77; every other uid gets 1, and tag and
// relationship are ignored.
int32_t removalDenied(int32_t tag, int64_t uid, int32_t relationship) { return uid == 77 ? 0 : 1; }

class FriendCellTest : public UiTest {
 protected:
  // The shared manager is in place before any row is built, and NamesWithTheAddressBookName reads
  // its contacts cache; a new main and delegate per test keep records and taps from crossing
  // between tests.
  void SetUp() override {
    UiTest::SetUp();
    LumoManager::setShared(LumoManager::initWithOrientation(0));
    main_ = std::make_shared<FakeMain>();
    delegate_ = std::make_shared<Recorder>();
  }
  void TearDown() override {
    LumoManager::setShared(nullptr);
    UiTest::TearDown();
  }
  // Username "user" plus the id; the comment defaults to "hi", and nullopt leaves the row without
  // a description line.
  static std::shared_ptr<LumoUser> user(const std::string& id, int32_t relationship, std::optional<std::string> comment = "hi") {
    auto u = LumoUser::userWithUniqueId(id);
    u->setUsername("user" + id);
    u->setComment(std::move(comment));
    u->setRelationship(relationship);
    return u;
  }
  // Builds a row with no image and the fixture's main and delegate; member says whether the user
  // already has an Orvane Lumo account, and index is what taps report.
  std::shared_ptr<LumoFriendMultiPurposeCell> row(const char* kind, FriendCellData data, bool member = true, int index = 0) {
    return LumoFriendMultiPurposeCell::create(main_, nullptr, delegate_, kind, index, member, std::move(data));
  }
  // The action views showing, in a fixed order.
  static std::string shown(const LumoFriendMultiPurposeCell& c) {
    std::string out;
    auto add = [&](ui::View* v, const char* name) {
      if (v && !v->isHidden() && v->alpha() > 0) out += std::string(out.empty() ? "" : " ") + name;
    };
    add(c.checkMark(), "check");
    add(c.addedLabel(), "ADDED");
    add(c.sentLabel(), "SENT");
    add(c.requestButton(), "REQUEST");
    add(c.acceptButton(), "ACCEPT");
    add(c.denyButton(), "DENY");
    add(c.cancelButton(), "CANCEL");
    add(c.inviteButton(), "INVITE");
    add(c.removeButton(), "REMOVE");
    return out;
  }
  testing_support::TempDataDir data_;
  std::shared_ptr<FakeMain> main_;
  std::shared_ptr<Recorder> delegate_;
};

// For searched members, relationship 5 gives check ADDED, 3 gives CANCEL, 4 gives ACCEPT DENY with
// the lines narrowed from 200 to 155, and 0, 1 or 2 give REQUEST. Non-members show check SENT for
// 5 and INVITE otherwise. Friend and profile rows start with no buttons; friend lines are 220
// wide, the others 200.
TEST_F(FriendCellTest, FirstButtonsByKindRelationshipAndMembership) {
  struct Case {
    const char* kind;
    int relationship;
    bool member;
    const char* shown;
    float width;  // of the name and description lines
  } cases[] = {
      {kCellIdSearchedUser, 5, true, "check ADDED", 200},  {kCellIdSearchedUser, 3, true, "CANCEL", 200},
      {kCellIdSearchedUser, 4, true, "ACCEPT DENY", 155},  {kCellIdSearchedUser, 0, true, "REQUEST", 200},
      {kCellIdSearchedUser, 1, true, "REQUEST", 200},      {kCellIdSearchedUser, 2, true, "REQUEST", 200},
      {kCellIdSearchedUser, 5, false, "check SENT", 200},  {kCellIdSearchedUser, 1, false, "INVITE", 200},
      {kCellIdSearchedUser, 3, false, "INVITE", 200},      {kCellIdSearchedUser, 4, false, "INVITE", 200},
      {kCellIdFriend, 5, true, "", 220},                   {kCellIdFriend, 1, false, "", 220},
      {kCellIdProfile, 5, true, "", 200},                  {kCellIdProfile, 4, true, "", 200},
      {kCellIdProfile, 1, false, "", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " relationship " << c.relationship << (c.member ? " member" : " contact"));
    auto cell = row(c.kind, user("1" + std::to_string(c.relationship), c.relationship), c.member);
    EXPECT_EQ(shown(*cell), c.shown);
    EXPECT_EQ(cell->nameLabel()->frame().size.width, c.width);
    // Profile rows skip the description width check.
    if (std::string(c.kind) != kCellIdProfile) { EXPECT_EQ(cell->descLabel()->frame().size.width, c.width); }
    EXPECT_EQ(cell->reuseIdentifier(), c.kind);
  }
  // A game row shows no action views, the game's name and publisher as its two lines, a right
  // arrow at 301,15, and no online status.
  auto game = LumoGame::game();
  game->setGameName("Drums");
  game->setPublisher("Grulk");
  auto gameRow = row(kCellIdGame, game);
  EXPECT_EQ(shown(*gameRow), "");
  EXPECT_EQ(gameRow->nameLabel()->text(), "Drums");
  EXPECT_EQ(gameRow->descLabel()->text(), "Grulk");
  ASSERT_TRUE(gameRow->rightArrow());
  EXPECT_EQ(gameRow->rightArrow()->frame().origin, ui::Point(301, 15));
  EXPECT_FALSE(gameRow->onlineStatus());
}

// Each kind builds only its own views. Searched rows get a spinner and INVITE but no REMOVE or
// arrow. Friend rows get REMOVE, online status and an arrow but no REQUEST, spinner or check.
// Profile rows get gender, flag, REMOVE and DENY but no INVITE, spinner or check.
TEST_F(FriendCellTest, KindsCarryTheirOwnViews) {
  auto searched = row(kCellIdSearchedUser, user("1", 1));
  auto friendRow = row(kCellIdFriend, user("2", 5, std::nullopt));
  auto profile = row(kCellIdProfile, user("3", 5));
  EXPECT_TRUE(searched->progressView() && searched->inviteButton() && !searched->removeButton() && !searched->rightArrow());
  EXPECT_TRUE(friendRow->removeButton() && friendRow->onlineStatus() && friendRow->rightArrow());
  EXPECT_FALSE(friendRow->requestButton() || friendRow->progressView() || friendRow->checkMark());
  EXPECT_TRUE(profile->genderView() && profile->flagView() && profile->removeButton() && profile->denyButton());
  EXPECT_FALSE(profile->inviteButton() || profile->progressView() || profile->checkMark());
  // a name without a description takes the whole row
  EXPECT_EQ(friendRow->nameLabel()->frame().size.height, 43);
  // With a description line the name line is 29 high instead of 43.
  EXPECT_EQ(searched->nameLabel()->frame().size.height, 29);
  // Button frames differ by kind: a searched row's DENY sits at 213,7, while a profile row's
  // ACCEPT sits lower at 262,39.
  EXPECT_EQ(searched->denyButton()->frame(), ui::Rect(213, 7, 48, 28));
  EXPECT_EQ(profile->acceptButton()->frame(), ui::Rect(262, 39, 48, 28));
  EXPECT_EQ(profile->avatarView()->frame(), ui::Rect(10, 12, 50, 50));
  // the spinner's right edge is 5 points in from the content's
  EXPECT_EQ(searched->progressView()->frame().maxX(), searched->contentView()->frame().size.width - 5);
}

// One registered user is reused through every case, so each case's relationship and friend-list
// change carry over into the next. ShowProgressView blocks interaction on the given root view;
// HideProgressView with the user restores it and picks the button set from the user's record as it
// stands then.
TEST_F(FriendCellTest, AfterARequestTheButtonsFollowTheRecord) {
  auto registered = LumoUsers::sharedUsers()->add(user("40", 1));
  struct Case {
    const char* kind;
    int relationship;
    bool friendOfMe;
    const char* shown;
  } cases[] = {
      {kCellIdSearchedUser, 4, false, "ACCEPT DENY"}, {kCellIdSearchedUser, 3, false, "CANCEL"},
      {kCellIdSearchedUser, 1, false, "REQUEST"},     {kCellIdSearchedUser, 5, true, "check ADDED"},
      {kCellIdSearchedUser, 1, false, "check ADDED"},  // no longer asked, but on the friend list
      {kCellIdProfile, 5, false, "REMOVE"},           {kCellIdProfile, 3, false, ""},
      {kCellIdFriend, 5, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " relationship " << c.relationship);
    auto cell = row(c.kind, registered);
    cell->ShowProgressView(window().rootView());
    // While the spinner shows, the root view must not take interaction.
    EXPECT_FALSE(window().rootView()->isUserInteractionEnabled() && cell->progressView());
    registered->setRelationship(c.relationship);
    // The user stays on the friend list for the later cases, which is why relationship 1 in the
    // next case still gives check ADDED.
    if (c.friendOfMe) LumoUserMe::me()->addFriend_hasPlayedCurrentGame(registered, true);
    cell->HideProgressView(registered);
    advance(0.3);
    EXPECT_TRUE(window().rootView()->isUserInteractionEnabled());
    EXPECT_EQ(shown(*cell), c.shown);
  }
  // Null means nothing came back: a row then shows INVITE exactly when its kind built an INVITE
  // button.
  for (const char* kind : {kCellIdSearchedUser, kCellIdFriend, kCellIdProfile, kCellIdGame}) {
    auto cell = row(kind, registered);
    cell->HideProgressView(nullptr);  // nothing came back: the invitation set, on every kind
    advance(0.3);
    EXPECT_EQ(shown(*cell).find("INVITE") != std::string::npos, cell->inviteButton() != nullptr) << kind;
  }
}

TEST_F(FriendCellTest, ButtonTapsReachTheScreenWithTheRowIndex) {
  auto cell = row(kCellIdSearchedUser, user("5", 4), true, 7);
  // The row, given index 7, is framed and placed in the window so taps reach its buttons; each tap
  // must reach the delegate with that index.
  cell->setFrame(ui::Rect(0, 0, 320, 43));
  window().presentationLayer()->addSubview(cell);
  ASSERT_TRUE(ui::testkit::tap(cell->acceptButton()));
  ASSERT_TRUE(ui::testkit::tap(cell->denyButton()));
  EXPECT_EQ(delegate_->taps, (std::vector<std::string>{"accept 7", "deny 7"}));
  delegate_.reset();  // a screen that went away hears nothing, and the row does not fail
  ui::testkit::tap(cell->acceptButton());
}

// The game's removal test, read from FakeMain's slot-1 record, decides whether REMOVE is enabled
// on friend and profile rows: uid 77 is refused and 78 allowed. An empty record, or one holding a
// null function, leaves REMOVE enabled.
TEST_F(FriendCellTest, RemovalTestOfTheGame) {
  main_->setRemovalTest(&removalDenied);
  EXPECT_FALSE(row(kCellIdFriend, user("77", 5))->removeButton()->isEnabled());
  EXPECT_TRUE(row(kCellIdFriend, user("78", 5))->removeButton()->isEnabled());
  EXPECT_FALSE(row(kCellIdProfile, user("77", 5))->removeButton()->isEnabled());
  main_->record.clear();
  EXPECT_TRUE(row(kCellIdFriend, user("77", 5))->removeButton()->isEnabled());
  main_->setRemovalTest(nullptr);  // a record without the function
  EXPECT_TRUE(row(kCellIdFriend, user("77", 5))->removeButton()->isEnabled());
}

TEST_F(FriendCellTest, NamesWithTheAddressBookName) {
  auto cache = LumoManager::shared()->contactsFriendCache();
  ASSERT_TRUE(cache);
  // The cache is keyed by "uid_" plus the id; a non-empty cached name is appended in brackets,
  // while a username that already has brackets, an empty cached name or a missing entry leaves the
  // username as it is.
  cache->setAttribute_value("uid_1", "Ann Smith");
  cache->setAttribute_value("uid_2", "Bob");
  cache->setAttribute_value("uid_3", "");
  auto named = [](const std::string& id, const std::string& name) {
    auto u = LumoUser::userWithUniqueId(id);
    u->setUsername(name);
    return LumoFriendMultiPurposeCell::refinedUsername(*u);
  };
  EXPECT_EQ(named("1", "ann"), "ann (Ann Smith)");
  EXPECT_EQ(named("2", "bob (work)"), "bob (work)");  // already carries a name in brackets
  EXPECT_EQ(named("3", "cy"), "cy");                    // cached empty name
  EXPECT_EQ(named("4", "di"), "di");                    // nothing cached
}

// Gender 0 shows no gender image and blood 0 no blood image. When a blood mark shows, the gender
// mark moves from 278,12 to 276,15, and the blood mark's x depends on both values, e.g. 287 for
// blood 1 with gender 0 but 286 with gender 2. The flag sits at y 41 unless neither mark shows,
// then at 28.
TEST_F(FriendCellTest, ProfileMarksAndLayout) {
  struct Case {
    int gender, blood;
    float bloodX;
    bool genderShown, bloodShown;
    ui::Rect flag;
  } cases[] = {
      {0, 0, 276, false, false, ui::Rect(277, 28, 26, 18)}, {0, 1, 287, true, true, ui::Rect(277, 41, 26, 18)},
      {1, 0, 276, true, false, ui::Rect(277, 41, 26, 18)},  {1, 4, 287, true, true, ui::Rect(277, 41, 26, 18)},
      {2, 0, 276, true, false, ui::Rect(277, 41, 26, 18)},  {2, 1, 286, true, true, ui::Rect(277, 41, 26, 18)},
      {2, 3, 286, true, true, ui::Rect(277, 41, 26, 18)},   {2, 4, 288, true, true, ui::Rect(277, 41, 26, 18)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "gender " << c.gender << " blood " << c.blood);
    auto u = user("9", 1);
    u->setGender(c.gender);
    u->setBlood(c.blood);
    auto cell = row(kCellIdProfile, u);
    EXPECT_EQ(cell->bloodtypeView()->frame().origin, ui::Point(c.bloodX, 15));
    EXPECT_EQ(cell->genderView()->image() != nullptr, c.genderShown);
    EXPECT_EQ(cell->bloodtypeView()->image() != nullptr, c.bloodShown);
    EXPECT_EQ(cell->genderView()->frame().origin, c.bloodShown ? ui::Point(276, 15) : ui::Point(278, 12));
    EXPECT_EQ(cell->flagView()->frame(), c.flag);
    EXPECT_FALSE(cell->genderView()->isHidden());
  }
  auto bare = row(kCellIdProfile, user("10", 1, std::nullopt));
  // Without a description the name line fills the whole 74-point height, in 18-point Helvetica.
  EXPECT_EQ(bare->nameLabel()->frame(), ui::Rect(77, 0, 192, 74));
  EXPECT_EQ(bare->nameLabel()->font().name, "Helvetica");
  EXPECT_EQ(bare->nameLabel()->font().pointSize, 18);
  // a request set hides the marks and narrows the lines; back to none shows them
  auto said = row(kCellIdProfile, user("11", 1, "one line"));
  said->ShowButtonTypeWith_animated(kButtonsRequest, false);
  EXPECT_TRUE(said->genderView()->isHidden());
  EXPECT_EQ(said->nameLabel()->frame().size.width, 180);
  EXPECT_EQ(said->descLabel()->frame().size.width, 180);
  // Showing none with animation fades the set out; after 0.3 seconds nothing shows, the lines are
  // back to 200 and the marks return.
  said->ShowButtonTypeWith_animated(kButtonsNone, true);
  advance(0.3);
  EXPECT_EQ(shown(*said), "");
  EXPECT_EQ(said->nameLabel()->frame().size.width, 200);
  EXPECT_FALSE(said->genderView()->isHidden());
}

// Three set changes before any fade ends: when the fade-out started for REQUEST ends, it must not
// hide the ACCEPT DENY set shown after it.
TEST_F(FriendCellTest, ASetShownWhileButtonsFadeOutStays) {
  auto profile = row(kCellIdProfile, user("12", 1));
  profile->ShowButtonTypeWith_animated(kButtonsRequest, false);
  profile->ShowButtonTypeWith_animated(kButtonsNone, true);  // REQUEST starts fading out
  profile->ShowButtonTypeWith_animated(kButtonsAcceptDeny, true);
  advance(0.3);  // the fade-out's end must not take the newer buttons away
  EXPECT_EQ(shown(*profile), "ACCEPT DENY");
  // A later none still fades ACCEPT DENY out and hides the buttons outright.
  profile->ShowButtonTypeWith_animated(kButtonsNone, true);
  advance(0.3);
  EXPECT_EQ(shown(*profile), "");
  EXPECT_TRUE(profile->acceptButton()->isHidden());
}

// A friend list in editing mode: the delete confirmation shows the row's own REMOVE, never the
// toolkit's Delete button; leaving it fades REMOVE out and widens the lines again.
class FriendList : public ui::TableViewController {
 public:
  FriendList(std::shared_ptr<FakeMain> main, std::shared_ptr<Recorder> delegate)
      : ui::TableViewController(ui::TableViewStyle::Plain), main_(std::move(main)), delegate_(std::move(delegate)) {}
  // Three rows, each a friend cell for a user whose id is the row plus one.
  int tableView_numberOfRowsInSection(ui::TableView&, int) override { return 3; }
  // Answering true lets the table offer the delete confirmation; the commit itself does nothing.
  bool implementsCommitEditingStyle() const override { return true; }
  void tableView_commitEditingStyle_forRowAtIndexPath(ui::TableView&, ui::TableViewCellEditingStyle, const ui::IndexPath&) override {}
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& p) override {
    auto u = LumoUser::userWithUniqueId(std::to_string(p.row + 1));
    u->setUsername("friend");
    // A dequeued friend cell is reinitialised for the new row and user; only the create path
    // passes the delegate.
    auto cell = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(t.dequeueReusableCellWithIdentifier(kCellIdFriend));
    if (cell) cell->ReinitWithLumoMain_image_cellType_cellIdx_isAlreadyLumoUser_data(main_, nullptr, kCellIdFriend, p.row, true, u);
    else cell = LumoFriendMultiPurposeCell::create(main_, nullptr, delegate_, kCellIdFriend, p.row, true, u);
    return cell;
  }
  std::shared_ptr<FakeMain> main_;
  std::shared_ptr<Recorder> delegate_;
};

// In editing mode a delete confirmation on row 1 shows the row's own REMOVE, keeps the toolkit's
// delete button off, and narrows the lines from 220 to 200. Tapping REMOVE reports row 1, and
// hiding the confirmation fades REMOVE out and restores 220.
TEST_F(FriendCellTest, DeleteConfirmationShowsTheRowsOwnRemove) {
  auto list = std::make_shared<FriendList>(main_, delegate_);
  list->view()->setFrame(ui::Rect(0, 0, 320, 200));
  window().presentationLayer()->addSubview(list->view());
  list->viewWillAppear(false);
  list->tableView()->layoutIfNeeded();
  list->setEditing_animated(true, false);
  auto cell = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 1}));
  ASSERT_TRUE(cell);
  list->tableView()->showDeleteConfirmationForRowAtIndexPath(ui::IndexPath{0, 1});
  advance(0.3);
  EXPECT_EQ(shown(*cell), "REMOVE");
  EXPECT_FALSE(cell->showsDeleteButton());
  EXPECT_EQ(cell->nameLabel()->frame().size.width, 200);
  ASSERT_TRUE(ui::testkit::tap(cell->removeButton()));
  EXPECT_EQ(delegate_->taps, std::vector<std::string>{"remove 1"});
  list->tableView()->hideDeleteConfirmation();
  advance(0.3);
  EXPECT_EQ(shown(*cell), "");
  EXPECT_TRUE(cell->removeButton()->isHidden());
  EXPECT_EQ(cell->nameLabel()->frame().size.width, 220);
}

TEST_F(FriendCellTest, AvatarLoads) {
  // A non-member row at index 4, so image reports must carry 4.
  auto cell = row(kCellIdSearchedUser, user("1", 1), false, 4);
  // an empty address changes nothing
  cell->loadImage(std::string(""));
  cell->loadImage(std::nullopt);
  EXPECT_FALSE(cell->isDownloadingImage());

  // An 8x8 JPEG is served at the first link; hold keeps the service's requests pending until
  // release.
  auto service = std::make_shared<social::FakeContactsService>();
  foundation::Data bytes;
  {
    auto picture = solidPicture(8, 8, engine::Color4B{10, 200, 10, 255});
    auto jpeg = picture->jpegRepresentation(0.9);
    ASSERT_TRUE(jpeg);
    bytes = *jpeg;
  }
  service->setPhoto("https://contacts.example/photo/1", bytes);
  service->hold(true);
  const social::ContactPhotoLink link{"https://contacts.example/photo/1", "etag-1"};
  cell->loadImageForGoogleContact_ContactService(link, service);
  cell->loadImageForGoogleContact_ContactService(link, service);  // the same photo is on its way: no second fetch
  ASSERT_EQ(service->requests().size(), 1u);
  EXPECT_EQ(service->requests()[0].valueForHTTPHeaderField("Accept"), "image/*");
  EXPECT_EQ(cell->contactImageETag(), "etag-1");
  // Releasing lets the reply arrive; the decode runs as background work, so the test waits for it
  // and turns once more before the image and the report for index 4 appear, with the ETag and the
  // fetching flag cleared.
  service->release();
  advance(0.1);
  // the photo is decoded off the main thread and shown at a later turn
  foundation::background::waitFinished();
  advance(0);
  EXPECT_EQ(delegate_->images, std::vector<int>{4});
  EXPECT_TRUE(cell->avatarView()->image());
  EXPECT_FALSE(cell->contactImageETag());
  EXPECT_FALSE(cell->isFetchingContactPhoto());

  // a contact without an ETag has no photo; a stopped fetch reports nothing
  cell->loadImageForGoogleContact_ContactService(social::ContactPhotoLink{"https://contacts.example/photo/2", ""}, service);
  // An empty ETag starts no fetch, so the count stays at 1.
  EXPECT_EQ(service->requests().size(), 1u);
  service->hold(true);
  // A second held fetch is cancelled before release: its ETag clears, no further image report
  // comes, and no fetch stays active.
  cell->loadImageForGoogleContact_ContactService(social::ContactPhotoLink{"https://contacts.example/photo/1", "etag-2"}, service);
  cell->cancelLoadImageForGoogleContact();
  EXPECT_FALSE(cell->contactImageETag());
  service->release();
  advance(0.1);
  foundation::background::waitFinished();
  advance(0);
  EXPECT_EQ(delegate_->images.size(), 1u);
  EXPECT_EQ(service->activeFetches(), 0u);
}

}  // namespace
