/*
 * Builds the module's 320x480 window from a 29-point title bar, a middle area holding the Home,
 * Game and Friend tab navigation controllers, and a 40-point tab bar. Tab presses hide the other
 * tabs, show one, swap the tab button images and refresh the newly shown top screen. show and hide
 * slide the window in from above and back out on a phone, and fire shown and hidden events to the
 * module; close and popover dismissal pop the tabs to their roots first. Login and logout retitle
 * and reload the Home root and pass on to the Friend tab. The Home tab may hand itself back
 * through postViewHidden, after which home_ is null and the methods check for it.
 */
#include "wrapper/lumo/main/LumoMainView.h"

#include "platform/device/profile.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/font.h"
#include "platform/ui/table_view_controller.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/main/LumoTabScreens.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

namespace {

// Passed as the colour argument of every button made by makeButton.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Keeps the size the view takes from the image and only moves its origin to (x, y); imageViewIn
// instead gives the whole frame.
std::shared_ptr<ui::ImageView> imageViewAt(float x, float y, const char* name) {
  auto picture = LumoImage::imageNamed(std::string(name));
  auto view = ui::ImageView::create(picture);
  ui::Rect f = view->frame();
  f.origin = ui::Point(x, y);
  view->setFrame(f);
  return view;
}

std::shared_ptr<ui::ImageView> imageViewIn(const ui::Rect& frame, const char* name) {
  return ui::ImageView::create(frame, LumoImage::imageNamed(std::string(name)));
}

// A table on top of a tab scrolls back to its first row; on the Friend tab's root screen, the
// overview it shows.
void scrollToTop(const std::shared_ptr<ui::ViewController>& top) {
  // Plain tables are tried first, so a FriendRootScreen is reached only when it is not itself a
  // TableViewController. Scrolling a 1x1 rect at the origin into view brings the content's top to
  // view; a root showing no table is left as it is.
  if (auto table = std::dynamic_pointer_cast<ui::TableViewController>(top))
    table->tableView()->scrollRectToVisible_animated(ui::Rect(0, 0, 1, 1), true);
  else if (auto* root = dynamic_cast<FriendRootScreen*>(top.get()))
    if (ui::TableView* shown = root->shownTable()) shown->scrollRectToVisible_animated(ui::Rect(0, 0, 1, 1), true);
}

// The front page follows the login state: its table is read again.
void reloadTable(const std::shared_ptr<ui::ViewController>& top) {
  // Any other kind of screen is left untouched.
  if (auto* table = dynamic_cast<LumoTableScreen*>(top.get())) table->reloadTable();
}

}  // namespace

void LumoMainMiddleView::postViewHidden(const void* object) {
  // The notice is dropped when the middle view is not inside a LumoMainView.
  if (auto* window = dynamic_cast<LumoMainView*>(superview())) window->postViewHidden(object);
}

std::shared_ptr<LumoMainView> LumoMainView::create(LumoMain* main, const ui::Rect& frame) {
  // lumoMain_ is set before build, because build, initMiddleView and initTabBarView all read it.
  // With no module the window still gets its bars, but has no tabs, and the tab images show Home.
  auto view = std::make_shared<LumoMainView>(frame);
  view->lumoMain_ = main;
  // The module drives the window made for it, wherever it is hosted: logins, logouts and tab
  // changes reach this one.
  if (main) main->setLumoMainView(view);
  view->build();
  return view;
}

void LumoMainView::registerWindowMaker() {
  LumoMain::setWindowMaker([](LumoMain& main) -> std::shared_ptr<LumoMainWindow> {
    // Windows made this way start hidden; show makes them visible.
    auto window = create(&main, ui::Rect(0, 0, 320, 480));
    window->setUserInteractionEnabled(true);
    window->setHidden(true);
    return window;
  });
}

