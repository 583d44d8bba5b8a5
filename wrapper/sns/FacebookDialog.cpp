/*
 * Shows Facebook pages in a web view over the whole window and turns what they do into delegate
 * calls and module events. FacebookDialog builds the title bar, close button, web view and spinner
 * in setUp. show() loads the subclass's page, sizes and turns the view for the record's
 * orientation, puts it on the front layer and sets the manager's popup flag, and dismiss undoes
 * this, either animated or at once. Pages report their end by loading an fbconnect: address, which
 * is caught before loading and handed to handleConnectURL; the like page instead forwards SDK
 * events as event: addresses. The login dialog trades the returned auth_token for a session, and
 * the other dialogs report only success or cancel.
 */
#include "wrapper/sns/FacebookDialog.h"

#include <cmath>
#include <cstdio>

#include "platform/foundation/log.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/text.h"
#include "platform/social/facebook_session.h"
#include "platform/ui/font.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "wrapper/sns/SNSImage.h"
#include "wrapper/sns/SNSManager.h"

namespace sns {

namespace {

using ui::InterfaceOrientation;

// fbconnect: addresses end a dialog, and event: addresses carry SDK events out of the like page.
constexpr const char* kConnectScheme = "fbconnect";
constexpr const char* kEventScheme = "event";
// Given to the pages as their next, callback and cancel addresses, so a page's end comes back to
// webView_shouldStartLoadWithRequest as an fbconnect: load.
constexpr const char* kSuccessURL = "fbconnect:success";
constexpr const char* kCancelURL = "fbconnect:cancel";
// Height of the title bar; the web view starts under it and takes the rest.
constexpr float kTitleHeight = 24;
// The title bar's own colour, under the white title.
constexpr ui::Color kTitleBarColor{59, 89, 152, 255};
// How long a dialog takes to fade away, and how long it keeps the touches after it was closed: the
// longest a double tap (a double click in the desktop window) takes.
constexpr double kTransitionDuration = 0.3;
constexpr double kDoubleTapInterval = 0.5;
// Used for the quarter turns in transformForOrientation.
constexpr float kPi = 3.14159265358979f;

// The scheme of an address (letters before the first ":"), lower case; empty when it has none.
std::string schemeOf(const std::string& url) {
  // No colon, or a colon at the start, means no scheme.
  size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return "";
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
    // Lower-cased so that "FBCONNECT:success" still matches kConnectScheme.
    c = char(std::tolower(static_cast<unsigned char>(c)));
  }
  return scheme;
}

// The value of a query parameter ("auth_token") of an address, decoded; empty when absent.
std::string queryValue(const std::string& url, const std::string& name) {
  size_t q = url.find('?');
  if (q == std::string::npos) return "";
  std::string query = url.substr(q + 1);
  // A fragment after # is dropped before the pairs are split.
  query = query.substr(0, query.find('#'));
  size_t pos = 0;
  // Each pass takes the text up to the next & as one pair, and the loop stops after the last pair.
  while (pos <= query.size()) {
    size_t amp = query.find('&', pos);
    std::string pair = query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
    size_t eq = pair.find('=');
    // A pair matches only if it has an =, so a bare "auth_token" with no value is skipped.
    if (pair.substr(0, eq) == name && eq != std::string::npos) {
      std::string value, raw = pair.substr(eq + 1);
      for (size_t i = 0; i < raw.size(); ++i) {
        // Percent escapes with two hex digits are decoded and + becomes a space, while a lone or
        // malformed % is kept as it stands. Example: "a%2Fb+c" gives "a/b c".
        if (raw[i] == '%' && i + 2 < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
          value += char(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          value += raw[i] == '+' ? ' ' : raw[i];
        }
      }
      // The first matching pair wins, and later duplicates are not read.
      return value;
    }
    if (amp == std::string::npos) break;
    pos = amp + 1;
  }
  return "";
}

}  // namespace

// ---- FacebookDialog ----

FacebookDialog::FacebookDialog(std::shared_ptr<social::FacebookSession> session, SNSManager* manager)
    : ui::View(ui::Rect()),
      session_(std::move(session)),
      manager_(manager ? manager->weak_from_this().lock() : nullptr) {}

FacebookDialog::~FacebookDialog() = default;

std::shared_ptr<FacebookDialog> FacebookDialog::initWithSession_SNSManager(
    std::shared_ptr<social::FacebookSession> session, SNSManager* manager) {
  // Built through make<> rather than new, because the dialog hands out shared and weak pointers to
  // itself.
  return make<FacebookDialog>(std::move(session), manager);
}

void FacebookDialog::setUp() {
  // The background stays clear, and the subviews follow the dialog's size changes.
  setBackgroundColor(ui::kClearColor);
  setAutoresizesSubviews(true);
  setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);

