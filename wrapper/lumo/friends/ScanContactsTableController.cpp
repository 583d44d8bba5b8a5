/*
 * Builds the address-book scan screen. goSearch asks the book for access; accessAnswered either
 * records a refusal or calls readAndSearch, which lists each person in allUsers_ under their first
 * usable address and sends one search. A good reply moves each matched person out of allUsers_
 * into searchedUsers_ as a member record, then rewrites and uploads the name cache. Photos decode
 * in the background and reach visible rows through weak pointers, so a closed screen or a dropped
 * record simply ignores them. The table is empty while working or refused, then shows members in
 * section 0 when there are any, and people in the last section.
 */
#include "wrapper/lumo/friends/ScanContactsTableController.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/foundation/log.h"
#include "platform/ui/image.h"
#include "platform/ui/table_view.h"
#include "wrapper/lumo/account/UIDValidation.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/friends/LumoFriendMultiPurposeCell.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/string_folding.h"

namespace lumo {

namespace {

constexpr const char* kDefaultAvatarName = "friend_scanContactIcon.png";

// A function-local static keeps the maker for the whole program, so setAddressBookMaker can
// replace it at any time; an empty function means no maker was set.
ScanContactsTableController::AddressBookMaker& addressBookMaker() {
  static ScanContactsTableController::AddressBookMaker maker;
  return maker;
}

// The maker is consulted on every call, but goSearch keeps the book it made, so a new maker only
// reaches screens that have not yet asked for access.
std::shared_ptr<services::AddressBook> makeAddressBook() {
  if (const auto& maker = addressBookMaker()) return maker();
  return services::FolderAddressBook::create();
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

}  // namespace

// Moving an empty function in sends later books back to the folder book.
void ScanContactsTableController::setAddressBookMaker(AddressBookMaker maker) { addressBookMaker() = std::move(maker); }

void registerScanContactsScreen() {
  FriendScreenFactory::shared().addressBook = [](std::shared_ptr<FriendScreenService> service,
                                                 std::weak_ptr<ui::ViewController> root) {
    // The cast lets the factory hold this screen as a FriendBaseTableController; each call
    // replaces the maker with an equal one.
    return std::static_pointer_cast<FriendBaseTableController>(
        ScanContactsTableController::create(std::move(service), std::move(root)));
  };
}

std::shared_ptr<ScanContactsTableController> ScanContactsTableController::create(
    std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root) {
  return std::make_shared<ScanContactsTableController>(std::move(service), std::move(root));
}

ScanContactsTableController::ScanContactsTableController(std::shared_ptr<FriendScreenService> service,
                                                         std::weak_ptr<ui::ViewController> root)
    : UserFinderTableController(std::move(service), std::move(root), kSourceTag, kDefaultAvatarName),
      allUsers_(LumoSearchUsers::create()),
      searchedUsers_(LumoSearchUsers::create()) {}

ScanContactsTableController::~ScanContactsTableController() {
  uninitUI_ScanContactsTableController();
  // Clearing the delegate stops a sheet that is still showing from calling back into this
  // controller after it is gone.
  if (addressSheet_) addressSheet_->setDelegate({});
  allUsers_->reset();
  searchedUsers_->reset();
}

// ---------------------------------------------------------------- records

bool ScanContactsTableController::isUsableAddress(std::string_view address) {
  if (address.find_first_of("|, \t\r\n") != std::string_view::npos) return false;
  return isValidEmailAddress(address);
}

std::vector<std::string> ScanContactsTableController::usableAddresses(const services::Person& person) {
  std::vector<std::string> out;
  for (const auto& address : person.emails)
    if (isUsableAddress(address)) out.push_back(address);
  return out;
}

std::shared_ptr<LumoUser> ScanContactsTableController::personRecord(const services::Person& person) {
  // Every person record gets the same unique id "0", so the id cannot tell persons apart;
  // photoDecoded therefore matches rows by record identity.
  auto record = LumoUser::userWithUniqueId(std::string("0"));
  const std::string name = person.compositeName();
  if (!name.empty()) record->setUsername(name);
  auto addresses = usableAddresses(person);
  // With six usable addresses, only the first four reach the comment, and so the INVITE sheet.
  if (addresses.size() > kMaxAddressesShown) addresses.resize(kMaxAddressesShown);
  if (!addresses.empty()) record->setComment(joined(addresses, ", "));
  return record;
}

void ScanContactsTableController::decodePhoto(std::string bytes, const std::shared_ptr<LumoUser>& record) {
  // On the decoding worker at the size rows draw, as avatars are: a photo may be a large picture,
  // and a book holds many. The row shows the default icon until its photo arrives.
  std::weak_ptr<ui::ViewController> self = weak_from_this();
  // Holding the record weakly means a photo that finishes after a later scan has reset allUsers_
  // is dropped; a failed decode leaves the default icon.
  std::weak_ptr<LumoUser> person = record;
  ui::Image::imageWithDataInBackground(std::move(bytes), ui::kSmallPictureSide,
                                       [self, person](std::shared_ptr<ui::Image> picture) {
                                         auto user = person.lock();
                                         if (!picture || !user) return;
                                         user->setPubAvatar(picture);
                                         if (auto screen = std::static_pointer_cast<ScanContactsTableController>(self.lock()))
                                           screen->photoDecoded(*user, picture);
                                       });
}

void ScanContactsTableController::photoDecoded(const LumoUser& person, const std::shared_ptr<ui::Image>& picture) {
  // Rows made from now on show the record's avatar; one showing the person now takes the photo.
  if (!isViewLoaded()) return;
  for (const auto& cell : tableView()->visibleCells()) {
    auto row = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(cell);
    // The comparison is by object address, because person records share id "0". Rows without an
    // avatar view are skipped.
    if (row && row->user().get() == &person && row->avatarView()) row->avatarView()->setImage(picture);
  }
}

std::shared_ptr<LumoUser> ScanContactsTableController::memberRecord(const LumoUser& serviceUser,
                                                                    const std::optional<std::string>& personName) {
  auto member = LumoUser::userWithUniqueId(serviceUser.uniqueId());
  if (!member) return nullptr;
  const std::string name = serviceUser.username().value_or("");
  member->setUsername(personName && !personName->empty() ? name + " (" + *personName + ")" : name);
  member->setPubAvatar(serviceUser.pubAvatar());
  member->setPubAvatarUrl(serviceUser.pubAvatarUrl());
  member->setPrivAvatar(serviceUser.privAvatar());
  member->setPrivAvatarUrl(serviceUser.privAvatarUrl());
  member->setComment(serviceUser.comment());
  member->setRelationship(serviceUser.relationship());
  return member;
}

// ---------------------------------------------------------------- view life

void ScanContactsTableController::initUI_ScanContactsTableController() { initFinderUI(text("Find Contacts")); }

void ScanContactsTableController::uninitUI_ScanContactsTableController() { uninitFinderUI(); }

// The base class loads first, then the UI. The scan runs only on the first load, so a reload after
// viewDidUnload keeps both lists. setWorking(true) hides every row until the answer comes.
void ScanContactsTableController::viewDidLoad() {
  FriendBaseTableController::viewDidLoad();
  initUI_ScanContactsTableController();
  if (isNotFirstLoad_) return;
  isNotFirstLoad_ = true;
  setWorking(true);
  goSearch();
}

void ScanContactsTableController::viewDidUnload() {
  FriendBaseTableController::viewDidUnload();
  uninitUI_ScanContactsTableController();
}

// ---------------------------------------------------------------- the scan

void ScanContactsTableController::goSearch() {
  // The address book is the player's, and its addresses leave the device: ask before reading.
  if (!addressBook_) addressBook_ = makeAddressBook();
  // A refusal left by an earlier try is dropped before the new answer arrives.
  accessRefused_ = false;
  std::weak_ptr<ui::ViewController> self = weak_from_this();
  // The callback holds the screen weakly; a screen destroyed before the answer ignores it.
  addressBook_->requestAccess([self](bool granted) {
    if (auto screen = std::static_pointer_cast<ScanContactsTableController>(self.lock())) screen->accessAnswered(granted);
  });
}

void ScanContactsTableController::accessAnswered(bool granted) {
  if (granted) {
    readAndSearch();
    return;
  }
  // Working ends, but the refusal still keeps the table at zero sections, so only the error label
  // says anything.
  accessRefused_ = true;
  setWorking(false);
  if (errorBox_) errorBox_->setText(text(kAccessRefused));
  reloadTable();
}

void ScanContactsTableController::readAndSearch() {
  auto people = addressBook_->allPeople();
  services::sortPeople(people, services::AddressBook::sortOrdering());
  // The people list is emptied before it is refilled, so a repeated scan does not keep people from
  // the last one.
  allUsers_->reset();
  std::string keyword;
  std::set<std::string> searched;
  for (auto& person : people) {
    auto record = personRecord(person);
    // The picture bytes are moved out of the person here; nothing after this reads them.
    if (person.hasImageData()) decodePhoto(std::move(person.imageData), record);
    const auto addresses = usableAddresses(person);
    const std::string key = addresses.empty() ? std::string() : addresses.front();
    // Two people may share a first address; the service is asked for it once.
    if (!key.empty() && searched.insert(key).second) keyword += (keyword.empty() ? "" : "|") + key;
    allUsers_->add_user(key, record);
  }
  // With no keyword the search is still sent, with no keyword.
  keyword_ = keyword.empty() ? std::nullopt : std::optional<std::string>(keyword);
  searchedUsers_->reset();
  showProgress();
  auto handler = handlerFor(&ScanContactsTableController::ReceiveResultOfSearch_Friendsearch);
  // A missing main object or a nonzero return from the request is turned into a null reply, so the
  // progress and working states always end in the reply handler.
  if (!lumoMain() || lumoMain()->requestFriendSearch(handler, std::string(kSourceTag), keyword_) != 0) handler(nullptr);
}

void ScanContactsTableController::ReceiveResultOfSearch_Friendsearch(const std::shared_ptr<LumoResponse>& reply) {
  hideProgress();
  auto search = std::dynamic_pointer_cast<LumoMainResponseFriendSearch>(reply);
  if (!search || !search->isSucceeded()) {
    // The people stay listed for invitation; the cache keeps what the last good scan found.
    setWorking(false);
    reloadTable();
    return;
  }
  std::map<std::string, std::string> names;
  if (const auto& found = search->registeredUsers()) {
    for (const auto& [address, serviceUser] : *found) {
      // Entries without a user or with an empty id are skipped, and their person stays in the
      // invite section.
      if (!serviceUser || serviceUser->uniqueId().value_or("").empty()) continue;
      auto person = allUsers_->find(address);
      const auto personName = person ? person->username() : std::nullopt;
      // The member is keyed by the address it was found under; removing that address from
      // allUsers_ moves the person from the invite section to the members.
      searchedUsers_->add_user(address, memberRecord(*serviceUser, personName));
      // A person without a name is stored with the empty text under "uid_<id>".
      names["uid_" + *serviceUser->uniqueId()] = personName.value_or("");
      allUsers_->remove(address);
    }
  }
  // The cache is rewritten and uploaded only after a successful reply.
  rewriteContactCache(names);
  uploadContactCache();
  searchedUsers_->sortByUsername();
  setWorking(false);
  reloadTable();
}

void ScanContactsTableController::rewriteContactCache(const std::map<std::string, std::string>& names) {
  auto manager = LumoManager::shared();
  const auto& cache = manager ? manager->contactsFriendCache() : nullptr;
  // Without a manager or a cache nothing is rewritten; a failed replace is only logged, and the
  // upload still follows.
  if (!cache) return;
  if (!cache->replaceAllAttributes(names)) foundation::log::logf("contact-name cache not rewritten");
}

void ScanContactsTableController::uploadContactCache() {
  auto manager = LumoManager::shared();
  const auto& cache = manager ? manager->contactsFriendCache() : nullptr;
  auto handler = handlerFor(&ScanContactsTableController::ReceiveResultOfUploadDataResponse);
  // Without a cache the upload is still requested, with no data.
  const auto data = cache ? cache->makeEncodedData() : std::nullopt;
  if (!lumoMain() || lumoMain()->requestUploadData(handler, std::string(kCacheDataId), data) != 0) handler(nullptr);
}

void ScanContactsTableController::ReceiveResultOfUploadDataResponse(const std::shared_ptr<LumoResponse>&) {
  // Nothing waits for the upload: a failed one leaves the service's copy as it was.
}

// ---------------------------------------------------------------- row actions

void ScanContactsTableController::goInvite_tableCell(int index, LumoFriendMultiPurposeCell&) {
  // The row index belongs to the people section, which lists allUsers_. A missing record or an
  // empty comment gives no addresses, and the invitation opens with the empty address.
  auto person = allUsers_->userAtIndex(uint32_t(index));
  const auto addresses = utilities::foldStringWithCharacterSet(person ? person->comment().value_or("") : "", ", ");
  if (addresses.size() <= 1) {
    LoadInviteTableController(addresses.empty() ? std::string() : addresses.front());
    return;
  }
  std::weak_ptr<ui::ActionSheetDelegate> self = std::dynamic_pointer_cast<ui::ActionSheetDelegate>(shared_from_this());
  // The controller holds the sheet so that it lives while it is shown; its buttons are the
  // addresses, and the delegate is held weakly.
  addressSheet_ = ui::ActionSheet::create(text("Select Email"), self, text("Cancel"), "", addresses);
  addressSheet_->setActionSheetStyle(ui::ActionSheetStyle::BlackTranslucent);
  auto mainView = lumoMain() ? lumoMain()->lumoMainView() : nullptr;
  addressSheet_->showInView(mainView.get());
}

void ScanContactsTableController::actionSheet_clickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
  // Negative, cancel and out-of-range indexes are ignored; any other button's title is the address
  // chosen.
  if (buttonIndex < 0 || buttonIndex == sheet.cancelButtonIndex() || buttonIndex >= sheet.numberOfButtons()) return;
  LoadInviteTableController(sheet.buttonTitleAtIndex(buttonIndex));
}

// ---------------------------------------------------------------- table

std::shared_ptr<LumoUser> ScanContactsTableController::userAtRow(int index) const {
  // A negative index returns null before the unsigned cast, which would otherwise wrap to a huge
  // index.
  return index < 0 ? nullptr : searchedUsers_->userAtIndex(uint32_t(index));
}

bool ScanContactsTableController::hasMembers() const { return searchedUsers_->count() > 0; }

int ScanContactsTableController::numberOfSectionsInTableView(ui::TableView&) {
  if (isWorking() || accessRefused_) return 0;
  // With three members and no people the table has two sections, holding three rows and one row.
  return hasMembers() ? 2 : 1;
}

int ScanContactsTableController::tableView_numberOfRowsInSection(ui::TableView&, int section) {
  if (isWorking() || accessRefused_) return 0;
  if (section == 0 && hasMembers()) return int(searchedUsers_->count());
  // The people section has at least one row, so an empty list still shows the "no one to invite"
  // message.
  return std::max(1, int(allUsers_->count()));
}

std::shared_ptr<ui::View> ScanContactsTableController::tableView_viewForHeaderInSection(ui::TableView&, int section) {
  return sectionHeader(text(section == 0 && hasMembers() ? "Already a member" : "Invite to Orvane Lumo"),
                       ui::kClearColor);
}

std::shared_ptr<ui::TableViewCell> ScanContactsTableController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  if (path.section == 0 && hasMembers()) {
    if (auto member = searchedUsers_->userAtIndex(uint32_t(path.row))) return userRow(table, path.row, member, true);
    // A member index past the list falls back to an empty message row.
    return messageRow("", 1);
  }
  auto person = allUsers_->userAtIndex(uint32_t(path.row));
  if (!person) return messageRow(text("There is no one to invite."), 2);
  auto cell = userRow(table, path.row, person, false);
  // A person without a name is listed by the first address, or as nameless.
  if (!person->username() && cell->nameLabel()) {
    const auto addresses = utilities::foldStringWithCharacterSet(person->comment().value_or(""), ", ");
    cell->nameLabel()->setText(addresses.empty() ? text("No Name") : addresses.front());
  }
  return cell;
}

void ScanContactsTableController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRowAtIndexPath_animated(path, true);
  // Only member rows open a profile; tapping a person row only deselects it.
  if (path.section != 0 || !hasMembers()) return;
  if (auto member = searchedUsers_->userAtIndex(uint32_t(path.row))) LoadProfileTableController(member);
}

}  // namespace lumo