void LumoMainView::prepare(double delay) {
  // The static flag makes this run once per process; later calls are ignored, whatever their
  // delay.
  static bool asked = false;
  if (asked) return;
  asked = true;
  std::vector<std::function<void()>> steps;
  steps.push_back([] { device::DeviceProfile::current().hardwareAddressBytes(); });
  const ui::Font fonts[] = {{"Helvetica-Bold", 15}, {"Helvetica-Bold", 12}, {"Helvetica", 12},
                            {"Helvetica", 10},      {"Helvetica", 14},      {"Helvetica-Bold", 20}};
  for (const ui::Font& font : fonts) steps.push_back([font] { ui::prepareFont(font); });
  // Seven steps (the hardware address read and six font preparations) go to the main run loop as
  // separate turns, after the delay.
  foundation::RunLoop::main().postInTurns(std::move(steps), delay);
}

LumoMainView::~LumoMainView() {
  // Skips tabs that are null (a released Home tab) or whose view was never loaded.
  for (const auto& tab : {home_, friend_, game_})
    if (tab && tab->isViewLoaded()) tab->view()->removeFromSuperview();
}

// Relies on this view being owned by a shared_ptr, as create ensures.
std::shared_ptr<ui::View> LumoMainView::windowView() { return shared_from_this(); }

void LumoMainView::build() {
  initTitleView();
  initMiddleView();
  initTabBarView();
  // The middle area ends at 29 + 411 = 440, so fadeOut_ covers its last 9 points (431 to 440) and
  // fadeIn_ the first 9 of the tab bar (440 to 449).
  fadeOut_ = imageViewIn(ui::Rect(0, 431, 320, 9), "common_fadeout.png");
  fadeIn_ = imageViewIn(ui::Rect(0, 440, 320, 9), "common_fadein.png");
  // From the bottom: tab area, tab bar, upper fade strip, lower fade strip, title bar.
  addSubview(middleView_);
  addSubview(tabBarView_);
  addSubview(fadeIn_);
  addSubview(fadeOut_);
  addSubview(titleView_);
  setBackgroundColor(ui::kClearColor);
  tabChangeAllowed_ = true;
  LumoManager* manager = lumoMain_ ? lumoMain_->manager() : nullptr;
  // A temporary user keeps the logo; setUserName with an empty name would show it too.
  if (isLogin() && !(manager && manager->isTempUserLoggedin())) {
    auto me = LumoUserMe::me();
    setUserName(me && me->username() ? *me->username() : "");
  }
}

std::shared_ptr<utilities::ImageButton> LumoMainView::makeButton(const ui::Rect& frame,
                                                                 void (LumoMainView::*action)(ui::Control&),
                                                                 const std::optional<std::string>& image) {
  // shared_from_this makes the button's target this view, so buttons can only be made once
  // create's make_shared has run.
  std::shared_ptr<void> target = std::static_pointer_cast<LumoMainView>(shared_from_this());
  // The one image serves as both normal and pressed image; the title touch area passes none.
  return utilities::ImageButton::create("", std::nullopt, target, utilities::selectorOf(action), frame, ui::Size(0, 0),
                                        std::nullopt, kOpaqueBlack, image, image, std::nullopt, true);
}

void LumoMainView::initTitleView() {
  titleView_ = ui::View::create(ui::Rect(0, 0, 320, 29));
  titleView_->setBackgroundColor(ui::Color{25, 25, 25, 255});
  // A 1-point red line on the bar's last row (y 28).
  titleView_->addSubview(imageViewIn(ui::Rect(0, 28, 320, 1), "title_redLongBar.png"));
  // The logo and gamernameView_ share the bar's left side; setUserName shows exactly one of them.
  logoView_ = imageViewAt(6, 5, "lumo_logo.png");
  titleView_->addSubview(logoView_);

  gamernameView_ = ui::View::create(ui::Rect(0, 0, 320, 29));
  gamernameView_->setBackgroundColor(ui::kClearColor);
  gamernameView_->setHidden(true);
  gamernameView_->addSubview(imageViewIn(ui::Rect(5, 7, 22, 14), "title_lumoLogo.png"));
  gamernameTop_ = ui::Label::create(ui::Rect(33, 7, 277, 14), "");
  gamernameTop_->setTextAlignment(ui::TextAlignment::Left);
  gamernameTop_->setFont(ui::Font::fontWithName_size("Helvetica-Bold", 12));
  gamernameTop_->setTextColor(ui::Color{255, 255, 255, 255});
  gamernameTop_->setBackgroundColor(ui::kClearColor);
  gamernameView_->addSubview(gamernameTop_);
  titleView_->addSubview(gamernameView_);

  // The whole bar left of the close button scrolls the visible list to its top.
  titleTouch_ = makeButton(ui::Rect(0, 0, 278, 29), &LumoMainView::onTouchTitleBar, std::nullopt);
  titleView_->addSubview(titleTouch_);
  closeButton_ = makeButton(ui::Rect(288, 0, 0, 0), &LumoMainView::closePressed, std::string("title_close.png"));
  titleView_->addSubview(closeButton_);
}

