// The additional-information page: the region chosen by its two-letter code, the phone field's
// calling-code prefix and limit, the date of birth, the gender, the default avatar picked by age
// and gender and fetched in the background, save and skip.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/device/profile.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/files.h"
#include "platform/foundation/reachability.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "support/fake_service_server.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/account/LumoUIDAdditionalView.h"
#include "wrapper/lumo/core/CountryManager.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/model/LumoPublicAvatars.h"
#include "wrapper/lumo/screen_test_kit.h"
#include "wrapper/utilities/country_information.h"
#include "wrapper/utilities/widgets.h"

namespace {

using namespace lumo;

// Records each delegate call as a string, in order, so a test can compare the whole sequence;
// "save?" would mark a save reported with a null page.
struct Window : LumoUIDJoinActionDelegate {
  std::vector<std::string> calls;
  void onSave(LumoUIDJoinBaseView* page) override { calls.push_back(page ? "save" : "save?"); }
  void onSkip(LumoUIDJoinBaseView*) override { calls.push_back("skip"); }
  void onCloseJoin(LumoUIDJoinBaseView*) override { calls.push_back("close"); }
};

// Maps the code to the sheet's spelling, then searches the sheet's sorted name list linearly for
// it; returns -1 when the name is not in the list, and chooseRow would then select an invalid row.
int sortedIndexOf(const std::string& code) {
  const auto names = CountryManager::getCountryNameList();
  const std::string name = CountryManager::getCountryNameFromCountryCode(code);
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

// Each test gets a fresh manual clock, run loop, window and shared manager, and TearDown undoes
// them in reverse order, so no page, clock or device profile leaks into the next test.
class AdditionalViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved here so TearDown can restore it after tests that change the system version.
    saved_ = device::DeviceProfile::current();
    clocks_ = foundation::Clocks::useManual();  // 14 November 2023
    foundation::RunLoop::main().reset();
    ui::Window::shared().reset();
    // The region tests set the device country through this manager's country information before
    // making a page, so it has to be shared first.
    manager_ = LumoManager::initWithOrientation(1);
    ASSERT_TRUE(manager_);
    LumoManager::setShared(manager_);
    window_ = std::make_shared<Window>();
  }
  void TearDown() override {
    // The page goes first, while the shared manager and window it was made with still exist.
    page_.reset();
    LumoManager::setShared(nullptr);
    ui::Window::shared().reset();
    foundation::RunLoop::main().reset();
    foundation::Clocks::reset();
    device::DeviceProfile::setCurrent(saved_);
  }
  // Sets the device region by its two-letter code, with English as the language; tests call it
  // before makePage so the page starts on that region.
  void deviceCountry(const char* code) {
    ASSERT_TRUE(manager_->countryInformation()->initializeWithCountryCode_countryCodeType_languageCode_languageCodeType(
        std::string(code), 0, std::string("en"), 0));
  }
  // Makes a 320 by 480 page with window_ as its delegate and attaches it to the shared root view;
  // tests that make several pages detach the previous one first.
  void makePage() {
    page_ = LumoUIDAdditionalView::create(ui::Rect(0, 0, 320, 480), "Additional information [Optional]", window_);
    ASSERT_TRUE(page_);
    ui::Window::shared().rootView()->addSubview(page_);
  }
  // The "General" avatars of the default-avatar table, each at an address of `base`.
  void fillCatalogue(const std::string& base) {
    // Each avatar is added by name to the "General" category, and its address is base/name.png.
    // For example, "man_50" becomes base/man_50.png, which is what publicAvatarUrl later returns.
    auto catalogue = LumoPublicAvatars::publicAvatarManager();
    ASSERT_TRUE(catalogue);
    for (const char* name : {"default", "man_10", "man_20", "man_30", "man_40", "man_50", "woman_10", "woman_20",
                             "woman_30", "woman_40", "woman_50"}) {
      auto avatar = catalogue->addAvatarFromName_toCategoryFromName(std::string(name), std::string("General"));
      ASSERT_TRUE(avatar);
      avatar->setUrl(base + "/" + name + ".png");
    }
  }
  // Selects a row in component 0 of the country sheet's picker, as a user would.
  void chooseRow(int row) { page_->countryPicker()->picker()->playerSelectsRow(row, 0); }
  // Taps inside the gender control at x 70 for segment 0 and at x 220 for any other segment.
  void chooseGender(int segment) {
    ASSERT_TRUE(
        ui::testkit::tapAt(ui::testkit::framePointOf(*page_->genderSegmented(), ui::Point(segment ? 220 : 70, 15))));
  }
  // The fallback picture shows (not a fetched one).
  bool showsFallback() const {
    // Compares by size only. The fetched fixture is 32 by 32, and the avatar test asserts that the
    // fallback is not, so equal size stands for the fallback.
    const auto fallback = utilities::widgetImageNamed(LumoUIDAdditionalView::kFallbackAvatar, false);
    const auto shown = page_->publicAvatarView()->image();
    return fallback && shown && shown->size() == fallback->size();
  }
  // Null when nothing is in front or the front modal view is not an alert.
  ui::AlertView* frontAlert() { return dynamic_cast<ui::AlertView*>(ui::Window::shared().frontModalView()); }
  // Takes the manual clock's current time, lowers its year field and converts it back to seconds.
  // For example, yearsAgo(20) is the same day and time twenty years earlier.
  double yearsAgo(int years) {
    auto now = foundation::calendarFields(foundation::Clocks::wall().now());
    now->year -= years;
    return *foundation::dateFromCalendarFields(*now);
  }

