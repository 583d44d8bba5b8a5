/*
 * A chain of sample screens built on SampleView. Each screen hands over to the next with goTo, and
 * replaceWith puts the new view in the old view's parent. InitView starts the modules and push
 * registration, then moves to the title screen after three seconds. Social-network buttons act
 * directly when the network is connected. Otherwise they log in and store a pending action that
 * the completed login runs. Menu, result and settings screens publish themselves in snsHost,
 * snsTweetHost and snsConnectHost. Each clears its host pointer on destruction, but only if the
 * pointer still points at it.
 */
#include "game/samples/SampleScreens.h"

#include "game/modules/ModuleStartup.h"
#include "platform/device/remote_notifications.h"
#include "platform/foundation/log.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"
#include "wrapper/cpcv/FlurryCPCV.h"
#include "wrapper/notice/OV_notice.h"
#include "wrapper/sns/OV_sns.h"
#include "wrapper/utilities/invitation.h"

namespace game::samples {

namespace {

// The seconds InitView waits before moving to the title screen.
constexpr double kTitleDelay = 3.0;
// The samples' dialogs stand upright.
constexpr int32_t kSampleOrientation = 0;
// The title screen's notice banners: any orientation, position type 0, 10 points from the edge.
constexpr int32_t kNoticeAnyOrientation = -1;
constexpr int32_t kNoticePosition = 0;
constexpr int32_t kNoticeEdgeOffset = 10;
// The rewarded video: upright, the player starts it.
constexpr int32_t kCpcvOrientation = 0;
constexpr int32_t kCpcvAutoPlayOff = 0;

// The wrapper reports connection as an int; any nonzero value counts as connected.
bool connected(int32_t provider) { return OV_snsIsConnected(provider) != 0; }

// Logs in to a network with the pending action that the completed login runs.
void logInFor(int32_t provider, int32_t action) {
  // The pending action and orientation are set before the login starts, so the completed login
  // finds them.
  SetSnsState(action);
  SetSnsOrientation(provider, snsOrientation);
  OV_snsLogin(provider);
}

}  // namespace

// ------------------------------------------------------------------------------- shared pattern

std::vector<std::shared_ptr<SampleView>>& SampleView::keptScreens() {
  // A function-local static created on first use and kept for the life of the program. Any screen
  // stored in it stays alive while it is in the list.
  static std::vector<std::shared_ptr<SampleView>> screens;
  return screens;
}

SampleView::SampleView(std::string name) : ui::View(ui::Window::shared().applicationFrame()), name_(std::move(name)) {
  // The frame keeps the application frame's size but moves its origin to 0,0, placing the view
  // relative to its parent.
  setFrame(ui::Rect(0, 0, frame().size.width, frame().size.height));
  FLOG("Game View: %s", name_.c_str());
}

// W and H read the window's screen size on every call, not this view's frame.
float SampleView::W() { return ui::Window::shared().screenSize().width; }
float SampleView::H() { return ui::Window::shared().screenSize().height; }

void SampleView::createScreen() {
  // The name label is 160 wide at W/2 - 80, so it is centred horizontally.
  labelName_ = ui::Label::create(ui::Rect(W() / 2 - 80, 20, 160, 32), name_);
  labelName_->setTextAlignment(ui::TextAlignment::Center);
  addSubview(labelName_);
}

std::shared_ptr<ui::Button> SampleView::addButton(const std::string& title, ui::Rect frame,
                                                  void (SampleView::*action)()) {
  auto button = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
  button->setFrame(frame);
  button->setTitle(title);
  // The action is a SampleView member pointer cast from a derived handler. It is only valid
  // because it is always called on this same view, which has that derived type.
  button->addTarget_action_forControlEvents(
      this, [this, action](ui::Control&) { (this->*action)(); }, ui::ControlEvent::TouchUpInside);
  addSubview(button);
  return button;
}

std::shared_ptr<ui::Button> SampleView::addImageButton(const std::string& image, ui::Rect frame,
                                                       void (SampleView::*action)()) {
  auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
  button->setFrame(frame);
  button->setImage_forState(ui::Image::imageNamed(image), ui::ControlStates::Normal);
  button->addTarget_action_forControlEvents(
      this, [this, action](ui::Control&) { (this->*action)(); }, ui::ControlEvent::TouchUpInside);
  addSubview(button);
  return button;
}

void SampleView::replaceWith(const std::shared_ptr<SampleView>& next) {
  // Holding this reference keeps the view alive until the function returns. Without it,
  // removeFromSuperview could drop the last reference while the button's handler is still running.
  // The new view is added before the old one is removed.
  auto keep = shared_from_this();  // the button that sent us here lives in this view
  if (View* parent = superview()) parent->addSubview(next);
  removeFromSuperview();
}

// ------------------------------------------------------------------------------- InitView

InitView::~InitView() {
  // Both pending run-loop callbacks capture the raw this, so they are cancelled before the view
  // goes. Both social networks are shut down too.
  foundation::RunLoop::main().invalidate(toTitle_);
  foundation::RunLoop::main().invalidate(pushRegistration_);
  OV_snsUninitialize(SNS_PROVIDER_FACEBOOK);
  OV_snsUninitialize(SNS_PROVIDER_TWITTER);
}

void InitView::start() {
  appInitSubFunction();
  std::weak_ptr<View> weak = weak_from_this();
  toTitle_ = foundation::RunLoop::main().performAfter(kTitleDelay, [this, weak] {
    // The handle is cleared first, so the destructor does not cancel a callback that has already
    // fired.
    toTitle_ = 0;
    if (weak.lock()) goToTitle();
  });
}

void InitView::appInitSubFunction() {
  // Passes the analytics key, plus callbacks that start push registration and the social-network
  // module.
  modules::startModules("SampleAnalyticsAppKey", [this] { startPushNotification(); }, [this] { initSNSModule(); });
}

void InitView::startPushNotification() {
  // Any earlier registration is cancelled, so only one can be pending. Both outcomes clear the
  // handle.
  foundation::RunLoop::main().invalidate(pushRegistration_);
  pushRegistration_ = device::registerForRemoteNotificationTypes(
      device::RemoteNotificationTypeBadge | device::RemoteNotificationTypeSound | device::RemoteNotificationTypeAlert,
      [this](const foundation::Data&) { pushRegistration_ = 0; },
      [this](const device::RemoteNotificationError& error) {
        pushRegistration_ = 0;
        FLOG("registration error: %s", error.localizedDescription().c_str());
      });
}

bool InitView::initSNSModule() { return modules::startSocialNetworks(kSampleOrientation); }

void InitView::goToTitle() { goTo<TitleView>(); }

// ------------------------------------------------------------------------------- TitleView

void TitleView::createScreen() {
  SampleView::createScreen();
  // The "Press Any Key" label is 320 wide at W/2 - 160, centred on the screen.
  labelAnykey_ = ui::Label::create(ui::Rect(W() / 2 - 160, H() / 2 - 20, 320, 32), "Press Any Key");
  labelAnykey_->setTextAlignment(ui::TextAlignment::Center);
  addSubview(labelAnykey_);
}

void TitleView::start() {
  // The notice module starts only once the title screen starts.
  OV_hlpNoticeModuleInitialize(kNoticeAnyOrientation, kNoticePosition, NoticeCallback, kNoticeEdgeOffset);
}

void TitleView::touchEnded(ui::Point) { goToMenu(); }

void TitleView::didMoveToWindow() {
  // The view becomes first responder only once it has a window, so that keyPressed reaches it.
  if (window()) becomeFirstResponder();
}

bool TitleView::keyPressed(int) {
  // Any key leads to the menu. Returning true marks the key as handled.
  goToMenu();
  return true;
}

void TitleView::goToMenu() { goTo<MenuView>(); }

// ------------------------------------------------------------------------------- MenuView

MenuView::~MenuView() {
  // A newer MenuView may have replaced this one as host, so the pointer is cleared only if it is
  // still this view.
  if (snsHost == this) snsHost = nullptr;
}

void MenuView::createScreen() {
  SampleView::createScreen();
  using A = void (SampleView::*)();
  // The four centred buttons sit 42 points apart, from H/2 - 116 downward. The casts fit the
  // handlers to addButton's SampleView member-pointer type.
  _buttonPlay = addButton("Play", ui::Rect(W() / 2 - 80, H() / 2 - 116, 160, 32), static_cast<A>(&MenuView::goToPlay));
  _buttonSettings =
      addButton("Settings", ui::Rect(W() / 2 - 80, H() / 2 - 74, 160, 32), static_cast<A>(&MenuView::goToSettings));
  _buttonRanking =
      addButton("Ranking", ui::Rect(W() / 2 - 80, H() / 2 - 32, 160, 32), static_cast<A>(&MenuView::goToRanking));
  _buttonInvite =
      addButton("Invite Friends", ui::Rect(W() / 2 - 80, H() / 2 + 10, 160, 32), static_cast<A>(&MenuView::goToInvite));
  _buttonTitle = addButton("Title", ui::Rect(20, 60, 80, 32), static_cast<A>(&MenuView::goToTitle));
  // The like button is 68x30, placed 78 points from the right edge.
  _buttonLike = addImageButton("fb_like_button.png", ui::Rect(W() - 78, 10, 68, 30), static_cast<A>(&MenuView::doFBLike));
}

// From here on, social-network callbacks go to this menu.
void MenuView::start() { snsHost = this; }

void MenuView::goToPlay() { goTo<PlayView>(); }
void MenuView::goToSettings() { goTo<SettingsView>(); }
void MenuView::goToRanking() { goTo<RankingView>(); }
void MenuView::goToInvite() { goTo<InviteView>(); }
void MenuView::goToTitle() { goTo<TitleView>(); }

void MenuView::doFBLike() {
  // Unlike the game, the sample does not start the module again before the login.
  if (connected(SNS_PROVIDER_FACEBOOK)) {
    // When already connected, the fan page is liked at once. Otherwise the like waits as the
    // pending action of the login.
    SetSnsOrientation(SNS_PROVIDER_FACEBOOK, snsOrientation);
    OV_snsLikeFanPage(SNS_PROVIDER_FACEBOOK, kLikeTitle, likePictureUrl());
    return;
  }
  logInFor(SNS_PROVIDER_FACEBOOK, kSnsActionLikeFanPage);
}

void MenuView::alertPopup_char_message(const char* title, const char* message) {
  auto self = std::dynamic_pointer_cast<MenuView>(shared_from_this());
  // The alert takes this menu as its delegate. A null title or message becomes empty.
  ui::AlertView::create(title ? title : "", message ? message : "", self, "OK")->show();
}

// ------------------------------------------------------------------------------- PlayView

void PlayView::createScreen() {
  SampleView::createScreen();
  _buttonEnd = addButton("Game Over", ui::Rect(20, 60, 120, 32),
                         static_cast<void (SampleView::*)()>(&PlayView::goToResult));
}

void PlayView::showCPCV() {
  // A nonzero return means the video was shown. kCpcvAutoPlayOff leaves starting the video to the
  // player.
  if (OV_adCpcvFlurryShow(kCpcvOrientation, kCpcvAutoPlayOff) != 0)
    FLOG("OV_adCpcvFlurryShow TRUE");
  else
    FLOG("OV_adCpcvFlurryShow FALSE");
}

void PlayView::destroyCPCV() { OV_adCpcvFlurryDestroy(); }

void PlayView::goToResult() { goTo<ResultView>(); }

// ------------------------------------------------------------------------------- ResultView

ResultView::~ResultView() {
  // Same rule as the menu: the host is cleared only if it still points at this view.
  if (snsTweetHost == this) snsTweetHost = nullptr;
}

void ResultView::createScreen() {
  SampleView::createScreen();
  using A = void (SampleView::*)();
  _buttonMenu = addButton("Menu", ui::Rect(20, 60, 80, 32), static_cast<A>(&ResultView::goToMenu));
  // The Facebook and Twitter buttons sit side by side around the screen's centre.
  addImageButton("fb_button.png", ui::Rect(W() / 2 - 38, H() / 2 - 25, 55, 50), static_cast<A>(&ResultView::postFB));
  addImageButton("tw_button.png", ui::Rect(W() / 2 + 10, H() / 2 - 25, 50, 50), static_cast<A>(&ResultView::postTW));
}

void ResultView::goToMenu() { goTo<MenuView>(); }

void ResultView::postFB() {
  if (connected(SNS_PROVIDER_FACEBOOK)) {
    // The sample feed is filled in before it is published.
    SetSampleFeed();
    SetSnsOrientation(SNS_PROVIDER_FACEBOOK, snsOrientation);
    OV_snsPublishFeed(SNS_PROVIDER_FACEBOOK);
    return;
  }
  logInFor(SNS_PROVIDER_FACEBOOK, kSnsActionPostSampleFeed);
}

void ResultView::postTW() {
  if (connected(SNS_PROVIDER_TWITTER)) {
    // A connected Twitter does not post at once: the alert asks first, and
    // alertView_clickedButtonAtIndex posts on "Yes".
    alertPopup_char_message("Twitter Post", snsSampleTweet);
    return;
  }
  logInFor(SNS_PROVIDER_TWITTER, kSnsActionConfirmSampleTweet);
}

void ResultView::alertPopup_char_message(const char* title, const char* message) {
  auto self = std::dynamic_pointer_cast<ResultView>(shared_from_this());
  ui::AlertView::create(title ? title : "", message ? message : "", self, "No", {"Yes"})->show();
}

void ResultView::alertView_clickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
  // "No" is the alert's cancel button at index 0, so any other index means "Yes".
  if (buttonIndex == 0) {
    FLOG("No");
    return;
  }
  FLOG("Yes");
  // The sample tweet is filled in before it is published.
  SetSampleTweet();
  OV_snsPublishFeed(SNS_PROVIDER_TWITTER);
}

