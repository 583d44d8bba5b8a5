/*
 * Screens for changing the player's avatars, and the factory entries that make them.
 * ChangePublicAvatarController fetches the shared list of public avatars once, lets the player
 * pick one and sends the choice. ChangeAvatarWithSourcesController hosts an avatar picker and
 * uploads the image chosen there. Both send through the root's LumoMain, mark themselves busy
 * while a request is out, and get replies only through weak references. On success they write the
 * new addresses into the logged-in record and ask the root, when there is one, to fetch each image
 * whose address changed. registerAvatarScreens installs both makers in the home screen factory.
 */
#include "wrapper/lumo/home/ChangeAvatarControllers.h"

#include "platform/ui/navigation_bar.h"
#include "platform/ui/navigation_controller.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoViewController.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/home/GamerInfoTableController.h"
#include "wrapper/lumo/home/HomeScreens.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoPublicAvatars.h"
#include "wrapper/lumo/model/LumoUserMe.h"

namespace lumo {

namespace {

bool nonEmpty(const std::optional<std::string>& s) { return s && !s->empty(); }

std::string text(const std::string& key) {
  auto manager = LumoManager::shared();
  // Without a manager the key itself is shown.
  return manager ? manager->stringWithCurrentLanguageForKey(key) : key;
}

bool onTablet() {
  auto manager = LumoManager::shared();
  return manager && manager->isiPad();
}

// A spinner over `view`, made once and added to it.
std::shared_ptr<LumoProgressView> spinnerOver(const std::shared_ptr<ui::View>& view) {
  // The spinner is made with an empty frame and only added when it could be made; callers get null
  // otherwise.
  auto spinner = LumoProgressView::create(ui::Rect(), view);
  if (spinner) view->addSubview(spinner);
  return spinner;
}

// A reply handler that reaches the object only while it lives.
template <class T>
LumoReplyHandler handlerFor(const std::shared_ptr<T>& self, void (T::*result)(const std::shared_ptr<LumoResponse>&)) {
  std::weak_ptr<T> weak = self;
  // The handler holds the screen weakly, so a request still out does not keep a closed screen
  // alive, and its reply is dropped once the screen is gone.
  return [weak, result](const std::shared_ptr<LumoResponse>& reply) {
    if (auto s = weak.lock()) ((*s).*result)(reply);
  };
}

}  // namespace

// Answers false only when the reply is not a successful private avatar change. It answers true
// even when there is no record to update or the address is unchanged.
bool applyModifyPrivateAvatarReply(const std::shared_ptr<LumoResponse>& reply, AvatarChangeRoot* root) {
  auto modified = std::dynamic_pointer_cast<LumoMainResponseModifyPrivateAvatar>(reply);
  if (!modified || !modified->isSucceeded()) return false;
  auto me = LumoUserMe::me();
  if (!me) return true;
  const auto& url = modified->avatarUrl();
  // Only the type "public" updates the public address; any other type, or none, is treated as
  // private.
  if (modified->avatarType() == std::optional<std::string>("public")) {
    // An unchanged address skips the image fetch, but an empty stored address always counts as
    // changed.
    if (nonEmpty(me->pubAvatarUrl()) && me->pubAvatarUrl() == url) return true;
    me->setPubAvatarUrl(url);
    if (root) root->requestPublicAvatarImage(url);
  } else {
    if (nonEmpty(me->privAvatarUrl()) && me->privAvatarUrl() == url) return true;
    me->setPrivAvatarUrl(url);
    if (root) root->requestPrivateAvatarImage(url);
  }
  return true;
}

// ---------------------------------------------------------------- ChangePublicAvatarController

std::shared_ptr<ChangePublicAvatarController> ChangePublicAvatarController::create(std::weak_ptr<AvatarChangeRoot> root) {
  auto screen = std::make_shared<ChangePublicAvatarController>(std::move(root));
  // The screen works on the shared public avatar list, so a list fetched once can be shown again
  // by later screens without a new request.
  screen->setAvatars(LumoPublicAvatars::publicAvatarManager());
  return screen;
}

ChangePublicAvatarController::~ChangePublicAvatarController() { uninitUI_ChangePublicAvatarController(); }

LumoMain* ChangePublicAvatarController::lumoMain() const {
  auto root = root_.lock();
  return root ? root->lumoMainModule() : nullptr;
}

void ChangePublicAvatarController::viewDidLoad() {
  LumoPublicAvatarPicker::viewDidLoad();
  initUI_ChangePublicAvatarController();
  // The list is requested on the first load only; loads after an unload reuse what the screen has.
  if (!isNotFirstLoad_) {
    isNotFirstLoad_ = true;
    requestPublicAvatarList();
  }
}

void ChangePublicAvatarController::viewDidUnload() {
  LumoPublicAvatarPicker::viewDidUnload();
  uninitUI_ChangePublicAvatarController();
}

void ChangePublicAvatarController::initUI_ChangePublicAvatarController() {
  // The Save button's action holds the screen weakly and does nothing once the screen is gone.
  std::weak_ptr<ChangePublicAvatarController> weak = std::static_pointer_cast<ChangePublicAvatarController>(shared_from_this());
  saveButton_ = ui::BarButtonItem::create(text("Save"), ui::BarButtonItemStyle::Bordered, [weak](ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->savePublicAvatar();
  });
  // Save stays off until onPublicAvatarViewSelected sees a selection.
  saveButton_->setEnabled(false);
  navigationItem()->setRightBarButtonItem(saveButton_);
  LumoMain* main = lumoMain();
  // The spinner is made once, over the main view, and survives unloads.
  if (!progress_ && main && main->mainView()) progress_ = spinnerOver(main->mainView());
}

void ChangePublicAvatarController::uninitUI_ChangePublicAvatarController() {
  navigationItem()->setRightBarButtonItem(nullptr);
  if (progress_) progress_->removeFromSuperview();
}

void ChangePublicAvatarController::onPublicAvatarViewSelected() {
  if (saveButton_) saveButton_->setEnabled(selectedAvatar() != nullptr);
}

void ChangePublicAvatarController::requestPublicAvatarList() {
  if (isWorking_) return;
  auto shared = avatars();
  // A shared list that already has avatars and categories is shown at once without asking the
  // server.
  if (shared && shared->avatarCount() != 0 && shared->categoryCount() != 0) {
    setShowAvatar(true);
    tableView()->reloadData();
    return;
  }
  LumoMain* main = lumoMain();
  auto self = std::static_pointer_cast<ChangePublicAvatarController>(shared_from_this());
  // Without a LumoMain the result is -1; any non-zero result counts as not sent.
  const int32_t sent =
      main ? main->requestPublicAvatarList(handlerFor(self, &ChangePublicAvatarController::resultHandlerForPublicAvatarListInfo),
                                           nullptr)
           : -1;
  if (sent != 0) {
    // A request that was not sent runs the handler with no reply, which clears the busy mark and
    // hides the spinner.
    resultHandlerForPublicAvatarListInfo(nullptr);
    return;
  }
  isWorking_ = true;
  // main cannot be null here, since only a sent request gives 0.
  if (progress_ && main->mainView()) progress_->show(main->mainView());
}

void ChangePublicAvatarController::resultHandlerForPublicAvatarListInfo(const std::shared_ptr<LumoResponse>& reply) {
  isWorking_ = false;
  if (progress_) progress_->hide();
  auto list = std::dynamic_pointer_cast<LumoMainResponsePublicAvatarList>(reply);
  if (!list || !list->isSucceeded()) return;
  auto shared = avatars();
  if (shared) {
    // The shared list is emptied and refilled from the reply's categories; a reply without avatars
    // leaves it empty.
    shared->removeAll();
    if (const auto& got = list->avatars())
      for (size_t i = 0; i < got->categoryCount(); ++i) shared->addCategory(got->categoryAtIndex(i));
  }
  setShowAvatar(true);
  // The table is reloaded only while its view is loaded; a later load shows the new list.
  if (isViewLoaded()) tableView()->reloadData();
}

void ChangePublicAvatarController::savePublicAvatar() {
  auto avatar = selectedAvatar();
  // A second press while a save is out, or a press with nothing selected, does nothing.
  if (isWorking_ || !avatar) return;
  LumoMain* main = lumoMain();
  auto self = std::static_pointer_cast<ChangePublicAvatarController>(shared_from_this());
  const int32_t sent =
      main ? main->modifyPublicAvatar(handlerFor(self, &ChangePublicAvatarController::resultHandlerForPublicAvatarInfo),
                                      avatar->url(), nullptr)
           : -1;
  if (sent != 0) {
    resultHandlerForPublicAvatarInfo(nullptr);
    return;
  }
  isWorking_ = true;
  // The spinner covers the navigation controller's whole view, bar included.
  if (progress_ && navigationController()) progress_->show(navigationController()->view());
}

void ChangePublicAvatarController::resultHandlerForPublicAvatarInfo(const std::shared_ptr<LumoResponse>& reply) {
  isWorking_ = false;
  if (progress_) progress_->hide();
  auto modified = std::dynamic_pointer_cast<LumoMainResponseModifyPublicAvatar>(reply);
  if (!modified || !modified->isSucceeded()) return;  // the screen stays for another try
  auto self = shared_from_this();  // the pop lets go of this screen
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
  auto root = root_.lock();
  auto me = LumoUserMe::me();
  if (!me) return;
  // The public image is fetched again only when its address is new or was empty; the private
  // address is checked the same way below.
  if (!nonEmpty(me->pubAvatarUrl()) || me->pubAvatarUrl() != modified->publicAvatarUrl()) {
    me->setPubAvatarUrl(modified->publicAvatarUrl());
    if (root) root->requestPublicAvatarImage(modified->publicAvatarUrl());
  }
  if (nonEmpty(me->privAvatarUrl()) && me->privAvatarUrl() == modified->privateAvatarUrl()) return;
  me->setPrivAvatarUrl(modified->privateAvatarUrl());
  if (root) root->requestPrivateAvatarImage(modified->privateAvatarUrl());
}

// ---------------------------------------------------------------- ChangeAvatarWithSourcesController

std::shared_ptr<ChangeAvatarWithSourcesController> ChangeAvatarWithSourcesController::create(
    const std::weak_ptr<AvatarChangeRoot>& root, bool isPrivate,
    std::optional<LumoAvatarSourcesViewController::Sources> sources) {
  // Without a picker no screen is made, and the factory entry then answers false.
  auto picker = LumoAvatarPicker::initLumoAvatarPicker(isPrivate, sources);
  if (!picker) return nullptr;
  // Unlike the public screen, this one holds its root strongly.
  auto screen = std::make_shared<ChangeAvatarWithSourcesController>(root.lock(), isPrivate);
  screen->avatarPicker_ = picker;
  picker->setPickerDelegate(std::weak_ptr<LumoAvatarPickerDelegate>(screen));
  // The picker knows its parent only as a raw pointer, which the destructor clears.
  picker->setParentViewController(screen.get());
  screen->view()->addSubview(picker->view());
  return screen;
}

ChangeAvatarWithSourcesController::~ChangeAvatarWithSourcesController() {
  uninitUI_ChangeAvatarWithSourcesController();
  // The picker is cut from its parent so it is never left pointing at a destroyed screen.
  if (avatarPicker_) avatarPicker_->setParentViewController(nullptr);
}

void ChangeAvatarWithSourcesController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initUI_ChangeAvatarWithSourcesController();
}

