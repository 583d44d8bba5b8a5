#include "wrapper/lumo/friends/ScanContactsTableController.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/foundation/log.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/table_view.h"
#include "wrapper/lumo/account/UIDValidation.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/main/LumoUser.h"
#include "wrapper/lumo/main/LumoUsers.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/string_folding.h"

namespace lumo {

namespace {

const ui::Color kTableGrey{31, 31, 31, 255};
const ui::Color kSeparatorGrey{62, 62, 62, 255};
constexpr const char* kDefaultAvatarName = "friend_scanContactIcon.png";

ScanContactsTableController::AddressBookMaker& addressBookMaker() {
  static ScanContactsTableController::AddressBookMaker maker;
  return maker;
}

std::shared_ptr<services::AddressBook> makeAddressBook() {
  if (const auto& maker = addressBookMaker()) return maker();
  return services::FolderAddressBook::create();
}

std::shared_ptr<ui::View> backgroundOf(ui::Color color) {
  auto view = ui::View::create();
  view->setBackgroundColor(color);
  return view;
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

void ScanContactsTableController::setAddressBookMaker(AddressBookMaker maker) { addressBookMaker() = std::move(maker); }

void registerScanContactsScreen() {
  FriendScreenFactory::shared().addressBook = [](std::shared_ptr<FriendScreenService> service,
                                                 std::weak_ptr<ui::ViewController> root) {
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
    : FriendBaseTableController(std::move(service), std::move(root), ui::TableViewStyle::Plain) {}

ScanContactsTableController::~ScanContactsTableController() {
  uninitUI_ScanContactsTableController();
  cancelLoadImageForAllCells();
  if (addressSheet_) addressSheet_->setDelegate({});
  if (allUsers_) allUsers_->reset();
  if (searchedUsers_) searchedUsers_->reset();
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
  auto record = LumoUser::userWithUniqueId(std::string("0"));
  const std::string name = person.compositeName();
  if (!name.empty()) record->setUsername(name);
  auto addresses = usableAddresses(person);
  if (addresses.size() > kMaxAddressesShown) addresses.resize(kMaxAddressesShown);
  if (!addresses.empty()) record->setComment(joined(addresses, ", "));
  if (person.hasImageData()) {
    const std::string& bytes = person.thumbnailImageData();
    record->setPubAvatar(ui::Image::imageWithData(foundation::Data(bytes.begin(), bytes.end())));
  }
  return record;
}

std::shared_ptr<LumoUser> ScanContactsTableController::memberRecord(const LumoUser& serviceUser,
                                                                    const std::shared_ptr<LumoUser>& person) {
  auto member = LumoUser::userWithUniqueId(serviceUser.uniqueId().value_or(""));
  if (!member) return nullptr;
  const std::string name = serviceUser.username().value_or("");
  const auto personName = person ? person->username() : std::nullopt;
  member->setUsername(personName ? name + " (" + *personName + ")" : name);
  member->setPubAvatar(serviceUser.pubAvatar());
  member->setPubAvatarUrl(serviceUser.pubAvatarUrl());
  member->setPrivAvatar(serviceUser.privAvatar());
  member->setPrivAvatarUrl(serviceUser.privAvatarUrl());
  member->setComment(serviceUser.comment());
  member->setRelationship(serviceUser.relationship());
  return member;
}

// ---------------------------------------------------------------- view life

void ScanContactsTableController::initUI_ScanContactsTableController() {
  if (!defaultAvatarImage_) defaultAvatarImage_ = LumoImage::imageNamed(std::string(kDefaultAvatarName));
  setTitle(text("Find Contacts"));
  auto icon = ui::Button::create(ui::Rect(0, 0, 33, 33), "");
  icon->setBackgroundImage_forState(defaultAvatarImage_, ui::ControlStates::Normal);
  icon->setAdjustsImageWhenHighlighted(false);
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(icon));
  auto table = tableView();
  table->setSeparatorColor(kSeparatorGrey);
  table->setBackgroundColor(kTableGrey);
  auto footer = ui::View::create(ui::Rect(0, 0, 320, 20));
  footer->setBackgroundColor(ui::kClearColor);
  errorBox_ = ui::Label::create(ui::Rect(0, 0, 320, 20), "");
  errorBox_->setFont(ui::Font{"Helvetica", 12});
  errorBox_->setTextColor(ui::Color{255, 0, 0, 255});
  errorBox_->setBackgroundColor(ui::kClearColor);
  errorBox_->setTextAlignment(ui::TextAlignment::Center);
  footer->addSubview(errorBox_);
  table->setTableFooterView(footer);
}

void ScanContactsTableController::uninitUI_ScanContactsTableController() {
  setTitle("");
  navigationItem()->setRightBarButtonItem(nullptr);
  if (errorBox_) errorBox_->removeFromSuperview();
  errorBox_.reset();
}

void ScanContactsTableController::viewDidLoad() {
  FriendBaseTableController::viewDidLoad();
  initUI_ScanContactsTableController();
  if (!allUsers_) allUsers_ = LumoSearchUsers::create();
  if (!searchedUsers_) searchedUsers_ = LumoSearchUsers::create();
  if (isNotFirstLoad_) return;
  isNotFirstLoad_ = true;
  setWorking(true);
  goSearch();
}

void ScanContactsTableController::viewDidUnload() {
  FriendBaseTableController::viewDidUnload();
  uninitUI_ScanContactsTableController();
}

void ScanContactsTableController::viewWillAppear(bool animated) {
  FriendBaseTableController::viewWillAppear(animated);
  tableView()->reloadData();
}

// ---------------------------------------------------------------- the scan

void ScanContactsTableController::goSearch() {
  // The address book is the player's, and its addresses leave the device: ask before reading.
  if (!addressBook_) addressBook_ = makeAddressBook();
  accessRefused_ = false;
  std::weak_ptr<ui::ViewController> self = weak_from_this();
  addressBook_->requestAccess([self](bool granted) {
    if (auto screen = std::static_pointer_cast<ScanContactsTableController>(self.lock())) screen->accessAnswered(granted);
  });
}

void ScanContactsTableController::accessAnswered(bool granted) {
  if (granted) {
    readAndSearch();
    return;
  }
  accessRefused_ = true;
  setWorking(false);
  if (errorBox_) errorBox_->setText(text(kAccessRefused));
  if (isViewLoaded()) tableView()->reloadData();
}

void ScanContactsTableController::readAndSearch() {
  auto people = addressBook_->allPeople();
  services::sortPeople(people, services::AddressBook::sortOrdering());
  allUsers_->reset();
  std::string keyword;
  std::set<std::string> searched;
  for (const auto& person : people) {
    auto record = personRecord(person);
    const auto addresses = usableAddresses(person);
    const std::string key = addresses.empty() ? std::string() : addresses.front();
    // Two people may share a first address; the service is asked for it once.
    if (!key.empty() && searched.insert(key).second) keyword += (keyword.empty() ? "" : "|") + key;
    allUsers_->add_user(key, record);
  }
  keyword_ = keyword.empty() ? std::nullopt : std::optional<std::string>(keyword);
  searchedUsers_->reset();
  showProgress();
  auto handler = handlerFor(&ScanContactsTableController::ReceiveResultOfSearch_Friendsearch);
  if (!lumoMain() || lumoMain()->requestFriendSearch(handler, std::string(kSourceTag), keyword_) != 0) handler(nullptr);
}

void ScanContactsTableController::ReceiveResultOfSearch_Friendsearch(const std::shared_ptr<LumoResponse>& reply) {
  hideProgress();
  auto search = std::dynamic_pointer_cast<LumoMainResponseFriendSearch>(reply);
  if (!search || !search->isSucceeded()) {
    // The people stay listed for invitation; the cache keeps what the last good scan found.
    setWorking(false);
    if (isViewLoaded()) tableView()->reloadData();
    return;
  }
  std::map<std::string, std::string> names;
  if (const auto& found = search->registeredUsers()) {
    for (const auto& [address, serviceUser] : *found) {
      if (!serviceUser || serviceUser->uniqueId().value_or("").empty()) continue;
      auto person = allUsers_->find(address);
      auto member = memberRecord(*serviceUser, person);
      searchedUsers_->add_user(address, member);
      const auto personName = person ? person->username() : std::nullopt;
      names["uid_" + *serviceUser->uniqueId()] = personName.value_or("");
      allUsers_->remove(address);
    }
  }
  rewriteContactCache(names);
  uploadContactCache();
  searchedUsers_->sortByUsername();
  setWorking(false);
  if (isViewLoaded()) tableView()->reloadData();
}

void ScanContactsTableController::rewriteContactCache(const std::map<std::string, std::string>& names) {
  auto manager = LumoManager::shared();
  const auto& cache = manager ? manager->contactsFriendCache() : nullptr;
  if (!cache) return;
  if (!cache->replaceAllAttributes(names)) foundation::log::logf("contact-name cache not rewritten");
}

void ScanContactsTableController::uploadContactCache() {
  auto manager = LumoManager::shared();
  const auto& cache = manager ? manager->contactsFriendCache() : nullptr;
  auto handler = handlerFor(&ScanContactsTableController::ReceiveResultOfUploadDataResponse);
  const auto data = cache ? cache->makeEncodedData() : std::nullopt;
  if (!lumoMain() || lumoMain()->requestUploadData(handler, std::string(kCacheDataId), data) != 0) handler(nullptr);
}

void ScanContactsTableController::ReceiveResultOfUploadDataResponse(const std::shared_ptr<LumoResponse>&) {
  // Nothing waits for the upload: a failed one leaves the service's copy as it was.
}

// ---------------------------------------------------------------- row actions

void ScanContactsTableController::rowAction(int index, LumoFriendMultiPurposeCell& cell, Send send,
                                            void (ScanContactsTableController::*result)(
                                                const std::shared_ptr<LumoResponse>&)) {
  selectedCellIdx_ = index;
  selectedCell_ = std::static_pointer_cast<LumoFriendMultiPurposeCell>(cell.shared_from_this());
  cell.ShowProgressView(lumoMain() ? lumoMain()->lumoMainView() : nullptr);
  auto user = searchedUsers_ ? searchedUsers_->userAtIndex(uint32_t(index)) : nullptr;
  auto handler = handlerFor(result);
  if (!user || !lumoMain() || (this->*send)(handler, user->uniqueId().value_or("")) != 0) handler(nullptr);
}

int32_t ScanContactsTableController::sendRequest(FriendReplyHandler handler, const std::string& uid) {
  return lumoMain()->requestFriendRequest(std::move(handler), uid, std::string(kSourceTag));
}
int32_t ScanContactsTableController::sendAccept(FriendReplyHandler handler, const std::string& uid) {
  return lumoMain()->requestFriendRequestAction(std::move(handler), uid, 1);
}
int32_t ScanContactsTableController::sendDeny(FriendReplyHandler handler, const std::string& uid) {
  return lumoMain()->requestFriendRequestAction(std::move(handler), uid, 2);
}
int32_t ScanContactsTableController::sendCancel(FriendReplyHandler handler, const std::string& uid) {
  return lumoMain()->requestFriendRequestAction(std::move(handler), uid, 3);
}

void ScanContactsTableController::goRequest_tableCell(int index, LumoFriendMultiPurposeCell& cell) {
  rowAction(index, cell, &ScanContactsTableController::sendRequest,
            &ScanContactsTableController::ReceiveResultOfRequest_Friendrequest);
}
void ScanContactsTableController::goAccept_tableCell(int index, LumoFriendMultiPurposeCell& cell) {
  rowAction(index, cell, &ScanContactsTableController::sendAccept,
            &ScanContactsTableController::ReceiveResultOfAccept_Friendrequestaction);
}
void ScanContactsTableController::goDeny_tableCell(int index, LumoFriendMultiPurposeCell& cell) {
  rowAction(index, cell, &ScanContactsTableController::sendDeny,
            &ScanContactsTableController::ReceiveResultOfDeny_Friendrequestaction);
}
void ScanContactsTableController::goCancel_tableCell(int index, LumoFriendMultiPurposeCell& cell) {
  rowAction(index, cell, &ScanContactsTableController::sendCancel,
            &ScanContactsTableController::ReceiveResultOfCancel_Friendrequestaction);
}

void ScanContactsTableController::rowResult(
    const std::shared_ptr<LumoResponse>& reply,
    bool (FriendBaseTableController::*apply)(const std::shared_ptr<LumoResponse>&, const std::shared_ptr<LumoUser>&)) {
  auto user = searchedUsers_ ? searchedUsers_->userAtIndex(uint32_t(selectedCellIdx_)) : nullptr;
  if (user) (this->*apply)(reply, user);
  if (auto row = selectedCell_.lock()) row->HideProgressView(user);
}

void ScanContactsTableController::ReceiveResultOfRequest_Friendrequest(const std::shared_ptr<LumoResponse>& reply) {
  rowResult(reply, &FriendBaseTableController::ProcessOfRequest_user);
}
void ScanContactsTableController::ReceiveResultOfAccept_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply) {
  rowResult(reply, &FriendBaseTableController::ProcessOfAccept_user);
}
void ScanContactsTableController::ReceiveResultOfDeny_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply) {
  rowResult(reply, &FriendBaseTableController::ProcessOfDeny_user);
}
void ScanContactsTableController::ReceiveResultOfCancel_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply) {
  rowResult(reply, &FriendBaseTableController::ProcessOfCancel_user);
}

void ScanContactsTableController::goInvite_tableCell(int index, LumoFriendMultiPurposeCell& cell) {
  selectedCellIdx_ = index;
  selectedCell_ = std::static_pointer_cast<LumoFriendMultiPurposeCell>(cell.shared_from_this());
  auto person = allUsers_ ? allUsers_->userAtIndex(uint32_t(index)) : nullptr;
  const auto addresses = utilities::foldStringWithCharacterSet(person ? person->comment().value_or("") : "", ", ");
  if (addresses.size() <= 1) {
    LoadInviteTableController(addresses.empty() ? std::string() : addresses.front());
    return;
  }
  std::weak_ptr<ui::ActionSheetDelegate> self = std::dynamic_pointer_cast<ui::ActionSheetDelegate>(shared_from_this());
  addressSheet_ = ui::ActionSheet::create(text("Select Email"), self, text("Cancel"), "", addresses);
  addressSheet_->setActionSheetStyle(ui::ActionSheetStyle::BlackTranslucent);
  auto mainView = lumoMain() ? lumoMain()->lumoMainView() : nullptr;
  addressSheet_->showInView(mainView.get());
}

void ScanContactsTableController::actionSheet_clickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
  if (buttonIndex < 0 || buttonIndex == sheet.cancelButtonIndex() || buttonIndex >= sheet.numberOfButtons()) return;
  LoadInviteTableController(sheet.buttonTitleAtIndex(buttonIndex));
}

