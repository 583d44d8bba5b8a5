/*
 * Builds a user's profile page: a row with the user's avatar and relationship buttons, a row of
 * action buttons described by an external record, and sections for recently played games and the
 * user's friends, each listing the loaded entries plus a "more" row. On first load it requests the
 * profile, or for the player's own page reads the local records; the reply replaces the user,
 * lists and totals and reloads the table. The title-bar button toggles editing, which shows on the
 * profile row the buttons that fit the relationship. Each button sends a request whose successful
 * result updates the user record and either refreshes the row's buttons or requests the profile
 * again. registerScreens installs the factories for this page and the friend and game lists it
 * opens.
 */
#include "wrapper/lumo/friends/UserProfileTableController.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/button.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/navigation_controller.h"
#include "wrapper/lumo/core/LumoModules.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/friends/PagedListControllers.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

namespace {
// Used for the section headers and for every cell's background.
const ui::Color kTableGrey{31, 31, 31, 255};
// The title buffer size passed to getButtonTitle; its last byte is always forced to NUL.
constexpr size_t kTitleBufferSize = 256;

// Replaces only the first "%@"; a format without it is returned unchanged. For example, "%@'s
// Friends" with "kim" gives "kim's Friends".
std::string formatted(const std::string& format, const std::string& value) {
  std::string out = format;
  if (auto at = out.find("%@"); at != std::string::npos) out.replace(at, 2, value);
  return out;
}
// Empty when no player is logged in or the player has no id.
std::string myUniqueId() {
  auto me = LumoUserMe::me();
  return me && me->uniqueId() ? *me->uniqueId() : std::string();
}
std::shared_ptr<ui::View> darkBackground() {
  auto v = ui::View::create();
  v->setBackgroundColor(kTableGrey);
  return v;
}
std::shared_ptr<ui::View> blackBackground() {
  auto v = ui::View::create();
  v->setBackgroundColor(ui::Color{0, 0, 0, 255});
  return v;
}
}  // namespace

// Fills the shared factory's slots; each lambda only forwards its arguments to the matching
// create.
void UserProfileTableController::registerScreens() {
  auto& factory = FriendScreenFactory::shared();
  factory.profile = [](const std::shared_ptr<LumoUser>& user, std::shared_ptr<FriendScreenService> service,
                       std::weak_ptr<ui::ViewController> root) -> std::shared_ptr<FriendBaseTableController> {
    return UserProfileTableController::create(user, std::move(service), std::move(root));
  };
  factory.moreFriends = [](const std::optional<std::string>& title, const std::string& uid, const std::string& type,
                           std::shared_ptr<FriendScreenService> service,
                           std::weak_ptr<ui::ViewController> root) -> std::shared_ptr<FriendBaseTableController> {
    return MoreFriendsTableController::create(title, uid, type, std::move(service), std::move(root));
  };
  factory.gameFriends = [](const std::shared_ptr<LumoGame>& game, std::shared_ptr<FriendScreenService> service,
                           std::weak_ptr<ui::ViewController> root) -> std::shared_ptr<FriendBaseTableController> {
    return GameFriendsTableController::create(game, std::move(service), std::move(root));
  };
}

std::shared_ptr<UserProfileTableController> UserProfileTableController::create(
    const std::shared_ptr<LumoUser>& user, std::shared_ptr<FriendScreenService> service,
    std::weak_ptr<ui::ViewController> root) {
  return std::make_shared<UserProfileTableController>(user, std::move(service), std::move(root));
}

UserProfileTableController::UserProfileTableController(const std::shared_ptr<LumoUser>& user,
                                                       std::shared_ptr<FriendScreenService> service,
                                                       std::weak_ptr<ui::ViewController> root)
    : FriendBaseTableController(std::move(service), std::move(root), ui::TableViewStyle::Plain) {
  if (user) {
    // the page shows the registry's record, so every screen sees the same relationship; a user
    // the registry does not know yet is registered, so the page never runs without one
    auto users = LumoUsers::sharedUsers();
    user_ = users ? users->find(*user) : nullptr;
    if (!user_ && users) user_ = users->add(user);
    // Falls back to the passed record when there is no registry or adding fails; a null user
    // leaves user_ null, which every accessor below checks.
    if (!user_) user_ = user;
  }
}

