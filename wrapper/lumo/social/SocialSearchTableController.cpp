/*
 * Implements the shared search screen. goRegisterAccount and goSearch each send their request with
 * the spinner up. The reply comes back through its ReceiveResultOf handler, which a request that
 * could not be sent calls at once with nullptr. A successful registration goes straight on to the
 * search with the stored keyword. The search moves each matched key out of allUsers_ and into
 * searchedUsers_. Every table callback recomputes sections(), so section indices follow the
 * current busy and login state. The panel host part stops the main window's tabs and this table's
 * scrolling while a panel is up.
 */
#include "wrapper/lumo/social/SocialSearchTableController.h"

#include "platform/foundation/runloop.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/table_view.h"
#include "wrapper/lumo/core/LumoCallbackImpl.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoModules.h"
#include "wrapper/lumo/core/LumoMessage.h"
#include "wrapper/lumo/core/LumoViewController.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

using utilities::ActionSelector;
using utilities::ActionTarget;
using utilities::ImageButton;
using utilities::selectorOf;
using utilities::ApplicationSetting;

SocialSearchTableController::SocialSearchTableController(std::shared_ptr<FriendScreenService> service,
                                                         std::weak_ptr<ui::ViewController> root, std::string sourceTag,
                                                         std::string defaultImageName)
    : UserFinderTableController(std::move(service), std::move(root), std::move(sourceTag), std::move(defaultImageName)),
      allUsers_(LumoSearchUsers::create()),
      searchedUsers_(LumoSearchUsers::create()) {}

SocialSearchTableController::~SocialSearchTableController() {
  allUsers_->reset();
  searchedUsers_->reset();
}

std::shared_ptr<LumoUser> SocialSearchTableController::memberUser(const LumoUser& serviceUser,
                                                                  const std::shared_ptr<LumoUser>& contact) {
  // A missing unique id or name becomes an empty string.
  auto member = LumoUser::userWithUniqueId(serviceUser.uniqueId().value_or(""));
  const std::string name = serviceUser.username().value_or("");
  // For service name "Ann" and contact name "Annie" the member is titled "Ann (Annie)". Without a
  // contact it is just "Ann", and a contact without a name gives "Ann ()".
  member->setUsername(contact ? name + " (" + contact->username().value_or("") + ")" : name);
  member->setPubAvatar(serviceUser.pubAvatar());
  member->setPubAvatarUrl(serviceUser.pubAvatarUrl());
  member->setPrivAvatar(serviceUser.privAvatar());
  member->setPrivAvatarUrl(serviceUser.privAvatarUrl());
  member->setComment(serviceUser.comment());
  member->setRelationship(serviceUser.relationship());
  return member;
}

// ---------------------------------------------------------------- registration and search

void SocialSearchTableController::goRegisterAccount(const std::optional<std::string>& account) {
  // The handler hides the spinner again, also when it is called with nullptr.
  showProgress();
  auto handler = handlerFor(&SocialSearchTableController::ReceiveResultOfRegisterAccount_Friendregisteraccount);
  // With no main module, or a non-zero return from the request, the handler runs right away with
  // nullptr as a failed reply.
  if (!lumoMain() || lumoMain()->requestFriendRegisterAccount(handler, sourceTag(), account) != 0) handler(nullptr);
}

void SocialSearchTableController::ReceiveResultOfRegisterAccount_Friendregisteraccount(
    const std::shared_ptr<LumoResponse>& reply) {
  hideProgress();
  // registrationEnded is virtual, so a subclass can change what follows the reply.
  registrationEnded(ProcessOfRegisterAccount(reply));
}

void SocialSearchTableController::registrationEnded(bool succeeded) {
  if (succeeded) {
    // The screen stays busy through the search. The search's reply handler ends the busy state.
    goSearch(keyword_);
    return;
  }
  // A failed registration ends the step here: the screen is no longer busy, so the reload shows
  // its sections again.
  setWorking(false);
  reloadTable();
}

void SocialSearchTableController::goSearch(const std::optional<std::string>& keyword) {
  // Old matches are dropped before the request, so a failed search leaves the member list empty.
  searchedUsers_->reset();
  showProgress();
  auto handler = handlerFor(&SocialSearchTableController::ReceiveResultOfSearch_Friendsearch);
  if (!lumoMain() || lumoMain()->requestFriendSearch(handler, sourceTag(), keyword) != 0) handler(nullptr);
}

void SocialSearchTableController::ReceiveResultOfSearch_Friendsearch(const std::shared_ptr<LumoResponse>& reply) {
  hideProgress();
  // Busy ends before the reply is checked, so a failed or missing reply still gives the table back
  // its sections.
  setWorking(false);
  auto search = std::dynamic_pointer_cast<LumoMainResponseFriendSearch>(reply);
  if (search && search->isSucceeded()) {
    if (auto found = search->registeredUsers()) {
      // The contact is looked up in allUsers_ before the key is removed from it, so the member can
      // still take the contact's name.
      for (const auto& [key, serviceUser] : *found) {
        if (!serviceUser) continue;
        searchedUsers_->add_user(key, memberUser(*serviceUser, allUsers_->find(key)));
        const uint32_t removed = allUsers_->remove(key);
        // A key that is not among the contacts (kNotFound) is not reported.
        if (removed != LumoSearchUsers::kNotFound) invitableRemovedAt(removed);
      }
    }
    // The list is sorted once after all adds, so member rows follow username order.
    searchedUsers_->sortByUsername();
  }
  reloadTable();
}