void ScanContactsTableController::didFinishLoadingImage_tableCell_image(int, LumoFriendMultiPurposeCell& cell,
                                                                        const std::shared_ptr<ui::Image>& image) {
  if (auto user = cell.user()) storeAvatar(*user, image);
}

void ScanContactsTableController::cancelLoadImageForAllCells() {
  if (!isViewLoaded()) return;
  auto table = tableView();
  while (auto cell = table->dequeueReusableCellWithIdentifier(kCellIdSearchedUser))
    if (auto row = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(cell)) row->cancelLoadImage();
  for (const auto& cell : table->visibleCells())
    if (auto row = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(cell)) row->cancelLoadImage();
}

// ---------------------------------------------------------------- table

bool ScanContactsTableController::hasMembers() const { return searchedUsers_ && searchedUsers_->count() > 0; }

int ScanContactsTableController::numberOfSectionsInTableView(ui::TableView&) {
  if (isWorking() || accessRefused_) return 0;
  return hasMembers() ? 2 : 1;
}

int ScanContactsTableController::tableView_numberOfRowsInSection(ui::TableView&, int section) {
  if (isWorking() || accessRefused_) return 0;
  if (section == 0 && hasMembers()) return int(searchedUsers_->count());
  return std::max(1, allUsers_ ? int(allUsers_->count()) : 0);
}

