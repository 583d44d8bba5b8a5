// The account settings table and the eight change screens on the real main window's Home tab,
// against the fake service: what each screen sends, what it shows when the service refuses or
// answers with an error reply, the settings rows and where their taps lead, the sheets of the
// region and birthday screens, and pictures of every screen.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/date_formatter.h"
#include "platform/foundation/log.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/core/CountryManager.h"
#include "wrapper/lumo/home/AccountSettingTableController.h"
#include "wrapper/lumo/home/ChangeChoiceScreens.h"
#include "wrapper/lumo/home/ChangeTextScreens.h"
#include "wrapper/lumo/home/GamerInfoTableController.h"
#include "wrapper/lumo/home/HomeScreens.h"
#include "wrapper/lumo/main/LumoMainView.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/screen_test_kit.h"
#include "wrapper/lumo/service_modules_kit.h"
#include "wrapper/utilities/country_information.h"
#include "wrapper/utilities/digests.h"
#include "wrapper/utilities/widgets.h"

namespace {

using lumo::AccountSettingTableController;
using lumo::ChangeBaseTableController;
using lumo::ChangeField;

// My page as the comment screen sees it: the main module, the comment it shows, the refreshes.
class MyPageStandIn : public lumo::ChangeRootController {
 public:
  // Not owned; the test points it at the module it takes from the fixture.
  lumo::LumoMain* main = nullptr;
  std::shared_ptr<lumo::LumoCommentTextView> comment = lumo::LumoCommentTextView::create(ui::Rect(0, 0, 320, 61));
  // Counts requestAccountInfo calls, so a test can see that the comment screen asked its root for
  // fresh data after a save.
  int refreshes = 0;
  lumo::LumoMain* lumoMainForChanges() const override { return main; }
  void requestAccountInfo() override { ++refreshes; }
  lumo::LumoCommentTextView* getCommentContent() override { return comment.get(); }
};

class ChangeScreensTest : public lumo_testing::ServiceModulesTest {
 public:
  void SetUp() override {
    ServiceModulesTest::SetUp();
    // The shared window is reset and turned to landscape before the main window's maker and the
    // Home tab are registered. showMain builds the window from these registrations.
    ui::Window::shared().reset();
    ui::Window::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    lumo::LumoMainView::registerWindowMaker();
    lumo::registerHomeTab();
    // The fake account's stored record feeds the settings rows checked below. A cash value of
    // "NOT" leaves the table at eight rows, as CashTextGivesTheNinthRow shows.
    bo_ = &world().addAccount("Bo", "bo@grulk.com", "secret");
    bo_->country = "JP";
    bo_->birthday = "1990-01-02";
    bo_->auth = "1";
    bo_->gender = "U";
    bo_->phonenumber = "0101234";
    bo_->cash = "NOT";
    mainModule();
    logIn("Bo", "secret");
    // showMain must return 0. The run that follows lets 0.6 seconds of the main run loop pass
    // before the settings table is pushed.
    ASSERT_EQ(manager().showMain(true), 0);
    run(0.6);
    settings_ = AccountSettingTableController::create(mainModule());
    home()->pushViewController_animated(settings_, false);
    // Waits until the account reply has reached both the user record's e-mail and the birthday
    // row's display text. Every test then starts from a filled table.
    settings_->requestAccountInfo();
    ASSERT_TRUE(runUntil([&] { return lumo::LumoUserMe::me()->email() == std::optional<std::string>("bo@grulk.com") &&
                                      settings_->getBirthdayContent()->text() == "Jan 2, 1990"; }));
  }
  void TearDown() override {
    // TearDown undoes SetUp in reverse: it closes the main window if open, lets its animation run,
    // drops the table and the Home tab maker, then resets the shared window.
    if (manager().main()) manager().showMain(false);
    run(0.6);
    settings_.reset();
    lumo::setTabMaker(lumo::LumoTab::Home, nullptr);
    ui::Window::shared().reset();
    ServiceModulesTest::TearDown();
  }

  static bool runUntil(const std::function<bool()>& done, double seconds = 10) {
    // Polls done at 1/60-second steps for at most the given seconds (10 by default). A false
    // result means it timed out, which the callers' ASSERTs turn into failures.
    return foundation::RunLoop::main().runUntil(done, seconds, 1.0 / 60);
  }
  static void run(double seconds) { foundation::RunLoop::main().runFor(seconds); }
  lumo::LumoMainView& window() { return static_cast<lumo::LumoMainView&>(*mainModule()->window()); }
  const std::shared_ptr<lumo::LumoTabNavigationController>& home() { return window().homeController(); }
  template <class T>
  std::shared_ptr<T> top() {
    // A dynamic cast, so the result is null when the top screen is not a T.
    return std::dynamic_pointer_cast<T>(home()->topViewController());
  }
  std::shared_ptr<lumo::ChangeRootController> settingsRoot() {
    // Needs AccountSettingTableController to derive from ChangeRootController; screens built here
    // get the settings table as their root.
    return std::static_pointer_cast<lumo::ChangeRootController>(settings_);
  }
  // Pushes a screen as its root does and lets it slide in.
  void show(const std::shared_ptr<ChangeBaseTableController>& screen) {
    home()->pushViewController_animated(screen, true);
    run(0.6);
  }
  // The cell of the settings table's row, laid out on screen.
  std::shared_ptr<ui::TableViewCell> settingsRow(int row) {
    // Lays the table out before and after scrolling to the row, so the row is laid out before its
    // cell is fetched. The returned cell may still be null, which callers check.
    auto table = settings_->tableView();
    table->layoutSubviews();
    table->scrollToRowAtIndexPath_atScrollPosition_animated(ui::IndexPath{0, row}, ui::TableViewScrollPosition::None,
                                                            false);
    table->layoutSubviews();
    return table->cellForRowAtIndexPath(ui::IndexPath{0, row});
  }
  // Counts every account_info_modify request the fake has seen. Tests compare it before and after
  // a save to prove exactly one or no request went out.
  size_t modifyCount() { return fake_.service().requestsOfType("account_info_modify").size(); }
  // Requires at least one recorded modify request.
  lumofake::Request lastModify() { return fake_.service().requestsOfType("account_info_modify").back(); }
  // Refuses every change with this message.
  void refuseChanges(const std::string& message) {
    fake_.service().setHandler("account_info_modify", [message](lumofake::Service&, const lumofake::Request&) {
      // Replaces the fake's handler with one that answers each change with code 330 and "FAIL|"
      // followed by the message. The screens show only the message in their error box. The handler
      // stays until world().install brings the fake's own rules back.
      return lumofake::Reply::document(lumofake::replyDocument("account_info_modify", 330, "FAIL|" + message));
    });
  }
  void picture(const char* name) { lumo_test::savePortraitPicture(window(), name); }
  // Taps a settings row, as the player does, and lets the screen slide in.
  std::shared_ptr<ChangeBaseTableController> open(int row) {
    // Goes through a real tap on the row, so whatever the row's selection does (pushing, blocking
    // tabs) runs as for the player.
    auto cell = settingsRow(row);
    EXPECT_TRUE(cell && ui::testkit::tap(cell.get())) << "row " << row;
    run(0.6);
    return top<ChangeBaseTableController>();
  }