UserProfileTableController::~UserProfileTableController() { cancelLoadImageForAllCells(); }

void UserProfileTableController::initUI() {
  // The title is empty when there is no user or no user name.
  setTitle(user_ ? user_->username().value_or("") : "");
  refreshRightBarButtonItems(relationship());
  applyTableLook();
}

void UserProfileTableController::viewDidLoad() {
  FriendBaseTableController::viewDidLoad();
  initUI();
  // Requested only on the first load, so a view loaded again after an unload does not send a
  // second request.
  if (!isNotFirstLoad_) {
    isNotFirstLoad_ = true;
    requestUserProfile();
  }
}

void UserProfileTableController::viewDidUnload() {
  FriendBaseTableController::viewDidUnload();
  setTitle("");
}

// Both accessors return 0 when there is no user.
int32_t UserProfileTableController::relationship() const { return user_ ? user_->relationship() : 0; }
int64_t UserProfileTableController::userIdValue() const { return user_ ? user_->uniqueIdValue() : 0; }

std::optional<ProfileUserInteraction> UserProfileTableController::record() const {
  auto main = lumoMain() ? lumoMain()->mainModule().lock() : nullptr;
  // Without bytes there is no record, and actionLayout then returns an empty layout.
  const std::vector<uint8_t>* bytes = main ? main->getUserInteraction(0) : nullptr;
  if (!bytes) return std::nullopt;
  ProfileUserInteraction r{};
  // a shorter record leaves the missing slots empty
  std::memcpy(&r, bytes->data(), std::min(bytes->size(), sizeof(r)));
  return r;
}

float UserProfileTableController::getUserProfileButtonWidth(int inLine) {
  static const float kWidths[] = {0, 113, 113, 88, 62};
  // Folds any int, negatives included, into 0..4: -1 gives ((-1 % 5) + 5) % 5 = 4. The index is
  // the number of buttons on the line, so one button is 113 wide and four are 62 wide each.
  return kWidths[((inLine % 5) + 5) % 5];
}

float UserProfileTableController::getUserProfileButtonLeft_index(int inLine, int column) {
  // Left edges by the number of buttons on the line: one at 103; two at 40 and 167; three at 14,
  // 116 and 218; four at 15, 91, 167 and 243.
  switch (((inLine % 5) + 5) % 5) {
    case 1: return 103;
    case 2: return 40 + 127.0f * float(column);
    case 3: return 14 + 102.0f * float(column);
    case 4: return 15 + 76.0f * float(column);
    default: return 0;
  }
}

ProfileActionLayout UserProfileTableController::actionLayout(const ProfileUserInteraction* record, int64_t uniqueId,
                                                             int32_t relationship) {
  ProfileActionLayout layout;
  if (!record) return layout;
  // A missing count callback gives 0 buttons; a missing per-row callback puts all buttons on one
  // line before the cap.
  const int count = record->getButtonCount ? record->getButtonCount() : 0;
  int perRow = record->getButtonCountPerRow ? record->getButtonCountPerRow(count) : count;
  // Capped at 4. A value of -1 means as many as fit, up to 4; any other value below 1 returns the
  // empty layout.
  if (perRow > 4) perRow = 4;
  if (perRow == -1) perRow = std::min(count, 4);
  if (count < 1 || perRow < 1) return layout;
  // Ceiling division: 6 buttons at 4 per line give 2 lines and a height of 35 × 2 + 7 = 77.
  const int lines = (count + perRow - 1) / perRow;
  layout.height = 35.0f * float(lines) + 7;
  int line = -1, inLine = 0;
  for (int i = 0; i < count; ++i) {
    const int column = i % perRow;
    if (column == 0) {
      ++line;
      inLine = std::min(count - perRow * line, perRow);
    }
    char buffer[kTitleBufferSize] = {};
    if (record->getButtonTitle) record->getButtonTitle(i, uniqueId, relationship, buffer, int32_t(sizeof(buffer)));
    buffer[sizeof(buffer) - 1] = '\0';  // a title that fills the buffer is cut, never read past it
    ProfileActionButton button;
    button.title = buffer;
    // Enabled when there is no callback; otherwise only a positive answer enables the button.
    button.enabled = !record->isButtonEnabled || record->isButtonEnabled(i, uniqueId, relationship) > 0;
    button.frame = ui::Rect(getUserProfileButtonLeft_index(inLine, column), 35.0f * float(line) + 7,
                            getUserProfileButtonWidth(inLine), 28);
    // The tag is the button's index, and onUserProfile passes it back to the record.
    button.tag = i;
    layout.buttons.push_back(std::move(button));
  }
  return layout;
}