// ------------------------------------------------------------------------------- RankingView

void RankingView::createScreen() {
  SampleView::createScreen();
  _buttonMenu =
      addButton("Menu", ui::Rect(20, 60, 80, 32), static_cast<void (SampleView::*)()>(&RankingView::goToMenu));
}

void RankingView::goToMenu() { goTo<MenuView>(); }

// ------------------------------------------------------------------------------- SettingsView

namespace {
// A connected account shows the logout image; a disconnected one shows the login image.
const char* facebookImage(bool on) { return on ? "fb_logout.png" : "fb_login.png"; }
}  // namespace

SettingsView::~SettingsView() {
  if (snsConnectHost == this) snsConnectHost = nullptr;
}

void SettingsView::createScreen() {
  SampleView::createScreen();
  using A = void (SampleView::*)();
  _buttonMenu = addButton("Menu", ui::Rect(20, 60, 80, 32), static_cast<A>(&SettingsView::goToMenu));
  _buttonFBConnect = addImageButton(facebookImage(connected(SNS_PROVIDER_FACEBOOK)),
                                    ui::Rect(W() / 2 - 45, 120, 90, 31), static_cast<A>(&SettingsView::toggleFBConnect));
  // The Twitter button starts with an empty frame. updateTWConnect sets its frame and image
  // together.
  _buttonTWConnect = addImageButton("tw_login.png", ui::Rect(), static_cast<A>(&SettingsView::toggleTWConnect));
  updateTWConnect();
}