  // Declared first, so it is destroyed last, after the page and manager that may write into it.
  testing_support::TempDataDir dirs_;
  device::DeviceProfile saved_;
  foundation::Clocks::ManualPair clocks_;
  std::shared_ptr<LumoManager> manager_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<LumoUIDAdditionalView> page_;
};

// Ages under ten, including zero and negatives, give "default". Older ages fall into decade
// buckets from 10 to 50, with 50 covering every age above it, e.g. 73 gives man_50. An empty
// gender is treated like "F" (35, "" gives woman_30).
TEST(DefaultAvatarName, ByAgeAndGender) {
  const struct {
    int years;
    const char* gender;
    const char* name;
  } cases[] = {{9, "M", "default"},   {10, "M", "man_10"},  {19, "F", "woman_10"}, {20, "M", "man_20"},
               {39, "F", "woman_30"}, {49, "M", "man_40"},  {50, "F", "woman_50"}, {73, "M", "man_50"},
               {0, "F", "default"},   {-5, "M", "default"}, {35, "", "woman_30"}};
  for (const auto& c : cases) {
    // Labels each failure with its case, e.g. "19F".
    SCOPED_TRACE(std::to_string(c.years) + c.gender);
    EXPECT_EQ(defaultAvatarName(c.years, c.gender), c.name);
  }
}

