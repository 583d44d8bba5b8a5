/*
 * Runs the Twitter PIN login as a modal screen: a web view shows the engine's authorisation page
 * (after fetching a request token when the engine has none), and a seven-digit PIN is taken from
 * the next page's text, a new pasteboard string or the bar's field. exchangePin trades it for an
 * access token, and finish reports one outcome to the delegate and dismisses the screen. An
 * outcome reached before viewDidAppear is held until then. While visible, the screen sets the
 * manager's pop-up flag; sizes and background follow the device and the manager's stored Twitter
 * orientation.
 */
#include "wrapper/sns/TwitterLoginController.h"

#include <cctype>
#include <utility>

#include "platform/device/profile.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/strings.h"
#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/text_field.h"
#include "wrapper/sns/SNSImage.h"
#include "wrapper/sns/SNSManager.h"

namespace sns {

namespace {

// A localized text of the main bundle, empty when the bundle has none.
std::string localizedOrEmpty(const std::string& key) {
  // A text equal to its key is taken as missing, so a missing translation shows nothing rather
  // than the key itself.
  std::string text = foundation::localizedString(key);
  return text == key ? std::string() : text;
}

bool isLandscapeCode(int32_t orientation) {
  return orientation == SNS_ORIENTATION_LANDSCAPE || orientation == SNS_ORIENTATION_LANDSCAPE_OTHER;
}

// Return in the PIN field exchanges what was typed.
class PinFieldDelegate : public ui::TextFieldDelegate {
 public:
  explicit PinFieldDelegate(TwitterLoginController* owner) : owner_(owner) {}
  bool textFieldShouldReturn(ui::TextField& field) override {
    std::string pin;
    // Whitespace is dropped from the typed text; an empty result does nothing, and Return is
    // always accepted.
    for (char c : field.text())
      if (!std::isspace(static_cast<unsigned char>(c))) pin += c;
    if (!pin.empty()) owner_->exchangePin(pin);
    return true;
  }