void SettingsView::goToMenu() { goTo<MenuView>(); }

void SettingsView::toggleFBConnect() {
  if (connected(SNS_PROVIDER_FACEBOOK)) {
    OV_snsLogout(SNS_PROVIDER_FACEBOOK);
    // Logging out updates the image at once. Logging in leaves it for updateFBConnect, which reads
    // the state again.
    _buttonFBConnect->setImage_forState(ui::Image::imageNamed(facebookImage(false)), ui::ControlStates::Normal);
    return;
  }
  // The pending action stays as it is: an idle login only refreshes this button.
  SetSnsOrientation(SNS_PROVIDER_FACEBOOK, snsOrientation);
  OV_snsLogin(SNS_PROVIDER_FACEBOOK);
}

void SettingsView::updateFBConnect() {
  _buttonFBConnect->setImage_forState(ui::Image::imageNamed(facebookImage(connected(SNS_PROVIDER_FACEBOOK))),
                                      ui::ControlStates::Normal);
}

void SettingsView::toggleTWConnect() {
  if (connected(SNS_PROVIDER_TWITTER)) {
    OV_snsLogout(SNS_PROVIDER_TWITTER);
    showTWState(false);
    return;
  }
  SetSnsOrientation(SNS_PROVIDER_TWITTER, snsOrientation);
  OV_snsLogin(SNS_PROVIDER_TWITTER);
}