  titleBar_ = ui::View::create(ui::Rect(0, 0, 0, kTitleHeight));
  titleBar_->setBackgroundColor(kTitleBarColor);
  titleBar_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  addSubview(titleBar_);

  // A fixed 16-point icon at the left of the title bar, before the title label that starts at x
  // 24.
  iconView_ = ui::ImageView::create(ui::Rect(4, 4, 16, 16), SNSImage::imageNamed("fb_icon.png"));
  addSubview(iconView_);

  closeButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  closeButton_->setImage_forState(SNSImage::imageNamed("fb_close.png"), ui::ControlStates::Normal);
  closeButton_->setTitleColor_forState(kCloseTitleColor, ui::ControlStates::Normal);
  closeButton_->setTitleColor_forState(ui::Color{255, 255, 255, 255}, ui::ControlStates::Highlighted);
  closeButton_->setShowsTouchWhenHighlighted(true);
  closeButton_->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleBottomMargin);
  // The close action captures a weak pointer, so the button does not keep its dialog alive and a
  // tap after the dialog is gone does nothing.
  std::weak_ptr<View> weakSelf = weak_from_this();
  closeButton_->setAction([weakSelf] {
    auto dialog = std::static_pointer_cast<FacebookDialog>(weakSelf.lock());
    if (!dialog) return;
    // The close button cancels: the delegate gets dialogDidCancel and the dialog fades out.
    dialog->cancel();
  });
  addSubview(closeButton_);

  titleLabel_ = ui::Label::create(ui::Rect(24, 0, 0, kTitleHeight), "Connect to Facebook");
  titleLabel_->setBackgroundColor(ui::kClearColor);
  titleLabel_->setTextColor(ui::Color{255, 255, 255, 255});
  titleLabel_->setFont(ui::Font::boldSystemFontOfSize(14));
  titleLabel_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  addSubview(titleLabel_);

  webView_ = ui::WebView::create(ui::Rect(0, kTitleHeight, 0, 0));
  webView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // The dialog is its web view's delegate, so every address the page loads passes
  // webView_shouldStartLoadWithRequest first.
  webView_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(self<FacebookDialog>()));
  addSubview(webView_);

  spinner_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::WhiteLarge);
  spinner_->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin |
                                ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleBottomMargin);
  addSubview(spinner_);
}

// Without a manager the record orientation counts as 0.
int32_t FacebookDialog::recordOrientation() const { return manager_ ? manager_->FBPropertyValue().orientation : 0; }

// The three texts are stored before show, because FBLikeDialog::load reads them while show runs.
void FacebookDialog::show_imgURL_fanURL(const std::string& title, const std::string& imgURL, const std::string& fanURL) {
  setKLikeTitle(title);
  setKLikeImgURL(imgURL);
  setKLikeFanURL(fanURL);
  show();
}