void ChangeAvatarWithSourcesController::viewDidUnload() {
  ui::ViewController::viewDidUnload();
  uninitUI_ChangeAvatarWithSourcesController();
}

void ChangeAvatarWithSourcesController::initUI_ChangeAvatarWithSourcesController() {
  // The spinner is made once and kept across unloads.
  if (progress_) return;
  progress_ = LumoProgressView::create(ui::Rect(), view());
  if (!progress_) return;
  progress_->setUserInteractionEnabled(true);
  progress_->setHidden(true);
  view()->addSubview(progress_);
}

void ChangeAvatarWithSourcesController::uninitUI_ChangeAvatarWithSourcesController() {
  if (progress_) progress_->removeFromSuperview();
}

void ChangeAvatarWithSourcesController::PresentViewControllerAnimated(const std::shared_ptr<ui::ViewController>& presenter) {
  // The presenter is only watched, so dismissing needs it still alive.
  presenter_ = presenter;
  auto self = shared_from_this();
  // On a tablet the screen goes onto the popover's navigation stack instead of being presented
  // modally; dismissing pops it again.
  if (onTablet()) {
    if (const auto& popover = LumoManager::shared()->lumoPopoverController()) popover->pushViewController_animated(self, true);
    return;
  }
  if (presenter) presenter->presentModalViewController_animated(self, true);
}