void SettingsView::updateTWConnect() { showTWState(connected(SNS_PROVIDER_TWITTER)); }

void SettingsView::showTWState(bool on) {
  // The two images differ in size: logout is 89x23, login is 60x20. Both are centred on W/2 at y
  // 180.
  _buttonTWConnect->setFrame(on ? ui::Rect(W() / 2 - 45, 180, 89, 23) : ui::Rect(W() / 2 - 30, 180, 60, 20));
  _buttonTWConnect->setImage_forState(ui::Image::imageNamed(on ? "tw_logout.png" : "tw_login.png"),
                                      ui::ControlStates::Normal);
}

// ------------------------------------------------------------------------------- InviteView

void InviteView::createScreen() {
  SampleView::createScreen();
  using A = void (SampleView::*)();
  _buttonMenu = addButton("Menu", ui::Rect(20, 60, 80, 32), static_cast<A>(&InviteView::goToMenu));
  addButton("E-mail", ui::Rect(W() / 2 - 100, 180, 200, 32), static_cast<A>(&InviteView::callEmail));
  addButton("SMS", ui::Rect(W() / 2 - 100, 220, 200, 32), static_cast<A>(&InviteView::callSms));
  addImageButton("fb_button.png", ui::Rect(W() / 2 - 38, 280, 55, 50), static_cast<A>(&InviteView::requstFBFriends));
  addImageButton("tw_button.png", ui::Rect(W() / 2 + 10, 280, 50, 50), static_cast<A>(&InviteView::requstTWFriends));
}

