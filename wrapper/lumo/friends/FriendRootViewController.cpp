/*
 * Runs the Friend tab's root screen. It owns the friends and requests overview lists and swaps its
 * own view between them and a not-connected view that has a login button, driven by a two-segment
 * switch in the title bar and an Add button. A real login enables the switch and Add, and logout
 * disables them again. A temporary user counts as logged in but keeps the not-connected view, with
 * its login button hidden. When the root comes back on top of the stack, it refreshes the shown
 * list and re-selects the switch. It also holds the pop-up panels that other screens open, hiding
 * each panel it replaces.
 */
#include "wrapper/lumo/friends/FriendRootViewController.h"

#include <algorithm>

#include "platform/ui/font.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_bar.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/friends/FriendsOverviewTableController.h"
#include "wrapper/lumo/friends/LumoMainFriendService.h"
#include "wrapper/lumo/friends/RequestsOverviewTableController.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

namespace {
constexpr int kFriendsSegment = 0;
constexpr int kRequestsSegment = 1;

std::string text(const std::string& key) { return FriendBaseTableController::text(key); }

bool someoneLoggedIn() {
  auto me = LumoUserMe::me();
  return me && me->isLogin();
}
}  // namespace

std::shared_ptr<FriendRootViewController> FriendRootViewController::create(LumoMain* main) {
  std::shared_ptr<LumoMain> module;
  // The shared module comes from the raw pointer through weak_from_this, so a null main, or one
  // not owned by a shared_ptr, gives the service an empty module.
  if (main) module = std::static_pointer_cast<LumoMain>(main->weak_from_this().lock());
  return create(main, LumoMainFriendService::create(module));
}

std::shared_ptr<FriendRootViewController> FriendRootViewController::create(LumoMain* main,
                                                                           std::shared_ptr<FriendScreenService> service) {
  // init runs after make_shared because weak_from_this is still empty inside the constructor.
  auto root = std::make_shared<FriendRootViewController>();
  root->init(main, std::move(service));
  return root;
}

void FriendRootViewController::init(LumoMain* main, std::shared_ptr<FriendScreenService> service) {
  lumoMain_ = main;
  service_ = std::move(service);
  // The lists and the Add button keep only a weak pointer to this root, so they never keep it
  // alive, and the Add button does nothing once the root is gone.
  std::weak_ptr<ui::ViewController> self = weak_from_this();
  friends_ = FriendsOverviewTableController::create(service_, self);
  requests_ = RequestsOverviewTableController::create(service_, self);
  const std::string friendsTitle = text("Friends"), requestsTitle = text("Requests");
  const ui::Font font{"HelveticaNeue", 14};
  // Each segment is as wide as the wider title plus 8. For example, titles 50 and 62 wide give a
  // switch 2 * (62 + 8) = 140 wide.
  const float widest = std::max(ui::textWidth(friendsTitle, font), ui::textWidth(requestsTitle, font));
  segmentedControl_ = utilities::CustomSegmentedControl::create(ui::Rect(0, 0, 2 * (widest + 8), 30), {}, nullptr, font,
                                                                0xff999999u, 0xff000000u, 0xff808080u,
                                                                {friendsTitle, requestsTitle});
  barButtonAdd_ = ui::BarButtonItem::createWithSystemItem(ui::BarButtonSystemItem::Add, [self](ui::BarButtonItem&) {
    if (auto s = self.lock()) static_cast<FriendRootViewController*>(s.get())->onAdd(nullptr);
  });
}

FriendRootViewController::~FriendRootViewController() {
  // holdPanel with no panel hides whatever panel is held and then releases it.
  holdPanel(twitterMsgView_, nullptr);
  holdPanel(googleLoginView_, nullptr);
}

// ---------------------------------------------------------------- views

void FriendRootViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initUI_FriendRootViewController();
  // viewDidLoad can run again after viewDidUnload, but this flag lets only the first load replay
  // an earlier login.
  if (!isNotFirstLoad_) {
    isNotFirstLoad_ = true;
    // A login that came before the view existed is applied now.
    if (someoneLoggedIn()) onLogin();
  }
}

void FriendRootViewController::viewDidUnload() {
  ui::ViewController::viewDidUnload();
  uninitUI_FriendRootViewController();
}