void FacebookDialog::show() {
  auto keep = shared_from_this();
  // Loading starts first, and the subviews are then placed from the bounds that
  // sizeToFitOrientation gives.
  load();
  sizeToFitOrientation(false);
  // The parts inside follow the dialog's size.
  ui::Size size = bounds().size;
  titleBar_->setFrame(ui::Rect(0, 0, size.width, kTitleHeight));
  // Example: with a width of 300, the close button spans 272 to 300, the label spans 24 to 268,
  // and the web view takes the full width under the 24-point bar.
  closeButton_->setFrame(ui::Rect(size.width - 28, 0, 28, kTitleHeight));
  titleLabel_->setFrame(ui::Rect(24, 0, size.width - 56, kTitleHeight));
  webView_->setFrame(ui::Rect(0, kTitleHeight, size.width, size.height - kTitleHeight));
  spinner_->setCenter(ui::Point(size.width / 2, size.height / 2));
  spinner_->startAnimating();
  // The placement above gave a landscape status bar a landscape size in the window's portrait
  // points: the dialog appears turned to stand upright for the player, in the status bar's
  // orientation, as it does again whenever it follows the device.
  setTransform(transformForOrientation());
  // shown_ lets dismiss run only once, and takesTouches_ makes hitTest claim every touch that
  // lands on no subview.
  shown_ = true;
  takesTouches_ = true;
  // Over the window and whatever it presents: on the tablet the service's popover shows the screen
  // that opened the dialog, and the dialog comes over it.
  ui::Window& window = ui::Window::shared();
  window.frontLayer()->addSubview(keep);
  // Beside the screen too (the game's frame around the tablet's screen) a touch does nothing: it
  // neither closes the popover under the dialog nor reaches the game.
  window.setOutsideTouchHandler(this, [] { return true; });
  // The manager's popup flag is set here, which stops SNSLikeFanPage_title_imgURL from starting a
  // fan check while the dialog is up.
  dialogWillAppear();
}

ui::View* FacebookDialog::hitTest(ui::Point local) {
  ui::View* hit = View::hitTest(local);
  // A touch that lands on no subview is taken by the dialog itself while takesTouches_ is set.
  // Once leaveWindow clears it, such touches pass through.
  return hit || !takesTouches_ ? hit : this;
}

void FacebookDialog::sendModuleEvent(int32_t code) {
  // Only a delegate that answers respondsToRequestSNSCB gets the event, and with no delegate
  // nothing is sent.
  auto d = delegate();
  if (d && d->respondsToRequestSNSCB()) d->requestSNSCB(code);
}

void FacebookDialog::dialogWillAppear() {
  if (manager_) manager_->setIsSNSPopup(true);
  sendModuleEvent(POST_SNS_FACEBOOK_DIALOG_APPEAR);
}

void FacebookDialog::dialogWillDisappear() {
  if (manager_) manager_->setIsSNSPopup(false);
  sendModuleEvent(POST_SNS_FACEBOOK_DIALOG_DISAPPEAR);
}

// Cancelling is an animated dismissal without success.
void FacebookDialog::cancel() { dismissWithSuccess_animated(false, true); }

void FacebookDialog::dismissWithSuccess_animated(bool success, bool animated) {
  auto keep = shared_from_this();
  // The delegate hears the outcome before the dialog fades, and hears it even when the dialog was
  // already dismissed, since only dismiss checks shown_.
  if (auto d = delegate()) {
    if (success) d->dialogDidSucceed(*this);
    else d->dialogDidCancel(*this);
  }
  dismiss(animated);
}

void FacebookDialog::dismissWithError_animated(const social::FacebookError& error, bool animated) {
  auto keep = shared_from_this();
  if (auto d = delegate()) d->dialog_didFailWithError(*this, error);
  dismiss(animated);
}

void FacebookDialog::dismiss(bool animated) {
  // A second dismissal is a no-op, so a page's end and a close tap together tear the dialog down
  // only once.
  if (!shown_) return;
  auto keep = shared_from_this();
  shown_ = false;
  // The disappear hook runs before loading stops, so the login dialog can blur its field and
  // cancel its pending request first.
  dialogWillDisappear();
  webView_->stopLoading();
  spinner_->stopAnimating();
  if (!animated) {
    leaveWindow();
    return;
  }
  // It fades away, and keeps the touches a little longer: the second tap of a double tap on its
  // close button lands on it, not on the service's own close button or the popover's outside.
  ui::View::animateWithDuration(kTransitionDuration, [this] { setAlpha(0); });
  std::weak_ptr<View> weak = keep;
  // Removal waits kDoubleTapInterval (0.5 s), longer than the 0.3 s fade, so the view is already
  // transparent when it leaves. The weak pointer skips a dialog that is already gone.
  foundation::RunLoop::main().performAfter(kDoubleTapInterval, [weak] {
    if (auto dialog = std::static_pointer_cast<FacebookDialog>(weak.lock())) dialog->leaveWindow();
  });
}