// The device-locale table and the country sheet's table spell these two regions differently; the
// page finds them by code and sends that code.
TEST_F(AdditionalViewTest, RegionTravelsByCodeForNamesTheTablesSpellDifferently) {
  // BL and MF are spelled differently in the two tables; KR is spelled the same in both and serves
  // as a control.
  const struct {
    const char* code;
    const char* localeName;
    const char* sheetName;
  } cases[] = {{"BL", "Saint Barthelemy", "Saint-Barthelemy"},
               {"MF", "Saint Martin (French part)", "Saint-Martin (French part)"},
               {"KR", "Korea, Republic of", "Korea, Republic of"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    deviceCountry(c.code);
    // Precondition: the locale table's spelling, which the page must not show as is.
    ASSERT_EQ(manager_->countryInformation()->getCountryName(), std::optional<std::string>(c.localeName));
    makePage();
    // The page shows the sheet's spelling while keeping the code it was found by.
    EXPECT_EQ(page_->curCountryName(), c.sheetName);
    EXPECT_EQ(page_->curCountryCode(), c.code);
    EXPECT_EQ(page_->countryButton()->getCaption(), std::optional<std::string>(c.sheetName));
    // The picker's row matches the index worked out from the code.
    EXPECT_EQ(page_->countryPicker()->picker()->selectedRowInComponent(0), sortedIndexOf(c.code));
    const AdditionalInfoForm form = page_->additionalInfoForm();
    EXPECT_EQ(form.countryCode, std::optional<std::string>(c.code));
    // Detached so the next case's page is the only one attached; page_ still holds the last one,
    // which the sheet step below uses.
    page_->removeFromSuperview();
  }
  // Chosen in the sheet, the code comes with the row.
  chooseRow(sortedIndexOf("MF"));
  EXPECT_EQ(page_->additionalInfoForm().countryCode, std::optional<std::string>("MF"));
  EXPECT_EQ(page_->countryButton()->getCaptionFrame().size.width, 210);
}

TEST_F(AdditionalViewTest, PhoneGetsTheCallingCodePrefixAndStopsAtThirtyOneCharacters) {
  deviceCountry("US");
  makePage();
  // Korea is chosen so the calling-code prefix is +(82).
  chooseRow(sortedIndexOf("KR"));
  // The prefix is inserted before the typed digits.
  ASSERT_TRUE(ui::testkit::typeInto(page_->phone().get(), "1012"));
  EXPECT_EQ(page_->phone()->text(), "+(82)1012");
  // Letters are refused, so the text stays as it was.
  ui::Window::shared().keyboard().type("abc");
  EXPECT_EQ(page_->phone()->text(), "+(82)1012");
  // Leaving and coming back keeps the number; another region empties it.
  page_->hideKeyboard();
  // Typing resumes after the kept number rather than re-adding the prefix.
  ASSERT_TRUE(ui::testkit::typeInto(page_->phone().get(), "3"));
  EXPECT_EQ(page_->phone()->text(), "+(82)10123");
  page_->hideKeyboard();
  chooseRow(sortedIndexOf("JP"));
  // A region change empties the field; focusing it again (typing nothing) inserts Japan's +(81).
  EXPECT_EQ(page_->phone()->text(), "");
  ASSERT_TRUE(ui::testkit::typeInto(page_->phone().get(), ""));
  EXPECT_EQ(page_->phone()->text(), "+(81)");

  // Insertions are taken while the held text is under 31 characters: 29+1 and 30+1 are taken, 31+1
  // is refused. An empty change is taken at any length, even 40.
  const struct {
    size_t held;
    const char* typed;
    bool taken;
  } limit[] = {{29, "1", true}, {30, "1", true}, {31, "1", false}, {31, "", true}, {40, "", true}};
  for (const auto& c : limit) {
    SCOPED_TRACE(std::to_string(c.held) + "+" + c.typed);
    EXPECT_EQ(phoneFieldTakesChange(std::string(c.held, '5'), c.typed), c.taken);
  }
  // At 30 characters, "6" brings the text to 31 and "7" is refused; deleteBackward then removes
  // only the "6".
  page_->phone()->setText(std::string(30, '5'));
  ui::Window::shared().keyboard().type("6");
  ui::Window::shared().keyboard().type("7");
  EXPECT_EQ(page_->phone()->text(), std::string(30, '5') + "6");
  ASSERT_TRUE(page_->phone()->deleteBackward());
  EXPECT_EQ(page_->phone()->text(), std::string(30, '5'));
}

TEST_F(AdditionalViewTest, DefaultAvatarShowsTheFallbackUntilItsPictureHasCome) {
  // Forced reachable for this test only; the override is cleared at the end.
  foundation::Reachability::setOverrideForTests(foundation::Reachability::Status::ReachableViaGateway);
  testing_support::FakeServiceServer fake;
  auto png = foundation::files::read(std::filesystem::path(GRULK_FIXTURES_DIR) / "lumo" / "avatar_32.png");
  ASSERT_TRUE(png);
  // Only these three pictures are served.
  for (const char* name : {"man_50", "woman_50", "default"})
    fake.service().setPage(std::string("/") + name + ".png", *png, "image/png");
  fillCatalogue(fake.baseURL());
  makePage();
  // If the fallback were also 32 by 32, showsFallback could not tell it from a fetched picture.
  ASSERT_NE(utilities::widgetImageNamed(LumoUIDAdditionalView::kFallbackAvatar, false)->size(), ui::Size(32, 32));
  // Born 1 January 1970, male: man_50 in 2023. The page does not wait for the picture.
  EXPECT_EQ(page_->publicAvatarUrl(), fake.baseURL() + "/man_50.png");
  EXPECT_TRUE(showsFallback());
  // Polls at 60 Hz for up to ten seconds until the fetched picture replaces the fallback.
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !showsFallback(); }, 10, 1.0 / 60));
  EXPECT_EQ(page_->publicAvatarView()->image()->size(), ui::Size(32, 32));
  // One request so far: only man_50 has been fetched.
  EXPECT_EQ(fake.service().requestCount(), 1u);

  // Female: the woman_ form of the same decade, the fallback again until it comes.
  chooseGender(1);
  EXPECT_EQ(page_->gender(), "F");
  EXPECT_EQ(page_->publicAvatarUrl(), fake.baseURL() + "/woman_50.png");
  EXPECT_TRUE(showsFallback());
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !showsFallback(); }, 10, 1.0 / 60));
  // Five years old: "default". A picture that cannot be had leaves the fallback and keeps the address.
  fake.service().setFault("/default.png", lumofake::Fault::Status404);
  page_->birthday()->setDate(yearsAgo(5));
  // Makes the page recompute the age, and so the avatar, for the new date.
  page_->dateChanged();
  EXPECT_EQ(page_->publicAvatarUrl(), fake.baseURL() + "/default.png");
  // The third request is the default picture; the extra 0.2 seconds let the failed reply be
  // handled before the check.
  foundation::RunLoop::main().runUntil([&] { return fake.service().requestCount() >= 3; }, 10, 1.0 / 60);
  foundation::RunLoop::main().runFor(0.2);
  EXPECT_TRUE(showsFallback());
  // A page that goes while its picture is under way is not reached.
  page_->onChangeGender(*page_->genderSegmented());
  page_->removeFromSuperview();
  page_.reset();
  foundation::RunLoop::main().runFor(0.3);
  // Clears the override so later tests see the real reachability.
  foundation::Reachability::setOverrideForTests(std::nullopt);
}