void ChangeAvatarWithSourcesController::DismissViewControllerAnimated() {
  auto self = shared_from_this();  // the presentation was what kept this screen
  if (onTablet()) {
    if (const auto& popover = LumoManager::shared()->lumoPopoverController()) popover->popViewControllerAnimated(true);
    return;
  }
  if (auto presenter = presenter_.lock()) presenter->dismissModalViewControllerAnimated(true);
}

void ChangeAvatarWithSourcesController::onSave() { savePrivateAvatar(); }

void ChangeAvatarWithSourcesController::onCancel() { DismissViewControllerAnimated(); }

void ChangeAvatarWithSourcesController::savePrivateAvatar() {
  auto image = avatarPicker_ ? avatarPicker_->avatarImage() : nullptr;
  // Nothing is sent while a save is out or before the picker has an image.
  if (isWorking_ || !image) return;
  LumoMain* main = root_ ? root_->lumoMainModule() : nullptr;
  auto self = std::static_pointer_cast<ChangeAvatarWithSourcesController>(shared_from_this());
  const int32_t sent =
      main ? main->modifyPrivateAvatar(handlerFor(self, &ChangeAvatarWithSourcesController::resultHandlerForPrivateAvatarInfo),
                                       true, isPrivate_, image, std::nullopt, nullptr)
           : -1;
  if (sent != 0) {
    resultHandlerForPrivateAvatarInfo(nullptr);
    return;
  }
  isWorking_ = true;
  // The spinner covers the picker's view.
  if (progress_) progress_->show(avatarPicker_->view());
}