void FacebookDialog::leaveWindow() {
  auto keep = shared_from_this();
  // Touches stop being claimed, and the outside handler set by show is removed, before the view
  // leaves the window.
  takesTouches_ = false;
  ui::Window::shared().setOutsideTouchHandler(this, nullptr);
  removeFromSuperview();
  // The dismissal may come from inside the dialog's own button or web view: the dialog is let go
  // on the next turn, once their calls have returned.
  foundation::RunLoop::main().post([keep] {});
}

void FacebookDialog::dialogDidSucceed(const std::string&) {
  auto keep = shared_from_this();
  dismissWithSuccess_animated(true, true);
  // Reached from the base handleConnectURL, which the feed dialog keeps. The login and permission
  // dialogs override that method, and the like dialog ends elsewhere, so none of them sends this
  // event.
  sendModuleEvent(POST_SNS_FACEBOOK_SUCCESS_FEED);
}

void FacebookDialog::handleConnectURL(const std::string& rest, const std::string& url) {
  // Any path other than "cancel" counts as success, unknown paths included.
  if (rest == "cancel") dismissWithSuccess_animated(false, true);
  else dialogDidSucceed(url);
}

bool FacebookDialog::webView_shouldStartLoadWithRequest_navigationType(ui::WebView&, const foundation::URLRequest& request,
                                                                       ui::WebViewNavigationType) {
  const std::string& url = request.url;
  // Addresses with other schemes load normally in the page.
  if (schemeOf(url) != kConnectScheme) return true;
  std::string rest = url.substr(url.find(':') + 1);
  // "fbconnect://success" and "fbconnect:success" alike.
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  // The query and fragment are cut off, so "success?auth_token=..." gives "success", while the
  // full address goes along for the login dialog's token.
  std::string head = rest.substr(0, rest.find_first_of("?#"));
  handleConnectURL(head, url);
  // The fbconnect: address itself is never loaded.
  return false;
}

void FacebookDialog::webViewDidFinishLoad(ui::WebView& webView) {
  spinner_->stopAnimating();
  // The page's title replaces "Connect to Facebook" only when the page has one.
  if (!webView.pageTitle().empty()) titleLabel_->setText(webView.pageTitle());
}

void FacebookDialog::webView_didFailLoadWithError(ui::WebView&, const foundation::URLError& error) {
  spinner_->stopAnimating();
  // A cancelled load, or any error after the dialog was dismissed, ends nothing. Any other failure
  // closes the dialog with that error.
  if (error.code == foundation::URLError::Cancelled || !shown_) return;
  dismissWithError_animated(social::FacebookError{error.code, error.localizedDescription()}, true);
}

void FacebookDialog::loadURL(const std::string& page, const std::string& method, const social::FacebookParams& params) {
  foundation::URLRequest request(social::FacebookSession::dialogURL(page));
  // POST sends the form as the body. GET appends it as a query, and an empty form adds no "?".
  std::string form = social::FacebookRequest::formEncoded(params);
  if (method == "POST") {
    request.method = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = form;
  } else if (!form.empty()) {
    request.url += "?" + form;
  }
  webView_->loadRequest(request);
}

// Landscape records follow any landscape device orientation and the portrait record follows only
// upright portrait; other records never rotate.
bool FacebookDialog::shouldRotateToOrientation() const {
  auto device = ui::Window::shared().deviceOrientation();
  switch (recordOrientation()) {
    case SNS_ORIENTATION_LANDSCAPE:
    case SNS_ORIENTATION_LANDSCAPE_OTHER:
      return ui::isLandscape(device);
    case SNS_ORIENTATION_PORTRAIT:
      return device == InterfaceOrientation::Portrait;
    default:
      return false;
  }
}

ui::AffineTransform FacebookDialog::transformForOrientation() const {
  int32_t record = recordOrientation();
  // Only landscape records are turned, and every other record keeps the identity.
  if (record != SNS_ORIENTATION_LANDSCAPE && record != SNS_ORIENTATION_LANDSCAPE_OTHER) return ui::AffineTransform{};
  auto bar = ui::Window::shared().statusBarOrientation();
  // LandscapeLeft turns the dialog by a quarter turn one way and LandscapeRight the other way; any
  // other bar orientation gives the identity.
  if (bar == InterfaceOrientation::LandscapeLeft) return ui::makeRotation(-kPi / 2);
  if (bar == InterfaceOrientation::LandscapeRight) return ui::makeRotation(kPi / 2);
  return ui::AffineTransform{};
}