TEST_F(AdditionalViewTest, WithoutTheCatalogueTheFallbackShowsAndNoAddressIsSent) {
  // No catalogue is filled, so there is no default avatar to look up.
  makePage();
  EXPECT_EQ(page_->publicAvatarUrl(), std::nullopt);
  EXPECT_TRUE(showsFallback());
  EXPECT_EQ(page_->additionalInfoForm().publicAvatarUrl, std::nullopt);
}

// Selecting a segment by program sends the control's action only before system 5.0 (the platform
// did so then); the window selects "male" that way when the page slides in.
TEST_F(AdditionalViewTest, ProgrammaticGenderSelectionFollowsTheSystemVersion) {
  // One version on each side of 5.0.
  for (const char* version : {"4.3", "6.1"}) {
    SCOPED_TRACE(version);
    device::DeviceProfile p = saved_;
    p.systemVersion = version;
    device::DeviceProfile::setCurrent(p);
    makePage();
    chooseGender(1);
    EXPECT_EQ(page_->gender(), "F");
    // Under 4.3 this programmatic selection fires the action and the gender follows it; under 6.1
    // the gender stays "F".
    page_->genderSegmented()->setSelectedSegmentIndex(0);
    EXPECT_EQ(page_->gender(), version == std::string("4.3") ? "M" : "F");
    // Clears the selection to -1, yet the gender reads "M" again.
    page_->resetAllControllers();
    EXPECT_EQ(page_->genderSegmented()->selectedSegmentIndex(), -1);
    EXPECT_EQ(page_->gender(), "M");
    page_->removeFromSuperview();
  }
}

TEST_F(AdditionalViewTest, SaveSendsThePrefixAndReplacesAFutureBirthDate) {
  deviceCountry("KR");
  makePage();
  // One day (86400 seconds) after the manual clock's now.
  page_->birthday()->setDate(foundation::Clocks::wall().now() + 86400);
  // The save reaches the delegate and blocks the scroll view until something lets it go.
  page_->onSave(*page_->buttonSave());
  EXPECT_EQ(window_->calls, std::vector<std::string>{"save"});
  EXPECT_FALSE(page_->scrollView()->isUserInteractionEnabled());
  const AdditionalInfoForm form = page_->additionalInfoForm();
  // Nothing was typed, so only Korea's prefix is sent.
  EXPECT_EQ(form.phoneNumber, "+(82)");
  ASSERT_TRUE(form.birthday);
  auto born = foundation::calendarFields(form.birthday->seconds);
  ASSERT_TRUE(born);
  EXPECT_EQ(born->year, 1970);
  EXPECT_EQ(born->month, 1);
  EXPECT_EQ(born->day, 1);
  EXPECT_EQ(form.gender, "M");
  // A region without a calling code sends an empty number.
  page_->resetAllControllers();
  // Antarctica's row, a region with no calling code.
  chooseRow(sortedIndexOf("AQ"));
  page_->onSave(*page_->buttonSave());
  EXPECT_EQ(page_->additionalInfoForm().phoneNumber, "");
}