  lumofake::Account* bo_ = nullptr;
  std::shared_ptr<AccountSettingTableController> settings_;
};

// One change screen of the eight: how it is opened and filled, and what it must send.
struct ChangeCase {
  // Used in trace output only.
  const char* name;
  // Opens the screen and returns it on top of the Home tab.
  std::function<std::shared_ptr<ChangeBaseTableController>(ChangeScreensTest&)> open;
  // Puts the inputs in place. It may be called again on the same screen after a refusal.
  std::function<void(ChangeBaseTableController&)> fill;
  // Expected modifytype. value1 and value2 are the expected modifyvalue1 and modifyvalue2.
  const char* type;
  std::string value1, value2;
};

void typeFields(ChangeBaseTableController& screen, std::initializer_list<std::pair<ChangeField, const char*>> texts) {
  // A reference cast, so calling this on a screen that is not a fields screen throws std::bad_cast
  // rather than typing nowhere. Texts are set directly, not through the keyboard.
  auto& fields = dynamic_cast<lumo::ChangeFieldsTableController&>(screen);
  for (const auto& [field, text] : texts) fields.fieldFor(field)->setText(text);
}

void chooseRow(ChangeBaseTableController& screen, int row) {
  // Calls the segment table's will-select handler directly, as a tap on the row would, after both
  // tables have read their rows.
  auto& choice = dynamic_cast<lumo::ChangeSegmentTableController&>(screen);
  // As the frames of the slide would have: the tables have read their rows.
  choice.tableView()->layoutSubviews();
  choice.segTable()->layoutSubviews();
  choice.tableView_willSelectRowAtIndexPath(*choice.segTable(), ui::IndexPath{0, row});
}

int sortedRowOf(const std::string& name) {
  // Returns the row of the name in the picker's country list. A name not in the list gives the
  // list's size, which would select no country.
  const auto names = lumo::CountryManager::getCountryNameList();
  return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
}

std::vector<ChangeCase> eightChanges(MyPageStandIn& myPage) {
  // The digest of the account's current password, which both the e-mail and the password change
  // must send as value2.
  const std::string secret = utilities::getMD5("secret");
  return {
      {"comment",
       [&myPage](ChangeScreensTest&) {
         return std::static_pointer_cast<ChangeBaseTableController>(lumo::ChangeCommentTableController::create(
             std::shared_ptr<lumo::ChangeRootController>(&myPage, [](auto*) {})));
       },
       [](ChangeBaseTableController& s) {
         auto& comment = dynamic_cast<lumo::ChangeCommentTableController&>(s);
         // The markup and both kinds of quote must reach the service as entities, as the expected
         // value1 shows.
         comment.commentTextView()->setText("<b>\"Hi\" & 'bye'</b>");
       },
       "8", "&lt;b&gt;&quot;Hi&quot; &amp; &apos;bye&apos;&lt;/b&gt;", "NOT"},
      {"e-mail", [](ChangeScreensTest& t) { return t.open(AccountSettingTableController::kEmail); },
       [](ChangeBaseTableController& s) {
         typeFields(s, {{ChangeField::Email, "new@grulk.com"},
                        {ChangeField::EmailConfirm, "new@grulk.com"},
                        {ChangeField::CurrentPassword, "secret"}});
       },
       "1", "new@grulk.com", secret},
      {"phone", [](ChangeScreensTest& t) { return t.open(AccountSettingTableController::kPhone); },
       [](ChangeBaseTableController& s) { typeFields(s, {{ChangeField::Phone, "010123456789012"}}); }, "7",
       "010123456789012", "NOT"},
      {"privacy", [](ChangeScreensTest& t) { return t.open(AccountSettingTableController::kPrivacy); },
       [](ChangeBaseTableController& s) { chooseRow(s, 2); }, "9", "2", "NOT"},
      {"gender", [](ChangeScreensTest& t) { return t.open(AccountSettingTableController::kGender); },
       [](ChangeBaseTableController& s) { chooseRow(s, 1); }, "10", "F", "NOT"},
      {"region", [](ChangeScreensTest& t) { return t.open(AccountSettingTableController::kRegion); },
       [](ChangeBaseTableController& s) {
         auto& region = dynamic_cast<lumo::ChangeRegionTableController&>(s);
         region.countryPicker()->picker()->playerSelectsRow(sortedRowOf("Germany"), 0);
       },
       "5", "de", "NOT"},
      {"birthday", [](ChangeScreensTest& t) { return t.open(AccountSettingTableController::kBirthday); },
       [](ChangeBaseTableController& s) {
         auto& birthday = dynamic_cast<lumo::ChangeBirthdayTableController&>(s);
         // Spins the picker as the player would, so the screen's date comes from the picker's
         // change handling.
         birthday.birthdayPicker()->picker()->playerSpinsTo(*lumo::birthdayFromText("1985-06-15"));
       },
       "4", "1985-06-15", "NOT"},
      // last, since it changes the password the e-mail change proves
      {"password", [](ChangeScreensTest& t) { return t.open(AccountSettingTableController::kPassword); },
       [](ChangeBaseTableController& s) {
         typeFields(s, {{ChangeField::CurrentPassword, "secret"},
                        {ChangeField::Password, "n3wpass"},
                        {ChangeField::PasswordConfirm, "n3wpass"}});
       },
       "2", utilities::getMD5("n3wpass"), secret},
  };
}

}  // namespace