int UserProfileTableController::tableView_numberOfRowsInSection(ui::TableView&, int section) {
  switch (section) {
    case 0: return 2;
    case 1:
      // Loaded entries plus a "more" row, unless every entry is loaded. For example, 3 of 10 gives
      // 4 rows and 3 of 3 gives 3 rows; with none loaded and a total of 0 there is 1 row, which
      // shows the message.
      return allGamesCount_ != 0 && int(games_.size()) == allGamesCount_ ? allGamesCount_ : int(games_.size()) + 1;
    case 2:
      return allFriendsCount_ != 0 && int(friends_.size()) == allFriendsCount_ ? allFriendsCount_
                                                                               : int(friends_.size()) + 1;
    default: return 0;
  }
}

std::optional<float> UserProfileTableController::tableView_heightForRowAtIndexPath(ui::TableView&,
                                                                                   const ui::IndexPath& path) {
  if (path.section == 0 && path.row == 0) return 75;
  if (path.section == 0 && path.row == 1) {
    auto r = record();
    // Uses the same layout the action cell builds, so the row height matches its buttons.
    return actionLayout(r ? &*r : nullptr, userIdValue(), relationship()).height;
  }
  return 43;
}

std::shared_ptr<ui::View> UserProfileTableController::tableView_viewForHeaderInSection(ui::TableView&, int section) {
  // Section 0 has an empty header view.
  if (section == 0) return ui::View::create();
  const std::string title = section == 1 ? text("Recently Played")
                                         : formatted(text("%@'s Friends"), user_ ? user_->username().value_or("") : "");
  return sectionHeader(title, kTableGrey);
}

