#pragma once
// The account window's sign-up page: e-mail, password and account name with their checks, the age
// group (with the parental-consent question for the youngest), the terms link, and "I agree &
// continue", which asks for a last confirmation before the window sends the join request. The page
// sends nothing itself; the account module reads its fields (signUpForm()).
//
// The account module puts a suggested account name into the account-name field's placeholder; it
// becomes the field's text when the player starts editing that field or continues without having
// touched it.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/web_view.h"
#include "wrapper/lumo/account/CustomKeyboard.h"
#include "wrapper/lumo/account/LumoUIDJoinBaseView.h"
#include "wrapper/lumo/account/LumoUnifiedID.h"
#include "wrapper/utilities/rounded_rect_text_field.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

class LumoUIDSignUpView : public LumoUIDJoinBaseView,
                          public LumoUIDJoinActionDelegate,
                          public utilities::RoundedRectTextFieldDelegate,
                          public CustomKeyboardDelegate,
                          public ui::AlertViewDelegate,
                          public SignUpFormSource {
 public:
  // Field tags; kAllFieldsTag checks all three at once.
  static constexpr int kAllFieldsTag = 32, kEmailTag = 33, kPasswordTag = 34, kNicknameTag = 35;
  // Alert tags.
  static constexpr int kParentalConsentAlertTag = 16, kConfirmationAlertTag = 17, kAgeWarningAlertTag = 0;
  static constexpr int kNicknameCaptionTag = 2021;
  static constexpr float kContentHeight = 628;
  // A field whose centre lies further down than this is scrolled up to it.
  static constexpr float kFocusCentre = 119.5f;

  // `initWithFrame:title:delegate:` (the window makes it with 0, 0, 320, 480, the text of "Sign up"
  // and itself).
  static std::shared_ptr<LumoUIDSignUpView> create(const ui::Rect& frame, const std::string& title,
                                                   std::weak_ptr<LumoUIDJoinActionDelegate> delegate);
  explicit LumoUIDSignUpView(const ui::Rect& frame) : LumoUIDJoinBaseView(frame) {}
  ~LumoUIDSignUpView() override;

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  void setScrollView(std::shared_ptr<ui::ScrollView> v) { scrollView_ = std::move(v); }
  const std::shared_ptr<utilities::RoundedRectTextField>& email() const { return email_; }
  const std::shared_ptr<utilities::RoundedRectTextField>& password() const { return password_; }
  const std::shared_ptr<utilities::RoundedRectTextField>& nickname() const { return nickname_; }
  const std::shared_ptr<ui::Label>& emailErrorMsg() const { return emailErrorMsg_; }
  const std::shared_ptr<ui::Label>& passwordErrorMsg() const { return passwordErrorMsg_; }
  const std::shared_ptr<ui::Label>& nicknameErrorMsg() const { return nicknameErrorMsg_; }
  const std::shared_ptr<ui::View>& nicknameAlertView() const { return nicknameAlertView_; }
  const std::shared_ptr<utilities::CustomSegmentedControl>& age() const { return age_; }
  const std::shared_ptr<utilities::ImageButton>& buttonContinue() const { return buttonContinue_; }
  const std::shared_ptr<utilities::ImageButton>& buttonAgreement() const { return buttonAgreement_; }
  const std::shared_ptr<utilities::ImageButton>& closeButton() const { return close_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }
  const std::shared_ptr<ui::WebView>& termsLink() const { return termsLink_; }
  const std::shared_ptr<ui::WebView>& noticeWebView() const { return notice_; }
  CustomKeyboard* customKeyboard() const { return customKeyboard_.get(); }
  // The player has begun editing the account-name field since the last reset.
  bool isModified() const { return isModified_; }
  // The alert the page shows now (age warning, parental consent, confirmation), if any.
  const std::shared_ptr<ui::AlertView>& openAlert() const { return alert_; }

  // What the account module sends: the three texts and the age group's index.
  SignUpForm signUpForm() const override;

  // A suggested account name goes into the account-name field's placeholder unless the player has
  // begun editing that field.
  void setNicknameSuggestion(const std::string& suggestion);

  // A refused join: the texts under the e-mail and account-name fields (none leaves a label as it
  // is; an account-name text hides the notice), then the focus on the e-mail field (1), on the
  // account-name field (2), or the page back at its top (0).
  void showSignUpErrors(const std::optional<std::string>& email, const std::optional<std::string>& nickname, int focus);

  // The spinner right of the "Account Name" caption, while a suggestion is asked for.
  void showIndicatorView();
  void hideIndicatorView();
  // The account-name notice shows exactly when the account-name error text is empty.
  void hideAlertView();
  // Clears the page: keyboard closed, fields and error texts empty, notice shown, no age group,
  // scrolled to the top, touches on, isModified cleared.
  void resetAllControllers();
  // Checks the fields a tag covers (kAllFieldsTag: all) and writes their error texts; true when
  // every covered field passed.
  bool examineValidation(int tag);

  // The actions of the page's controls (beside the delegate's calls of the same names).
  using LumoUIDJoinActionDelegate::onAgeCheck;
  using LumoUIDJoinActionDelegate::onAgreementWebView;
  using LumoUIDJoinActionDelegate::onCloseJoin;
  using LumoUIDJoinActionDelegate::onContinue;
  void onCloseJoin(ui::Control& sender);
  void onAgeCheck(ui::Control& sender);
  void onContinue(ui::Control& sender);
  void onAgreementWebView(ui::Control& sender);

  // LumoUIDJoinActionDelegate (the window calls it).
  void hideKeyboard() override;
  // CustomKeyboardDelegate.
  std::optional<ui::View*> setSubView() override { return scrollView_.get(); }
  void onSegmentedControl(ui::SegmentedControl& control) override;
  void onDoneButton() override { dismissKeyboard(); }
  // ui::AlertViewDelegate.
  void alertView_clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
  // utilities::RoundedRectTextFieldDelegate.
  bool roundedRectTextFieldShouldBeginEditing(utilities::RoundedRectTextField& field) override;
  void roundedRectTextFieldDidBeginEditing(utilities::RoundedRectTextField& field) override;
  bool roundedRectTextField_shouldChangeCharactersInRange_replacementString(utilities::RoundedRectTextField& field,
                                                                            ui::TextRange range,
                                                                            const std::string& replacement) override;
  bool roundedRectTextFieldShouldReturn(utilities::RoundedRectTextField& field) override;
  void roundedRectTextFieldDidEndEditing(utilities::RoundedRectTextField& field) override;

 private:
  void initSubview();
  static std::shared_ptr<ui::Label> createErrorMessage(const ui::Rect& frame);
  // The account-name field's placeholder without a suggestion: the caption and its length range.
  static std::string descriptivePlaceholder();
  void promoteSuggestion();
  void dismissKeyboard();
  void focusSubView(ui::View* view);
  void showAlert(const std::string& title, const std::string& message, const std::string& cancel,
                 const std::vector<std::string>& others, int tag);

  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::Label> decoV_, title_;
  std::shared_ptr<utilities::ImageButton> close_;
  std::shared_ptr<utilities::RoundedRectTextField> email_, password_, nickname_;
  std::shared_ptr<ui::Label> emailErrorMsg_, passwordErrorMsg_, nicknameErrorMsg_;
  std::shared_ptr<ui::View> nicknameAlertView_;
  std::shared_ptr<utilities::CustomSegmentedControl> age_;
  std::shared_ptr<utilities::ImageButton> buttonContinue_, buttonAgreement_;
  std::shared_ptr<ui::WebView> termsLink_, notice_;
  bool isModified_ = false;
  std::unique_ptr<CustomKeyboard> customKeyboard_;
  std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
  std::shared_ptr<ui::AlertView> alert_;
};

}  // namespace lumo
