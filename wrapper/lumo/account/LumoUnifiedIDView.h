#pragma once
// The account window: the one container that holds every account screen and moves between them.
// The login screen sits in a 320 x 158 strip at the top of the screen; the sign-up and
// additional-information pages fill a 320 x 480 page, over which the terms page (tag 2011) opens;
// the terms text screen opens over the window's host. The window checks the login fields, asks the
// account module to log in, sign up and save, receives the module's results through its entry
// points, animates every change (0.3 s slides; the push to additional information 0.6 s; the join
// page's exit 0.4 s) and reports to the game through the module's events:
//
//   closed       show 0                       login strip    event 2
//   closed       show 1                       sign-up        event 4 (not 2)
//   login strip  close, or a login that took  closed         event 3 (none while the module is
//                                                            marked hidden, none on the tablet)
//   login strip  "Join"                       sign-up        event 4 (the strip slides out first)
//   sign-up      accepted                     additional     event 5
//   sign-up      close                        closed         event 7
//   additional   save answered, skip, close   closed         event 6
//   sign-up      terms link / its close       terms page and back, no event
//
// "closeLoginButton" is posted when the join page opens and "openLoginButton" when the window has
// slid away (the tablet's popover posts its own when it closes).
//
// On the tablet the window shows in the service's popover; while the main window is not up there
// ("popover mode") nothing slides and the popover is sized or dismissed instead.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/image_view.h"
#include "wrapper/lumo/account/LumoUIDAgreementWebView.h"
#include "wrapper/lumo/account/LumoUIDBaseView.h"
#include "wrapper/lumo/account/LumoUIDJoinBaseView.h"
#include "wrapper/lumo/account/LumoUnifiedID.h"