std::shared_ptr<ui::TableViewCell> UserProfileTableController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                             const ui::IndexPath& path) {
  std::shared_ptr<ui::TableViewCell> cell;
  // The placeholder is loaded only when a row has no picture of its own.
  auto defaultImage = [] { return LumoImage::imageNamed(std::string("friend_searchLumoIcon.png")); };
  std::weak_ptr<FriendCellDelegate> self = std::dynamic_pointer_cast<FriendCellDelegate>(shared_from_this());
  auto module = lumoMain() ? lumoMain()->mainModule() : std::weak_ptr<LumoMainModule>();
  if (path.section == 0 && path.row == 0) {
    auto avatar = user_ ? avatarOf(*user_) : nullptr;
    // Index -1 marks the profile row; didFinishLoadingImage uses it to store the avatar on user_.
    auto row = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(table.dequeueReusableCellWithIdentifier(kCellIdProfile));
    if (row) {
      // With no avatar, the reused row's previous download is cancelled before the new one starts
      // below.
      if (!avatar) row->cancelLoadImage();
      row->ReinitWithLumoMain_image_cellType_cellIdx_isAlreadyLumoUser_data(module, avatar ? avatar : defaultImage(),
                                                                            kCellIdProfile, -1, true, user_);
    } else {
      row = LumoFriendMultiPurposeCell::create(module, avatar ? avatar : defaultImage(), self, kCellIdProfile, -1, true, user_);
      row->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    if (!avatar && user_) row->loadImage(avatarUrlOf(*user_));
    cell = row;
  } else if (path.section == 0) {
    // The buttons are built only when the cell is first created; a dequeued cell is returned as it
    // is.
    cell = table.dequeueReusableCellWithIdentifier("Cell_ID_Action");
    if (!cell) {
      cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
      cell->setFrame(ui::Rect(0, 0, 320, 43));
      cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
      auto r = record();
      // The buttons keep the controller only as a weak target.
      std::weak_ptr<void> target = std::static_pointer_cast<UserProfileTableController>(shared_from_this());
      for (const auto& b : actionLayout(r ? &*r : nullptr, userIdValue(), relationship()).buttons) {
        auto button = utilities::ImageButton::create(
            b.title, std::nullopt, target, utilities::selectorOf(&UserProfileTableController::onUserProfile), b.frame,
            ui::Size(4, 4), ui::Font{"HelveticaNeue-Bold", 10}, 0xFFFFFFFFu, std::string("lumo_gray_button.png"),
            std::nullopt, std::nullopt, b.enabled);
        button->setTag(b.tag);
        cell->contentView()->addSubview(button);
      }
    }
  } else {
    const bool gamesSection = path.section == 1;
    const size_t loaded = gamesSection ? games_.size() : friends_.size();
    const int total = gamesSection ? allGamesCount_ : allFriendsCount_;
    // With nothing loaded the section shows its message row, whatever the total.
    if (loaded == 0) {
      cell = messageRow(gamesSection ? text("No games played at the moment.")
                                     : text("Either no friends are added to the list or he/she did not make their list public."),
                        gamesSection ? 1 : 2);
    } else if (int(loaded) != total && size_t(path.row) == loaded) {
      cell = table.dequeueReusableCellWithIdentifier("Cell_ID_More");
      if (!cell) cell = moreRow();
    } else if (size_t(path.row) < loaded) {
      const char* type = gamesSection ? kCellIdGame : kCellIdFriend;
      FriendCellData data;
      std::shared_ptr<ui::Image> image;
      std::optional<std::string> url;
      if (gamesSection) {
        const auto& g = games_[size_t(path.row)];
        data = g, image = g->iconImage(), url = g->iconImageUrl();
      } else {
        const auto& u = friends_[size_t(path.row)];
        data = u, image = avatarOf(*u), url = avatarUrlOf(*u);
      }
      auto row = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(table.dequeueReusableCellWithIdentifier(type));
      if (row) {
        bool hadImage = false;
        // The reused row's previous item counts as having had a picture when its game icon or its
        // user's avatar exists; otherwise its download may still be running and is cancelled.
        if (auto* g = std::get_if<std::shared_ptr<LumoGame>>(&row->cellData()); g && *g) hadImage = (*g)->iconImage() != nullptr;
        if (auto u = row->user()) hadImage = avatarOf(*u) != nullptr;
        if (!hadImage) row->cancelLoadImage();
        row->ReinitWithLumoMain_image_cellType_cellIdx_isAlreadyLumoUser_data(module, image ? image : defaultImage(), type,
                                                                              path.row, true, data);
      } else {
        row = LumoFriendMultiPurposeCell::create(module, image ? image : defaultImage(), self, type, path.row, true, data);
        row->setSelectedBackgroundView(blackBackground());
      }
      // Starts the download when the item has no image yet.
      if (!image) row->loadImage(url);
      cell = row;
    }
  }
  // Any path the branches above do not cover gets a blank cell.
  if (!cell) cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
  cell->setBackgroundView(darkBackground());
  return cell;
}

void UserProfileTableController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRowAtIndexPath_animated(path, true);
  const std::string name = user_ ? user_->username().value_or("") : "";
  const std::string uid = user_ && user_->uniqueId() ? *user_->uniqueId() : "";
  if (path.section == 1 && !games_.empty()) {
    // The row after the loaded games is "more": it opens the full game list with the loaded games
    // and the total.
    if (size_t(path.row) == games_.size()) {
      auto root = rootController();
      if (root && root->navigationController())
        root->navigationController()->pushViewController_animated(
            MoreGamesTableController::create(formatted(text("%@'s Games"), name), uid, games_, unsigned(allGamesCount_),
                                             lumoMain(), root),
            true);
    } else if (size_t(path.row) < games_.size()) {
      LoadGameFriendsTableController(games_[size_t(path.row)]);
    }
  } else if (path.section == 2 && !friends_.empty()) {
    // The "more" row opens the user's friend list of type "all"; any other row opens that friend's
    // profile.
    if (size_t(path.row) == friends_.size())
      LoadMoreFriendsTableController_opponentuid_friendtype(formatted(text("%@'s Friends"), name), uid, "all");
    else if (size_t(path.row) < friends_.size())
      LoadProfileTableController(friends_[size_t(path.row)]);
  }
}

