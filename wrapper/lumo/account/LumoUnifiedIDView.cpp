/*
 * Builds and runs the account window: a dark image view that holds the login strip, the sign-up
 * page, the additional-information page and a progress overlay, and moves them in and out with
 * slides or, on a tablet in popover mode, by resizing the popover. Button actions from the screens
 * come here and become module requests (login, sign-up, saving the optional information, the
 * temporary name, the avatar list). The module's replies come back through the LumoUnifiedIDWindow
 * operations at the end. The raw screen pointers currentSubView_, currentJoinView_, oldJoinView_,
 * newJoinView_ and internalSender_ decide which screen each later step acts on. The module has a
 * window only after registerWindowMaker has installed the maker.
 */
#include "wrapper/lumo/account/LumoUnifiedIDView.h"

#include "platform/foundation/notifications.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/account/LumoUIDAdditionalView.h"
#include "wrapper/lumo/account/LumoUIDLoginView.h"
#include "wrapper/lumo/account/LumoUIDSignUpView.h"
#include "wrapper/lumo/account/LumoUIDText.h"
#include "wrapper/lumo/account/LumoUIDUserAgreementTextView.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoViewController.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoPublicAvatars.h"

namespace lumo {

namespace {

// Names of the notifications posted when the login strip gives way to the join pages and when the
// window has gone. The terms title also serves as the key that accountText translates.
constexpr const char* kCloseLoginButton = "closeLoginButton";
constexpr const char* kOpenLoginButton = "openLoginButton";
constexpr const char* kTermsTitle = "Terms & Conditions and Privacy Policy";

// The notification is posted on the default center with no payload.
void post(const char* name) { foundation::NotificationCenter::defaultCenter().post(name); }

// Touch handling of a view and of each of its direct sub-views.
void setTouchesOfViewAndSubviews(ui::View& view, bool enabled) {
  // Only one level deep: the children of the sub-views keep their own setting.
  view.setUserInteractionEnabled(enabled);
  for (const auto& sub : view.subviews()) sub->setUserInteractionEnabled(enabled);
}

// The rectangle keeps its size and takes the given origin.
ui::Rect withOrigin(const ui::Rect& r, float x, float y) { return ui::Rect(x, y, r.size.width, r.size.height); }

}  // namespace

// The constructor only sets the frame. The screens are built by create, because initSubviews needs
// shared_from_this, which works only once a shared pointer owns the object.
LumoUnifiedIDView::LumoUnifiedIDView(const ui::Rect& frame) : ui::ImageView(frame) {}

// Screens still held are taken out of their superview before the window goes.
LumoUnifiedIDView::~LumoUnifiedIDView() { releaseSubviews(); }

// On any failure the screens built so far are removed and reset, and the caller gets null. The
// module's maker then yields no window.
std::shared_ptr<LumoUnifiedIDView> LumoUnifiedIDView::create(const ui::Rect& frame) {
  auto window = std::make_shared<LumoUnifiedIDView>(frame);
  window->setBackgroundColor(ui::Color{31, 31, 31, 255});
  if (!window->initSubviews()) {
    window->releaseSubviews();
    return nullptr;
  }
  return window;
}

void LumoUnifiedIDView::registerWindowMaker() {
  // Each call makes a fresh window with the strip's size and keeps a raw pointer to the module.
  // detachFromModule clears that pointer, and then every module step here does nothing.
  LumoUnifiedID::setWindowMaker([](LumoUnifiedID& module) -> std::shared_ptr<LumoUnifiedIDWindow> {
    auto window = create(ui::Rect(0, 0, kWidth, kStripHeight));
    if (!window) return nullptr;
    window->setUnifiedId(&module);
    window->setUserInteractionEnabled(true);
    return window;
  });
}

// ---------------------------------------------------------------- construction

bool LumoUnifiedIDView::initSubviews() {
  // The screens get weak delegates that point back to this window.
  auto self = std::static_pointer_cast<LumoUnifiedIDView>(shared_from_this());
  loginView_ = LumoUIDLoginView::create(bounds(), std::nullopt, std::weak_ptr<LumoUIDButtonActionsDelegate>(self));
  if (!loginView_) return false;
  loginView_->setUserInteractionEnabled(true);
  addSubview(loginView_);

  // Both join pages have the page size and the same join delegate. They start hidden until
  // popUpJoinView shows the sign-up page.
  const ui::Rect page(0, 0, kWidth, kPageHeight);
  const std::weak_ptr<LumoUIDJoinActionDelegate> joinDelegate(self);
  signUpView_ = LumoUIDSignUpView::create(page, accountText("Sign up"), joinDelegate);
  if (!signUpView_) return false;
  signUpView_->setUserInteractionEnabled(true);
  addSubview(signUpView_);
  signUpView_->setHidden(true);

  additionalView_ = LumoUIDAdditionalView::create(
      page, accountText("Additional information") + " [" + accountText("Optional") + "]", joinDelegate);
  if (!additionalView_) return false;
  additionalView_->setUserInteractionEnabled(true);
  addSubview(additionalView_);
  additionalView_->setHidden(true);
  // No join page is current until the join flow starts. onRegisterEvent and onHide test this.
  currentJoinView_ = nullptr;

  progressView_ = LumoProgressView::create(page, self);
  if (!progressView_) return false;
  progressView_->setUserInteractionEnabled(true);
  addSubview(progressView_);
  progressView_->setHidden(true);

  // Type 1 stops showView_oldView from focusing during these two calls. The first call shows the
  // login strip and the second hides it and sets currentSubView_ to null, so the window starts
  // with nothing shown and nothing focused.
  loginViewType_ = 1;
  showView_oldView(nullptr, loginView_.get());
  showView_oldView(loginView_.get(), nullptr);
  return true;
}

// Each screen is removed before it is reset. The raw pointers are then cleared, because they would
// otherwise point at the released screens.
void LumoUnifiedIDView::releaseSubviews() {
  for (ui::View* v : {static_cast<ui::View*>(loginView_.get()), static_cast<ui::View*>(signUpView_.get()),
                      static_cast<ui::View*>(additionalView_.get()), static_cast<ui::View*>(progressView_.get())})
    if (v) v->removeFromSuperview();
  loginView_.reset();
  signUpView_.reset();
  additionalView_.reset();
  progressView_.reset();
  currentSubView_ = oldView_ = newView_ = nullptr;
  currentJoinView_ = oldJoinView_ = newJoinView_ = nullptr;
  internalSender_ = nullptr;
}

// currentSubView_ takes newView even when it is null. The old screen's keyboard goes away. Focus
// moves to the new screen only when the type is not 1.
void LumoUnifiedIDView::showView_oldView(LumoUIDBaseView* newView, LumoUIDBaseView* oldView) {
  if (oldView) oldView->setHidden(true);
  if (newView) {
    newView->setHidden(false);
    bringSubviewToFront(newView);
  }
  currentSubView_ = newView;
  hideKeyboard(oldView);
  if (loginViewType_ != 1 && newView) newView->focusToFirstView();
}

// ---------------------------------------------------------------- helpers

LumoManager* LumoUnifiedIDView::manager() const {
  // Falls back to the shared manager when the window has no module or the module has no manager,
  // for example after detachFromModule.
  if (unifiedId_ && unifiedId_->manager()) return unifiedId_->manager();
  return LumoManager::shared().get();
}

std::shared_ptr<ui::View> LumoUnifiedIDView::hostView() const {
  LumoManager* m = manager();
  // The host is the view of the manager's view controller. Without a manager there is no host.
  return m ? m->lumoViewController()->view() : nullptr;
}

// Only a tablet can be in popover mode. If there is no main module, the answer is yes. If the main
// module has never made its view, the answer is `strict`: isPopoverMode(false) gives false and
// isPopoverMode(true) gives true. Otherwise the answer is yes when the main view is missing or
// hidden.
bool LumoUnifiedIDView::isPopoverMode(bool strict) const {
  LumoManager* m = manager();
  if (!m || !m->isiPad()) return false;
  LumoMainModule* main = m->main();
  if (!main) return true;
  if (!main->hasMainView()) return strict;
  auto mainView = main->mainView();
  return !mainView || mainView->isHidden();
}

void LumoUnifiedIDView::fireEvent(int32_t event) {
  // Events are passed to the module; a detached window fires none.
  if (unifiedId_) unifiedId_->fireEvent(event);
}

// Turns the optional member callbacks into the animation utility's selectors. Each lambda casts
// the target's raw pointer back to this window before calling the member. A null member pointer
// leaves its selector empty.
void LumoUnifiedIDView::slide(ui::View& view, const ui::Rect& start, const ui::Rect& end, double seconds,
                              void (LumoUnifiedIDView::*willStart)(), void (LumoUnifiedIDView::*didStop)()) {
  std::shared_ptr<void> target = std::static_pointer_cast<LumoUnifiedIDView>(shared_from_this());
  utilities::AnimationStartSelector start_;
  utilities::AnimationStopSelector stop_;
  if (willStart)
    start_ = [willStart](void* t, const std::string&) { (static_cast<LumoUnifiedIDView*>(t)->*willStart)(); };
  if (didStop)
    stop_ = [didStop](void* t, const std::string&, bool) { (static_cast<LumoUnifiedIDView*>(t)->*didStop)(); };
  utilities::slideStart_end_duration_target_startSelector_endSelector(view, start, end, seconds, target, start_, stop_);
}

void LumoUnifiedIDView::popoverToRootAndDismiss(bool tellManager) {
  LumoManager* m = manager();
  if (!m) return;
  const auto& popover = m->lumoPopoverController();
  popover->popToRootViewControllerAnimated(true);
  popover->dismissPopoverAnimated(true);
  // tellManager also reports the dismissal to the manager, as if the player had closed the
  // popover.
  if (tellManager) m->popoverControllerDidDismissPopover(*popover);
}

// ---------------------------------------------------------------- opening and closing

void LumoUnifiedIDView::show(int32_t type) {
  // keep holds this window alive until the method returns. Every other sub-view of the host loses
  // its touches, so only this window takes input, and the host is shown.
  auto keep = shared_from_this();
  if (auto host = hostView()) {
    for (const auto& sub : host->subviews())
      if (sub.get() != this) sub->setUserInteractionEnabled(false);
    host->setHidden(false);
  }
  loginViewType_ = type;
  loginView_->setHidden(false);
  setTouchesOfViewAndSubviews(*loginView_, true);
  // Any non-zero type skips the strip and opens the sign-up page. The module's show refuses types
  // above 1, so this path is type 1.
  if (type != 0) {
    onJoin(*loginView_);  // straight into sign-up; no event 2
    return;
  }
  setFrame(ui::Rect(0, 0, kWidth, kStripHeight));
  if (!isPopoverMode(false)) {
    const ui::Rect f = frame();
    // Slides down from just above its place. For a strip of height h, the origin goes from y = -h
    // to y = 0. In popover mode it simply appears.
    slide(*this, withOrigin(f, f.origin.x, -f.size.height), f, kSlideSeconds, nullptr, nullptr);
  }
  // Set directly, without showView_oldView, so the strip's focus comes from onShowKeyboard under
  // type 0.
  currentSubView_ = loginView_.get();
  onShowKeyboard();
  fireEvent(2);
}

// Hand the host's sub-views their touches back. Outside popover mode the window slides up by its
// own height and onHide follows. In popover mode it goes at once, and the join-page events wait
// for a delay; the weak pointer skips them if the window is gone by then.
void LumoUnifiedIDView::hide() {
  auto keep = shared_from_this();
  if (auto host = hostView())
    for (const auto& sub : host->subviews()) sub->setUserInteractionEnabled(true);
  if (!isPopoverMode(false)) {
    const ui::Rect f = frame();
    slide(*this, f, withOrigin(f, f.origin.x, f.origin.y - f.size.height), kSlideSeconds, nullptr,
          &LumoUnifiedIDView::onHide);
  } else {
    removeFromSuperview();
    popoverToRootAndDismiss(false);
    std::weak_ptr<ui::View> weak = shared_from_this();
    foundation::RunLoop::main().performAfter(kPopoverDelaySeconds, [weak] {
      if (auto self = std::static_pointer_cast<LumoUnifiedIDView>(weak.lock())) self->onRegisterEvent();
    });
  }
  onHideKeyboard();
}

// Runs at the end of the upward slide. When the main view is not showing, the status bar takes the
// manager's orientation again (except for code 3). The tablet then hides the host and dismisses
// the popover, while other devices remove the host view.
void LumoUnifiedIDView::onHide() {
  auto keep = shared_from_this();
  post(kOpenLoginButton);
  removeFromSuperview();
  LumoManager* m = manager();
  LumoMainModule* main = m ? m->main() : nullptr;
  const auto mainView = main ? main->mainView() : nullptr;
  if (!(main && mainView && !mainView->isHidden()) && m) {
    const int32_t code = m->orientation();
    if (code != 3) ui::Window::shared().setStatusBarOrientation(LumoManager::statusBarOrientationOf(code));
    if (m->isiPad()) {
      if (auto host = hostView()) host->setHidden(true);
      const auto& popover = m->lumoPopoverController();
      popover->popToRootViewControllerAnimated(true);
      popover->dismissPopoverAnimated(true);
      m->popoverControllerDidDismissPopover(*popover);
    } else {
      m->removeHostView();
    }
  }
  // Event 3 (window closed) fires only when the module is not hidden and no join page was open. A
  // closed join flow reports through onRegisterEvent instead.
  if (unifiedId_ && !unifiedId_->hidden() && !currentJoinView_) fireEvent(3);
  onRegisterEvent();
}

// The page open at closing time decides the report: the sign-up page means the sign-up was
// cancelled, and the additional page means it was done. The join flow is then forgotten, so a
// second call reports nothing.
void LumoUnifiedIDView::onRegisterEvent() {
  if (currentJoinView_ && currentJoinView_ == signUpView_.get()) onEvent_RegisterCancel();
  else if (currentJoinView_ && currentJoinView_ == additionalView_.get()) onEvent_RegisterDone();
  currentJoinView_ = nullptr;
}

// Empties the strip's fields and error text and resets both join pages.
void LumoUnifiedIDView::resetAllControls() {
  loginView_->identifier()->setText("");
  loginView_->password()->setText("");
  loginView_->setErrorMessage("");
  signUpView_->resetAllControllers();
  additionalView_->resetAllControllers();
}

// ---------------------------------------------------------------- login

void LumoUnifiedIDView::onLogin(LumoUIDBaseView& sender) {
  // Only the login strip's button counts. An empty field stops here with the error text and sends
  // nothing.
  if (&sender != loginView_.get()) return;
  auto keep = shared_from_this();
  const std::string identifier = loginView_->identifier()->text();
  const std::string password = loginView_->password()->text();
  if (identifier.empty() || password.empty()) {
    loginView_->setErrorMessage(accountText("Wrong email address or password."));
    return;
  }
  // Recorded so that onPostLogin closes the window from this screen.
  internalSender_ = loginView_.get();
  if (!unifiedId_) return;
  // The custom data is always "0". Only -1 (not sent) sets a text here; other outcomes reach the
  // window through the module's own calls.
  if (unifiedId_->login_password_customData_param(identifier, password, std::string("0"), nullptr) == -1)
    loginView_->setErrorMessage(accountText("Cannot connect to Orvane Lumo network. Please try again later."));
}

// In popover mode the popover is dismissed and the manager is told. Otherwise the window closes
// from the screen that sent the login, or from the login strip when that screen is not a base
// view.
void LumoUnifiedIDView::onPostLogin() {
  auto keep = shared_from_this();
  if (isPopoverMode(false)) {
    popoverToRootAndDismiss(true);
    return;
  }
  auto* sender = dynamic_cast<LumoUIDBaseView*>(internalSender_);
  onClose(sender ? *sender : static_cast<LumoUIDBaseView&>(*loginView_));
}

void LumoUnifiedIDView::onClose(LumoUIDBaseView&) {
  auto keep = shared_from_this();
  // The login strip becomes the current screen again before the window slides away, so the next
  // show starts from it.
  showView_oldView(loginView_.get(), currentSubView_);
  hide();
}

// ---------------------------------------------------------------- joining

void LumoUnifiedIDView::onJoin(LumoUIDBaseView&) {
  auto keep = shared_from_this();
  onJoinProcess_animated(true);
  onJoinEvent();
}

// Type 1 has no strip on show, so the sign-up page pops up at once. Type 0 slides the strip up
// first and pops it up when the slide ends. Both ask for the suggested name and, when the
// catalogue is still empty, the public avatar list.
void LumoUnifiedIDView::onJoinProcess_animated(bool) {
  currentJoinView_ = nullptr;
  if (loginViewType_ == 1) {
    popUpJoinView();
  } else {
    onHideView();
    hideKeyboard(loginView_.get());
  }
  if (unifiedId_) unifiedId_->requestTempUsername(nullptr);
  requestPublicAvatarList(nullptr);
}

void LumoUnifiedIDView::onHideView() {
  const ui::Rect f = frame();
  // Moves up by the login strip's height, then onPostHideView opens the sign-up page.
  slide(*this, f, withOrigin(f, f.origin.x, f.origin.y - loginView_->frame().size.height), kSlideSeconds, nullptr,
        &LumoUnifiedIDView::onPostHideView);
}

void LumoUnifiedIDView::onPostHideView() { popUpJoinView(); }

// Hides the strip and takes its touches, then sizes the window and both pages to the page size.
// The sign-up page becomes the shown and current join page, and the additional page stays hidden.
void LumoUnifiedIDView::popUpJoinView() {
  loginView_->setHidden(true);
  setTouchesOfViewAndSubviews(*loginView_, false);
  post(kCloseLoginButton);
  const ui::Rect page(0, 0, kWidth, kPageHeight);
  setFrame(page);
  signUpView_->setFrame(page);
  signUpView_->setHidden(false);
  if (signUpView_->scrollView()) signUpView_->scrollView()->setFrame(page);
  additionalView_->setFrame(page);
  additionalView_->setHidden(true);
  if (additionalView_->scrollView()) additionalView_->scrollView()->setFrame(page);
  bringSubviewToFront(signUpView_.get());
  currentJoinView_ = signUpView_.get();
  if (isPopoverMode(false)) {
    // In popover mode the popover only changes size, with no animation and no slide.
    if (LumoManager* m = manager()) m->lumoPopoverController()->setPopoverContentSize_animated(page.size, false);
    return;
  }
  // The window slides down from one page height above. The sign-up page is also placed above and
  // animated back to the page frame; the weak pointer skips a released page.
  slide(*this, ui::Rect(0, -kPageHeight, kWidth, kPageHeight), page, kSlideSeconds, nullptr, nullptr);
  signUpView_->setFrame(ui::Rect(0, -kPageHeight, kWidth, kPageHeight));
  std::weak_ptr<ui::View> weakSignUp = signUpView_;
  ui::View::animateWithDuration(kSlideSeconds, [weakSignUp, page] {
    if (auto v = weakSignUp.lock()) v->setFrame(page);
  });
}

// ---------------------------------------------------------------- sign-up accepted

void LumoUnifiedIDView::onContinue(LumoUIDJoinBaseView* sender) {
  auto keep = shared_from_this();
  // Recorded so that onPostNext moves on only when the sign-up page sent the request.
  internalSender_ = sender;
  if (unifiedId_) unifiedId_->registerUser(nullptr);
}

void LumoUnifiedIDView::onPostNext() {
  auto keep = shared_from_this();
  // Replies to other senders, such as a save, do not move the pages.
  if (internalSender_ != signUpView_.get()) return;
  switchViewFrom_To(currentJoinView_, additionalView_.get());
  onEvent_RegisterComplete();
}

// The old page slides left by its width and the new one comes in from the right. For width w, the
// old page's x goes from 0 to -w and the new page's x from w to 0. The callbacks read oldJoinView_
// and newJoinView_, so a second switch before the first ends redirects them.
void LumoUnifiedIDView::switchViewFrom_To(LumoUIDJoinBaseView* oldView, LumoUIDJoinBaseView* newView) {
  oldJoinView_ = oldView;
  newJoinView_ = newView;
  currentJoinView_ = newView;
  if (oldView) {
    const ui::Rect f = oldView->frame();
    slide(*oldView, f, withOrigin(f, f.origin.x - f.size.width, f.origin.y), kPushSeconds,
          &LumoUnifiedIDView::willShowOldView, &LumoUnifiedIDView::didShowOldView);
  }
  if (newView) {
    const ui::Rect f = newView->frame();
    slide(*newView, withOrigin(f, f.origin.x + f.size.width, f.origin.y), f, kPushSeconds,
          &LumoUnifiedIDView::willShowNewView, &LumoUnifiedIDView::didShowNewView);
  }
}

void LumoUnifiedIDView::willShowOldView() {
  if (oldJoinView_) oldJoinView_->setUserInteractionEnabled(false);
}

// The old page goes back to x = 0 once hidden, so a later show finds it in place.
void LumoUnifiedIDView::didShowOldView() {
  if (!oldJoinView_) return;
  oldJoinView_->setHidden(true);
  const ui::Rect f = oldJoinView_->frame();
  oldJoinView_->setFrame(withOrigin(f, 0, f.origin.y));
  oldJoinView_->setUserInteractionEnabled(true);
}

// The new page is fronted and shown before it slides, and takes no touches until didShowNewView.
void LumoUnifiedIDView::willShowNewView() {
  if (!newJoinView_) return;
  newJoinView_->setUserInteractionEnabled(false);
  bringSubviewToFront(newJoinView_);
  newJoinView_->setHidden(false);
  // The additional-information page fetches its default avatar only now that it is seen.
  if (newJoinView_ == additionalView_.get()) additionalView_->reloadAvatarView();
}

void LumoUnifiedIDView::didShowNewView() {
  if (!newJoinView_) return;
  // Selecting from the program sends the control's action only on systems before 5.0; the
  // segmented control follows the device profile's version.
  if (newJoinView_ == additionalView_.get() && additionalView_->genderSegmented())
    additionalView_->genderSegmented()->setSelectedSegmentIndex(0);
  newJoinView_->setUserInteractionEnabled(true);
}

// Copies the sign-up fields into the module for the later steps. Event 5 then reports that the
// sign-up was accepted.
void LumoUnifiedIDView::onEvent_RegisterComplete() {
  if (unifiedId_) {
    unifiedId_->setInternalUsername(signUpView_->nickname()->text());
    unifiedId_->setInternalEmailAddress(signUpView_->email()->text());
    // The module keeps only the password's digest, never a form that opens back to the text.
    unifiedId_->setInternalPassword(signUpView_->password()->text());
  }
  fireEvent(5);
}

// ---------------------------------------------------------------- leaving the join flow

void LumoUnifiedIDView::onSave(LumoUIDJoinBaseView*) {
  auto keep = shared_from_this();
  // The result is not checked here; the module answers through onPostSave.
  if (unifiedId_) unifiedId_->modifyOptionInfo(nullptr);
}

void LumoUnifiedIDView::onPostSave(bool failed) {
  // A failed save keeps the page open with what the player entered (the alert says why), so that
  // Save can be tried again or the page skipped: the page takes touches again, which its Save
  // turned off while the request ran.
  if (failed) {
    if (const auto& scroll = additionalView_->scrollView()) scroll->setUserInteractionEnabled(true);
    return;
  }
  auto keep = shared_from_this();
  onCloseJoin(additionalView_.get());
}

// Skipping closes the flow without a save request.
void LumoUnifiedIDView::onSkip(LumoUIDJoinBaseView* sender) { onCloseJoin(sender); }

void LumoUnifiedIDView::onCloseJoin(LumoUIDJoinBaseView*) {
  auto keep = shared_from_this();
  // An open terms page over the sign-up page is closed first.
  if (signUpView_->viewWithTag(kAgreementWebViewTag)) onCloseAgreementWebView();
  pushDownJoinView();
}

// In popover mode the popover takes the window's size without animation and the close ends at
// once. Otherwise the window slides up by one page height first.
void LumoUnifiedIDView::pushDownJoinView() {
  if (isPopoverMode(true)) {
    if (LumoManager* m = manager()) m->lumoPopoverController()->setPopoverContentSize_animated(frame().size, false);
    postPushDownJoinView();
    return;
  }
  const ui::Rect f = frame();
  slide(*this, f, withOrigin(f, f.origin.x, f.origin.y - kPageHeight), kPushDownSeconds, nullptr,
        &LumoUnifiedIDView::postPushDownJoinView);
}

// Each page is reset, hidden and moved to origin 0,0. The next join flow therefore starts empty.
void LumoUnifiedIDView::postPushDownJoinView() {
  for (LumoUIDJoinBaseView* page : {static_cast<LumoUIDJoinBaseView*>(signUpView_.get()),
                                    static_cast<LumoUIDJoinBaseView*>(additionalView_.get())}) {
    if (page == signUpView_.get()) signUpView_->resetAllControllers();
    else additionalView_->resetAllControllers();
    page->setHidden(true);
    page->setFrame(ui::Rect(0, 0, page->frame().size.width, page->frame().size.height));
  }
  const ui::Rect strip = loginView_->frame();
  // The window takes the strip's size and sits one strip height above the top. hide's slide then
  // runs off screen, and its end brings onHide.
  setFrame(ui::Rect(frame().origin.x, -strip.size.height, strip.size.width, strip.size.height));
  hide();
}

// ---------------------------------------------------------------- the terms page over sign-up

void LumoUnifiedIDView::onAgreementWebView(LumoUIDJoinBaseView*) {
  auto keep = shared_from_this();
  // The tag marks the terms page; only one is shown at a time.
  if (signUpView_->viewWithTag(kAgreementWebViewTag)) return;  // one page at a time
  auto page = LumoUIDAgreementWebView::create(
      ui::Rect(0, 0, kWidth, kPageHeight), accountText(kTermsTitle),
      std::weak_ptr<LumoUIDAgreementWebViewParent>(std::static_pointer_cast<LumoUnifiedIDView>(keep)));
  if (!page) return;
  page->setTag(kAgreementWebViewTag);
  page->onRefreshPressed(nullptr);
  signUpView_->addSubview(page);
  // In popover mode the superview and popover grow to the page size, and the sign-up page's other
  // controls lose their touches at once.
  if (isPopoverMode(true)) {
    if (ui::View* super = superview()) super->setFrame(withOrigin(ui::Rect(0, 0, kWidth, kPageHeight),
                                                                    super->frame().origin.x, super->frame().origin.y));
    willShowAgreementWebView();
    if (LumoManager* m = manager())
      m->lumoPopoverController()->setPopoverContentSize_animated(ui::Size(kWidth, kPageHeight), true);
    return;
  }
  // Slides up from one page height below into the page frame.
  const ui::Rect f = page->frame();
  slide(*page, withOrigin(f, 0, f.size.height), f, kSlideSeconds, &LumoUnifiedIDView::willShowAgreementWebView,
        nullptr);
}

// Every sub-view of the sign-up page except the terms page loses its touches.
void LumoUnifiedIDView::willShowAgreementWebView() {
  ui::View* page = signUpView_->viewWithTag(kAgreementWebViewTag);
  for (const auto& sub : signUpView_->subviews())
    if (sub.get() != page) sub->setUserInteractionEnabled(false);
}

// All sub-views of the sign-up page, including any terms page, take touches again.
void LumoUnifiedIDView::didShowAgreementeWebView() {
  for (const auto& sub : signUpView_->subviews()) sub->setUserInteractionEnabled(true);
}

void LumoUnifiedIDView::onCloseAgreementWebView(ui::Control&) { onCloseAgreementWebView(); }

// With no terms page this does nothing. In popover mode the page goes at once; otherwise it slides
// down below the sign-up page first.
void LumoUnifiedIDView::onCloseAgreementWebView() {
  auto keep = shared_from_this();
  ui::View* page = signUpView_->viewWithTag(kAgreementWebViewTag);
  if (!page) return;
  if (isPopoverMode(true)) {
    if (LumoManager* m = manager())
      m->lumoPopoverController()->setPopoverContentSize_animated(ui::Size(kWidth, kPageHeight), true);
    onPostCloseAgreementWebView();
    return;
  }
  const ui::Rect s = signUpView_->frame();
  slide(*page, page->frame(), ui::Rect(s.origin.x, s.origin.y + kPageHeight, s.size.width, s.size.height),
        kSlideSeconds, nullptr, &LumoUnifiedIDView::onPostCloseAgreementWebView);
}

void LumoUnifiedIDView::onPostCloseAgreementWebView() {
  // Every page of that tag goes (a close may have been asked twice while the page slid away).
  while (ui::View* page = signUpView_->viewWithTag(kAgreementWebViewTag)) page->removeFromSuperview();
  didShowAgreementeWebView();
}

// ---------------------------------------------------------------- the terms text screen

void LumoUnifiedIDView::onAgreement(LumoUIDBaseView&) {
  auto keep = shared_from_this();
  // Only one terms text screen at a time. The progress overlay covers the current screen while it
  // is built.
  if (userAgreementTextView_) return;
  if (currentSubView_) progressView_->show(currentSubView_->shared_from_this());
  userAgreementTextView_ = LumoUIDUserAgreementTextView::create(
      ui::Rect(0, 0, kWidth, kPageHeight), accountText(kTermsTitle),
      std::static_pointer_cast<LumoUnifiedIDView>(keep));
  progressView_->hide();
  if (!userAgreementTextView_) return;
  // The text screen goes into the window's superview, not the window.
  if (ui::View* super = superview()) super->addSubview(userAgreementTextView_);
  if (isPopoverMode(true)) {
    if (ui::View* super = superview())
      super->setFrame(ui::Rect(super->frame().origin.x, super->frame().origin.y, kWidth, kPageHeight));
    if (LumoManager* m = manager())
      m->lumoPopoverController()->setPopoverContentSize_animated(ui::Size(kWidth, kPageHeight), true);
    return;
  }
  const ui::Rect f = userAgreementTextView_->frame();
  slide(*userAgreementTextView_, withOrigin(f, 0, f.size.height), f, kSlideSeconds, nullptr, nullptr);
}

// In popover mode the popover shrinks back to the window's size and the screen goes after a delay.
// The weak pointer skips that step if the window is gone.
void LumoUnifiedIDView::onCloseUserAgreement(ui::Control&) {
  auto keep = shared_from_this();
  if (!userAgreementTextView_) return;
  if (isPopoverMode(true)) {
    if (LumoManager* m = manager()) m->lumoPopoverController()->setPopoverContentSize_animated(frame().size, true);
    std::weak_ptr<ui::View> weak = keep;
    foundation::RunLoop::main().performAfter(kPopoverDelaySeconds, [weak] {
      if (auto self = std::static_pointer_cast<LumoUnifiedIDView>(weak.lock())) self->onPostCloseUserAgreement();
    });
    return;
  }
  const ui::Rect f = frame();
  slide(*userAgreementTextView_, userAgreementTextView_->frame(),
        ui::Rect(f.origin.x, f.origin.y + kPageHeight, f.size.width, f.size.height), kSlideSeconds, nullptr,
        &LumoUnifiedIDView::onPostCloseUserAgreement);
}

void LumoUnifiedIDView::onPostCloseUserAgreement() {
  if (!userAgreementTextView_) return;
  userAgreementTextView_->removeFromSuperview();
  userAgreementTextView_.reset();  // its release gives the window its touches back
}

// ---------------------------------------------------------------- public avatars

void LumoUnifiedIDView::requestPublicAvatarList(LumoUIDJoinBaseView*) {
  // No request is sent when the catalogue already holds both avatars and categories.
  auto catalogue = LumoPublicAvatars::publicAvatarManager();
  if (catalogue && catalogue->avatarCount() > 0 && catalogue->categoryCount() > 0) return;
  if (unifiedId_) unifiedId_->requestPublicAvatarList(nullptr, nullptr);  // a refusal changes nothing
}

// Only a successful public-avatar-list reply with a list adds its categories to the catalogue. Any
// other reply changes nothing.
void LumoUnifiedIDView::resultHandlerForPublicAvatarListInfo(const std::shared_ptr<LumoResponse>& response) {
  const auto* reply = dynamic_cast<const LumoMainResponsePublicAvatarList*>(response.get());
  if (!reply || !reply->isSucceeded() || !reply->avatars()) return;
  auto catalogue = LumoPublicAvatars::publicAvatarManager();
  if (!catalogue) return;
  const auto& list = reply->avatars();
  for (size_t i = 0; i < list->categoryCount(); ++i)
    if (auto category = list->categoryAtIndex(i)) catalogue->addCategory(category);
}

// ---------------------------------------------------------------- keyboard

void LumoUnifiedIDView::onShowKeyboard() {
  // Focus moves only under type 0, the login strip.
  if (loginViewType_ == 0 && currentSubView_) currentSubView_->focusToFirstView();
}

void LumoUnifiedIDView::onHideKeyboard() { hideKeyboard(currentSubView_); }

// Views that are not validation screens, and null, are ignored.
void LumoUnifiedIDView::hideKeyboard(ui::View* view) {
  if (auto* screen = dynamic_cast<LumoUIDValidation*>(view)) screen->hideKeyboard();
}

void LumoUnifiedIDView::onHideJoinViewKeyboard(ui::View* view) {
  if (auto* page = dynamic_cast<LumoUIDJoinActionDelegate*>(view)) page->hideKeyboard();
}

// A view that is not a validation screen passes. A failing screen focuses its first view and gives
// false.
bool LumoUnifiedIDView::checkValidation(ui::View* view) {
  auto* screen = dynamic_cast<LumoUIDValidation*>(view);
  if (!screen || screen->checkValidation()) return true;
  focusToFirstView(view);
  return false;
}

// ---------------------------------------------------------------- what the module does to the screens

const SignUpFormSource* LumoUnifiedIDView::signUpFormSource() const { return signUpView_.get(); }

const AdditionalInfoFormSource* LumoUnifiedIDView::additionalInfoFormSource() const { return additionalView_.get(); }

// Strip covers the current strip screen, Join the current join page's own overlay, and
// SignUpIndicator the sign-up page's indicator. With no current screen or overlay, nothing is
// shown.
void LumoUnifiedIDView::showBusy(Busy busy) {
  switch (busy) {
    case Busy::Strip:
      if (currentSubView_) progressView_->show(currentSubView_->shared_from_this());
      return;
    case Busy::Join:
      if (currentJoinView_ && currentJoinView_->progressView())
        currentJoinView_->progressView()->show(currentJoinView_->shared_from_this());
      return;
    case Busy::SignUpIndicator: signUpView_->showIndicatorView(); return;
  }
}

void LumoUnifiedIDView::hideBusy(Busy busy) {
  switch (busy) {
    case Busy::Strip: progressView_->hide(); return;
    case Busy::Join:
      if (currentJoinView_ && currentJoinView_->progressView()) currentJoinView_->progressView()->hide();
      return;
    case Busy::SignUpIndicator: signUpView_->hideIndicatorView(); return;
  }
}

// Goes to the current strip screen, or nowhere when none is shown.
void LumoUnifiedIDView::setErrorMessage(const std::string& text) {
  if (currentSubView_) currentSubView_->setErrorMessage(text);
}

void LumoUnifiedIDView::showAlert(const std::string& title, const std::string& message, const std::string& button) {
  // The alert has the one given button and no others.
  if (auto alert = ui::AlertView::create(title, message, {}, button)) alert->show();
}

void LumoUnifiedIDView::emptyAndFocusLoginPassword() {
  loginView_->password()->setText("");
  loginView_->password()->becomeFirstResponder();
}

void LumoUnifiedIDView::setLoginIdentifier(const std::string& text) { loginView_->identifier()->setText(text); }

void LumoUnifiedIDView::setSignUpInteraction(bool enabled) { signUpView_->setUserInteractionEnabled(enabled); }

bool LumoUnifiedIDView::isSignUpNicknameModified() const { return signUpView_->isModified(); }

void LumoUnifiedIDView::setSignUpNicknamePlaceholder(const std::string& text) {
  signUpView_->setNicknameSuggestion(text);
}

void LumoUnifiedIDView::showSignUpErrors(const std::optional<std::string>& email,
                                         const std::optional<std::string>& nickname, int32_t focus) {
  signUpView_->showSignUpErrors(email, nickname, focus);
}

void LumoUnifiedIDView::resetSignUp() { signUpView_->resetAllControllers(); }

void LumoUnifiedIDView::resetAdditionalInfo() { additionalView_->resetAllControllers(); }

// The module pointer is dropped, so events stop and manager() falls back to the shared manager.
// The window then leaves its superview.
void LumoUnifiedIDView::detachFromModule() {
  unifiedId_ = nullptr;
  removeFromSuperview();
}

void LumoUnifiedIDView::popoverDismissed() {
  // A dismissal closes the join flow only when the window, or the current join page, sits on
  // screen (origin y at 0 or below it).
  if (frame().origin.y >= 0 || (currentJoinView_ && currentJoinView_->frame().origin.y >= 0)) onCloseJoin(nullptr);
}

}  // namespace lumo