void LumoMainView::initMiddleView() {
  // Spans y 29 to 440, between the title bar and the tab bar.
  middleView_ = std::make_shared<LumoMainMiddleView>(ui::Rect(0, 29, 320, 411));
  middleView_->setBackgroundColor(ui::kClearColor);
  if (!lumoMain_) return;
  home_ = makeTab(LumoTab::Home, *lumoMain_);
  game_ = makeTab(LumoTab::Game, *lumoMain_);
  friend_ = makeTab(LumoTab::Friend, *lumoMain_);
  // Added in the order Home, Game, Friend, so Friend is frontmost while more than one is visible.
  for (const auto& tab : {home_, game_, friend_}) {
    tab->view()->setFrame(ui::Rect(0, 0, 320, 411));
    middleView_->addSubview(tab->view());
  }
  // Start option 1 leaves only Home visible, 2 only Friend and 3 only Game; any other value leaves
  // all three visible.
  switch (lumoMain_->startOption()) {
    case 1: game_->view()->setHidden(true), friend_->view()->setHidden(true); break;
    case 2: game_->view()->setHidden(true), home_->view()->setHidden(true); break;
    case 3: friend_->view()->setHidden(true), home_->view()->setHidden(true); break;
    default: break;
  }
}

void LumoMainView::initTabBarView() {
  tabBarView_ = ui::View::create(ui::Rect(0, 440, 320, 40));
  tabBarView_->setBackgroundColor(ui::Color{0, 0, 0, 255});
  homeButton_ = makeButton(ui::Rect(0, 0, 106, 38), &LumoMainView::homePressed, std::nullopt);
  friendButton_ = makeButton(ui::Rect(106, 0, 108, 38), &LumoMainView::friendPressed, std::nullopt);
  gameButton_ = makeButton(ui::Rect(214, 0, 106, 38), &LumoMainView::gamePressed, std::nullopt);
  // The three buttons are 38 high and 106 + 108 + 106 = 320 wide together.
  for (const auto& b : {homeButton_, friendButton_, gameButton_}) tabBarView_->addSubview(b);
  changeTabImage(lumoMain_ ? lumoMain_->startOption() : 1);
}

void LumoMainView::changeTabImage(int32_t tab) {
  // A tab outside 1 to 3 is recorded as 0, and every button then shows its off image.
  tabImage_ = tab >= 1 && tab <= 3 ? tab : 0;
  const struct {
    utilities::ImageButton* button;
    int32_t tab;
    const char *on, *off;
  } buttons[] = {{homeButton_.get(), 1, "tab_homeOn.png", "tab_homeOff.png"},
                 {friendButton_.get(), 2, "tab_friendOn.png", "tab_friendOff.png"},
                 {gameButton_.get(), 3, "tab_gameOn.png", "tab_gameOff.png"}};
  for (const auto& b : buttons) {
    if (!b.button) continue;
    const std::string image = b.tab == tab ? b.on : b.off;
    // Normal and pressed images are the same, so a press does not change the button's look.
    b.button->setNormalImage_stretchableSize(image, ui::Size(0, 0));
    b.button->setPressedImage_stretchableSize(image, ui::Size(0, 0));
  }
}

// ---------------------------------------------------------------- tabs