void UserProfileTableController::takeMyFirstFriends() {
  auto me = LumoUserMe::me();
  friends_.clear();
  // The total is the player's friend count, while at most the first three friends are listed.
  allFriendsCount_ = me ? int(me->numberOfFriends()) : 0;
  for (uint32_t i = 0; me && i < 3 && i < me->numberOfFriends(); ++i)
    if (auto f = me->friendAtIndex(i)) friends_.push_back(f);
}

void UserProfileTableController::requestUserProfile() {
  // The player's own page is recognised by comparing ids; its lists come from the local records,
  // the first three games and friends each.
  if (user_ && user_->uniqueId() && *user_->uniqueId() == myUniqueId()) {
    // my own page: my records, no request
    auto me = LumoUserMe::me();
    games_.clear();
    allGamesCount_ = int(me->numberOfGames());
    for (uint32_t i = 0; i < 3 && i < me->numberOfGames(); ++i)
      if (auto g = me->gameAtIndex(i)) games_.push_back(g);
    takeMyFirstFriends();
    if (isViewLoaded()) tableView()->reloadData();
    return;
  }
  showProgress();
  // With no service, or a nonzero return from the request, the handler runs at once with a null
  // reply, which hides the progress and reloads the table with the data unchanged.
  if (!lumoMain() ||
      lumoMain()->requestUserProfile(handlerFor(&UserProfileTableController::ReceiveResultOfUserProfileInfo),
                                     user_ ? user_->uniqueId() : std::nullopt, 3, 3) != 0)
    ReceiveResultOfUserProfileInfo(nullptr);
}

void UserProfileTableController::ReceiveResultOfUserProfileInfo(const std::shared_ptr<LumoResponse>& reply) {
  hideProgress();
  auto profile = std::dynamic_pointer_cast<LumoMainResponseUserProfile>(reply);
  if (profile && profile->isSucceeded()) {
    // The reply's user replaces user_ only when present. A failed or missing reply keeps all data,
    // but the table is still reloaded.
    if (profile->user()) user_ = profile->user();
    games_ = profile->games() ? *profile->games() : std::vector<std::shared_ptr<LumoGame>>{};
    friends_ = profile->friends() ? *profile->friends() : std::vector<std::shared_ptr<LumoUser>>{};
    allGamesCount_ = profile->all_games_count();
    allFriendsCount_ = profile->all_friends_count();
    refreshRightBarButtonItems(relationship());
  }
  if (isViewLoaded()) tableView()->reloadData();
}