std::shared_ptr<LumoUser> SocialSearchTableController::userAtRow(int index) const {
  // A negative row gives no user instead of wrapping to a huge unsigned index.
  return index >= 0 ? searchedUsers_->userAtIndex(uint32_t(index)) : nullptr;
}

// ---------------------------------------------------------------- table

std::vector<SocialSearchTableController::Section> SocialSearchTableController::sections() const {
  if (isWorking()) return {};
  if (!isLoggedIn()) return {Section::Login};
  // Take a logged-in Twitter screen with two matches: its sections are Tweet, Members, Invitable
  // and Logout, four in all. With no matches, Members drops out and Logout moves to section 2.
  std::vector<Section> out;
  if (hasTweetRow()) out.push_back(Section::Tweet);
  if (searchedUsers_->count() > 0) out.push_back(Section::Members);
  out.push_back(Section::Invitable);
  out.push_back(Section::Logout);
  return out;
}

int SocialSearchTableController::numberOfSectionsInTableView(ui::TableView&) { return int(sections().size()); }

int SocialSearchTableController::tableView_numberOfRowsInSection(ui::TableView&, int section) {
  auto all = sections();
  if (section < 0 || size_t(section) >= all.size()) return 0;
  switch (all[size_t(section)]) {
    case Section::Tweet: return 1;
    case Section::Members: return int(searchedUsers_->count());
    // An empty contact list still gets one row, which shows "There is no one to invite.".
    case Section::Invitable: return std::max(1, int(allUsers_->count()));
    // Login and Logout have only their header button and no rows.
    default: return 0;
  }
}

std::optional<float> SocialSearchTableController::tableView_heightForHeaderInSection(ui::TableView&, int section) {
  auto all = sections();
  if (section < 0 || size_t(section) >= all.size()) return 0;
  switch (all[size_t(section)]) {
    case Section::Tweet: return 0;
    case Section::Login:
    // The header matches the 43-point button header built by buttonHeader.
    case Section::Logout: return 43;
    default: return 25;
  }
}

std::shared_ptr<ui::View> SocialSearchTableController::buttonHeader(bool login) {
  auto header = ui::View::create(ui::Rect(0, 0, 320, 43));
  header->setBackgroundColor(ui::kClearColor);
  // The lambda captures only login. The screen comes back as the button's target, and a target
  // that is not this class does nothing.
  std::weak_ptr<ui::ViewController> self = weak_from_this();
  ActionSelector action = [login](void* target, ui::Control&) {
    auto* screen = dynamic_cast<SocialSearchTableController*>(static_cast<ui::ViewController*>(target));
    if (!screen) return;
    if (login) screen->loginButtonPressed();
    else screen->logoutButtonPressed();
  };
  header->addSubview(ImageButton::create(text(login ? "Login" : "Logout"), std::nullopt, ActionTarget(self), action,
                                         ui::Rect(131, 7, 57, 28), ui::Size(4, 4), ui::Font{"HelveticaNeue-Bold", 8.91f},
                                         0xFFFFFFFF, std::string("lumo_gray_button.png"), std::nullopt, std::nullopt,
                                         true));
  return header;
}

std::shared_ptr<ui::View> SocialSearchTableController::tableView_viewForHeaderInSection(ui::TableView&, int section) {
  auto all = sections();
  if (section < 0 || size_t(section) >= all.size()) return nullptr;
  switch (all[size_t(section)]) {
    case Section::Tweet: {
      // A zero-height empty view is returned rather than null, matching the zero header height
      // given to the Tweet section.
      auto empty = ui::View::create(ui::Rect(0, 0, 320, 0));
      empty->setBackgroundColor(ui::kClearColor);
      return empty;
    }
    case Section::Members: return sectionHeader(text("Already a member"), ui::kClearColor);
    case Section::Invitable: return sectionHeader(text("Invite to Orvane Lumo"), ui::kClearColor);
    case Section::Login: return buttonHeader(true);
    case Section::Logout: return buttonHeader(false);
  }
  return nullptr;
}

std::shared_ptr<ui::TableViewCell> SocialSearchTableController::invitableRow(ui::TableView& table, int index) {
  auto user = allUsers_->userAtIndex(uint32_t(index));
  // userAtIndex gives null past the end, and that case shows the no-one row.
  if (!user) return messageRow(text("There is no one to invite."), 2);
  auto cell = userRow(table, index, user, false);
  // A contact without a loaded avatar has its cell load the image from the contact's URL.
  if (!user->pubAvatar()) cell->loadImage(user->pubAvatarUrl());
  return cell;
}