namespace lumo {

class LumoUIDLoginView;
class LumoUIDSignUpView;
class LumoUIDAdditionalView;
class LumoUIDUserAgreementTextView;

class LumoUnifiedIDView : public ui::ImageView,
                          public LumoUnifiedIDWindow,
                          public LumoUIDButtonActionsDelegate,
                          public LumoUIDJoinActionDelegate,
                          public LumoUIDAgreementWebViewParent {
 public:
  static constexpr double kSlideSeconds = 0.3;      // every slide but the two below
  static constexpr double kPushSeconds = 0.6;       // sign-up -> additional information
  static constexpr double kPushDownSeconds = 0.4;   // the join page leaving
  static constexpr double kPopoverDelaySeconds = 0.5;
  static constexpr float kStripHeight = 158, kPageHeight = 480, kWidth = 320;
  static constexpr int kAgreementWebViewTag = LumoUIDAgreementWebView::kTag;

  // `initWithFrame:`: the dark window with its screens; null when a screen cannot be made.
  static std::shared_ptr<LumoUnifiedIDView> create(const ui::Rect& frame);
  explicit LumoUnifiedIDView(const ui::Rect& frame);
  ~LumoUnifiedIDView() override;
  // Makes the account module build this window (`LumoUnifiedID::initializeView`).
  static void registerWindowMaker();

  LumoUnifiedID* unifiedId() const { return unifiedId_; }
  void setUnifiedId(LumoUnifiedID* module) { unifiedId_ = module; }
  LumoUIDBaseView* currentSubView() const { return currentSubView_; }
  ui::View* sender() const { return internalSender_; }
  const std::shared_ptr<LumoUIDLoginView>& loginView() const { return loginView_; }
  LumoUIDJoinBaseView* currentJoinView() const { return currentJoinView_; }
  const std::shared_ptr<LumoUIDSignUpView>& signUpView() const { return signUpView_; }
  const std::shared_ptr<LumoUIDAdditionalView>& additionalView() const { return additionalView_; }
  const std::shared_ptr<LumoProgressView>& progressView() const { return progressView_; }
  const std::shared_ptr<LumoUIDUserAgreementTextView>& userAgreementTextView() const { return userAgreementTextView_; }
  int32_t loginViewType() const { return loginViewType_; }

  // ---- opening and closing
  void show(int32_t type) override;
  void hide() override;
  void resetAllControls() override;

  // ---- the module's entry points (each for the screen that started the request)
  void onPostLogin() override;
  void onPostNext() override;
  void onPostSave(bool failed) override;
  void resultHandlerForPublicAvatarListInfo(const std::shared_ptr<LumoResponse>& response) override;

  // ---- the strip screens' buttons
  void onLogin(LumoUIDBaseView& sender) override;
  void onJoin(LumoUIDBaseView& sender) override;
  void onClose(LumoUIDBaseView& sender) override;
  void onAgreement(LumoUIDBaseView& sender) override;

  // ---- the join pages' actions (sender none: the manager closing the flow)
  void onContinue(LumoUIDJoinBaseView* sender) override;
  void onSave(LumoUIDJoinBaseView* sender) override;
  void onSkip(LumoUIDJoinBaseView* sender) override;
  void onCloseJoin(LumoUIDJoinBaseView* sender) override;
  void onAgreementWebView(LumoUIDJoinBaseView* sender) override;
  void requestPublicAvatarList(LumoUIDJoinBaseView* sender) override;
  void onCheckBox(LumoUIDJoinBaseView*) override {}
  using LumoUIDJoinActionDelegate::hideKeyboard;

  // ---- the terms page and the terms text screen closing
  void onCloseAgreementWebView(ui::Control& sender) override;
  void onCloseAgreementWebView();
  void onCloseUserAgreement(ui::Control& sender);

  // ---- what the module does to the screens (LumoUnifiedIDWindow)
  const SignUpFormSource* signUpFormSource() const override;
  const AdditionalInfoFormSource* additionalInfoFormSource() const override;
  void showBusy(Busy busy) override;
  void hideBusy(Busy busy) override;
  void setErrorMessage(const std::string& text) override;
  void showAlert(const std::string& title, const std::string& message, const std::string& button) override;
  void emptyAndFocusLoginPassword() override;
  void setLoginIdentifier(const std::string& text) override;
  void setSignUpInteraction(bool enabled) override;
  bool isSignUpNicknameModified() const override;
  void setSignUpNicknamePlaceholder(const std::string& text) override;
  void showSignUpErrors(const std::optional<std::string>& email, const std::optional<std::string>& nickname,
                        int32_t focus) override;
  void resetSignUp() override;
  void resetAdditionalInfo() override;
  std::shared_ptr<ui::View> windowView() override { return shared_from_this(); }
  void detachFromModule() override;
  void popoverDismissed() override;

  // Popover mode: a tablet whose main window is missing or hidden. `strict`: a main module that has
  // not built its window yet counts as popover mode too (otherwise as showing its window).
  bool isPopoverMode(bool strict) const;

 private:
  bool initSubviews();
  void releaseSubviews();
  void showView_oldView(LumoUIDBaseView* newView, LumoUIDBaseView* oldView);
  void onHide();
  void onRegisterEvent();
  void onEvent_RegisterComplete();
  void onEvent_RegisterDone() { fireEvent(6); }
  void onEvent_RegisterCancel() { fireEvent(7); }
  void onJoinProcess_animated(bool animated);
  void onJoinEvent() { fireEvent(4); }
  void onHideView();
  void onPostHideView();
  void popUpJoinView();
  void switchViewFrom_To(LumoUIDJoinBaseView* oldView, LumoUIDJoinBaseView* newView);
  void willShowOldView();
  void didShowOldView();
  void willShowNewView();
  void didShowNewView();
  void pushDownJoinView();
  void postPushDownJoinView();
  void willShowAgreementWebView();
  void didShowAgreementeWebView();
  void onPostCloseAgreementWebView();
  void onPostCloseUserAgreement();
  void onShowKeyboard();
  void onHideKeyboard();
  void hideKeyboard(ui::View* view);
  void onHideJoinViewKeyboard(ui::View* view);
  bool checkValidation(ui::View* view);

  void fireEvent(int32_t event);
  LumoManager* manager() const;
  std::shared_ptr<ui::View> hostView() const;
  // A slide of `view` with this window as the animation's target; the steps run while it lives.
  void slide(ui::View& view, const ui::Rect& start, const ui::Rect& end, double seconds,
             void (LumoUnifiedIDView::*willStart)(), void (LumoUnifiedIDView::*didStop)());
  void popoverToRootAndDismiss(bool tellManager);

  LumoUnifiedID* unifiedId_ = nullptr;  // the module owns the window
  LumoUIDBaseView* currentSubView_ = nullptr;
  ui::View* internalSender_ = nullptr;
  LumoUIDBaseView *oldView_ = nullptr, *newView_ = nullptr;
  std::shared_ptr<LumoUIDLoginView> loginView_;
  std::shared_ptr<LumoUIDUserAgreementTextView> userAgreementTextView_;
  LumoUIDJoinBaseView* currentJoinView_ = nullptr;
  LumoUIDJoinBaseView *oldJoinView_ = nullptr, *newJoinView_ = nullptr;
  std::shared_ptr<LumoUIDSignUpView> signUpView_;
  std::shared_ptr<LumoUIDAdditionalView> additionalView_;
  int32_t loginViewType_ = 1;
  std::shared_ptr<LumoProgressView> progressView_;
};

}  // namespace lumo