 private:
  TwitterLoginController* owner_;  // owns this delegate
};

}  // namespace

std::shared_ptr<TwitterLoginController>
TwitterLoginController::controllerToEnterCredentialsWithTwitterEngine_delegate_SNSManager_forOrientation(
    const std::shared_ptr<social::TwitterEngine>& engine, std::weak_ptr<TwitterLoginControllerDelegate> delegate,
    SNSManager* manager, int32_t orientation) {
  // No screen is made without an engine or when the engine already holds an access token.
  if (!engine || engine->isAuthorized()) return nullptr;
  auto controller = initWithEngine_andOrientation_SNSManager(engine, orientation, manager);
  if (controller) controller->setDelegate(std::move(delegate));
  return controller;
}

std::shared_ptr<TwitterLoginController>
TwitterLoginController::controllerToEnterCredentialsWithTwitterEngine_delegate_SNSManager(
    const std::shared_ptr<social::TwitterEngine>& engine, std::weak_ptr<TwitterLoginControllerDelegate> delegate,
    SNSManager* manager) {
  // The orientation passed here is not used by initWithEngine_andOrientation_SNSManager; the
  // layout comes from the manager's stored Twitter orientation.
  return controllerToEnterCredentialsWithTwitterEngine_delegate_SNSManager_forOrientation(engine, std::move(delegate),
                                                                                          manager, 1);
}

std::shared_ptr<TwitterLoginController> TwitterLoginController::initWithEngine_andOrientation_SNSManager(
    const std::shared_ptr<social::TwitterEngine>& engine, int32_t /*orientation*/, SNSManager* manager) {
  if (!engine) return nullptr;
  // The constructor is private, so make_shared cannot be used; the controller is owned by a
  // shared_ptr from the start because the web view delegate and the callbacks take weak references
  // to it.
  std::shared_ptr<TwitterLoginController> self(new TwitterLoginController());
  self->engine_ = engine;
  if (manager) self->manager_ = manager->weak_from_this();
  // The PIN field delegate keeps a raw pointer back to this controller, which owns it.
  self->pinFieldDelegate_ = std::make_shared<PinFieldDelegate>(self.get());

  // Example: a phone with a stored portrait orientation gives 320 by 480 with a 44-point bar, so
  // the web view is 320 by 436 at y 44.
  Layout layout = layoutFor(device::DeviceProfile::current().isPad(), self->storedOrientation());
  self->webView_ = ui::WebView::create(
      ui::Rect(0, layout.barHeight, layout.width, layout.height - layout.barHeight));
  // Transparent until its first page has loaded; webViewDidFinishLoad makes it visible.
  self->webView_->setAlpha(0);
  self->webView_->setDataDetectorTypes(0);  // no phone numbers or other data detected
  self->webView_->setDelegate(std::weak_ptr<ui::WebViewDelegate>(self));

  std::weak_ptr<TwitterLoginController> weak = self;
  // The current change count counts as seen, so whatever was on the pasteboard before the screen
  // opened is never read for a PIN.
  self->pasteboardSeen_ = ui::Pasteboard::generalPasteboard().changeCount();
  // The observer holds only a weak reference, and is registered under this controller's address,
  // by which the destructor removes it.
  foundation::NotificationCenter::defaultCenter().addObserver(
      ui::UIPasteboardChangedNotification,
      [weak](const foundation::Notification&) {
        auto me = weak.lock();
        if (!me) return;
        auto& board = ui::Pasteboard::generalPasteboard();
        if (board.changeCount() == me->pasteboardSeen_) return;
        me->pasteboardSeen_ = board.changeCount();
        std::string pin = findPin(board.string());
        if (!pin.empty()) me->exchangePin(pin);
      },
      self.get());

  if (engine->hasRequestToken()) {
    self->loadAuthorizePage();
  } else {
    // Before loadView the blocker does not exist and this does nothing; loadView then shows the
    // blocker itself while no request token has arrived.
    self->setBlocking(true);
    // On failure the login ends as Failed, held until the screen has appeared if it has not yet.
    engine->requestRequestToken([weak](bool ok) {
      auto me = weak.lock();
      if (!me) return;
      me->setBlocking(false);
      // Without a request token there is no page to sign in on: the login has failed.
      if (ok) me->loadAuthorizePage();
      else me->finish(Outcome::Failed);
    });
  }
  return self;
}

TwitterLoginController::~TwitterLoginController() {
  foundation::NotificationCenter::defaultCenter().removeObserversFor(this);
  // Torn down while on screen (its provider went): the manager's dialogs are no longer blocked.
  if (isViewVisible())
    if (auto manager = manager_.lock()) manager->setIsSNSPopup(false);
  // The web view's delegate is cleared and loading stopped so a pending load cannot call back into
  // the destroyed controller.
  if (webView_) {
    webView_->setDelegate({});
    webView_->stopLoading();
  }
}

// Only the two landscape codes give a landscape layout; every other code, unknown ones included,
// gets the portrait sizes.
TwitterLoginController::Layout TwitterLoginController::layoutFor(bool isPad, int32_t orientation) {
  bool landscape = isLandscapeCode(orientation);
  if (isPad)
    return landscape ? Layout{1024, 768, 32, "tw_load_landscape-iPad.png"}
                     : Layout{768, 1024, 44, "tw_load_portrait-iPad.png"};
  return landscape ? Layout{480, 320, 32, "tw_load_landscape.png"} : Layout{320, 480, 44, "tw_load_portrait.png"};
}

int32_t TwitterLoginController::storedOrientation() const {
  auto manager = manager_.lock();
  // With the manager gone, the portrait layout and rotation rules apply.
  return manager ? manager->TWPropertyValue().orientation : SNS_ORIENTATION_PORTRAIT;
}

void TwitterLoginController::loadView() {
  Layout layout = layoutFor(device::DeviceProfile::current().isPad(), storedOrientation());
  float w = layout.width, h = layout.height, bar = layout.barHeight;
  auto view = ui::View::create(ui::Rect(0, 0, w, h));
  // The background fills the area under the bar, behind the web view, and shows while the web view
  // is still transparent.
  background_ = ui::ImageView::create(ui::Rect(0, bar, w, h - bar), SNSImage::imageNamed(layout.background));
  bar_ = ui::View::create(ui::Rect(0, 0, w, bar));
  bar_->setBackgroundColor(ui::Color{80, 150, 200, 255});
  view->addSubview(background_);
  if (webView_) {
    webView_->setFrame(ui::Rect(0, bar, w, h - bar));
    view->addSubview(webView_);
  }
  // The bar is added after the web view so it stays on top.
  view->addSubview(bar_);

  blocker_ = ui::View::create(ui::Rect(0, 0, 200, 60));
  blocker_->setBackgroundColor(ui::Color{0, 0, 0, 204});
  blocker_->setClipsToBounds(true);
  blocker_->setCornerRadius(10);
  blocker_->setCenter(ui::Point(w / 2, h / 2));
  // The starting alpha follows the state, since setBlocking calls made before this view existed
  // were dropped: shown while a PIN exchange runs, or while the request token is awaited and no
  // outcome has come.
  blocker_->setAlpha(exchanging_ || (!engine_->hasRequestToken() && !done_) ? 1 : 0);
  auto wait = ui::Label::create(ui::Rect(0, 5, 200, 15), localizedOrEmpty("Please Wait\xE2\x80\xA6"));
  wait->setBackgroundColor(ui::kClearColor);
  wait->setTextColor(ui::Color{255, 255, 255, 255});
  wait->setTextAlignment(ui::TextAlignment::Center);
  wait->setFont(ui::Font::boldSystemFontOfSize(15));
  blocker_->addSubview(wait);
  indicator_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::White);
  // x 100 is the middle of the 200-point box; y 40 puts the indicator below the wait label in the
  // top 20 points.
  indicator_->setCenter(ui::Point(100, 30 + 10));
  blocker_->addSubview(indicator_);
  view->addSubview(blocker_);
  indicator_->startAnimating();