void ChangeAvatarWithSourcesController::resultHandlerForPrivateAvatarInfo(const std::shared_ptr<LumoResponse>& reply) {
  isWorking_ = false;
  if (progress_) progress_->hide();
  // The screen is dismissed whatever the reply, after any change has been applied to the record.
  applyModifyPrivateAvatarReply(reply, root_.get());
  DismissViewControllerAnimated();
}

// ---------------------------------------------------------------- My page's makers

void registerAvatarScreens() {
  auto& factory = HomeScreenFactory::shared();
  factory.changePublicAvatar = [](const std::shared_ptr<GamerInfoTableController>& root) -> std::shared_ptr<ui::ViewController> {
    // The table controller is handed over as the avatar change root, and the screen only keeps a
    // weak reference to it.
    return ChangePublicAvatarController::create(root);
  };
  factory.avatarSources = [](const std::shared_ptr<GamerInfoTableController>& root, bool isPrivate) {
    auto screen = ChangeAvatarWithSourcesController::create(root, isPrivate);
    auto manager = LumoManager::shared();
    // The entry answers false when no screen could be made or no manager is there to present it.
    if (!screen || !manager) return false;
    // Presented on the service's host controller; the presentation keeps the screen.
    screen->PresentViewControllerAnimated(manager->lumoViewController());
    return true;
  };
}

}  // namespace lumo