void FriendRootViewController::initUI_FriendRootViewController() {
  // The first loaded view becomes the not-connected view and is kept so it can be restored at
  // logout. viewDidUnload drops it, so the next load builds it again.
  if (!notConnectedView_) {
    notConnectedView_ = view();
    notConnectedView_->setBackgroundColor(ui::Color{31, 31, 31, 255});
    auto note = ui::Label::create(ui::Rect(20, 200, 280, 15));
    note->setText(text("Login to see your friends list."));
    note->setFont(ui::Font{"Helvetica", 12});
    note->setTextColor(ui::Color{153, 153, 153, 255});
    note->setBackgroundColor(ui::kClearColor);
    note->setTextAlignment(ui::TextAlignment::Center);
    notConnectedView_->addSubview(note);
    notConnectedView_->addSubview(
        ui::ImageView::create(ui::Rect(113, 140, 94, 55), LumoImage::imageNamed(std::string("friend_people.png"))));
    std::shared_ptr<void> target = std::static_pointer_cast<FriendRootViewController>(shared_from_this());
    auto login = utilities::ImageButton::create(
        text("Login / Join"), std::nullopt, target, utilities::selectorOf(&FriendRootViewController::onLoginButtonPressed),
        ui::Rect(6, 12, 308, 28), ui::Size(4, 4), ui::Font{"HelveticaNeue-Bold", 12}, 0xFFFFFFFFu,
        std::string("lumo_gray_button.png"), std::nullopt, std::nullopt, true);
    login->setTag(kLoginButtonTag);
    // A temporary user keeps the login button hidden.
    login->setHidden(tempUserLogin_);
    notConnectedView_->addSubview(login);
  }
  navigationItem()->setTitleView(segmentedControl_);
  setLeftBarItem(barButtonAdd_);
  // Only a real login shows a list: Requests shows with no right button, and Friends shows with
  // its edit button. With no segment selected, neither list replaces the view.
  if (someoneLoggedIn() && !isTempUserLoggedin()) {
    const int segment = segmentedControl_->selectedSegmentIndex();
    if (segment == kRequestsSegment) {
      showTableOf(*requests_);
      setRightBarItem(nullptr);
    } else if (segment == kFriendsSegment) {
      showTableOf(*friends_);
      setRightBarItem(friends_->editButtonItem());
    }
  } else {
    disableSegment();
    barButtonAdd_->setEnabled(false);
    friends_->onLogout();
  }
}

void FriendRootViewController::uninitUI_FriendRootViewController() { notConnectedView_.reset(); }

void FriendRootViewController::showTableOf(ui::TableViewController& overview) { setView(overview.view()); }

// Each list's view is compared only when it is already loaded, so this check never forces a list
// to load. The result is nullptr when the root's view isn't loaded or when it shows the
// not-connected view.
ui::TableViewController* FriendRootViewController::shownOverview() const {
  if (!isViewLoaded()) return nullptr;
  auto* self = const_cast<FriendRootViewController*>(this);
  const auto& shown = self->view();
  if (friends_->isViewLoaded() && shown == friends_->view()) return friends_.get();
  if (requests_->isViewLoaded() && shown == requests_->view()) return requests_.get();
  return nullptr;
}

ui::TableView* FriendRootViewController::shownTable() const {
  auto* overview = shownOverview();
  return overview ? overview->tableView().get() : nullptr;
}

void FriendRootViewController::setLeftBarItem(std::shared_ptr<ui::BarButtonItem> item) {
  navigationItem()->setLeftBarButtonItem(std::move(item));
}

void FriendRootViewController::setRightBarItem(std::shared_ptr<ui::BarButtonItem> item) {
  navigationItem()->setRightBarButtonItem(std::move(item));
}

// ---------------------------------------------------------------- the switch

bool FriendRootViewController::segmentsEnabled() const {
  // Every switch action is gated by this check, which requires both segments to be enabled. A
  // switch disabled by logout therefore does nothing.
  return segmentedControl_->isEnabledForSegmentAtIndex(kFriendsSegment) &&
         segmentedControl_->isEnabledForSegmentAtIndex(kRequestsSegment);
}

void FriendRootViewController::disableSegment() {
  segmentedControl_->setEnabled_forSegmentAtIndex(false, kFriendsSegment);
  segmentedControl_->setEnabled_forSegmentAtIndex(false, kRequestsSegment);
}

void FriendRootViewController::enableSegment() {
  segmentedControl_->setEnabled_forSegmentAtIndex(true, kFriendsSegment);
  segmentedControl_->setEnabled_forSegmentAtIndex(true, kRequestsSegment);
}

void FriendRootViewController::attachSegmentAction() {
  std::shared_ptr<void> target = std::static_pointer_cast<FriendRootViewController>(shared_from_this());
  segmentedControl_->setTarget(target);
  segmentedControl_->setSelector(utilities::selectorOf(&FriendRootViewController::onSegmentValueChanged));
}