// The Home tab may have handed itself back (postViewHidden): a tab that is gone has nothing to hide.
void LumoMainView::hideTab(const std::shared_ptr<LumoTabNavigationController>& tab) {
  if (tab) tab->view()->setHidden(true);
}

void LumoMainView::homePressed(ui::Control&) {
  // Refused while tab changes are blocked or after the Home tab has handed itself back.
  if (!tabChangeAllowed_ || !home_) return;
  hideTab(game_);
  hideTab(friend_);
  // Unlike the other tabs, Home is not brought to the front; hiding the other two is what makes it
  // visible.
  home_->view()->setHidden(false);
  changeTabImage(1);
  // Only a top screen that is a GamerInfoTableScreen is reloaded.
  if (auto info = std::dynamic_pointer_cast<LumoTableScreen>(homeTopScreen()))
    if (std::dynamic_pointer_cast<GamerInfoTableScreen>(info)) info->reloadTable();
}

void LumoMainView::friendPressed(ui::Control&) {
  if (!tabChangeAllowed_ || !friend_) return;
  friend_->view()->setHidden(false);
  hideTab(game_);
  hideTab(home_);
  middleView_->bringSubviewToFront(friend_->view().get());
  changeTabImage(2);
  auto top = friendTopScreen();
  if (auto root = std::dynamic_pointer_cast<FriendRootScreen>(top)) {
    // The root's segment state is reset before its overview reloads, so the overview reads from
    // the reset state.
    root->initStateOfSegment();
    if (auto overview = root->friendsOverview()) overview->reloadTable();
  } else if (auto more = std::dynamic_pointer_cast<MoreFriendsScreen>(top)) {
    more->reloadTable();
  }
}

// No screen of the Game tab is refreshed here.
void LumoMainView::gamePressed(ui::Control&) {
  if (!tabChangeAllowed_ || !game_) return;
  game_->view()->setHidden(false);
  hideTab(home_);
  middleView_->bringSubviewToFront(game_->view().get());
  hideTab(friend_);
  changeTabImage(3);
}

void LumoMainView::changeTab(int32_t tab) {
  // Each press takes the Home button as its sender; with no Home button only the images change.
  if (ui::Control* sender = homeButton_.get()) {
    if (tab == 1) homePressed(*sender);
    else if (tab == 2) friendPressed(*sender);
    else if (tab == 3) gamePressed(*sender);
  }
  // Set again after the press, so the images show the asked tab even when the press was refused
  // and another tab stays visible.
  changeTabImage(tab);
}

std::shared_ptr<LumoScreen> LumoMainView::homeTopScreen() const {
  return home_ ? std::dynamic_pointer_cast<LumoScreen>(home_->topViewController()) : nullptr;
}

const std::type_info* LumoMainView::windowType() const {
  // The first tab, in the order Game, Friend, Home, that is loaded and visible decides; a top
  // screen that is not a LumoScreen gives null without looking at the later tabs.
  for (const auto& tab : {game_, friend_, home_}) {
    if (!tab || !tab->isViewLoaded() || tab->view()->isHidden()) continue;
    auto top = tab->topViewController();
    if (auto* screen = dynamic_cast<LumoScreen*>(top.get())) return &typeid(*screen);
    return nullptr;
  }
  return nullptr;
}

std::shared_ptr<LumoScreen> LumoMainView::friendTopScreen() const {
  return friend_ ? std::dynamic_pointer_cast<LumoScreen>(friend_->topViewController()) : nullptr;
}

std::shared_ptr<LumoScreen> LumoMainView::friendRootScreen() const {
  if (!friend_ || friend_->viewControllers().empty()) return nullptr;
  // The bottom of the Friend tab's stack, whatever screens are pushed over it.
  return std::dynamic_pointer_cast<LumoScreen>(friend_->viewControllers().front());
}

void LumoMainView::popFriendTabToRoot() {
  // Pops without animation, as does popHomeTabToRoot.
  if (friend_) friend_->popToRootViewControllerAnimated(false);
}

void LumoMainView::popHomeTabToRoot() {
  if (home_) home_->popToRootViewControllerAnimated(false);
}