std::shared_ptr<ui::View> ScanContactsTableController::tableView_viewForHeaderInSection(ui::TableView&, int section) {
  return sectionHeader(text(section == 0 && hasMembers() ? "Already a member" : "Invite to Orvane Lumo"),
                       ui::kClearColor);
}

std::shared_ptr<ui::TableViewCell> ScanContactsTableController::userRow(ui::TableView& table, int index,
                                                                        const std::shared_ptr<LumoUser>& user,
                                                                        bool member) {
  // A member shows the avatar the service has for them; a person the address book's picture.
  auto image = member ? avatarOf(*user) : user->pubAvatar();
  auto shown = image ? image : defaultAvatarImage_;
  auto module = lumoMain() ? lumoMain()->mainModule() : std::weak_ptr<LumoMainModule>();
  auto cell = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(table.dequeueReusableCellWithIdentifier(kCellIdSearchedUser));
  if (cell) {
    auto previous = cell->user();
    if (!previous || !avatarOf(*previous)) cell->cancelLoadImage();
    cell->ReinitWithLumoMain_image_cellType_cellIdx_isAlreadyLumoUser_data(module, shown, kCellIdSearchedUser, index,
                                                                           member, user);
  } else {
    std::weak_ptr<FriendCellDelegate> self = std::dynamic_pointer_cast<FriendCellDelegate>(shared_from_this());
    cell = LumoFriendMultiPurposeCell::create(module, shown, self, kCellIdSearchedUser, index, member, user);
    cell->setSelectedBackgroundView(backgroundOf(ui::Color{0, 0, 0, 255}));
  }
  cell->setSelectionStyle(member ? ui::TableViewCellSelectionStyle::Blue : ui::TableViewCellSelectionStyle::None);
  // A person without a name is listed by the first address, or as nameless.
  if (!member && !user->username() && cell->nameLabel()) {
    const auto addresses = utilities::foldStringWithCharacterSet(user->comment().value_or(""), ", ");
    cell->nameLabel()->setText(addresses.empty() ? text("No Name") : addresses.front());
  }
  if (member && !image) cell->loadImage(avatarUrlOf(*user));
  return cell;
}

std::shared_ptr<ui::TableViewCell> ScanContactsTableController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  if (path.section == 0 && hasMembers()) {
    if (auto member = searchedUsers_->userAtIndex(uint32_t(path.row))) return userRow(table, path.row, member, true);
    return messageRow("", 1);
  }
  auto person = allUsers_ ? allUsers_->userAtIndex(uint32_t(path.row)) : nullptr;
  if (!person) return messageRow(text("There is no one to invite."), 2);
  return userRow(table, path.row, person, false);
}

void ScanContactsTableController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRowAtIndexPath_animated(path, true);
  if (path.section != 0 || !hasMembers()) return;
  if (auto member = searchedUsers_->userAtIndex(uint32_t(path.row))) LoadProfileTableController(member);
}

}  // namespace lumo