// Target and selector are cleared around the change so onSegmentValueChanged does not fire, and
// they are restored afterwards.
void FriendRootViewController::selectSegmentQuietly(int index) {
  auto target = segmentedControl_->target();
  auto selector = segmentedControl_->selector();
  segmentedControl_->setTarget({});
  segmentedControl_->setSelector(nullptr);
  segmentedControl_->setSelectedSegmentIndex(index);
  segmentedControl_->setTarget(std::move(target));
  segmentedControl_->setSelector(std::move(selector));
}

void FriendRootViewController::initStateOfSegment() {
  // A disabled switch is left alone. The action is detached so the two selections below do not
  // reload any list.
  if (!segmentsEnabled()) return;
  const int index = segmentedControl_->selectedSegmentIndex();
  segmentedControl_->setTarget({});
  segmentedControl_->setSelector(nullptr);
  // Both segments are selected in turn (the older platform refreshes its tints only on a change);
  // the switch ends on the current one, or on Friends when none was selected.
  if (index == kFriendsSegment || index == ui::kSegmentedControlNoSegment) {
    segmentedControl_->setSelectedSegmentIndex(kRequestsSegment);
    segmentedControl_->setSelectedSegmentIndex(kFriendsSegment);
  } else {
    segmentedControl_->setSelectedSegmentIndex(kFriendsSegment);
    segmentedControl_->setSelectedSegmentIndex(kRequestsSegment);
  }
  // The root is bound again as the switch's target, replacing the one saved before the detach. For
  // example, with index 1, Friends and then Requests are selected, and the switch ends on
  // Requests.
  attachSegmentAction();
}

void FriendRootViewController::showFriendsTable() {
  // The friends table is reloaded before it becomes the shown view, and the edit button's title is
  // set back to Edit.
  friends_->tableView()->reloadData();
  showTableOf(*friends_);
  friends_->editButtonItem()->setTitle(text("Edit"));
  setRightBarItem(friends_->editButtonItem());
}

void FriendRootViewController::reRequestFriendRequests() {
  // When another screen is on top, the stack is popped to the root without animation before the
  // Requests list is shown.
  if (auto* nav = navigationController(); nav && nav->topViewController().get() != this)
    nav->popToRootViewControllerAnimated(false);
  if (!segmentsEnabled()) return;
  selectSegmentQuietly(kRequestsSegment);
  // The quiet selection fires no action, so the handler is called directly to show the Requests
  // list and request its data.
  onSegmentValueChanged(*segmentedControl_);
}

void FriendRootViewController::onSegmentValueChanged(ui::Control&) {
  if (!segmentsEnabled()) return;
  const int segment = segmentedControl_->selectedSegmentIndex();
  if (segment == kRequestsSegment) {
    showTableOf(*requests_);
    setRightBarItem(nullptr);
    // Every switch to Requests asks for the friend-request info again.
    requests_->requestFriendRequestInfo();
  } else if (segment == kFriendsSegment) {
    showFriendsTable();
  }
}

// ---------------------------------------------------------------- login and logout

bool FriendRootViewController::isTempUserLoggedin() const {
  // When there is no module, or the module has no manager, the shared manager is used instead.
  // With neither, the user is not a temporary one.
  LumoManager* manager = lumoMain_ ? lumoMain_->manager() : nullptr;
  if (!manager) manager = LumoManager::shared().get();
  return manager && manager->isTempUserLoggedin();
}

void FriendRootViewController::onLogin() {
  // Before the view exists this returns early, and viewDidLoad replays the login later.
  // isLoggedin_ turns a repeated login into a no-op.
  if (!isViewLoaded() || isLoggedin_) return;
  isLoggedin_ = true;
  // A temporary user only hides the login button and puts the friends list in its logged-out
  // state. The switch and Add are left untouched.
  if (isTempUserLoggedin()) {
    tempUserLogin_ = true;
    if (auto* login = notConnectedView_ ? notConnectedView_->viewWithTag(kLoginButtonTag) : nullptr)
      login->setHidden(true);
    friends_->onLogout();
    return;
  }
  showTableOf(*friends_);
  friends_->onLogin();
  friends_->editButtonItem()->setTitle(text("Edit"));
  setRightBarItem(friends_->editButtonItem());
  barButtonAdd_->setEnabled(true);
  enableSegment();
  // The table shown is the friends list, so the switch says Friends, whatever was selected when
  // the last session ended.
  selectSegmentQuietly(kFriendsSegment);
  // The switch's tints are refreshed here, and the root is bound as its target again.
  initStateOfSegment();
}