void FacebookDialog::sizeToFitOrientation(bool transform) {
  // The transform is cleared first so setFrame works in unturned coordinates. show passes false
  // and sets the transform itself afterwards.
  if (transform) setTransform(ui::AffineTransform{});
  // The module's setOrientation moves the status bar before its orientation is read below.
  if (auto d = delegate(); d && d->respondsToSetOrientation()) d->setOrientation();
  ui::Rect frame = ui::Window::shared().applicationFrame();
  // The centre is rounded up: an application frame 320 wide starting at x 0 gives x 160, and one
  // 321 wide gives 161.
  ui::Point center(frame.origin.x + std::ceil(frame.size.width / 2), frame.origin.y + std::ceil(frame.size.height / 2));
  float width = frame.size.width - 20, height = frame.size.height - 20;
  // With a landscape bar the 10-point margins stay but the width and height swap, so a 320×480
  // frame gives a 460×300 dialog that the quarter turn then fits to the screen.
  if (ui::isLandscape(ui::Window::shared().statusBarOrientation())) std::swap(width, height);
  setFrame(ui::Rect(10, 10, width, height));
  setCenter(center);
  if (transform) setTransform(transformForOrientation());
}

void FacebookDialog::deviceOrientationDidChange() {
  // No new layout is made while the keyboard is up or after the dialog was dismissed.
  if (shown_ && !ui::Window::shared().keyboard().isVisible() && shouldRotateToOrientation()) sizeToFitOrientation(true);
}

// ---- FacebookLoginDialog ----

std::shared_ptr<FacebookLoginDialog> FacebookLoginDialog::initWithSession_SNSManager(
    std::shared_ptr<social::FacebookSession> session, SNSManager* manager) {
  return make<FacebookLoginDialog>(std::move(session), manager);
}

social::FacebookParams FacebookLoginDialog::connectParams() const {
  // Without a session, api_key is empty text.
  return {{"api_key", session_ ? session_->apiKey() : ""},
          {"v", social::FacebookRequest::kAPIVersion},
          {"fbconnect", "1"},
          {"connect_display", "touch"},
          {"next", kSuccessURL}};
}

void FacebookLoginDialog::load() {
  social::FacebookParams params = connectParams();
  // When cancelled, the login page returns to kCancelURL.
  params["cancel_url"] = kCancelURL;
  loadURL("login.php", "GET", params);
}

void FacebookLoginDialog::handleConnectURL(const std::string& rest, const std::string& url) {
  if (rest == "cancel") {
    dismissWithSuccess_animated(false, true);
    return;
  }
  // Example: "fbconnect:success?auth_token=ab%2Bc" gives the token "ab+c".
  std::string token = queryValue(url, "auth_token");
  if (token.empty()) {
    FLOG("facebook: the login page ended without an authorisation");
    dismissWithSuccess_animated(false, true);
    return;
  }
  // The authorisation is exchanged for the session, signed with the application's secret.
  if (getSessionRequest_) getSessionRequest_->cancel();
  // Replacing the pointer makes request_didLoad ignore any reply of an earlier request.
  getSessionRequest_ = social::FacebookRequest::requestWithDelegate_session(
      std::static_pointer_cast<social::FacebookRequestDelegate>(self<FacebookDialog>()), session_);
  if (!getSessionRequest_) {
    dismissWithError_animated(social::FacebookError{-1, "The login could not be completed."}, true);
    return;
  }
  // Its reply arrives in request_didLoad or request_didFailWithError, and both ignore every
  // request but this one.
  getSessionRequest_->call_params("facebook.auth.getSession", {{"auth_token", token}});
}