TEST_F(ChangeScreensTest, EachScreenSendsItsChangeAndShowsTheServicesRefusal) {
  // Lives for the whole loop because the comment case's root points at it.
  MyPageStandIn myPage;
  myPage.main = mainModule();
  myPage.comment->setText(std::optional<std::string>("old comment"));
  for (const ChangeCase& c : eightChanges(myPage)) {
    SCOPED_TRACE(c.name);
    // First the service refuses: the screen stays, with the service's message in its error box.
    refuseChanges(std::string("no ") + c.name + " today");
    auto screen = c.open(*this);
    ASSERT_TRUE(screen);
    // Only the comment screen is pushed by the test. The others were pushed by their row's tap
    // inside open.
    if (std::string(c.name) == "comment") show(screen);
    ASSERT_EQ(home()->topViewController(), screen);
    c.fill(*screen);
    size_t before = modifyCount();
    // Save is asynchronous: the screen reports working at once and stops when the reply has been
    // handled.
    screen->save();
    EXPECT_TRUE(screen->isWorking());
    ASSERT_TRUE(runUntil([&] { return !screen->isWorking(); }));
    ASSERT_EQ(modifyCount(), before + 1);
    ASSERT_TRUE(screen->errorBox());
    EXPECT_EQ(screen->errorBox()->text(), std::string("no ") + c.name + " today");
    EXPECT_EQ(home()->topViewController(), screen);

    // Then the fake's own rules: the change is sent with its exact type and values, the screen
    // pops and its root asks for the account data again.
    world().install(fake_.service());
    // Filled again because a refusal may have emptied the fields, as the error-reply and phone
    // tests show.
    c.fill(*screen);
    before = modifyCount();
    const size_t infoBefore = fake_.service().requestsOfType("account_info").size();
    const int refreshesBefore = myPage.refreshes;
    screen->save();
    ASSERT_TRUE(runUntil([&] { return !screen->isWorking(); }));
    ASSERT_EQ(modifyCount(), before + 1);
    const lumofake::Request r = lastModify();
    EXPECT_EQ(r.field("modifytype"), c.type);
    EXPECT_EQ(r.field("modifyvalue1").value_or("(none)"), c.value1);
    EXPECT_EQ(r.field("modifyvalue2"), c.value2);
    // The three unused value slots must be sent as "NOT", never left out.
    for (const char* name : {"modifyvalue3", "modifyvalue4", "modifyvalue5"}) EXPECT_EQ(r.field(name), "NOT");
    run(0.6);
    EXPECT_NE(home()->topViewController(), screen);
    if (std::string(c.name) == "comment") {
      EXPECT_EQ(myPage.refreshes, refreshesBefore + 1);
    } else {
      EXPECT_EQ(fake_.service().requestsOfType("account_info").size(), infoBefore + 1);
    }
    EXPECT_EQ(home()->topViewController(), settings_);
    // The e-mail, phone and password screens block tab changes while typing. The block outlasts
    // the pop, so it is released here for the next case.
    mainModule()->unblockTabChange();
  }
  // No typed password went anywhere but as its digest.
  for (const auto& r : fake_.service().requestsOfType("account_info_modify")) {
    EXPECT_EQ(r.body.find("secret"), std::string::npos);
    EXPECT_EQ(r.body.find("n3wpass"), std::string::npos);
  }
  // The refreshed rows.
  run(0.5);
  // The rows show the refreshed record: the region by its name, privacy row 2 and gender row 1 by
  // their texts.
  EXPECT_EQ(settings_->getEmailContent()->text(), "new@grulk.com");
  EXPECT_EQ(settings_->getPhoneContent()->text(), "010123456789012");
  EXPECT_EQ(settings_->getRegionContent()->text(), "Germany");
  EXPECT_EQ(settings_->getBirthdayContent()->text(), "Jun 15, 1985");
  EXPECT_EQ(settings_->getAuthContent()->text(), "Only me");
  EXPECT_EQ(settings_->getGenderContent()->text(), "female");
}

TEST_F(ChangeScreensTest, SettingsRowsShowTheRecord) {
  // The table's title is the account's name.
  EXPECT_EQ(settings_->title(), "Bo");
  const struct {
    int row;
    const char* caption;
    std::string value;
  } rows[] = {
      {AccountSettingTableController::kName, "Account Name", "Bo"},
      {AccountSettingTableController::kGender, "Gender", "Select none"},
      {AccountSettingTableController::kEmail, "Email", "bo@grulk.com"},
      {AccountSettingTableController::kPhone, "Phone", "0101234"},
      {AccountSettingTableController::kRegion, "Region", "Japan"},
      {AccountSettingTableController::kBirthday, "Birthday", "Jan 2, 1990"},
      {AccountSettingTableController::kPrivacy, "Privacy Settings", "Friends only"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.caption);
    auto cell = settingsRow(r.row);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(ui::testkit::findViewWithText(r.caption, cell.get()));
    EXPECT_TRUE(ui::testkit::findViewWithText(r.value, cell.get()));
  }
  // The password row: a disabled, masked placeholder, never the password.
  auto password = settingsRow(AccountSettingTableController::kPassword);
  ASSERT_TRUE(settings_->passwordContent());
  EXPECT_EQ(settings_->passwordContent()->superview(), password->contentView().get());
  // The field holds a fixed placeholder, not the password. Secure entry masks it, so the
  // placeholder never appears in the drawn text.
  EXPECT_EQ(settings_->passwordContent()->text(), "PASSWORD");
  EXPECT_TRUE(settings_->passwordContent()->isSecureTextEntry());
  EXPECT_FALSE(settings_->passwordContent()->isEnabled());
  EXPECT_EQ(settings_->passwordContent()->displayedText().find("PASSWORD"), std::string::npos);
  // The flag of the stored code; the title is the name.
  EXPECT_TRUE(settings_->getRegionImage()->image());
  picture("account_settings.png");
}