void UserProfileTableController::refreshRightBarButtonItems(int32_t rel) {
  // Any other relationship leaves the title-bar button as it was.
  if (rel != kRelationshipNone && rel != kRelationshipRequest && rel != kRelationshipRequested && rel != kRelationshipFriends)
    return;
  const bool remove = rel == kRelationshipFriends;
  auto container = ui::View::create(ui::Rect(0, 0, 32, 30));
  auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
  button->setFrame(ui::Rect(0, 0, 32, 30));
  button->setBackgroundImage_forState(
      LumoImage::imageNamed(std::string(remove ? "navigationbar_removefriend_button.png" : "navigationbar_addfriend_button.png")),
      ui::ControlStates::Normal);
  // The action captures the controller weakly and does nothing once it is gone.
  std::weak_ptr<ui::ViewController> self = weak_from_this();
  button->addTarget_action_forControlEvents(
      this,
      [self, remove](ui::Control&) {
        auto s = std::static_pointer_cast<UserProfileTableController>(self.lock());
        if (!s) return;
        if (remove) s->onRemoveFriend();
        else s->onAddFriend();
      },
      ui::ControlEvent::TouchUpInside);
  container->addSubview(button);
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(container));
  // Read by setEditing_animated: 1 shows the remove button, 2 shows the button that fits the
  // relationship.
  friendActionMode_ = remove ? 1 : 2;
}

// Both buttons only toggle editing; friendActionMode_ decides which buttons appear.
void UserProfileTableController::onAddFriend() { setEditing_animated(!isEditing(), false); }
void UserProfileTableController::onRemoveFriend() { setEditing_animated(!isEditing(), false); }

// The animated flag is ignored; the base call always gets false.
void UserProfileTableController::setEditing_animated(bool editing, bool) {
  FriendBaseTableController::setEditing_animated(editing, false);
  if (!editing) {
    // Leaving edit mode hides the profile row's buttons.
    refreshProfileCell(kButtonsNone);
    return;
  }
  // Stays -1 when no set fits, so the profile row keeps its buttons.
  int set = -1;
  if (friendActionMode_ == 1) set = kButtonsRemove;
  else if (friendActionMode_ == 2) {
    switch (relationship()) {
      case kRelationshipNone: set = kButtonsRequest; break;
      case kRelationshipRequest: set = kButtonsCancel; break;
      case kRelationshipRequested: set = kButtonsAcceptDeny; break;
      default: break;
    }
  }
  if (set >= 0) refreshProfileCell(set);
}

void UserProfileTableController::refreshProfileCell(int set) {
  if (!isViewLoaded()) return;
  auto table = tableView();
  // rows due after a reload are made first, so the drain below cannot take the one about to show
  table->layoutIfNeeded();
  // Each pooled profile cell is taken out of the pool and updated; the visible cells are then
  // filtered by cell type.
  while (auto cell = table->dequeueReusableCellWithIdentifier(kCellIdProfile))
    if (auto row = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(cell)) row->ShowButtonTypeWith_animated(set, true);
  for (const auto& cell : table->visibleCells())
    if (auto row = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(cell); row && row->cellType() == kCellIdProfile)
      row->ShowButtonTypeWith_animated(set, true);
}

void UserProfileTableController::sendAction(int32_t action,
                                            void (UserProfileTableController::*result)(const std::shared_ptr<LumoResponse>&)) {
  showProgress();
  // Action numbers come from the callers: 1 accept, 2 deny, 3 cancel, 4 remove. On failure to
  // send, the result handler runs with a null reply.
  if (!lumoMain() || lumoMain()->requestFriendRequestAction(handlerFor(result), user_ ? user_->uniqueId() : std::nullopt,
                                                            action) != 0)
    (this->*result)(nullptr);
}

