// The join pages with the real account module and the fake service: the suggested account name
// and the public avatars arrive, a refused e-mail address shows the service's code and message
// under its field, and the additional information goes out with the region's code, the birthday,
// the gender and the default avatar's address.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/date_formatter.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/account/LumoUIDAdditionalView.h"
#include "wrapper/lumo/account/LumoUIDSignUpView.h"
#include "wrapper/lumo/core/CountryManager.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoPublicAvatars.h"
#include "wrapper/lumo/service_modules_kit.h"
#include "wrapper/utilities/country_information.h"

namespace {

using namespace lumo;

// The part of the account window that the module reaches on the join pages.
class JoinWindow : public lumo_testing::RecordingAccountWindow, public LumoUIDJoinActionDelegate {
 public:
  // Owned here; the overrides below forward the module's calls to these pages.
  std::shared_ptr<LumoUIDSignUpView> signUp;
  std::shared_ptr<LumoUIDAdditionalView> additional;
  int accepted = 0, saved = 0;
  // The pages themselves are the form sources; a page released in TearDown yields null.
  const SignUpFormSource* signUpFormSource() const override { return signUp.get(); }
  const AdditionalInfoFormSource* additionalInfoFormSource() const override { return additional.get(); }
  // Dereferences signUp, so the page must exist before the module asks.
  bool isSignUpNicknameModified() const override { return signUp->isModified(); }
  void setSignUpNicknamePlaceholder(const std::string& text) override { signUp->setNicknameSuggestion(text); }
  void showSignUpErrors(const std::optional<std::string>& email, const std::optional<std::string>& nickname,
                        int32_t focus) override {
    signUp->showSignUpErrors(email, nickname, focus);
  }
  // Counts accepted joins and saves reported by the module.
  void onPostNext() override { ++accepted; }
  void onPostSave(bool) override { ++saved; }
  // Copies every category of a public-avatar-list reply into the shared catalogue. A reply of
  // another type, one without avatars, or a missing shared catalogue leaves the catalogue
  // untouched.
  void resultHandlerForPublicAvatarListInfo(const std::shared_ptr<LumoResponse>& response) override {
    auto list = std::dynamic_pointer_cast<LumoMainResponsePublicAvatarList>(response);
    auto shared = LumoPublicAvatars::publicAvatarManager();
    if (!list || !list->avatars() || !shared) return;
    for (size_t i = 0; i < list->avatars()->categoryCount(); ++i)
      shared->addCategory(list->avatars()->categoryAtIndex(i));
  }
};

class JoinPagesServiceTest : public lumo_testing::ServiceModulesTest {
 protected:
  void SetUp() override {
    ServiceModulesTest::SetUp();
    ui::Window::shared().reset();
    window_ = std::make_shared<JoinWindow>();
    // Every account module made during the test gets this same window.
    LumoUnifiedID::setWindowMaker([w = window_](LumoUnifiedID&) { return w; });
    window_->signUp = LumoUIDSignUpView::create(ui::Rect(0, 0, 320, 480), "Sign up", window_);
    window_->additional =
        LumoUIDAdditionalView::create(ui::Rect(0, 0, 320, 480), "Additional information [Optional]", window_);
    ASSERT_TRUE(window_->signUp && window_->additional);
    // Only the sign-up page is attached at first; the test attaches the other page later.
    ui::Window::shared().rootView()->addSubview(window_->signUp);
    world().addDefaultAvatars();
    world().addAccount("Bo", "bo@grulk.com", "secret");
  }
  void TearDown() override {
    // Guarded in case SetUp failed before the window was made; the pages are released before the
    // window and the base fixture go.
    if (window_) {
      window_->signUp.reset();
      window_->additional.reset();
    }
    ui::Window::shared().reset();
    ServiceModulesTest::TearDown();
  }
  std::shared_ptr<JoinWindow> window_;
};

TEST_F(JoinPagesServiceTest, SignUpThenAdditionalInformation) {
  // Join brings the suggested name and the avatar list.
  ASSERT_EQ(account()->requestTempUsername(nullptr), 0);
  ASSERT_EQ(account()->requestPublicAvatarList(nullptr, nullptr), 0);
  // Both requests have to be answered before the page and the catalogue are checked.
  ASSERT_TRUE(waitForResults(2));
  auto& page = *window_->signUp;
  // The suggested name is shown as a placeholder starting with "guest", and the field text stays
  // empty.
  EXPECT_EQ(page.nickname()->placeholder().rfind("guest", 0), 0u) << page.nickname()->placeholder();
  auto catalogue = LumoPublicAvatars::publicAvatarManager();
  ASSERT_TRUE(catalogue->findAvatarFromName_fromCategoryName(std::string("man_50"), std::string("General")));

  // A taken address: the service's code and message under the e-mail field, which gets the focus.
  page.email()->setText("bo@grulk.com");
  page.password()->setText("secret");
  page.nickname()->setText("newbie");
  ASSERT_EQ(account()->registerUser(nullptr), 0);
  // Waits until one result of this type has come back.
  ASSERT_TRUE(waitForType(0x1001, 1));
  EXPECT_EQ(page.emailErrorMsg()->text(), "[301] That address is taken");
  EXPECT_EQ(page.nicknameErrorMsg()->text(), "");
  EXPECT_TRUE(page.email()->isFirstResponder());
  EXPECT_EQ(window_->accepted, 0);

  page.email()->setText("newbie@grulk.com");
  ASSERT_EQ(account()->registerUser(nullptr), 0);
  ASSERT_TRUE(waitForType(0x1001, 2));
  EXPECT_EQ(lastOf(0x1001)->result, 0);
  // The refused attempt and the accepted one both reached the service.
  const auto joins = fake_.service().requestsOfType("join");
  ASSERT_EQ(joins.size(), 2u);
  EXPECT_EQ(joins.back().field("email"), "newbie@grulk.com");
  EXPECT_EQ(joins.back().field("nickname"), "newbie");

  // The additional information: the region by its code, a phone, a birthday, female.
  auto& more = *window_->additional;
  page.setHidden(true);  // the window slides the additional-information page in over it
  ui::Window::shared().rootView()->addSubview(window_->additional);
  const auto names = CountryManager::getCountryNameList();
  // The row is found by the sheet's spelling; the save below must still send the code BL.
  const auto row = std::find(names.begin(), names.end(), "Saint-Barthelemy") - names.begin();
  more.countryPicker()->picker()->playerSelectsRow(static_cast<int>(row), 0);
  ASSERT_TRUE(ui::testkit::typeInto(more.phone().get(), "690123456"));
  EXPECT_EQ(more.phone()->text(), "+(590)690123456");
  more.hideKeyboard();
  // Fields are year, month, day, hour, minute and second; noon keeps the date inside one day.
  auto born = foundation::CalendarFields{2001, 6, 15, 12, 0, 0};
  more.birthday()->setDate(*foundation::dateFromCalendarFields(born));
  more.birthday()->onDatePickerValueChanged();
  // x 220 selects the female segment.
  ASSERT_TRUE(ui::testkit::tapAt(ui::testkit::framePointOf(*more.genderSegmented(), ui::Point(220, 15))));
  EXPECT_EQ(more.gender(), "F");
  // The default avatar's picture comes from the fake.
  ASSERT_TRUE(foundation::RunLoop::main().runUntil(
      [&] { return more.publicAvatarView()->image() && more.publicAvatarView()->image()->size() == ui::Size(32, 32); },
      10, 1.0 / 60));
  more.onSave(*more.buttonSave());
  // Saving takes two steps: the page's onSave, then the module's request, which reads the form
  // through additionalInfoFormSource.
  ASSERT_EQ(account()->modifyOptionInfo(nullptr), 0);
  ASSERT_TRUE(waitForType(0x1004, 1));
  EXPECT_EQ(lastOf(0x1004)->result, 0);
  EXPECT_EQ(window_->saved, 1);
  const auto saves = fake_.service().requestsOfType("modify_option_info");
  ASSERT_EQ(saves.size(), 1u);
  const auto& sent = saves.front();
  EXPECT_EQ(sent.field("country"), "BL");
  EXPECT_EQ(sent.field("birthday"), "2001-06-15");
  EXPECT_EQ(sent.field("gender"), "F");
  EXPECT_EQ(sent.field("phonenumber"), "+(590)690123456");
  // The address comes from the fake world's default avatars, chosen for a female of the birthday's
  // decade at the test clock's time.
  EXPECT_EQ(sent.field("pubavatar"), fake_.baseURL() + "/avatars/general/woman_20.png");
  // The stored account now carries the code rather than a name.
  EXPECT_EQ(world().findLogin("newbie")->country, "BL");
}

TEST_F(JoinPagesServiceTest, RefusedJoinWithoutErrorEntriesShowsTheServerErrorUnderBothFields) {
  // Replaces the join reply with a refusal that carries status 300 and no error entries.
  fake_.service().setHandler("join", [](lumofake::Service&, const lumofake::Request&) {
    return lumofake::Reply::document(lumofake::replyDocument("join", 300, "FAIL|busy", {}, "2.0.0"));
  });
  auto& page = *window_->signUp;
  page.email()->setText("new@grulk.com");
  page.password()->setText("secret");
  page.nickname()->setText("newbie");
  // Scrolled down so the test can check that the error moves it back to the top.
  page.scrollView()->setContentOffset(ui::Point(0, 120));
  ASSERT_EQ(account()->registerUser(nullptr), 0);
  ASSERT_TRUE(waitForType(0x1001, 1));
  EXPECT_EQ(page.emailErrorMsg()->text(), "Internal server error.");
  EXPECT_EQ(page.nicknameErrorMsg()->text(), "Internal server error.");
  // The nickname alert view stays hidden even though the nickname field shows the error.
  EXPECT_TRUE(page.nicknameAlertView()->isHidden());
  foundation::RunLoop::main().runFor(0.5);
  // After half a second the scroll view is back at the top.
  EXPECT_EQ(page.scrollView()->contentOffset().y, 0);
}

}  // namespace