void LumoMainView::onTouchTitleBar(ui::Control&) {
  // The Home tab may have handed itself back: the Game and Friend tabs still scroll.
  if (game_ && !game_->view()->isHidden()) scrollToTop(game_->topViewController());
  else if (!friend_ || friend_->view()->isHidden()) {
    if (home_) scrollToTop(home_->topViewController());
  } else scrollToTop(friend_->topViewController());
}

// ---------------------------------------------------------------- showing and hiding

bool LumoMainView::isiPad() const { return device::DeviceProfile::current().isPad(); }

bool LumoMainView::isLogin() const {
  auto me = LumoUserMe::me();
  return me && me->isLogin();
}

void LumoMainView::fire(int32_t event) {
  // Events carry no payload and are dropped when there is no module.
  if (lumoMain_) lumoMain_->fireEvent(event, nullptr);
}

void LumoMainView::show() {
  setHidden(false);
  // Cleared so that a later hide works again, even on a tablet, where hide leaves it set.
  isCloseWorking_ = false;
  if (!isiPad()) {
    const float top = ui::Window::shared().applicationFrame().origin.y;
    ui::Rect f = frame();
    // Starts the window just above the application frame's top and slides it down to it; with top
    // 20 and height 480 it goes from y -460 to 20.
    setFrame(ui::Rect(0, top - f.size.height, f.size.width, f.size.height));
    std::weak_ptr<ui::View> weak = shared_from_this();
    ui::View::animateWithDuration(
        kSlideSeconds,
        [this, top] {
          ui::Rect g = frame();
          setFrame(ui::Rect(0, top, g.size.width, g.size.height));
        },
        [weak](bool) {
          // The weak pointer lets the finish be skipped if the window is gone by then.
          if (auto self = std::static_pointer_cast<LumoMainView>(weak.lock())) self->slideDownStopped();
        });
  }
  // Fired at once, before the slide has finished.
  fire(kEventShown);
}

void LumoMainView::slideDownStopped() {
  LumoManager* manager = lumoMain_ ? lumoMain_->manager() : nullptr;
  if (!manager) return;
  // An avatar choice asked for before the window came opens on the user's own page.
  auto* page = home_ ? dynamic_cast<GamerInfoScreen*>(home_->topViewController().get()) : nullptr;
  // The public avatar choice wins when both are pending; the flag is cleared even when the Home
  // tab's top is not the user's page, and that choice is then dropped.
  if (manager->willShowChangePublicAvatarActionSheet()) {
    manager->setWillShowChangePublicAvatarActionSheet(false);
    if (page) page->changePublicAvatar(nullptr);
  } else if (manager->willShowChangePrivateAvatarActionSheet()) {
    manager->setWillShowChangePrivateAvatarActionSheet(false);
    if (page) page->changePrivateAvatar(nullptr);
  }
}

void LumoMainView::hide() {
  // Repeated hides are ignored until onHideComplete (or the next show) clears the flag.
  if (isCloseWorking_) return;
  isCloseWorking_ = true;
  if (isiPad()) {
    // On a tablet nothing slides: the hidden event fires, unless the module is already hidden.
    if (lumoMain_ && lumoMain_->hidden()) return;
    fire(kEventHidden);
    return;
  }
  ui::Rect f = frame();
  // Snaps to y 0 and slides up until the window's bottom meets the application frame's top.
  setFrame(ui::Rect(0, 0, f.size.width, f.size.height));
  const float top = ui::Window::shared().applicationFrame().origin.y;
  std::weak_ptr<ui::View> weak = shared_from_this();
  ui::View::animateWithDuration(
      kSlideSeconds,
      [this, top] {
        ui::Rect g = frame();
        setFrame(ui::Rect(0, top - g.size.height, g.size.width, g.size.height));
      },
      [weak](bool) {
        if (auto self = std::static_pointer_cast<LumoMainView>(weak.lock())) self->onHideComplete();
      });
}

