/*
 * Runs the contacts search screen for the contacts service, using one contacts client shared by
 * all such screens. The login panel's button hands the credentials to the client and starts the
 * contact fetch. The fetch result is sorted into mSortedContacts_ and into allUsers_ as keyed
 * users. The keys of contacts whose address holds an "@" are joined into keyword_, then the
 * account is registered and the search runs. Fetches report back through weak pointers, so a
 * result that arrives after the screen is gone is dropped.
 */
#include "wrapper/lumo/social/SearchGoogleTableController.h"

#include <algorithm>
#include <strings.h>

#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUsers.h"

namespace lumo {

namespace {
// A function-local static, so every contacts screen sees the same client; it starts empty and
// contactService() fills it on first use.
std::shared_ptr<social::ContactsClient>& sharedClient() {
  static std::shared_ptr<social::ContactsClient> client;
  return client;
}

// Prefers the primary address, else the first listed one; returns nullptr when the contact has no
// addresses at all.
const social::ContactEmailAddress* chosenAddress(const social::ContactEntry& entry) {
  if (const auto* primary = entry.primaryEmailAddress()) return primary;
  return entry.emailAddresses.empty() ? nullptr : &entry.emailAddresses.front();
}
}  // namespace

// Falls back in order: title, then the chosen address, then the description, which may itself be
// empty; a deleted contact is shown by its identifier with the marker prefix instead.
std::string entryDisplayName(const social::ContactEntry& entry) {
  if (entry.deleted) return "\xE2\x9C\x97 " + entry.identifier;  // a ballot X
  std::string name = entry.title;
  if (name.empty())
    if (const auto* address = chosenAddress(entry)) name = address->address;
  if (name.empty()) name = entry.description;
  return name;
}

std::string contactKey(const social::ContactEntry& entry) {
  const auto* address = chosenAddress(entry);
  if (!address) return "NO_EMAIL";
  const size_t at = address->address.find('@');
  if (at == std::string::npos) return address->address;
  std::string local = address->address.substr(0, at);
  std::erase(local, '.');
  return local + address->address.substr(at);
}

std::shared_ptr<social::ContactsClient> SearchGoogleTableController::contactService() {
  auto& client = sharedClient();
  // If the client was cleared by setContactService(nullptr), the next call falls back to the
  // shared HTTP client again.
  if (!client) client = social::HTTPContactsClient::shared();
  return client;
}

void SearchGoogleTableController::setContactService(std::shared_ptr<social::ContactsClient> client) {
  // Replaces the client for every contacts screen, including ones already open.
  sharedClient() = std::move(client);
}

std::shared_ptr<SearchGoogleTableController> SearchGoogleTableController::create(
    std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root) {
  return std::make_shared<SearchGoogleTableController>(std::move(service), std::move(root));
}

SearchGoogleTableController::SearchGoogleTableController(std::shared_ptr<FriendScreenService> service,
                                                         std::weak_ptr<ui::ViewController> root)
    : SocialSearchTableController(std::move(service), std::move(root), "google", "friend_googleIcon.png") {}

SearchGoogleTableController::~SearchGoogleTableController() {
  uninitUI_SearchGoogleTableController();
  // Pending fetches are cancelled so no ticket outlives the screen that started it.
  if (contactFetchTicket_) contactFetchTicket_->cancel();
  if (groupFetchTicket_) groupFetchTicket_->cancel();
  letPanelGo(googleLoginView_, &FriendTabRoot::setGoogleLoginView);
}

// ---------------------------------------------------------------- view life

void SearchGoogleTableController::initUI_SearchGoogleTableController() {
  initFinderUI(text("Google"));
  if (!googleLoginView_) {
    std::weak_ptr<SocialPanelDelegate> self = std::dynamic_pointer_cast<SocialPanelDelegate>(shared_from_this());
    googleLoginView_ = GoogleLoginView::create(ui::Rect(0, 70, 320, 196), self,
                                               panelSelectorOf(&SearchGoogleTableController::onReleasedCancelButton),
                                               panelSelectorOf(&SearchGoogleTableController::onReleasedLoginButton));
  }
  // The Friend tab's root holds the panel, so that it is hidden when the main window closes even
  // while this screen is still on the stack.
  if (auto tabRoot = std::dynamic_pointer_cast<FriendTabRoot>(rootController())) tabRoot->setGoogleLoginView(googleLoginView_);
}

void SearchGoogleTableController::uninitUI_SearchGoogleTableController() { uninitFinderUI(); }

void SearchGoogleTableController::viewDidLoad() {
  SocialSearchTableController::viewDidLoad();
  initUI_SearchGoogleTableController();
  // Only the first load resets the two filters and opens the login panel; later loads only rebuild
  // the finder UI.
  if (!isNotFirstLoad_) {
    isNotFirstLoad_ = true;
    mShowDeletedCheck_ = false;
    mMyContactsCheck_ = true;
    goGoogleLogin();
  }
}

void SearchGoogleTableController::viewDidUnload() {
  SocialSearchTableController::viewDidUnload();
  uninitUI_SearchGoogleTableController();
}

// ---------------------------------------------------------------- login and logout

void SearchGoogleTableController::goGoogleLogin() {
  if (googleLoginView_) googleLoginView_->show(true);
}

void SearchGoogleTableController::onReleasedCancelButton() {
  if (googleLoginView_) googleLoginView_->show(false);
}

void SearchGoogleTableController::onReleasedLoginButton() {
  if (!googleLoginView_) return;
  googleLoginView_->show(false);
  // Busy and spinner stay on until a fetch handler or registrationEnded ends the step.
  setWorking(true);
  showProgress();
  // The account is kept for goRegisterAccount once the contacts have arrived.
  account_ = googleLoginView_->nameField()->text();
  contactService()->setUserCredentials(account_, googleLoginView_->passwordField()->text());
  // The password stays with the client for the sign-in exchange only.
  googleLoginView_->resetform();
  // Login goes straight to the contact fetch, so the "Contacts" group filter applies only if a
  // group feed was loaded earlier.
  fetchAllContacts();
}

void SearchGoogleTableController::goGoogleLogout() {
  // Image loads are cancelled before the lists are emptied, and the login panel is shown again for
  // the next account.
  cancelLoadImageForAllCells();
  contactService()->clearUserCredentials();
  goGoogleLogin();
  allUsers_->reset();
  ggLoggedin_ = false;
  mSortedContacts_.clear();
  reloadTable();
}

void SearchGoogleTableController::loginFailed() {
  ggLoggedin_ = false;
  // Callers have already hidden the spinner; this only ends the busy state and shows the failure
  // text.
  setWorking(false);
  if (errorBox()) errorBox()->setText(text(kLoginFailed));
  reloadTable();
}

// ---------------------------------------------------------------- fetches

void SearchGoogleTableController::fetchAllContacts() {
  contactFeed_.reset();
  contactFetchError_.reset();
  // Cancelling any earlier ticket keeps a single contact fetch in flight, so isFetching() and the
  // handler see only the latest one.
  if (contactFetchTicket_) contactFetchTicket_->cancel();
  social::ContactQuery query(social::ContactsClient::contactFeedURL());
  query.showDeleted = mShowDeletedCheck_;
  query.maxResults = 2000;
  // The group restriction needs a loaded group feed that contains the system group "Contacts";
  // otherwise all contacts are asked for.
  if (mMyContactsCheck_ && groupFeed_)
    if (const auto* group = groupFeed_->entryForSystemGroup("Contacts")) query.groupIdentifier = group->identifier;
  std::weak_ptr<ui::ViewController> self = weak_from_this();
  contactFetchTicket_ = contactService()->fetchContactFeed(
      query, [self](social::ContactsFetchTicket&, const social::ContactFeed* feed, const foundation::URLError* error) {
        // The weak pointer means a fetch finishing after the screen is destroyed does nothing.
        if (auto s = std::static_pointer_cast<SearchGoogleTableController>(self.lock()))
          s->contactsFetchTicket_finishedWithFeed_error(feed, error);
      });
}

// The group feed is fetched first, and its handler then fetches the contacts, so that fetch can
// use the group filter.
void SearchGoogleTableController::fetchAllGroupsAndContacts() {
  groupFeed_.reset();
  groupFetchError_.reset();
  if (groupFetchTicket_) groupFetchTicket_->cancel();
  contactFeed_.reset();
  social::ContactQuery query(social::ContactsClient::groupFeedURL());
  query.showDeleted = mShowDeletedCheck_;
  query.maxResults = 2000;
  std::weak_ptr<ui::ViewController> self = weak_from_this();
  groupFetchTicket_ = contactService()->fetchGroupFeed(
      query, [self](social::ContactsFetchTicket&, const social::ContactGroupFeed* feed, const foundation::URLError* error) {
        if (auto s = std::static_pointer_cast<SearchGoogleTableController>(self.lock()))
          s->groupsFetchTicket_finishedWithFeed_error(feed, error);
      });
}

void SearchGoogleTableController::groupsFetchTicket_finishedWithFeed_error(const social::ContactGroupFeed* feed,
                                                                          const foundation::URLError* error) {
  if (feed) groupFeed_ = *feed;
  if (error) groupFetchError_ = *error;
  // Dropping the ticket here makes isFetching() false before the next fetch is started.
  groupFetchTicket_.reset();
  hideProgress();
  if (error || !feed) {
    loginFailed();
    return;
  }
  // A group feed counts as a successful sign-in before any contacts arrive.
  ggLoggedin_ = true;
  if (errorBox()) errorBox()->setText("");
  showProgress();
  fetchAllContacts();
}

void SearchGoogleTableController::contactsFetchTicket_finishedWithFeed_error(const social::ContactFeed* feed,
                                                                            const foundation::URLError* error) {
  if (feed) contactFeed_ = *feed;
  if (error) contactFetchError_ = *error;
  contactFetchTicket_.reset();
  hideProgress();
  if (error || !feed) {
    loginFailed();
    return;
  }
  if (errorBox()) errorBox()->setText("");
  allUsers_->reset();
  mSortedContacts_ = feed->entries;
  // A stable, case-insensitive sort by display name, so contacts with equal names keep their feed
  // order.
  std::stable_sort(mSortedContacts_.begin(), mSortedContacts_.end(), [](const auto& a, const auto& b) {
    return strcasecmp(entryDisplayName(a).c_str(), entryDisplayName(b).c_str()) < 0;
  });
  std::optional<std::string> keyword;
  for (const auto& entry : mSortedContacts_) {
    // Users are added in the sorted order, which keeps allUsers_ index i matching
    // mSortedContacts_[i] for invitableRow and goInvite_tableCell.
    auto record = LumoUser::userWithUniqueId(std::string("0"));
    record->setUsername(entryDisplayName(entry));
    const auto* address = chosenAddress(entry);
    if (address) record->setComment(address->address);
    const std::string key = contactKey(entry);
    allUsers_->add_user(key, record);
    // "|" joins the keys: an address holding one would add keys of its own making.
    if (address && address->address.find('@') != std::string::npos && key.find('|') == std::string::npos)
      keyword = keyword ? *keyword + "|" + key : key;
  }
  // keyword_ stays empty when no contact qualified.
  keyword_ = keyword;
  goRegisterAccount(account_);
}

void SearchGoogleTableController::registrationEnded(bool succeeded) {
  if (succeeded) {
    ggLoggedin_ = true;
    goSearch(keyword_);
    return;
  }
  // A failed registration ends the step without searching and leaves ggLoggedin_ as it was.
  setWorking(false);
  reloadTable();
}

void SearchGoogleTableController::invitableRemovedAt(uint32_t index) {
  // Keeps mSortedContacts_ aligned with the invitable users when a row leaves; an out-of-range
  // index is ignored.
  if (index < mSortedContacts_.size()) mSortedContacts_.erase(mSortedContacts_.begin() + index);
}

// ---------------------------------------------------------------- rows

std::shared_ptr<ui::TableViewCell> SearchGoogleTableController::invitableRow(ui::TableView& table, int index) {
  auto record = allUsers_->userAtIndex(uint32_t(index));
  // An index with no user falls back to the base class's row.
  if (!record) return SocialSearchTableController::invitableRow(table, index);
  auto cell = userRow(table, index, record, false);
  // The contact's photo is fetched only when the user has no avatar and the index still has a
  // matching contact entry.
  if (!record->pubAvatar() && size_t(index) < mSortedContacts_.size())
    cell->loadImageForGoogleContact_ContactService(mSortedContacts_[size_t(index)].photoLink, contactService());
  return cell;
}

void SearchGoogleTableController::goInvite_tableCell(int index, LumoFriendMultiPurposeCell& cell) {
  rememberRow(index, cell);
  auto record = allUsers_->userAtIndex(uint32_t(index));
  // The invitation gets the contact's chosen address, or an empty string when the row has no user
  // or no address.
  LoadInviteTableController(record ? record->comment().value_or("") : "");
}

}  // namespace lumo