void UserProfileTableController::goRequest_tableCell(int, LumoFriendMultiPurposeCell&) {
  showProgress();
  if (!lumoMain() ||
      lumoMain()->requestFriendRequest(handlerFor(&UserProfileTableController::ReceiveResultOfRequest_Friendrequest),
                                       user_ ? user_->uniqueId() : std::nullopt, std::string("lumorelationship")) != 0)
    ReceiveResultOfRequest_Friendrequest(nullptr);
}
void UserProfileTableController::goAccept_tableCell(int, LumoFriendMultiPurposeCell&) {
  sendAction(1, &UserProfileTableController::ReceiveResultOfAccept_Friendrequestaction);
}
void UserProfileTableController::goDeny_tableCell(int, LumoFriendMultiPurposeCell&) {
  sendAction(2, &UserProfileTableController::ReceiveResultOfDeny_Friendrequestaction);
}
void UserProfileTableController::goCancel_tableCell(int, LumoFriendMultiPurposeCell&) {
  sendAction(3, &UserProfileTableController::ReceiveResultOfCancel_Friendrequestaction);
}
void UserProfileTableController::goRemove_tableCell(int, LumoFriendMultiPurposeCell&) {
  sendAction(4, &UserProfileTableController::ReceiveResultOfRemoveFriendrequestaction);
}

void UserProfileTableController::ReceiveResultOfRequest_Friendrequest(const std::shared_ptr<LumoResponse>& reply) {
  hideProgress();
  // The row changes to the cancel button only when the reply was processed successfully.
  if (ProcessOfRequest_user(reply, user_)) refreshProfileCell(kButtonsCancel);
}
void UserProfileTableController::ReceiveResultOfAccept_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply) {
  hideProgress();
  if (!ProcessOfAccept_user(reply, user_)) return;
  // After a successful accept, editing ends, the title-bar button becomes remove, and the profile
  // is requested again so the lists are fetched anew.
  setEditing_animated(false, false);
  refreshRightBarButtonItems(kRelationshipFriends);
  requestUserProfile();
}
void UserProfileTableController::ReceiveResultOfDeny_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply) {
  hideProgress();
  if (ProcessOfDeny_user(reply, user_)) refreshProfileCell(kButtonsRequest);
}
void UserProfileTableController::ReceiveResultOfCancel_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply) {
  hideProgress();
  if (ProcessOfCancel_user(reply, user_)) refreshProfileCell(kButtonsRequest);
}
void UserProfileTableController::ReceiveResultOfRemoveFriendrequestaction(const std::shared_ptr<LumoResponse>& reply) {
  hideProgress();
  if (!ProcessOfRemove_user(reply, user_)) return;
  setEditing_animated(false, false);
  refreshRightBarButtonItems(kRelationshipNone);
  requestUserProfile();
}

void UserProfileTableController::onUserProfile(ui::Control& sender) {
  auto r = record();
  // Passes the button's index with the user's id and relationship; nothing happens without a
  // record or a press callback.
  if (r && r->onButtonPressed) r->onButtonPressed(sender.tag(), userIdValue(), relationship());
}

void UserProfileTableController::refineFriendsList() {
  // Only the player's own page rereads its friends; for other users the table is just reloaded.
  if (user_ && user_->uniqueId() && *user_->uniqueId() == myUniqueId()) {
    takeMyFirstFriends();
  }
  if (isViewLoaded()) tableView()->reloadData();
}

void UserProfileTableController::didFinishLoadingImage_tableCell_image(int index, LumoFriendMultiPurposeCell& cell,
                                                                       const std::shared_ptr<ui::Image>& image) {
  // -1 is the profile row, so the image becomes user_'s avatar.
  if (index == -1) {
    if (user_) storeAvatar(*user_, image);
    return;
  }
  if (!isViewLoaded()) return;
  // The section is found from the cell's current position, and cells no longer in the table are
  // ignored. Section 1 stores a game icon; section 2 stores a friend's avatar.
  auto path = tableView()->indexPathForCell(cell);
  if (!path) return;
  if (path->section == 1) {
    if (auto* g = std::get_if<std::shared_ptr<LumoGame>>(&cell.cellData()); g && *g) (*g)->setIconImage(image);
  } else if (path->section == 2) {
    if (auto u = cell.user()) storeAvatar(*u, image);
  }
}

void UserProfileTableController::cancelLoadImageForAllCells() {
  // Covers the three row kinds this page creates: profile, friend and game.
  cancelLoadImageForRows({kCellIdProfile, kCellIdFriend, kCellIdGame});
}

}  // namespace lumo
