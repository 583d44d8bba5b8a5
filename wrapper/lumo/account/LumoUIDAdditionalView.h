#pragma once
// The account window's additional-information page, shown after a sign-up was accepted: region
// (from the country sheet), phone number (prefilled with the region's calling code), date of birth
// (from the date sheet) and gender, all optional, and a preview of the default public avatar that
// the date of birth and the gender pick. "Save" hands the page to the window, which has the account
// module send it; "skip" leaves the join flow after a confirmation.
//
// The region travels as its two-letter code, chosen in the country sheet: the device-locale table
// and the country sheet's table spell some names differently, so a name is never looked up in the
// other table. The avatar picture is fetched in the background; the local fallback picture shows
// until it has come.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/date_formatter.h"
#include "platform/foundation/value.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/scroll_view.h"
#include "wrapper/lumo/account/CustomKeyboard.h"
#include "wrapper/lumo/account/LumoUIDJoinBaseView.h"
#include "wrapper/lumo/account/LumoUnifiedID.h"
#include "wrapper/lumo/core/CountryPickers.h"
#include "wrapper/utilities/rounded_rect_text_field.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

// The name of the default public avatar for an age in whole years and a gender ("M" male, anything
// else female): "default" up to 9 years (a birth date in the future included), else "man_" or
// "woman_" and the decade, 10 to 40, or 50 from 50 years on.
std::string defaultAvatarName(int years, const std::string& gender);

// Whether the phone field takes a change: a deletion always; otherwise nothing once the field
// holds 31 characters or more, and only text that may stand in a phone number.
bool phoneFieldTakesChange(const std::string& current, const std::string& replacement);

class AvatarFetch;