void FriendRootViewController::onLogout() {
  // Without a recorded login, a logout does nothing.
  if (!isLoggedin_) return;
  isLoggedin_ = false;
  // For a temporary user, only the flag and the login button change, and the view stays as it was.
  if (tempUserLogin_) {
    tempUserLogin_ = false;
    if (auto* login = notConnectedView_ ? notConnectedView_->viewWithTag(kLoginButtonTag) : nullptr)
      login->setHidden(false);
    return;
  }
  // A logout in the middle of removing friends ends the editing first (it brings the switch and
  // Add back, which the logout then disables).
  if (friends_->isEditing()) friends_->setEditing_animated(false, false);
  // With Requests selected, the right slot is empty, so the Friends edit button is put back there
  // with the title Edit.
  if (segmentedControl_->selectedSegmentIndex() == kRequestsSegment) {
    friends_->editButtonItem()->setTitle(text("Edit"));
    setRightBarItem(friends_->editButtonItem());
  }
  // The not-connected view replaces the shown list only when it exists. After viewDidUnload it is
  // gone until the next load.
  if (notConnectedView_) setView(notConnectedView_);
  friends_->onLogout();
  requests_->onLogout();
  disableSegment();
  barButtonAdd_->setEnabled(false);
}

void FriendRootViewController::closePressed() {
  // The panels are hidden but still held; only holdPanel releases them.
  if (twitterMsgView_) twitterMsgView_->show(false);
  if (googleLoginView_) googleLoginView_->show(false);
}

// ---------------------------------------------------------------- what the root opens

void FriendRootViewController::onAdd(ui::Control*) {
  // The Back title is set on this screen's item, where the stack shows it above the pushed menu.
  navigationItem()->setBackBarButtonItem(
      ui::BarButtonItem::create(text("Back"), ui::BarButtonItemStyle::Plain, nullptr));
  auto& factory = FriendScreenFactory::shared();
  auto* nav = navigationController();
  // Nothing is pushed when there is no Find Friends maker, no navigation controller, or when the
  // maker returns no screen.
  if (!factory.findFriends || !nav) return;
  if (auto menu = factory.findFriends(service_, weak_from_this())) nav->pushViewController_animated(menu, true);
}

void FriendRootViewController::onLoginButtonPressed(ui::Control&) {
  if (!lumoMain_) return;
  // The main window is switched to tab 1 before the module starts its login. Nothing happens
  // without a module.
  if (const auto& window = lumoMain_->window()) window->changeTab(1);
  lumoMain_->callLogin();
}

std::shared_ptr<LumoTableScreen> FriendRootViewController::friendsOverview() const { return friends_; }

void FriendRootViewController::showUserProfile(const std::shared_ptr<LumoUser>& user) {
  // The switch and the table shown go to Friends together.
  if (segmentsEnabled() && isViewLoaded()) {
    selectSegmentQuietly(kFriendsSegment);
    showFriendsTable();
  }
  friends_->LoadProfileTableController(user);
}

void FriendRootViewController::navigationController_willShowViewController_animated(ui::NavigationController&,
                                                                                   ui::ViewController& screen, bool) {
  // Only the root's own appearance matters here, and only for a real login. Requests fetches its
  // info again, while Friends reloads only a table that is already loaded.
  if (&screen != this || !isLoggedin_ || tempUserLogin_) return;
  const int segment = segmentedControl_->selectedSegmentIndex();
  if (segment == kRequestsSegment) requests_->requestFriendRequestInfo();
  else if (segment == kFriendsSegment && friends_->isViewLoaded()) friends_->tableView()->reloadData();
}

void FriendRootViewController::navigationController_didShowViewController_animated(ui::NavigationController&,
                                                                                  ui::ViewController& screen, bool) {
  // Every time the root is shown while logged in, initStateOfSegment runs again.
  if (&screen == this && isLoggedin_) initStateOfSegment();
}

// ---------------------------------------------------------------- panels

void FriendRootViewController::holdPanel(std::shared_ptr<FriendTabPanel>& held, std::shared_ptr<FriendTabPanel> panel) {
  // Passing the panel already held does nothing. Otherwise the held panel is hidden before it is
  // replaced, and passing null just hides and releases it.
  if (held == panel) return;
  if (held) held->show(false);
  held = std::move(panel);
}

void FriendRootViewController::setTwitterMsgView(std::shared_ptr<FriendTabPanel> panel) {
  holdPanel(twitterMsgView_, std::move(panel));
}

void FriendRootViewController::setGoogleLoginView(std::shared_ptr<FriendTabPanel> panel) {
  holdPanel(googleLoginView_, std::move(panel));
}

}  // namespace lumo