  // The bar: Cancel on the left, the title, the PIN field on the right.
  auto cancelButton = ui::Button::create(ui::Rect(5, 4, 70, bar - 8), "Cancel");
  // The button's action holds only a weak reference, so the button does not keep the controller
  // alive.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  cancelButton->addTarget_action_forControlEvents(
      this,
      [weak](ui::Control&) {
        if (auto me = std::static_pointer_cast<TwitterLoginController>(weak.lock())) me->cancel();
      },
      ui::ControlEvent::TouchUpInside);
  bar_->addSubview(cancelButton);
  // The title fills the bar between Cancel and the PIN field: on a 320-point phone it starts at 80
  // and is 120 wide, ending before the field at 205.
  auto title = ui::Label::create(ui::Rect(80, 0, w - 200, bar), localizedOrEmpty("Twitter Info"));
  title->setBackgroundColor(ui::kClearColor);
  title->setTextColor(ui::Color{255, 255, 255, 255});
  title->setTextAlignment(ui::TextAlignment::Center);
  title->setFont(ui::Font::boldSystemFontOfSize(bar > 40 ? 18 : 15));
  bar_->addSubview(title);
  pinField_ = ui::TextField::create(ui::Rect(w - 115, 4, 110, bar - 8));
  pinField_->setPlaceholder("PIN");
  pinField_->setKeyboardType(ui::KeyboardType::NumberPad);
  pinField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
  pinField_->setDelegate(pinFieldDelegate_);
  bar_->addSubview(pinField_);
  setView(view);
  // Finds a PIN on a page that finished loading before this view was made.
  locateAuthPinInWebView();
}

bool TwitterLoginController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) {
  int32_t stored = storedOrientation();
  // Stored landscape codes allow either landscape, stored portrait codes either portrait; any
  // other stored code allows no rotation.
  if (isLandscapeCode(stored)) return ui::isLandscape(o);
  if (stored == SNS_ORIENTATION_PORTRAIT || stored == SNS_ORIENTATION_PORTRAIT_UPSIDE_DOWN)
    return o == ui::InterfaceOrientation::Portrait || o == ui::InterfaceOrientation::PortraitUpsideDown;
  return false;
}

void TwitterLoginController::viewDidAppear(bool) {
  // appeared_ must be set before the pending outcome is finished, or finish would hold it again.
  appeared_ = true;
  if (auto manager = manager_.lock()) manager->setIsSNSPopup(true);
  if (auto d = delegate_.lock()) d->requestSNSCB(POST_SNS_TWITTER_DIALOG_APPEAR);
  // A login that ended while the screen was still rising is reported now, so that the caller
  // always sees the screen appear, the outcome, then the screen go.
  if (pendingOutcome_) finish(*std::exchange(pendingOutcome_, std::nullopt));
}

void TwitterLoginController::viewDidDisappear(bool) {
  // The pop-up flag clears on every disappearance, so login and posting are allowed again once the
  // screen has gone.
  if (auto manager = manager_.lock()) manager->setIsSNSPopup(false);
  if (auto d = delegate_.lock()) d->requestSNSCB(POST_SNS_TWITTER_DIALOG_DISAPPEAR);
}