void FacebookLoginDialog::request_didLoad(social::FacebookRequest& request, const foundation::Value& result) {
  // Replies to other requests, including an earlier one that was replaced, are ignored.
  if (&request != getSessionRequest_.get()) return;
  auto keep = shared_from_this();
  // Cleared before anything is dismissed, so dialogWillDisappear finds no request left to cancel.
  getSessionRequest_ = nullptr;
  int64_t uid = result["uid"].longValue();
  std::string key = result["session_key"].stringValue(), secret = result["secret"].stringValue();
  // A non-dictionary reply, a uid of 0 or an empty session key counts as no session.
  if (!result.isDictionary() || uid == 0 || key.empty()) {
    dismissWithError_animated(social::FacebookError{foundation::URLError::BadServerResponse,
                                                    "The login reply did not hold a session."},
                              true);
    return;
  }
  double expires = result["expires"].doubleValue();
  // An expiry of zero or less is passed as none.
  session_->begin(uid, key, secret, expires > 0 ? std::optional<double>(expires) : std::nullopt);
  session_->resume();
  dismissWithSuccess_animated(true, true);
}

void FacebookLoginDialog::request_didFailWithError(social::FacebookRequest& request, const social::FacebookError& error) {
  if (&request != getSessionRequest_.get()) return;
  getSessionRequest_ = nullptr;
  dismissWithError_animated(error, true);
}

void FacebookLoginDialog::dialogWillDisappear() {
  auto keep = shared_from_this();
  // The page's email field is blurred before the dialog goes.
  webView()->stringByEvaluatingJavaScriptFromString("email.blur();");
  // Taken out first: its cancellation is not this dialog's end.
  if (auto pending = std::move(getSessionRequest_)) pending->cancel();
  // A login still unfinished when the dialog closes is cancelled on the session.
  if (session_ && !session_->isConnected()) session_->cancelLogin();
  FacebookDialog::dialogWillDisappear();
}

// ---- FacebookPermissionDialog ----

std::shared_ptr<FacebookPermissionDialog> FacebookPermissionDialog::initWithSession_SNSManager(
    std::shared_ptr<social::FacebookSession> session, SNSManager* manager) {
  return make<FacebookPermissionDialog>(std::move(session), manager);
}

void FacebookPermissionDialog::load() {
  social::FacebookParams params = connectParams();
  // ext_perm carries the permission the caller set, which the module sets to "status_update".
  params["ext_perm"] = permission_;
  params["next_cancel"] = kCancelURL;
  loadURL("authorize.php", "GET", params);
}

void FacebookPermissionDialog::handleConnectURL(const std::string& rest, const std::string&) {
  // Any ending but cancel counts as success, and the delegate's dialogDidSucceed is then called.
  dismissWithSuccess_animated(rest != "cancel", true);
}

// ---- FacebookFeedDialog ----

std::shared_ptr<FacebookFeedDialog> FacebookFeedDialog::initWithSession_SNSManager(
    std::shared_ptr<social::FacebookSession> session, SNSManager* manager) {
  return make<FacebookFeedDialog>(std::move(session), manager);
}

void FacebookFeedDialog::load() {
  social::FacebookParams params = {{"display", "touch"},
                                   {"callback", kSuccessURL},
                                   {"cancel_url", kCancelURL},
                                   {"api_key", session_ ? session_->apiKey() : ""},
                                   {"preview", "1"},
                                   {"user_message_prompt", userMessagePrompt},
                                   {"attachment", attachment},
                                   {"action_links", actionLinks},
                                   {"target_id", targetId}};
  // The session key is added only when the session is connected; otherwise the page is posted
  // without it.
  if (session_ && session_->isConnected()) params["session_key"] = session_->sessionKey();
  // The parameters travel as a form body, not in the address.
  loadURL("prompt_feed.php", "POST", params);
}

// ---- FBLikeDialog ----

std::shared_ptr<FBLikeDialog> FBLikeDialog::initWithSession_SNSManager(
    std::shared_ptr<social::FacebookSession> session, SNSManager* manager) {
  return make<FBLikeDialog>(std::move(session), manager);
}