void LumoMainView::onHideComplete() {
  setHidden(true);
  LumoManager* manager = lumoMain_ ? lumoMain_->manager() : nullptr;
  if (manager) manager->removeHostView();
  isCloseWorking_ = false;
  if (manager) {
    const int32_t code = manager->orientation();
    // Only orientation codes 0, 1, 2 and 4 are applied to the status bar; any other code leaves it
    // as it is.
    if (code == 0 || code == 1 || code == 2 || code == 4)
      ui::Window::shared().setStatusBarOrientation(LumoManager::statusBarOrientationOf(code));
  }
  fire(kEventHidden);
}

void LumoMainView::closePressed() {
  // On a phone the reset itself starts the slide out, through hide.
  if (!isiPad()) resetLumoMainView();
  if (lumoMain_ && lumoMain_->manager() && isiPad()) {
    // On a tablet the module's hide dismisses the popover, whose dismissal resets the window.
    LumoManager* manager = lumoMain_->manager();
    const auto& popover = manager->lumoPopoverController();
    // The manager's dismissal handler is called directly after the dismiss.
    if (popover->isPopoverVisible()) {
      popover->popToRootViewControllerAnimated(true);
      popover->dismissPopoverAnimated(true);
      manager->popoverControllerDidDismissPopover(*popover);
    }
  }
  if (home_) home_->closePressed();
  if (friend_) friend_->closePressed();
  // Runs on both kinds of device, after the tabs have been told.
  if (lumoMain_) lumoMain_->setHidden(true);
}

void LumoMainView::popoverDismissed() {
  // Hides at once, without waiting for hide's slide.
  resetLumoMainView();
  setHidden(true);
  if (home_) home_->closePressed();
  if (friend_) friend_->closePressed();
}

void LumoMainView::resetLumoMainView() {
  tabChangeAllowed_ = true;
  if (home_) {
    // Screens popped off the Home tab that are ChangeBaseScreens take their sheets away with them.
    for (const auto& popped : home_->popToRootViewControllerAnimated(false))
      if (auto change = std::dynamic_pointer_cast<ChangeBaseScreen>(popped)) change->removeSheets();
    home_->view()->setUserInteractionEnabled(true);
  }
  // Unblocks tab changes before hiding, so the next show starts with tabs usable.
  hide();
}

void LumoMainView::releaseTabs() {
  // The Game tab is not released.
  for (const auto& tab : {home_, friend_})
    if (tab) tab->releaseRoot();
}

void LumoMainView::reloadTabs() {
  // Each tab keeps its navigation controller and puts up a new root screen.
  for (const auto& tab : {home_, friend_, game_})
    if (tab) tab->reInitializeRoot();
}

// ---------------------------------------------------------------- login and logout

void LumoMainView::onLogin() {
  // Without the Home tab (it may have handed itself back) the tab showing stays, as a press on
  // Home leaves it; the name and the Friend tab follow the login all the same.
  if (home_) {
    hideTab(game_);
    home_->view()->setHidden(false);
  }
  LumoManager* manager = lumoMain_ ? lumoMain_->manager() : nullptr;
  if (!(manager && manager->isTempUserLoggedin())) {
    auto me = LumoUserMe::me();
    setUserName(me && me->username() ? *me->username() : "");
  }
  // Only while the Home tab is at its root is the root reloaded and retitled with the localized
  // "Home".
  if (home_ && manager && home_->viewControllers().size() == 1) {
    reloadTable(home_->topViewController());
    home_->topViewController()->setTitle(manager->stringWithCurrentLanguageForKey("Home"));
  }
  if (friend_) friend_->onLogin();
  // The images show Home even when there is no Home tab and another tab stays showing.
  changeTabImage(1);
}

void LumoMainView::onLogout() {
  // Posted before the tabs react to the logout.
  foundation::NotificationCenter::defaultCenter().post("LogOut_Finish");
  LumoManager* manager = lumoMain_ ? lumoMain_->manager() : nullptr;
  if (home_ && manager && home_->viewControllers().size() == 1) {
    reloadTable(home_->topViewController());
    scrollToTop(home_->topViewController());
    home_->topViewController()->setTitle(manager->stringWithCurrentLanguageForKey("Welcome"));
  }
  // Empty name, so the logo returns to the title bar.
  setUserName("");
  if (friend_) {
    friend_->onLogout();
    // The Friend tab hears of the logout before it is popped to its root.
    friend_->popToRootViewControllerAnimated(false);
  }
}