TEST_F(AdditionalViewTest, SkipAsksFirst) {
  makePage();
  page_->phone()->setText("+(1)555");
  // The tap raises a WARNING alert and blocks the scroll view. "NO" undoes the block without
  // touching the field or calling the delegate; "YES" reports the skip.
  ASSERT_TRUE(ui::testkit::tap(page_->buttonSkip().get()));
  ASSERT_TRUE(frontAlert());
  EXPECT_EQ(frontAlert()->title(), "WARNING");
  EXPECT_FALSE(page_->scrollView()->isUserInteractionEnabled());
  ASSERT_TRUE(ui::testkit::answerAlert("NO"));
  EXPECT_TRUE(window_->calls.empty());
  EXPECT_TRUE(page_->scrollView()->isUserInteractionEnabled());
  EXPECT_EQ(page_->phone()->text(), "+(1)555");
  ASSERT_TRUE(ui::testkit::tap(page_->buttonSkip().get()));
  ASSERT_TRUE(ui::testkit::answerAlert("YES"));
  EXPECT_EQ(window_->calls, std::vector<std::string>{"skip"});
  // Close is reported on its own, after the skip.
  ASSERT_TRUE(ui::testkit::tap(page_->closeButton().get()));
  EXPECT_EQ(window_->calls, (std::vector<std::string>{"skip", "close"}));
}

// The sheets come up over the service's host view and block the page, not the view that holds them.
TEST_F(AdditionalViewTest, CountrySheetTakesTheTouchesThePageGivesUp) {
  deviceCountry("US");
  makePage();
  // The 0.5-second run lets the sheet's slide-in finish.
  page_->onChangeCountry(*page_->countryButton());
  foundation::RunLoop::main().runFor(0.5);
  auto& sheet = *page_->countryPicker();
  ASSERT_TRUE(sheet.isShow());
  ASSERT_TRUE(sheet.superview());
  // The view holding the sheet stays interactive while the page is blocked.
  EXPECT_TRUE(sheet.superview()->isUserInteractionEnabled());
  EXPECT_FALSE(page_->isUserInteractionEnabled());
  // The row above the band chosen; the sheet's Done lets the page go again.
  const int us = sortedIndexOf("US");
  // The sorted list puts GB directly before US, so the row above US is GB.
  sheet.picker()->playerSelectsRow(us - 1, 0);
  EXPECT_EQ(page_->curCountryCode(), "GB");
  EXPECT_EQ(sheet.picker()->selectedRowInComponent(0), us - 1);
  // After Done and its animation, the sheet is detached and both the page and its scroll view take
  // touches again.
  sheet.onDone();
  foundation::RunLoop::main().runFor(0.5);
  EXPECT_FALSE(sheet.superview());
  EXPECT_TRUE(page_->isUserInteractionEnabled());
  EXPECT_TRUE(page_->scrollView()->isUserInteractionEnabled());
}

TEST_F(AdditionalViewTest, DateSheetSetsTheBirthdayCaption) {
  makePage();
  // The caption before any change, for comparison.
  const std::string first = *page_->birthdayButton()->getCaption();
  page_->onChangeBirthday(*page_->birthdayButton());
  foundation::RunLoop::main().runFor(0.5);
  EXPECT_TRUE(page_->birthday()->isShow());
  EXPECT_TRUE(page_->birthday()->superview());
  page_->birthday()->setDate(yearsAgo(20));
  // The value-change handler updates both the caption and the form at once, before Done.
  page_->birthday()->onDatePickerValueChanged();
  EXPECT_NE(*page_->birthdayButton()->getCaption(), first);
  EXPECT_EQ(page_->additionalInfoForm().birthday->seconds, yearsAgo(20));
  page_->birthday()->onDone();
  foundation::RunLoop::main().runFor(0.5);
  EXPECT_FALSE(page_->birthday()->superview());
  EXPECT_TRUE(page_->scrollView()->isUserInteractionEnabled());
  // Once the sheet is gone, the scroll view is back to the page's full 480 height.
  EXPECT_EQ(page_->scrollView()->frame().size.height, 480);
  // The sheet opens at the date the caption shows.
  page_->onChangeBirthday(*page_->birthdayButton());
  // The caption is the sheet's date formatted as a medium date in the device locale.
  EXPECT_EQ(*page_->birthdayButton()->getCaption(),
            foundation::DateFormatter::mediumDate(foundation::DateFormatter::deviceLocale(), "")
                ->format(page_->birthday()->getDate()));
}

// Fills the page with a Korean phone number and "male" and saves a portrait picture of it; the
// test asserts nothing.
TEST_F(AdditionalViewTest, Picture) {
  deviceCountry("KR");
  makePage();
  page_->phone()->setText("+(82)1012345678");
  page_->genderSegmented()->setSelectedSegmentIndex(0);
  lumo_test::savePortraitPicture(*page_, "lumo_additional_info.png");
}

}  // namespace