class LumoUIDAdditionalView : public LumoUIDJoinBaseView,
                              public LumoUIDJoinActionDelegate,
                              public DatePickerViewDelegate,
                              public CountryPickerViewDelegate,
                              public ui::PickerViewDataSource,
                              public ui::PickerViewDelegate,
                              public CustomKeyboardDelegate,
                              public utilities::RoundedRectTextFieldDelegate,
                              public ui::AlertViewDelegate,
                              public AdditionalInfoFormSource {
 public:
  static constexpr int kCountryListTag = 36, kDateSheetTag = 37, kSkipAlertTag = 18;
  static constexpr float kContentHeight = 613;
  // Typing stops once the phone field holds this many characters.
  static constexpr size_t kPhoneLimit = 31;
  static constexpr float kFocusCentre = 119.5f;
  static constexpr const char* kFallbackAvatar = "friend_searchLumoIcon.png";
  static constexpr const char* kAvatarCategory = "General";

  // `initWithFrame:title:delegate:` (the window makes it with 0, 0, 320, 480, "%@ [%@]" of the
  // texts of "Additional information" and "Optional", and itself).
  static std::shared_ptr<LumoUIDAdditionalView> create(const ui::Rect& frame, const std::string& title,
                                                       std::weak_ptr<LumoUIDJoinActionDelegate> delegate);
  explicit LumoUIDAdditionalView(const ui::Rect& frame) : LumoUIDJoinBaseView(frame) {}
  ~LumoUIDAdditionalView() override;

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  void setScrollView(std::shared_ptr<ui::ScrollView> v) { scrollView_ = std::move(v); }
  const std::shared_ptr<utilities::RoundedRectImageTextButton>& countryButton() const { return countryButton_; }
  const std::shared_ptr<CountryPickerView>& countryPicker() const { return countryPicker_; }
  const std::shared_ptr<FlagView>& countryFlag() const { return countryFlag_; }
  const std::shared_ptr<utilities::RoundedRectTextField>& phone() const { return phone_; }
  const std::shared_ptr<utilities::RoundedRectImageTextButton>& birthdayButton() const { return birthdayButton_; }
  const std::shared_ptr<DatePickerView>& birthday() const { return birthday_; }
  const std::string& gender() const { return gender_; }
  const std::shared_ptr<utilities::CustomSegmentedControl>& genderSegmented() const { return genderSegmented_; }
  const std::shared_ptr<ui::ImageView>& publicAvatarView() const { return publicAvatarView_; }
  const std::optional<std::string>& publicAvatarUrl() const { return publicAvatarUrl_; }
  const std::shared_ptr<utilities::ImageButton>& buttonSkip() const { return buttonSkip_; }
  const std::shared_ptr<utilities::ImageButton>& buttonSave() const { return buttonSave_; }
  const std::shared_ptr<utilities::ImageButton>& closeButton() const { return close_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
  CustomKeyboard* customKeyboard() const { return customKeyboard_.get(); }
  // The chosen region: its English name (the region button's caption) and its two-letter code.
  const std::string& curCountryName() const { return curCountryName_; }
  const std::string& curCountryCode() const { return curCountryCode_; }
  // The fetched default-avatar picture (null: it could not be had) for the fetch that asked.
  void avatarFetched(AvatarFetch* fetch, const std::shared_ptr<ui::Image>& image);
  // The skip confirmation while it shows.
  const std::shared_ptr<ui::AlertView>& openAlert() const { return alert_; }

  // What the account module sends: region (name and code), phone, date of birth, gender, avatar.
  AdditionalInfoForm additionalInfoForm() const override;

  // Back to the device's region, an empty phone, 1 January 1970, no gender shown (male kept), the
  // default avatar again, scrolled to the top, touches on.
  void resetAllControllers();
  // The default avatar again, for the date of birth and gender now chosen; the window sends it as
  // the page slides in, as a hidden page fetches no picture.
  void reloadAvatarView() { reloadPublicAvatar(); }
  // The calling code of the region chosen in the sheet; nullopt when the sheet has no valid row.
  std::optional<std::string> getCallingCode() const;

  // The actions of the page's controls (beside the delegate's calls of the same names).
  using LumoUIDJoinActionDelegate::onCloseJoin;
  using LumoUIDJoinActionDelegate::onSave;
  using LumoUIDJoinActionDelegate::onSkip;
  void onCloseJoin(ui::Control& sender);
  void onChangeCountry(ui::Control& sender);
  void onChangeBirthday(ui::Control& sender);
  void onChangeGender(ui::Control& sender);
  void onSkip(ui::Control& sender);
  void onSave(ui::Control& sender);

  // LumoUIDJoinActionDelegate (the window calls it).
  void hideKeyboard() override { dismissKeyboard(); }
  // CustomKeyboardDelegate.
  std::optional<ui::View*> setSubView() override { return scrollView_.get(); }
  void onSegmentedControl(ui::SegmentedControl& control) override;
  void onDoneButton() override { dismissKeyboard(); }
  // DatePickerViewDelegate.
  void willShowPickerView() override;
  void didShowPickerView() override;
  void willDonePickerView() override;
  void didDonePickerView() override;
  void dateChanged() override;
  // CountryPickerViewDelegate.
  void willShowCountryPickerView() override;
  void didShowCountryPickerView() override;
  void willDoneCountryPickerView() override;
  void didDoneCountryPickerView() override;
  // The country list.
  int numberOfComponentsInPickerView(ui::PickerView& picker) override { return 1; }
  int pickerView_numberOfRowsInComponent(ui::PickerView& picker, int component) override;
  std::optional<std::string> pickerView_titleForRow_forComponent(ui::PickerView& picker, int row,
                                                                 int component) override;
  void pickerView_didSelectRow_inComponent(ui::PickerView& picker, int row, int component) override;
  // utilities::RoundedRectTextFieldDelegate (the phone field).
  bool roundedRectTextFieldShouldBeginEditing(utilities::RoundedRectTextField& field) override;
  void roundedRectTextFieldDidBeginEditing(utilities::RoundedRectTextField& field) override;
  bool roundedRectTextField_shouldChangeCharactersInRange_replacementString(utilities::RoundedRectTextField& field,
                                                                            ui::TextRange range,
                                                                            const std::string& replacement) override;
  // ui::AlertViewDelegate (the skip confirmation).
  void alertView_clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

 private:
  void initSubView();
  void selectDeviceCountry();
  // The row of the device's region in the sheet's list.
  int deviceCountryRow() const;
  // The region of a row of the sheet's list: caption, code, flag; the list itself is turned to
  // the row unless the player chose it there.
  void selectCountryRow(int sortedIndex, bool fromSheet);
  // An empty phone field gets "+(code)" of the region's calling code, when it has one.
  void fillCallingCodePrefix();
  // Where the sheets come up: the service's host view.
  ui::View* sheetHost();
  void openPicker(void (LumoUIDAdditionalView::*show)());
  void resizeScroll(float by);
  void dismissKeyboard();
  void focusSubView(ui::View* view);
  void showChangeCountry();
  void showChangeBirthday();
  void reloadPublicAvatar();
  // The page is in a window and neither it nor a view around it is hidden.
  bool isSeen() const;
  // Starts fetching the picture of `url` when it is still the one to show, not had or under way
  // yet, and the page is seen.
  void fetchAvatarIfSeen(const std::string& url);
  std::string formattedDate(double date) const;

  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::Label> decoV_, title_;
  std::shared_ptr<utilities::ImageButton> close_;
  std::string curCountryName_, curCountryCode_;
  std::vector<std::string> countryList_, countryCallingCodeList_;
  std::shared_ptr<utilities::RoundedRectImageTextButton> countryButton_;
  std::shared_ptr<CountryPickerView> countryPicker_;
  std::shared_ptr<FlagView> countryFlag_;
  std::shared_ptr<utilities::RoundedRectTextField> phone_;
  std::shared_ptr<utilities::RoundedRectImageTextButton> birthdayButton_;
  std::unique_ptr<foundation::DateFormatter> birthdayFormatter_;
  std::shared_ptr<DatePickerView> birthday_;
  std::string gender_ = "M";
  double date_ = 0;  // 1 January 1970
  std::shared_ptr<utilities::CustomSegmentedControl> genderSegmented_;
  std::shared_ptr<ui::ImageView> publicAvatarView_;
  std::optional<std::string> publicAvatarUrl_;
  // The avatar picture under way; a newer choice replaces it and its late answer is dropped.
  std::shared_ptr<AvatarFetch> avatarFetch_;
  bool avatarShown_ = false;  // the picture of publicAvatarUrl_ shows (not the fallback)
  std::shared_ptr<utilities::ImageButton> buttonSkip_, buttonSave_;
  std::unique_ptr<CustomKeyboard> customKeyboard_;
  std::shared_ptr<ui::AlertView> alert_;
};

}  // namespace lumo