ui::Size FBLikeDialog::likeSize(const ui::Rect& applicationFrame, int32_t recordOrientation) {
  // Landscape records use the frame's height less 42 as the width with a 438:150 ratio, and
  // portrait uses the frame's width less 42 with 278:310. Example: a 320×480 frame gives 438×150
  // in landscape and 278×310 in portrait.
  bool landscape = recordOrientation == SNS_ORIENTATION_LANDSCAPE || recordOrientation == SNS_ORIENTATION_LANDSCAPE_OTHER;
  int width = int(landscape ? applicationFrame.size.height - 42 : applicationFrame.size.width - 42);
  // Integer arithmetic rounds the height down.
  int height = landscape ? width * 150 / 438 : width * 310 / 278;
  return ui::Size(float(width), float(height));
}

std::string FBLikeDialog::likePage(const std::string& title, const std::string& imgURL, int width, int height,
                                   const std::string& fanURL, const std::string& sdkURL) {
  // Text placed inside the page's markup: the characters that could end an attribute or open an
  // element are written as entities.
  auto pageText = [](const std::string& text) { return foundation::markupEscaped(text, foundation::kEscapeQuotes); };
  char size[128];
  std::string page;
  page += "<html><head><title>" + pageText(title) + "</title></head>\r\n";
  page += "<body leftmargin='0' topmargin='0'>\r\n";
  page += "<div id='fb-root'></div>\r\n";
  // The SDK address comes from the FacebookSDKURL setting, with #xfbml=1 appended in the page.
  page += "<script src='" + pageText(sdkURL) + "#xfbml=1'></script>\r\n";
  // The script turns each of the three SDK events into an iframe load of event:<name>, which
  // webView_shouldStartLoadWithRequest catches and never loads.
  page +=
      "<script>\r\n"
      "function forwardEvent(name) {\r\n"
      "  var frame = document.createElement('iframe');\r\n"
      "  frame.setAttribute('src', 'event:' + name);\r\n"
      "  document.documentElement.appendChild(frame);\r\n"
      "  frame.parentNode.removeChild(frame);\r\n"
      "}\r\n"
      "function beginForwardingEvent(name) {\r\n"
      "  FB.Event.subscribe(name, function() { forwardEvent(name); });\r\n"
      "}\r\n"
      "function beginForwardingEvents(names) {\r\n"
      "  for (var i = 0; i < names.length; i++) beginForwardingEvent(names[i]);\r\n"
      "}\r\n"
      "beginForwardingEvents(['edge.create', 'edge.remove', 'xfbml.render']);\r\n"
      "</script>\r\n";
  // The image tag's closing part is formatted separately, so only the escaped address sits between
  // its quotes.
  std::snprintf(size, sizeof size, "' width=%d height=%d border='0'>\r\n", width, height);
  page += "<img src='" + pageText(imgURL) + size;
  page += "<br><br>\r\n";
  std::snprintf(size, sizeof size, "' send='false' show_faces='true' width=%d font='arial'></fb:like>\r\n", width);
  page += "<fb:like href='" + pageText(fanURL) + size;
  page += "</body></html>\r\n";
  return page;
}

void FBLikeDialog::load() {
  ui::Size size = likeSize(ui::Window::shared().applicationFrame(), recordOrientation());
  std::string sdk = foundation::Settings::shared().string("FacebookSDKURL");
  // The page is loaded as text with an empty base address rather than fetched.
  webView()->loadHTMLString_baseURL(
      likePage(kLikeTitle(), kLikeImgURL(), int(size.width), int(size.height), kLikeFanURL(), sdk), "");
}

bool FBLikeDialog::webView_shouldStartLoadWithRequest_navigationType(ui::WebView&, const foundation::URLRequest& request,
                                                                     ui::WebViewNavigationType) {
  // Only event: addresses are taken out, so "event:edge.create" gives the name "edge.create".
  std::string scheme = schemeOf(request.url);
  if (scheme != kEventScheme) return true;
  didObserveFacebookEvent(request.url.substr(request.url.find(':') + 1));
  return false;
}

void FBLikeDialog::didObserveFacebookEvent(const std::string& name) {
  // Only edge.create ends the dialog, while edge.remove and xfbml.render are swallowed.
  if (name != "edge.create") return;
  auto keep = shared_from_this();
  dismissWithSuccess_animated(true, true);
  // The like event is sent after the delegate's success call and the dismissal.
  sendModuleEvent(POST_SNS_FACEBOOK_SUCCESS_LIKE);
}

}  // namespace sns