TEST_F(ChangeScreensTest, CashTextGivesTheNinthRow) {
  auto me = lumo::LumoUserMe::me();
  const struct {
    std::optional<std::string> cash;
    int rows;
  } cases[] = {{std::nullopt, 8}, {"", 8}, {"NOT", 8}, {"0", 9}, {"120", 9}};
  for (const auto& c : cases) {
    me->setCash(c.cash);
    settings_->reloadTable();
    EXPECT_EQ(settings_->tableView_numberOfRowsInSection(*settings_->tableView(), 0), c.rows) << c.cash.value_or("(none)");
  }
  auto cash = settingsRow(AccountSettingTableController::kCash);
  ASSERT_TRUE(cash);
  EXPECT_TRUE(ui::testkit::findViewWithText("Cash", cash.get()));
  // The cash row cannot be selected and its error message starts hidden.
  EXPECT_EQ(cash->selectionStyle(), ui::TableViewCellSelectionStyle::None);
  EXPECT_TRUE(settings_->getCashErrorMessage()->isHidden());
}

TEST_F(ChangeScreensTest, RowTapsOpenTheirScreensAndBlockTabsForTypedInput) {
  const struct {
    int row;
    const char* screen;
    bool blocks;
  } cases[] = {
      {AccountSettingTableController::kGender, "gender", false},
      {AccountSettingTableController::kEmail, "e-mail", true},
      {AccountSettingTableController::kPhone, "phone", true},
      {AccountSettingTableController::kRegion, "region", false},
      {AccountSettingTableController::kBirthday, "birthday", false},
      {AccountSettingTableController::kPassword, "password", true},
      {AccountSettingTableController::kPrivacy, "privacy", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    auto screen = open(c.row);
    ASSERT_TRUE(screen);
    // Finds which screen type the row opened, one dynamic cast at a time. "?" marks a type not in
    // the list.
    const std::string kind = dynamic_cast<lumo::ChangeGenderTableController*>(screen.get())     ? "gender"
                             : dynamic_cast<lumo::ChangeEmailTableController*>(screen.get())    ? "e-mail"
                             : dynamic_cast<lumo::ChangePhoneTableController*>(screen.get())    ? "phone"
                             : dynamic_cast<lumo::ChangeRegionTableController*>(screen.get())   ? "region"
                             : dynamic_cast<lumo::ChangeBirthdayTableController*>(screen.get()) ? "birthday"
                             : dynamic_cast<lumo::ChangePasswordTableController*>(screen.get()) ? "password"
                             : dynamic_cast<lumo::ChangeAuthTableController*>(screen.get())     ? "privacy"
                                                                                                : "?";
    EXPECT_EQ(kind, c.screen);
    // Every screen opened from the table has the table as its root.
    EXPECT_EQ(screen->rootController().get(), static_cast<lumo::ChangeRootController*>(settings_.get()));
    // Only the screens with typed input block tab changes.
    EXPECT_EQ(window().isTabChangeAllowed(), !c.blocks);
    home()->popViewControllerAnimated(false);
    mainModule()->unblockTabChange();
  }
  // The screens start from what the table shows.
  auto privacy = std::dynamic_pointer_cast<lumo::ChangeAuthTableController>(open(AccountSettingTableController::kPrivacy));
  // The screens start from what the table shows: the privacy text, and the region's name and code.
  EXPECT_EQ(privacy->orgAuth(), "Friends only");
  home()->popViewControllerAnimated(false);
  auto region = std::dynamic_pointer_cast<lumo::ChangeRegionTableController>(open(AccountSettingTableController::kRegion));
  EXPECT_EQ(region->curCountryName(), "Japan");
  EXPECT_EQ(region->curCountryCode(), "JP");
  home()->popViewControllerAnimated(false);

  // Once a gender is set it stays: no arrow, and the row opens nothing.
  auto me = lumo::LumoUserMe::me();
  // Once the record has a gender, the row hides its arrow and cannot be selected, and a tap leaves
  // the table on top.
  me->setGender(1);
  settings_->applyUpdatedInfo();
  settings_->reloadTable();
  EXPECT_TRUE(settings_->getRightArrowAtGenderCell()->isHidden());
  auto gender = settingsRow(AccountSettingTableController::kGender);
  EXPECT_EQ(gender->selectionStyle(), ui::TableViewCellSelectionStyle::None);
  EXPECT_TRUE(ui::testkit::findViewWithText("male", gender.get()));
  ui::testkit::tap(gender.get());
  run(0.6);
  EXPECT_EQ(home()->topViewController(), settings_);
  // Rows 0 does nothing either.
  ui::testkit::tap(settingsRow(AccountSettingTableController::kName).get());
  run(0.6);
  EXPECT_EQ(home()->topViewController(), settings_);
}

TEST_F(ChangeScreensTest, AnErrorReplyFillsTheErrorBoxAndClearsTheFields) {
  // The reply is an error document with code 900 rather than a modify reply. The screen still
  // shows its message.
  fake_.service().setHandler("account_info_modify", [](lumofake::Service&, const lumofake::Request&) {
    return lumofake::Reply::document(lumofake::replyDocument("error", 900, "FAIL|session expired"));
  });
  auto screen = std::dynamic_pointer_cast<lumo::ChangeEmailTableController>(open(AccountSettingTableController::kEmail));
  ASSERT_TRUE(screen);
  typeFields(*screen, {{ChangeField::Email, "new@grulk.com"},
                       {ChangeField::EmailConfirm, "new@grulk.com"},
                       {ChangeField::CurrentPassword, "secret"}});
  const size_t before = modifyCount();
  screen->saveEmail();
  ASSERT_TRUE(screen->isWorking());
  // While the change is out Save does nothing, and the spinner keeps touches away from the tab.
  typeFields(*screen, {{ChangeField::Email, "other@grulk.com"},
                       {ChangeField::EmailConfirm, "other@grulk.com"},
                       {ChangeField::CurrentPassword, "secret"}});
  // A second save while the first is out sends nothing, as the count of one below shows. The Home
  // tab's view refuses touches until the reply is handled.
  screen->saveEmail();
  EXPECT_FALSE(home()->view()->isUserInteractionEnabled());
  ASSERT_TRUE(runUntil([&] { return !screen->isWorking(); }));
  EXPECT_EQ(modifyCount(), before + 1);
  EXPECT_TRUE(home()->view()->isUserInteractionEnabled());
  // The error reply's message replaces the connect-failure text.
  EXPECT_NE(screen->errorBox()->text(), "Cannot connect to Orvane Lumo network. Please try again later.");
  EXPECT_NE(screen->errorBox()->text().find("session expired"), std::string::npos);
  // All three fields are emptied and the address field takes the keyboard, so the player starts
  // over.
  for (ChangeField f : {ChangeField::Email, ChangeField::EmailConfirm, ChangeField::CurrentPassword})
    EXPECT_EQ(screen->fieldFor(f)->text(), "");
  EXPECT_TRUE(screen->fieldFor(ChangeField::Email)->isFirstResponder());
  EXPECT_EQ(home()->topViewController(), screen);
}

TEST_F(ChangeScreensTest, NoReplyShowsTheConnectFailureText) {
  // The fake answers the change with a 503 status, so the screen gets no reply document.
  fake_.service().setFault("account_info_modify", lumofake::Fault::Status503);
  auto screen = std::dynamic_pointer_cast<lumo::ChangePasswordTableController>(open(AccountSettingTableController::kPassword));
  ASSERT_TRUE(screen);
  typeFields(*screen, {{ChangeField::CurrentPassword, "secret"},
                       {ChangeField::Password, "n3wpass"},
                       {ChangeField::PasswordConfirm, "n3wpass"}});
  // Starts capturing before the save, so everything logged while the change is out is collected.
  foundation::log::Capture log;
  screen->savePassword();
  // Nothing typed stays in the fields once the digests are on their way.
  for (ChangeField f : {ChangeField::CurrentPassword, ChangeField::Password, ChangeField::PasswordConfirm})
    EXPECT_EQ(screen->fieldFor(f)->text(), "");
  ASSERT_TRUE(runUntil([&] { return !screen->isWorking(); }));
  EXPECT_EQ(screen->errorBox()->text(), "Cannot connect to Orvane Lumo network. Please try again later.");
  EXPECT_TRUE(screen->fieldFor(ChangeField::CurrentPassword)->isFirstResponder());
  // Neither the passwords nor their digests were written to the log.
  for (const std::string& secret : {std::string("secret"), std::string("n3wpass"), utilities::getMD5("secret"), utilities::getMD5("n3wpass")})
    EXPECT_FALSE(log.contains(secret)) << secret;
}

TEST_F(ChangeScreensTest, PhoneRefusesSilentlyBeyondFifteenAndShowsTheServicesMessage) {
  auto screen = std::dynamic_pointer_cast<lumo::ChangePhoneTableController>(open(AccountSettingTableController::kPhone));
  ASSERT_TRUE(screen);
  const size_t before = modifyCount();
  // An empty number and a 16-digit number are refused before sending. The field is cleared and
  // focused, and the error box stays empty.
  for (const char* phone : {"", "0101234567890123"}) {
    typeFields(*screen, {{ChangeField::Phone, phone}});
    screen->savePhone();
    EXPECT_FALSE(screen->isWorking());
    EXPECT_EQ(screen->fieldFor(ChangeField::Phone)->text(), "");
    EXPECT_TRUE(screen->fieldFor(ChangeField::Phone)->isFirstResponder());
    EXPECT_EQ(screen->errorBox()->text(), "");
  }
  EXPECT_EQ(modifyCount(), before);
  // Its failures show in its own error box.
  refuseChanges("number in use");
  typeFields(*screen, {{ChangeField::Phone, "010123456789012"}});
  // A 15-digit number passes the check and is sent. The refusal's message shows and the field is
  // cleared.
  screen->savePhone();
  ASSERT_TRUE(runUntil([&] { return !screen->isWorking(); }));
  EXPECT_EQ(screen->errorBox()->text(), "number in use");
  EXPECT_EQ(screen->fieldFor(ChangeField::Phone)->text(), "");
}

TEST_F(ChangeScreensTest, ReturnKeysWalkTheFieldsAndTheLastSaves) {
  auto screen = std::dynamic_pointer_cast<lumo::ChangeEmailTableController>(open(AccountSettingTableController::kEmail));
  ASSERT_TRUE(screen);
  run(0.5);  // the first field takes the keyboard shortly after the slide
  ASSERT_TRUE(screen->fieldFor(ChangeField::Email)->isFirstResponder());
  ui::Window::shared().handleText("a@grulk.com");
  // Return in a field that is not the last moves the keyboard to the next field in screen order.
  ui::Window::shared().handleKey(SDLK_RETURN, true);
  EXPECT_TRUE(screen->fieldFor(ChangeField::EmailConfirm)->isFirstResponder());
  ui::Window::shared().handleText("b@grulk.com");
  ui::Window::shared().handleKey(SDLK_RETURN, true);
  EXPECT_TRUE(screen->fieldFor(ChangeField::CurrentPassword)->isFirstResponder());
  ui::Window::shared().handleText("secret");
  // Return in the last field runs the save.
  ui::Window::shared().handleKey(SDLK_RETURN, true);
  // The save ran: the two addresses differ.
  EXPECT_EQ(screen->errorBox()->text(), "Confirm your input.");
  EXPECT_EQ(screen->fieldFor(ChangeField::Email)->text(), "");
  EXPECT_EQ(screen->fieldFor(ChangeField::CurrentPassword)->text(), "secret");
  EXPECT_TRUE(screen->fieldFor(ChangeField::Email)->isFirstResponder());
  picture("change_email.png");
}

// The e-mail, phone and password screens hold the tabs while the player types, and still once the
// player is back on the settings table, saved or not: the tab bar answers again when My page shows
// again, or after the main window's reset.
TEST_F(ChangeScreensTest, ATypingScreensTabBlockHoldsUntilMyPageShowsOrTheWindowResets) {
  // Each case reaches the settings table from My page, leaves a typing screen by saving or by the
  // back button, and checks the tab block. It then releases the block by going back to My page or
  // by closing and reopening the main window.
  const struct {
    const char* name;
    int row;
    const char* typed;
    bool save;   // Return saves; otherwise the bar's back button leaves
    bool reset;  // the window is closed and opened again instead of going back to My page
  } cases[] = {
      {"phone saved", AccountSettingTableController::kPhone, "0109876543", true, false},
      {"password left", AccountSettingTableController::kPassword, "sec", false, false},
      {"e-mail left", AccountSettingTableController::kEmail, "x@grulk.com", false, false},
      {"phone left, window reset", AccountSettingTableController::kPhone, "0108", false, true},
  };
  ui::Window& glass = ui::Window::shared();
  // A tab shows when its navigation controller's view is not hidden.
  auto shows = [](const std::shared_ptr<lumo::LumoTabNavigationController>& tab) { return !tab->view()->isHidden(); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // My page under the settings table, as the player reaches it.
    home()->popToRootViewControllerAnimated(false);
    auto myPage = lumo::GamerInfoTableController::create(mainModule());
    home()->pushViewController_animated(myPage, false);
    home()->pushViewController_animated(settings_, false);
    run(0.6);
    ASSERT_TRUE(window().isTabChangeAllowed());

    ASSERT_TRUE(open(c.row));
    run(0.5);  // the first field takes the keyboard shortly after the slide
    ASSERT_TRUE(glass.keyboard().isVisible());
    glass.handleText(c.typed);
    if (c.save) {
      glass.handleKey(SDLK_RETURN, true);
      ASSERT_TRUE(runUntil([&] { return home()->topViewController() == settings_; }));
      // Return in the phone field saves, and the typed number is sent as value1.
      EXPECT_EQ(lastModify().field("modifyvalue1"), c.typed);
    } else {
      // Leaves without saving, by the navigation bar's back button.
      ASSERT_TRUE(ui::testkit::tap(home()->navigationBar()->leftButton()));
    }
    run(0.6);
    ASSERT_EQ(home()->topViewController(), settings_);
    // The keyboard goes away with the screen either way.
    EXPECT_FALSE(glass.keyboard().isVisible());
    // Back on the table, the tab presses leave it in place.
    ASSERT_TRUE(ui::testkit::tap(window().friendButton()));
    ASSERT_TRUE(ui::testkit::tap(window().gameButton()));
    EXPECT_TRUE(shows(home()));
    EXPECT_FALSE(shows(window().friendController()));
    EXPECT_FALSE(shows(window().gameController()));
    EXPECT_EQ(home()->topViewController(), settings_);

    if (c.reset) {
      // Closing and reopening the main window releases the block in the reset case. In the others
      // it is released by going back to My page.
      ASSERT_TRUE(ui::testkit::tap(window().closeButton()));
      run(0.6);
      ASSERT_EQ(manager().showMain(true), 0);
      run(0.6);
    } else {
      ASSERT_TRUE(ui::testkit::tap(home()->navigationBar()->leftButton()));
      run(0.6);
      ASSERT_EQ(home()->topViewController(), myPage);
    }
    // With the block gone, each tab button shows its own tab again.
    ASSERT_TRUE(ui::testkit::tap(window().friendButton()));
    EXPECT_TRUE(shows(window().friendController()));
    EXPECT_FALSE(shows(home()));
    ASSERT_TRUE(ui::testkit::tap(window().gameButton()));
    EXPECT_TRUE(shows(window().gameController()));
    ASSERT_TRUE(ui::testkit::tap(window().homeButton()));
    EXPECT_TRUE(shows(home()));
  }
  // The saved number reached the settings row.
  EXPECT_EQ(settings_->getPhoneContent()->text(), "0109876543");
}

TEST_F(ChangeScreensTest, TabWalksThePasswordFieldsInTheirScreenOrderWithTheCaretInTheFieldThatTypes) {
  auto screen =
      std::dynamic_pointer_cast<lumo::ChangePasswordTableController>(open(AccountSettingTableController::kPassword));
  ASSERT_TRUE(screen);
  run(0.5);  // the first field takes the keyboard shortly after the slide
  // The screen's field order. Tab from the last field wraps to the first.
  const ChangeField order[] = {ChangeField::CurrentPassword, ChangeField::Password, ChangeField::PasswordConfirm};
  ASSERT_TRUE(screen->fieldFor(order[0])->isFirstResponder());
  // Twice round: Current, New, Confirm, and back to Current.
  for (int step = 1; step <= 6; ++step) {
    SCOPED_TRACE(step);
    // The key-down must be handled. The key-up is sent so the next press counts as a new one.
    EXPECT_TRUE(ui::Window::shared().handleKey(SDLK_TAB, true));
    ui::Window::shared().handleKey(SDLK_TAB, false);
    // Step 1 lands on the new password, step 3 back on the current one, and step 4 on the new
    // password again.
    const ChangeField typing = order[step % 3];
    EXPECT_TRUE(screen->fieldFor(typing)->isFirstResponder());
    // The caret (the field being edited) is in that field only.
    for (ChangeField field : order) EXPECT_EQ(screen->fieldFor(field)->isEditing(), field == typing);
    ui::Window::shared().handleText("a");
    // Each field is visited twice in the six steps, so from step 4 on the typed letter joins the
    // one from the first round.
    EXPECT_EQ(screen->fieldFor(typing)->text(), step > 3 ? "aa" : "a");
  }
  picture("change_password_tab.png");
}

TEST_F(ChangeScreensTest, EscapeAnswersTheRegionAndBirthdaySheetsAsTheirDone) {
  const struct {
    const char* name;
    int row;
    // The sheet is fetched before it is shown. The same pointer is checked after it slides out.
    std::function<lumo::PickerSheet*(ChangeBaseTableController&)> sheet;
    std::function<ui::View*(ChangeBaseTableController&)> button;
  } cases[] = {
      {"region", AccountSettingTableController::kRegion,
       [](ChangeBaseTableController& s) { return dynamic_cast<lumo::ChangeRegionTableController&>(s).countryPicker().get(); },
       [](ChangeBaseTableController& s) -> ui::View* {
         return dynamic_cast<lumo::ChangeRegionTableController&>(s).countryButton();
       }},
      {"birthday", AccountSettingTableController::kBirthday,
       [](ChangeBaseTableController& s) {
         return dynamic_cast<lumo::ChangeBirthdayTableController&>(s).birthdayPicker().get();
       },
       [](ChangeBaseTableController& s) -> ui::View* {
         return dynamic_cast<lumo::ChangeBirthdayTableController&>(s).birthdayButton();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = open(c.row);
    ASSERT_TRUE(screen);
    lumo::PickerSheet* sheet = c.sheet(*screen);
    ASSERT_TRUE(ui::testkit::tap(c.button(*screen)));
    run(0.4);
    ASSERT_TRUE(sheet->isShow());
    // An open sheet takes touches away from the Home tab's view and blocks tab changes.
    EXPECT_FALSE(home()->view()->isUserInteractionEnabled());
    // Escape down must be handled and hides the sheet at once, as Done does. After the 0.4-second
    // run the sheet has left the view tree and tabs are allowed again.
    EXPECT_TRUE(ui::Window::shared().handleKey(SDLK_ESCAPE, true));
    ui::Window::shared().handleKey(SDLK_ESCAPE, false);
    EXPECT_FALSE(sheet->isShow());
    EXPECT_TRUE(home()->view()->isUserInteractionEnabled());
    run(0.4);
    EXPECT_EQ(sheet->superview(), nullptr);
    EXPECT_TRUE(window().isTabChangeAllowed());
    // With no sheet up, Escape leaves the screen where it is.
    ui::Window::shared().handleKey(SDLK_ESCAPE, true);
    // Escape with no sheet up must not pop the screen.
    EXPECT_EQ(home()->topViewController(), screen);
    home()->popViewControllerAnimated(false);
  }
}

TEST_F(ChangeScreensTest, CommentEditsAreCutAsTheyAreTyped) {
  MyPageStandIn myPage;
  myPage.main = mainModule();
  // An empty comment stands for My page showing its prompt, so the screen opens empty with a count
  // of "00/50".
  myPage.comment->setText(std::optional<std::string>(""));  // My page shows the prompt
  auto screen = lumo::ChangeCommentTableController::create(std::shared_ptr<lumo::ChangeRootController>(&myPage, [](auto*) {}));
  show(screen);
  ASSERT_TRUE(screen->commentTextView());
  EXPECT_EQ(screen->commentTextView()->text(), "");
  EXPECT_EQ(screen->commentTextView()->lengthLabel()->text(), "00/50");
  run(0.5);
  ASSERT_TRUE(screen->commentTextView()->textView()->isFirstResponder());
  ui::Window::shared().handleText("Drums\ntonight");
  // The newline is dropped from typed text and the error box names the Enter key.
  EXPECT_EQ(screen->commentTextView()->text(), "Drumstonight");
  EXPECT_EQ(screen->errorBox()->text(), "Enter key is not allowed.");
  ui::Window::shared().handleText(std::string(60, 'x'));
  // Only 38 of the 60 letters fit after the 12 already there, filling the limit of 50. The count
  // shows "50/50".
  EXPECT_EQ(screen->commentTextView()->text(), "Drumstonight" + std::string(38, 'x'));
  EXPECT_EQ(screen->errorBox()->text(), "Maximum 50 characters allowed.");
  EXPECT_EQ(screen->commentTextView()->lengthLabel()->text(), "50/50");
  // A long press brings no edit menu: the screen refuses every edit action.
  EXPECT_FALSE(ui::MenuController::sharedMenuController().showEditMenuFor(*screen->commentTextView()->textView()));
  EXPECT_FALSE(ui::MenuController::sharedMenuController().isMenuVisible());
  picture("change_comment.png");
}

TEST_F(ChangeScreensTest, PrivacyMarksTheCurrentChoice) {
  auto screen = std::dynamic_pointer_cast<lumo::ChangeAuthTableController>(open(AccountSettingTableController::kPrivacy));
  ASSERT_TRUE(screen);
  // The table's privacy text selects row 1.
  EXPECT_EQ(screen->selectedIndex(), 1);
  // The Home tab marked the current choice once the screen had shown.
  ASSERT_TRUE(screen->guideText());
  screen->tableView()->layoutSubviews();
  EXPECT_EQ(screen->guideText()->text(), "Friends list shown only to you and your friends.");
  // The guide line's frame depends on the choice: x 10 and width 300 for row 1, x 25 and width 270
  // for row 0.
  EXPECT_EQ(screen->guideText()->frame(), ui::Rect(10, 0, 300, 43));
  auto marked = screen->authSegTable()->cellForRowAtIndexPath(ui::IndexPath{0, 1});
  ASSERT_TRUE(marked);
  EXPECT_TRUE(marked->isSelected());
  // A tap on another choice moves the mark and the guide line.
  ASSERT_TRUE(ui::testkit::tap(screen->authSegTable()->cellForRowAtIndexPath(ui::IndexPath{0, 0}).get()));
  EXPECT_EQ(screen->selectedIndex(), 0);
  EXPECT_EQ(screen->guideText()->frame(), ui::Rect(25, 0, 270, 43));
  picture("change_privacy.png");
  home()->popViewControllerAnimated(false);

  // A text that matches no choice: no mark, and Save asks for one.
  auto none = lumo::ChangeAuthTableController::create(settingsRoot());
  // A privacy text no row matches leaves no row selected. Save then refuses locally with a prompt
  // and sends nothing.
  none->setOrgAuth(std::string("Sometimes"));
  show(none);
  EXPECT_EQ(none->selectedIndex(), -1);
  const size_t before = modifyCount();
  none->saveAuth();
  EXPECT_EQ(none->errorBox()->text(), "Select your privacy settings first.");
  EXPECT_EQ(modifyCount(), before);
}

TEST_F(ChangeScreensTest, GenderStartsWithoutAChoice) {
  auto screen = std::dynamic_pointer_cast<lumo::ChangeGenderTableController>(open(AccountSettingTableController::kGender));
  ASSERT_TRUE(screen);
  // An unset gender starts from the "Select none" text with no row selected, so Save asks for a
  // choice.
  EXPECT_EQ(screen->orgGender(), "Select none");
  EXPECT_EQ(screen->selectedIndex(), -1);
  screen->saveGender();
  EXPECT_EQ(screen->errorBox()->text(), "Select your gender first.");
  chooseRow(*screen, 0);
  picture("change_gender.png");
}

TEST_F(ChangeScreensTest, RegionSheetBlocksTouchesAndTabsUntilItHasSlidOut) {
  auto screen = std::dynamic_pointer_cast<lumo::ChangeRegionTableController>(open(AccountSettingTableController::kRegion));
  ASSERT_TRUE(screen);
  ASSERT_TRUE(screen->countryButton());
  EXPECT_EQ(screen->countryPicker()->picker()->selectedRowInComponent(0), sortedRowOf("Japan"));
  ASSERT_TRUE(ui::testkit::tap(screen->countryButton()));
  // The sheet goes on the window's own view, not into the screen. Touches and tab changes stay
  // blocked while it is up.
  EXPECT_EQ(screen->countryPicker()->superview(), window().windowView().get());
  EXPECT_FALSE(home()->view()->isUserInteractionEnabled());
  EXPECT_FALSE(window().isTabChangeAllowed());
  run(0.4);
  // After the 0.4-second slide, the sheet's bottom edge sits at y 480.
  EXPECT_EQ(screen->countryPicker()->frame().origin.y, 480 - screen->countryPicker()->frame().size.height);
  // Picking changes flag and caption at once.
  const int korea = sortedRowOf("Korea, Republic of");
  screen->countryPicker()->picker()->playerSelectsRow(korea, 0);
  EXPECT_EQ(screen->countryButton()->getCaption(), "Korea, Republic of");
  EXPECT_EQ(screen->curCountryCode(), "KR");
  picture("change_region.png");
  // Done gives touches back at once, but tab changes stay blocked for the whole slide out: still
  // blocked after 0.2 seconds, allowed after 0.4.
  screen->countryPicker()->onDone();
  EXPECT_TRUE(home()->view()->isUserInteractionEnabled());  // at once
  EXPECT_FALSE(window().isTabChangeAllowed());              // until the slide has ended
  run(0.2);
  EXPECT_FALSE(window().isTabChangeAllowed());
  run(0.2);
  EXPECT_TRUE(window().isTabChangeAllowed());
  EXPECT_EQ(screen->countryPicker()->superview(), nullptr);

  // The window's reset takes an open sheet away with the screen.
  ASSERT_TRUE(ui::testkit::tap(screen->countryButton()));
  ASSERT_EQ(screen->countryPicker()->superview(), window().windowView().get());
  // Resetting the main view removes a sheet that is still on the window's view.
  window().resetLumoMainView();
  EXPECT_EQ(screen->countryPicker()->superview(), nullptr);
}

TEST_F(ChangeScreensTest, BirthdayWithoutADateWaitsForOne) {
  // With no stored birthday the row is empty, the screen has no date, and Save is disabled and
  // sends nothing when called.
  lumo::LumoUserMe::me()->setBirthday(std::nullopt);
  settings_->applyUpdatedInfo();
  EXPECT_EQ(settings_->getBirthdayContent()->text(), "");
  auto screen =
      std::dynamic_pointer_cast<lumo::ChangeBirthdayTableController>(open(AccountSettingTableController::kBirthday));
  ASSERT_TRUE(screen);
  EXPECT_FALSE(screen->date());
  // The button has its caption label, empty, and Save waits for a date.
  ASSERT_TRUE(screen->birthdayButton()->captionLabel());
  EXPECT_EQ(screen->birthdayButton()->getCaption(), "");
  EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem()->isEnabled());
  const size_t before = modifyCount();
  screen->saveBirthday();
  EXPECT_EQ(modifyCount(), before);

  ASSERT_TRUE(ui::testkit::tap(screen->birthdayButton()));
  EXPECT_FALSE(window().isTabChangeAllowed());
  run(0.4);
  const double date = *lumo::birthdayFromText("1992-03-04");
  // Spinning the picker gives the button its caption at once and enables Save.
  screen->birthdayPicker()->picker()->playerSpinsTo(date);
  EXPECT_EQ(screen->birthdayButton()->getCaption(), lumo::ChangeBirthdayTableController::displayText(date));
  EXPECT_TRUE(screen->navigationItem()->rightBarButtonItem()->isEnabled());
  picture("change_birthday.png");
  screen->birthdayPicker()->onDone();
  run(0.4);
  EXPECT_TRUE(window().isTabChangeAllowed());
  EXPECT_EQ(screen->birthdayPicker()->superview(), nullptr);
  screen->saveBirthday();
  ASSERT_TRUE(runUntil([&] { return !screen->isWorking(); }));
  // The picked date is sent as year-month-day text.
  EXPECT_EQ(lastModify().field("modifyvalue1"), "1992-03-04");
}

TEST_F(ChangeScreensTest, PicturesOfTheTextScreens) {
  auto phone = open(AccountSettingTableController::kPhone);
  typeFields(*phone, {{ChangeField::Phone, "0101234"}});
  picture("change_phone.png");
  home()->popViewControllerAnimated(false);
  auto password = open(AccountSettingTableController::kPassword);
  typeFields(*password, {{ChangeField::CurrentPassword, "secret"}});
  // The password screen is saved with only the current password typed, so its picture shows the
  // resulting message.
  password->save();
  picture("change_password.png");
}

TEST_F(ChangeScreensTest, WithoutAStoredCountryTheDevicesCountryIsShownAndSent) {
  auto information = manager().countryInformation();
  ASSERT_TRUE(information);
  // Sets the device's country information to code "DE" before an empty stored country makes the
  // table fall back to it.
  ASSERT_TRUE(information->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType("DE", 0, "en", 0));
  lumo::LumoUserMe::me()->setCountry(std::string(""));
  settings_->applyUpdatedInfo();
  EXPECT_EQ(settings_->getRegionContent()->text(), information->getCountryName().value_or("?"));
  EXPECT_EQ(settings_->regionCode(), "DE");
  auto region = std::dynamic_pointer_cast<lumo::ChangeRegionTableController>(open(AccountSettingTableController::kRegion));
  ASSERT_TRUE(region);
  EXPECT_EQ(region->curCountryCode(), "DE");
  // Save without picking sends the code the screen opened with, whatever the name's spelling.
  region->saveRegion();
  ASSERT_TRUE(runUntil([&] { return !region->isWorking(); }));
  EXPECT_EQ(lastModify().field("modifyvalue1"), "de");
}