void InviteView::goToMenu() { goTo<MenuView>(); }

void InviteView::callEmail() {
  // The wrapper's support checks return nonzero when the device can send this kind of invitation.
  if (OV_utilInviteFriendSpportsEMAIL() != 0)
    OV_utilInviteFriendSendEMAIL();
  else
    FLOG("Mail not supported");
}

void InviteView::callSms() {
  if (OV_utilInviteFriendSpportsSMS() != 0)
    OV_utilInviteFriendSendSMS();
  else
    FLOG("Sms not supported");
}

void InviteView::requstFBFriends() {
  // A connected account asks for the whole friend list. Otherwise the request waits as the pending
  // action of the login.
  if (connected(SNS_PROVIDER_FACEBOOK))
    OV_snsRequestFriendList(SNS_PROVIDER_FACEBOOK, kSnsFriendListAll);
  else
    logInFor(SNS_PROVIDER_FACEBOOK, kSnsActionFacebookFriends);
}

void InviteView::requstTWFriends() {
  if (connected(SNS_PROVIDER_TWITTER))
    OV_snsRequestFriendList(SNS_PROVIDER_TWITTER, kSnsFriendListAll);
  else
    logInFor(SNS_PROVIDER_TWITTER, kSnsActionTwitterFollowers);
}

}  // namespace game::samples