std::shared_ptr<ui::TableViewCell> SocialSearchTableController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  auto all = sections();
  if (path.section < 0 || size_t(path.section) >= all.size()) return messageRow("", 1);
  switch (all[size_t(path.section)]) {
    case Section::Tweet: return tweetRow();
    case Section::Members:
      if (auto user = searchedUsers_->userAtIndex(uint32_t(path.row))) return userRow(table, path.row, user, true);
      break;
    case Section::Invitable:
      // This is the padding row that tableView_numberOfRowsInSection adds for an empty list.
      if (allUsers_->count() == 0) return messageRow(text("There is no one to invite."), 2);
      return invitableRow(table, path.row);
    default: break;
  }
  // Unknown sections and missing member rows get an empty message row, so every path returns a
  // cell.
  return messageRow("", 1);
}

void SocialSearchTableController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRowAtIndexPath_animated(path, true);
  auto all = sections();
  // The row is deselected first, so a tap on any row only flashes it. Only member rows go further.
  if (path.section < 0 || size_t(path.section) >= all.size() || all[size_t(path.section)] != Section::Members) return;
  // The Twitter screen refuses while its composer is showing.
  if (!profilesOpen()) return;
  if (auto user = searchedUsers_->userAtIndex(uint32_t(path.row))) LoadProfileTableController(user);
}

// ---------------------------------------------------------------- the game's texts

std::optional<_SnsProperty> SocialSearchTableController::gameSnsRecord(int32_t event) const {
  auto module = lumoMain() ? lumoMain()->mainModule().lock() : nullptr;
  LumoEvent* slot = module ? module->getLumoEventCallback(event) : nullptr;
  if (!slot) return std::nullopt;
  // The callback runs before the copy, so the record read is the one it left behind.
  if (slot->callbackEx) slot->callbackEx(module->handle(), event, nullptr, slot->param);
  else if (slot->callback) slot->callback(module->handle(), event, slot->param);
  if (!slot->param) return std::nullopt;
  // The slot's param is read as an _SnsProperty and copied out by value.
  return *static_cast<const _SnsProperty*>(slot->param);
}

void SocialSearchTableController::runAfter(double seconds, std::function<void()> call) {
  // The call runs on the main run loop after the delay.
  foundation::RunLoop::main().performAfter(seconds, std::move(call));
}

bool SocialSearchTableController::flagIsYes(const std::string& key) {
  auto store = ApplicationSetting::processStore();
  // Only the exact value "YES" counts. A missing store, a missing key or "NO" reads as false.
  return store && store->getAttribute(key) == std::optional<std::string>("YES");
}

void SocialSearchTableController::setFlag(const std::string& key, bool yes) {
  // Without a store the flag is not written.
  if (auto store = ApplicationSetting::processStore()) store->setAttribute_value(key, std::string(yes ? "YES" : "NO"));
}

int32_t SocialSearchTableController::dialogOrientation() {
  auto manager = LumoManager::shared();
  if (!manager || !manager->isiPad()) return 0;
  switch (manager->orientation()) {
    case 4: return 3;
    case 2: return 1;
    case 1: return 2;
    default: return 0;
  }
}

// ---------------------------------------------------------------- panels

std::shared_ptr<ui::View> SocialSearchTableController::panelHostView() {
  // The service's host view comes first. The main module's view is used when there is no host
  // controller.
  if (auto manager = LumoManager::shared())
    if (const auto& host = manager->lumoViewController()) return host->view();
  return lumoMain() ? lumoMain()->lumoMainView() : nullptr;
}

void SocialSearchTableController::blockTabs(bool blocked) {
  auto module = lumoMain() ? lumoMain()->mainModule().lock() : nullptr;
  // Only a LumoMain module with a window has tabs to stop; otherwise nothing happens.
  if (auto* main = dynamic_cast<LumoMain*>(module.get()); main && main->window()) {
    if (blocked) main->window()->blockTabChange();
    else main->window()->unblockTabChange();
  }
}

void SocialSearchTableController::panelShown(bool shown) {
  blockTabs(shown);
  // Before the view has loaded there is no table to change.
  if (isViewLoaded()) tableView()->setScrollEnabled(!shown);
}

void SocialSearchTableController::letPanelGo(const std::shared_ptr<SocialPopupPanel>& panel,
                                             void (FriendTabRoot::*holdPanel)(std::shared_ptr<FriendTabPanel>)) {
  if (!panel) return;
  // This is read before hiding, because show(false) clears isShowing_.
  const bool wasShowing = panel->isShowing();
  // The tab root drops its hold on the panel by having the given setter called with nullptr.
  if (auto tabRoot = std::dynamic_pointer_cast<FriendTabRoot>(rootController())) (tabRoot.get()->*holdPanel)(nullptr);
  panel->show(false);
  // The panel is removed now rather than after the 0.3 s fade, so it leaves the host even if
  // nothing keeps it alive until the fade ends.
  panel->removeFromSuperview();
  // The panel reaches this screen weakly, and this screen is going: it cannot report its hiding,
  // so the tabs it stopped are given back here.
  if (wasShowing) blockTabs(false);
}

}  // namespace lumo