std::string TwitterLoginController::findPin(const std::string& text) {
  // Returns the first run of exactly seven digits with no letter or digit on either side. Example:
  // "PIN: 1234567." gives "1234567"; "12345678" and "ab1234567" give nothing, as the run is eight
  // long or touches a letter.
  for (size_t i = 0; i < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    bool alone = (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]))) &&
                 (end == text.size() || !std::isalnum(static_cast<unsigned char>(text[end])));
    if (end - i == 7 && alone) return text.substr(i, 7);
    // A rejected run is skipped whole, so no seven-digit piece is taken from inside a longer run.
    i = end;
  }
  return "";
}

void TwitterLoginController::loadAuthorizePage() {
  std::string url = engine_->authorizeURL();
  // An empty address or a missing web view loads nothing and reports no outcome.
  if (url.empty() || !webView_) return;
  webView_->loadRequest(foundation::URLRequest(url, social::TwitterEngine::kTimeout));
}

void TwitterLoginController::locateAuthPinInWebView() {
  // The authorisation page itself shows no PIN; the page after signing in does.
  if (firstLoadPending_ || !webView_ || webView_->isLoading()) return;
  std::string pin = findPin(webView_->pageText());
  if (!pin.empty()) exchangePin(pin);
}

void TwitterLoginController::setBlocking(bool blocking) {
  if (blocker_) blocker_->setAlpha(blocking ? 1 : 0);
}

void TwitterLoginController::exchangePin(const std::string& pin) {
  // One exchange at a time: the page, the pasteboard and the field can all find a PIN, and later
  // finds are dropped while one runs or after the outcome.
  if (exchanging_ || done_) return;
  exchanging_ = true;
  setBlocking(true);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The engine's callback holds only a weak reference; if the controller is gone by then, nothing
  // is reported.
  engine_->requestAccessToken(pin, [weak](bool ok) {
    auto me = std::static_pointer_cast<TwitterLoginController>(weak.lock());
    if (!me) return;
    me->exchanging_ = false;
    me->setBlocking(false);
    // A refused PIN ends the login; so does access data that could not be kept (the engine then
    // holds no access token).
    me->finish(ok && me->engine_->isAuthorized() ? Outcome::Authenticated : Outcome::Failed);
  });
}

void TwitterLoginController::cancel() {
  // Cancelling after an outcome does nothing; before the screen has appeared it is held like any
  // other outcome.
  if (done_) return;
  FLOG("twitter: the login was cancelled");
  finish(Outcome::Cancelled);
}

void TwitterLoginController::finish(Outcome outcome) {
  if (done_) return;
  // Before the screen has appeared the outcome is only remembered, and a later one replaces it;
  // done_ stays false so it can still be reported.
  if (!appeared_) {
    pendingOutcome_ = outcome;
    return;
  }
  done_ = true;
  // Keeps the controller alive through the delegate call and the dismissal, in case the delegate
  // drops its last reference to it.
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) {
    switch (outcome) {
      // TWmodule does nothing for a successful login here; its success event comes when the engine
      // stores the access data.
      case Outcome::Authenticated: d->OAuthTwitterController_authenticatedWithUsername(engine_->username()); break;
      case Outcome::Failed: d->OAuthTwitterControllerFailed(); break;
      case Outcome::Cancelled: d->OAuthTwitterControllerCanceled(); break;
    }
  }
  dismissModalViewControllerAnimated(true);
}

void TwitterLoginController::webViewDidStartLoad(ui::WebView&) { setBlocking(true); }

void TwitterLoginController::webViewDidFinishLoad(ui::WebView& webView) {
  // The blocker stays up after a load while a PIN exchange is running.
  setBlocking(exchanging_);
  webView.setAlpha(1);
  // The first load is the authorisation page, which has no PIN, so it is not searched.
  if (firstLoadPending_) {
    firstLoadPending_ = false;
    return;
  }
  locateAuthPinInWebView();
}

void TwitterLoginController::webView_didFailLoadWithError(ui::WebView&, const foundation::URLError& error) {
  // A failed load ends nothing: the screen stays until the user cancels or a PIN arrives through
  // the pasteboard or the field.
  setBlocking(exchanging_);
  FLOG("twitter: the login page did not load: %s", error.description.c_str());
}

}  // namespace sns