// ---------------------------------------------------------------- hosts

std::shared_ptr<LumoMainViewController> LumoMainViewController::create(LumoMain* main, const ui::Rect& frame) {
  auto controller = std::make_shared<LumoMainViewController>();
  // The controller holds the window; initUI_LumoMainViewController puts it into the controller's
  // view.
  controller->mainView_ = LumoMainView::create(main, frame);
  return controller;
}

LumoMainViewController::~LumoMainViewController() {
  if (mainView_) mainView_->removeFromSuperview();
}

void LumoMainViewController::initUI_LumoMainViewController() {
  if (mainView_) view()->addSubview(mainView_);
}

void LumoMainViewController::uninitUI_LumoMainViewController() {
  if (mainView_) mainView_->removeFromSuperview();
}

bool LumoMainViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) {
  // Turns only to portrait, and only while the window is shown.
  if (!mainView_ || mainView_->isHidden()) return false;
  return o == ui::InterfaceOrientation::Portrait;
}

namespace {
bool& closeArmed() {
  // One flag shared by every LumoInvisibleView.
  static bool armed = false;
  return armed;
}
}  // namespace

std::shared_ptr<LumoInvisibleView> LumoInvisibleView::create(LumoMainView* mainView, ui::View* middleView,
                                                             const ui::Rect& frame) {
  auto view = std::make_shared<LumoInvisibleView>(frame);
  view->mainView_ = mainView;
  view->middleView_ = middleView;
  return view;
}

bool LumoInvisibleView::isCloseArmed() { return closeArmed(); }

ui::Point LumoInvisibleView::inMainView(ui::Point local) const {
  // Without a main view, points stay in this view's own coordinates.
  return mainView_ ? convertPoint_toView(local, mainView_) : local;
}

ui::Point LumoInvisibleView::inMiddleView(ui::Point local) const {
  return convertPoint_toView(local, middleView_);
}

void LumoInvisibleView::touchBegan(ui::Point local) {
  closeArmed() = false;
  const ui::Point p = inMainView(local);
  // Touches in the title bar are never passed on; they only arm close when they begin right of
  // kCloseLeft.
  if (p.y <= kTitleBottom) {
    closeArmed() = p.x > kCloseLeft;
    return;
  }
  if (middleView_) middleView_->touchBegan(inMiddleView(local));
}

void LumoInvisibleView::touchMoved(ui::Point local) {
  if (inMainView(local).y <= kTitleBottom) return;
  if (middleView_) middleView_->touchMoved(inMiddleView(local));
}

// Close fires when the touch began armed and ends anywhere in the title bar; where it ends across
// the bar is not checked. A touch ending below the bar goes to the middle view even if it began in
// the bar.
void LumoInvisibleView::touchEnded(ui::Point local) {
  const ui::Point p = inMainView(local);
  if (p.y <= kTitleBottom) {
    if (closeArmed() && mainView_) mainView_->closePressed();
  } else if (middleView_) {
    middleView_->touchEnded(inMiddleView(local));
  }
  closeArmed() = false;
}

void LumoInvisibleView::touchCancelled() {
  // Disarmed so that a later touch end in the bar cannot close.
  closeArmed() = false;
  if (middleView_) middleView_->touchCancelled();
}

void LumoMainView::setUserName(const std::string& name) {
  gamernameTop_->setText(name);
  // Whether the name shows is read back from the label after it is set, so an empty name brings
  // back the logo.
  const bool shown = !gamernameTop_->text().empty();
  gamernameView_->setHidden(!shown);
  logoView_->setHidden(shown);
}

void LumoMainView::postViewHidden(const void* object) {
  // Only the Home tab can hand itself back; any other object is ignored, and once home_ is reset
  // each method's null check applies.
  if (home_ && object == home_.get()) {
    if (home_->isViewLoaded()) home_->view()->removeFromSuperview();
    home_.reset();
  }
}

}  // namespace lumo
