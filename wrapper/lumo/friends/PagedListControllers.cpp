/*
 * Runs three paged list screens that share the PagedListController helpers: a user's friends, a
 * user's games, and the friends who play one game. On its first viewDidLoad each screen asks for
 * one page, shows the spinner and sends the request through the service with a handler bound to
 * itself. A nonzero send status calls that handler at once with a null reply. The handler hides
 * the spinner, appends the page, updates the total and reloads. While fewer rows are loaded than
 * the total, a trailing More row asks for the next page at offset = loaded count. Rows report the
 * pictures they download, and each screen stores them on the user or game.
 */
#include "wrapper/lumo/friends/PagedListControllers.h"

#include <algorithm>

#include "platform/ui/navigation_bar.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUserMe.h"

namespace lumo {

namespace {
// Background colour of the More row in the game-friends list, set only when that row is newly
// built.
const ui::Color kTableGrey{31, 31, 31, 255};
// Tag under which a More row's arrow is looked up; a row without such a view is skipped, since
// ShowMoreCellArrow_animated_rightArrow returns on null.
constexpr int kMoreArrowTag = 1300;

// True only for a non-null user that has an avatar. Games and empty data give false. itemRow asks
// this about a reused row's previous data.
bool userHasImage(const FriendCellData& data) {
  auto* u = std::get_if<std::shared_ptr<LumoUser>>(&data);
  return u && *u && avatarOf(**u);
}
// The same test for the private avatar, as used by the game-friends rows.
bool userHasPrivateImage(const FriendCellData& data) {
  auto* u = std::get_if<std::shared_ptr<LumoUser>>(&data);
  return u && *u && (*u)->privAvatar();
}
// The same test for a game's icon.
bool gameHasImage(const FriendCellData& data) {
  auto* g = std::get_if<std::shared_ptr<LumoGame>>(&data);
  return g && *g && (*g)->iconImage();
}
// Empty without a signed-in user or id. isOwnList also requires a non-empty opponent id, so an
// empty id never counts as a match.
std::string myUniqueId() {
  auto me = LumoUserMe::me();
  return me && me->uniqueId() ? *me->uniqueId() : std::string();
}
// Replaces only the first "%@", for example "Friends who play %@" with "Chess" gives "Friends who
// play Chess". A format without "%@" comes back unchanged.
std::string replaceFormat(const std::string& format, const std::string& value) {
  std::string out = format;
  if (auto at = out.find("%@"); at != std::string::npos) out.replace(at, 2, value);
  return out;
}
}  // namespace

// ---------------------------------------------------------------- shared

void PagedListController::commonInitUI(const std::string& title) {
  // Loaded once, so that it survives repeated viewDidLoad calls after the view is unloaded.
  if (!defaultAvatarImage_) defaultAvatarImage_ = LumoImage::imageNamed(std::string("friend_searchLumoIcon.png"));
  setTitle(title);
  applyTableLook();
}

std::shared_ptr<ui::TableViewCell> PagedListController::dequeuedMoreRow(ui::TableView& table) {
  if (auto cell = table.dequeueReusableCellWithIdentifier("Cell_ID_More")) return cell;
  return moreRow();
}

// The row shows the given picture, or the default avatar when there is none. A reused row whose
// previous data had no picture may still be loading one, so that load is cancelled before the row
// is refilled. Reused rows keep their delegate, and only new rows get this screen as the delegate
// and the row look. A download starts only when no picture was given, and every row is built with
// isAlreadyLumoUser set to true.
std::shared_ptr<ui::TableViewCell> PagedListController::itemRow(ui::TableView& table, const char* rowType, int index,
                                                                FriendCellData item,
                                                                const std::shared_ptr<ui::Image>& image,
                                                                const std::optional<std::string>& imageUrl,
                                                                bool (*hasImage)(const FriendCellData&)) {
  auto shown = image ? image : defaultAvatarImage_;
  auto cell = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(table.dequeueReusableCellWithIdentifier(rowType));
  if (cell) {
    if (!hasImage(cell->cellData())) cell->cancelLoadImage();
    cell->ReinitWithLumoMain_image_cellType_cellIdx_isAlreadyLumoUser_data(lumoMain()->mainModule(), shown, rowType,
                                                                           index, true, item);
  } else {
    // Rows hold the screen weakly, so the table's rows never keep the screen alive.
    std::weak_ptr<FriendCellDelegate> self = std::dynamic_pointer_cast<FriendCellDelegate>(shared_from_this());
    cell = LumoFriendMultiPurposeCell::create(lumoMain()->mainModule(), shown, self, rowType, index, true, item);
    applyRowLook(*cell);
  }
  if (!image) cell->loadImage(imageUrl);
  return cell;
}

// Covers every kind of item row this screen makes; each destructor calls it.
void PagedListController::cancelLoadImageForAllCells() { cancelLoadImageForRows(itemRowTypes()); }

// ---------------------------------------------------------------- MoreFriends

std::shared_ptr<MoreFriendsTableController> MoreFriendsTableController::create(
    const std::optional<std::string>& sectionTitle, const std::string& opponentuid, const std::string& friendtype,
    std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root) {
  return std::make_shared<MoreFriendsTableController>(sectionTitle, opponentuid, friendtype, std::move(service),
                                                      std::move(root));
}

MoreFriendsTableController::MoreFriendsTableController(const std::optional<std::string>& sectionTitle,
                                                       const std::string& opponentuid, const std::string& friendtype,
                                                       std::shared_ptr<FriendScreenService> service,
                                                       std::weak_ptr<ui::ViewController> root)
    : PagedListController(std::move(service), std::move(root), ui::TableViewStyle::Plain),
      sectionTitle_(sectionTitle),
      opponentuid_(opponentuid),
      friendtype_(friendtype) {}

MoreFriendsTableController::~MoreFriendsTableController() { cancelLoadImageForAllCells(); }

// Own list only when the opponent id is non-empty and equals the signed-in user's id.
bool MoreFriendsTableController::isOwnList() const { return !opponentuid_.empty() && opponentuid_ == myUniqueId(); }

// Only the own list gets the Edit button, because only its rows can be removed.
void MoreFriendsTableController::initUI() {
  commonInitUI(text("Friends"));
  if (isOwnList()) {
    editButtonItem()->setTitle(text("Edit"));
    navigationItem()->setRightBarButtonItem(editButtonItem());
  }
}

void MoreFriendsTableController::viewDidLoad() {
  PagedListController::viewDidLoad();
  initUI();
  // Asks for the first page only once. A view reloaded after viewDidUnload keeps the friends
  // already fetched.
  if (!isNotFirstLoad_) {
    isNotFirstLoad_ = true;
    requestFriendListWithCount_offset(FriendListPaging::kPage, 0);
  }
}

void MoreFriendsTableController::viewDidUnload() {
  PagedListController::viewDidUnload();
  // initUI restores the title and the button on the next viewDidLoad.
  setTitle("");
  navigationItem()->setRightBarButtonItem(nullptr);
}

// A friendtype other than the two named ones, empty included, lists all friends. With no signed-in
// user the list is empty.
std::vector<std::shared_ptr<LumoUser>> MoreFriendsTableController::ownSource() const {
  auto me = LumoUserMe::me();
  if (!me) return {};
  if (friendtype_ == "game_friends") return me->friendsWithCurrentGame();
  if (friendtype_ == "other_friends") return me->friendsWithOtherGame();
  return me->allFriends();
}

// For the own list, the page is copied from the user's current friends. For example, 25 friends
// with offset 20 and count 10 give end = min(30, 25) = 25, so rows 20–24 are appended. Clearing
// the removed-row count here is what ends a refill after removals, because this page takes the
// places of those rows.
void MoreFriendsTableController::requestFriendListWithCount_offset(int count, int offset) {
  if (isOwnList()) {
    // my own list is at hand: a page is a slice of it, no request
    const auto source = ownSource();
    totalCount_ = unsigned(source.size());
    const int end = std::min<int>(offset + count, int(totalCount_));
    for (int i = std::max(offset, 0); i < end; ++i) friends_.push_back(source[size_t(i)]);
    numOfDeletedCell_ = 0;
    if (isViewLoaded()) tableView()->reloadData();
    return;
  }
  // The spinner is shown before sending, and a failed send is answered at once through the handler
  // with a null reply.
  showProgress();
  if (lumoMain()->requestFriendList(handlerFor(&MoreFriendsTableController::ReceiveResultOfFriendListInfo), opponentuid_,
                                    count, offset, friendtype_) != 0)
    ReceiveResultOfFriendListInfo(nullptr);
}

// The total depends on the list type. For example, 4 game friends and 6 others give 4 for
// "game_friends", 6 for "other_friends" and 10 otherwise. A negative total is clamped to 0. A
// failed or missing reply keeps the loaded rows but still reloads.
void MoreFriendsTableController::ReceiveResultOfFriendListInfo(const std::shared_ptr<LumoResponse>& reply) {
  hideProgress();
  auto list = std::dynamic_pointer_cast<LumoMainResponseFriendList>(reply);
  if (list && list->isSucceeded()) {
    const int games = list->all_game_friends_count(), others = list->all_other_friends_count();
    const int total = friendtype_ == "game_friends" ? games : friendtype_ == "other_friends" ? others : games + others;
    totalCount_ = unsigned(std::max(total, 0));
    if (list->friends())
      for (const auto& f : *list->friends()) friends_.push_back(f);
  }
  if (isViewLoaded()) tableView()->reloadData();
}

int MoreFriendsTableController::tableView_numberOfRowsInSection(ui::TableView&, int) {
  return rowsWithMore(friends_.size(), totalCount_);
}

std::shared_ptr<ui::View> MoreFriendsTableController::tableView_viewForHeaderInSection(ui::TableView&, int) {
  return sectionHeader(sectionTitle_.value_or(""), ui::kClearColor);
}

std::shared_ptr<ui::TableViewCell> MoreFriendsTableController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                             const ui::IndexPath& path) {
  // Whether the pool held a More row is checked before dequeuing. Only a newly built More row,
  // made while editing, gets its arrow hidden; a pooled row keeps the arrow state last set on it.
  if (size_t(path.row) >= friends_.size()) {
    const bool reused = table.reusableCellCount("Cell_ID_More") > 0;
    auto cell = dequeuedMoreRow(table);
    if (!reused && isEditing()) ShowMoreCellArrow_animated_rightArrow(false, false, cell->viewWithTag(kMoreArrowTag));
    return cell;
  }
  const auto& user = friends_[size_t(path.row)];
  // Uses the public avatar. The game-friends screen uses the private one.
  auto cell = itemRow(table, kCellIdFriend, path.row, user, avatarOf(*user), avatarUrlOf(*user), &userHasImage);
  // Rows made while the table is editing hide their arrow at once, without a fade.
  if (isEditing()) std::static_pointer_cast<LumoFriendMultiPurposeCell>(cell)->ShowArrow_animated(false, false);
  return cell;
}

void MoreFriendsTableController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRowAtIndexPath_animated(path, true);
  // Only the row just past the loaded ones, shown while not all rows are loaded, asks for the next
  // page, at offset = loaded count.
  if (friends_.size() != totalCount_ && size_t(path.row) == friends_.size()) {
    requestFriendListWithCount_offset(FriendListPaging::kPage, int(friends_.size()));
    return;
  }
  if (size_t(path.row) < friends_.size()) LoadProfileTableController(friends_[size_t(path.row)]);
}

// Only the own list is editable, and only its friend rows, never the More row.
bool MoreFriendsTableController::tableView_canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  return isOwnList() && size_t(path.row) < friends_.size();
}

// Entering edit mode clears the removed-row count. Leaving it fetches one page holding exactly as
// many rows as were removed, appended at the end.
void MoreFriendsTableController::setEditing_animated(bool editing, bool animated) {
  PagedListController::setEditing_animated(editing, animated);
  if (editing) {
    editButtonItem()->setTitle(text("Done"));
    controlArrowForAllCells(false);
    numOfDeletedCell_ = 0;
  } else {
    editButtonItem()->setTitle(text("Edit"));
    controlArrowForAllCells(true);
    // rows removed while editing are replaced now, in one page
    if (numOfDeletedCell_ != 0) requestFriendListWithCount_offset(numOfDeletedCell_, int(friends_.size()));
  }
}

// The tapped row is kept weakly and its index ignored. Its place is looked up in the table
// instead, because earlier removals can shift the stored index.
void MoreFriendsTableController::goRemove_tableCell(int, LumoFriendMultiPurposeCell& cell) {
  selectedCell_ = std::static_pointer_cast<ui::TableViewCell>(cell.shared_from_this());
  requestRemove();
}

// Does nothing when the row is gone or no longer sits on a friend. Otherwise it sends action code
// 4 for that user.
void MoreFriendsTableController::requestRemove() {
  auto cell = selectedCell_.lock();
  auto path = cell ? tableView()->indexPathForCell(*cell) : std::nullopt;
  if (!path || size_t(path->row) >= friends_.size()) return;
  const auto& user = friends_[size_t(path->row)];
  showProgress();
  if (lumoMain()->requestFriendRequestAction(
          handlerFor(&MoreFriendsTableController::ReceiveResultOfRemoveFriendrequestaction), user->uniqueId(), 4) != 0)
    ReceiveResultOfRemoveFriendrequestaction(nullptr);
}

// The row's place is looked up again after the reply, because rows may have moved while it was
// pending, and the spinner is hidden in every case. On success the friend leaves the model before
// the table row is deleted, so the row count stays in step. The total drops, but never below 0.
// Outside edit mode the removed rows are refilled at once; during editing this waits until editing
// ends. On failure the row is reloaded with a fade, which rebuilds it through
// tableView_cellForRowAtIndexPath.
void MoreFriendsTableController::ReceiveResultOfRemoveFriendrequestaction(const std::shared_ptr<LumoResponse>& reply) {
  auto cell = selectedCell_.lock();
  auto path = cell ? tableView()->indexPathForCell(*cell) : std::nullopt;
  hideProgress();
  if (!path || size_t(path->row) >= friends_.size()) return;
  if (ProcessOfRemove_user(reply, friends_[size_t(path->row)])) {
    ++numOfDeletedCell_;
    friends_.erase(friends_.begin() + path->row);
    if (totalCount_ > 0) --totalCount_;
    deleteRowAtIndexPath(*path);
    if (!isEditing()) requestFriendListWithCount_offset(numOfDeletedCell_, int(friends_.size()));
  } else {
    tableView()->reloadRowsAtIndexPaths_withRowAnimation({*path}, ui::TableViewRowAnimation::Fade);
  }
}

void MoreFriendsTableController::ShowMoreCellArrow_animated_rightArrow(bool show, bool animated, ui::View* arrow) {
  if (!arrow) return;
  const float target = show ? 1 : 0;
  if (animated) {
    arrow->setAlpha(1 - target);
    ui::View::animateWithDuration(0.2, [arrow, target] { arrow->setAlpha(target); });
  } else {
    arrow->setAlpha(target);
  }
}

// Does nothing before the view loads, because there are no rows yet.
void MoreFriendsTableController::controlArrowForAllCells(bool show) {
  if (isViewLoaded()) controlArrowForAllCellsOf(*tableView(), show);
}

// Pooled rows change without animation and visible rows fade. Any visible row that is not a friend
// or game row is treated as a More row and found by its arrow tag.
void MoreFriendsTableController::controlArrowForAllCellsOf(ui::TableView& table, bool show) {
  // pooled rows are taken out for good (as the list's other drains do)
  for (const char* type : {kCellIdFriend, kCellIdGame})
    while (auto cell = table.dequeueReusableCellWithIdentifier(type))
      if (auto row = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(cell)) row->ShowArrow_animated(show, false);
  while (auto cell = table.dequeueReusableCellWithIdentifier("Cell_ID_More"))
    ShowMoreCellArrow_animated_rightArrow(show, false, cell->viewWithTag(kMoreArrowTag));
  for (const auto& cell : table.visibleCells()) {
    if (auto row = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(cell)) row->ShowArrow_animated(show, true);
    else ShowMoreCellArrow_animated_rightArrow(show, true, cell->viewWithTag(kMoreArrowTag));
  }
}

// The own list is rebuilt from the user's current friends but keeps as many rows as were shown.
// For example, 20 shown when 18 friends remain leaves 18 rows and a total of 18. Other lists only
// reload.
void MoreFriendsTableController::refineFriendsList() {
  if (isOwnList()) {
    const auto source = ownSource();
    const size_t shown = friends_.size();
    totalCount_ = unsigned(source.size());
    friends_.assign(source.begin(), source.begin() + long(std::min(shown, source.size())));
    numOfDeletedCell_ = 0;
  }
  if (isViewLoaded()) tableView()->reloadData();
}

// Stores the loaded avatar on the row's user, so rebuilt rows get it without a download.
void MoreFriendsTableController::didFinishLoadingImage_tableCell_image(int, LumoFriendMultiPurposeCell& cell,
                                                                       const std::shared_ptr<ui::Image>& image) {
  if (auto user = cell.user()) storeAvatar(*user, image);
}

// ---------------------------------------------------------------- MoreGames

std::shared_ptr<MoreGamesTableController> MoreGamesTableController::create(
    const std::optional<std::string>& sectionTitle, const std::string& opponentuid,
    const std::vector<std::shared_ptr<LumoGame>>& games, unsigned totalCount, std::shared_ptr<FriendScreenService> service,
    std::weak_ptr<ui::ViewController> root) {
  return std::make_shared<MoreGamesTableController>(sectionTitle, opponentuid, games, totalCount, std::move(service),
                                                    std::move(root));
}

// handed_ records how many games came with the screen; the first request continues after them.
MoreGamesTableController::MoreGamesTableController(const std::optional<std::string>& sectionTitle,
                                                   const std::string& opponentuid,
                                                   const std::vector<std::shared_ptr<LumoGame>>& games,
                                                   unsigned totalCount, std::shared_ptr<FriendScreenService> service,
                                                   std::weak_ptr<ui::ViewController> root)
    : PagedListController(std::move(service), std::move(root), ui::TableViewStyle::Plain),
      sectionTitle_(sectionTitle),
      opponentuid_(opponentuid),
      games_(games),
      totalCount_(totalCount),
      handed_(int(games.size())) {}

MoreGamesTableController::~MoreGamesTableController() { cancelLoadImageForAllCells(); }

bool MoreGamesTableController::isOwnList() const { return !opponentuid_.empty() && opponentuid_ == myUniqueId(); }

void MoreGamesTableController::viewDidLoad() {
  PagedListController::viewDidLoad();
  commonInitUI(text("Games"));
  if (!isNotFirstLoad_) {
    isNotFirstLoad_ = true;
    // A first page of 0 or less sends no request, and the screen keeps only the handed-in games.
    const int first = FriendListPaging::firstGamePage(handed_);
    if (first > 0) requestUserGameListWithCount_offset(first, handed_);
  }
}

void MoreGamesTableController::viewDidUnload() {
  PagedListController::viewDidUnload();
  setTitle("");
}

// Without a signed-in user the total is 0, so end is at most 0 and the loop never dereferences the
// missing user. Null games are skipped, so fewer than count rows may be appended.
void MoreGamesTableController::requestUserGameListWithCount_offset(int count, int offset) {
  if (isOwnList()) {
    auto me = LumoUserMe::me();
    totalCount_ = me ? unsigned(me->numberOfGames()) : 0;
    const int end = std::min<int>(offset + count, int(totalCount_));
    for (int i = std::max(offset, 0); i < end; ++i)
      if (auto g = me->gameAtIndex(uint32_t(i))) games_.push_back(g);
    if (isViewLoaded()) tableView()->reloadData();
    return;
  }
  showProgress();
  if (lumoMain()->requestUserGameList(handlerFor(&MoreGamesTableController::ReceiveResultOfUserGameListInfo),
                                      opponentuid_, count, offset) != 0)
    ReceiveResultOfUserGameListInfo(nullptr);
}

// The total comes from the reply and is clamped to 0 when negative. A failed reply keeps the
// loaded rows but still reloads.
void MoreGamesTableController::ReceiveResultOfUserGameListInfo(const std::shared_ptr<LumoResponse>& reply) {
  hideProgress();
  auto list = std::dynamic_pointer_cast<LumoMainResponseGameList>(reply);
  if (list && list->isSucceeded()) {
    totalCount_ = unsigned(std::max(list->all_games_count(), 0));
    if (list->games())
      for (const auto& g : *list->games()) games_.push_back(g);
  }
  if (isViewLoaded()) tableView()->reloadData();
}

int MoreGamesTableController::tableView_numberOfRowsInSection(ui::TableView&, int) {
  return rowsWithMore(games_.size(), totalCount_);
}

std::shared_ptr<ui::View> MoreGamesTableController::tableView_viewForHeaderInSection(ui::TableView&, int) {
  return sectionHeader(sectionTitle_.value_or(""), ui::kClearColor);
}

std::shared_ptr<ui::TableViewCell> MoreGamesTableController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                           const ui::IndexPath& path) {
  if (size_t(path.row) >= games_.size()) return dequeuedMoreRow(table);
  const auto& game = games_[size_t(path.row)];
  return itemRow(table, kCellIdGame, path.row, game, game->iconImage(), game->iconImageUrl(), &gameHasImage);
}

void MoreGamesTableController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRowAtIndexPath_animated(path, true);
  // Only the row just past the loaded ones, shown while not all rows are loaded, fetches the next
  // page.
  if (games_.size() != totalCount_ && size_t(path.row) == games_.size()) {
    requestUserGameListWithCount_offset(FriendListPaging::kPage, int(games_.size()));
    return;
  }
  if (size_t(path.row) < games_.size()) LoadGameFriendsTableController(games_[size_t(path.row)]);
}

void MoreGamesTableController::didFinishLoadingImage_tableCell_image(int, LumoFriendMultiPurposeCell& cell,
                                                                     const std::shared_ptr<ui::Image>& image) {
  // Stores the icon on the row's game, which later rows then show directly.
  if (auto* g = std::get_if<std::shared_ptr<LumoGame>>(&cell.cellData()); g && *g) (*g)->setIconImage(image);
}

// ---------------------------------------------------------------- GameFriends

std::shared_ptr<GameFriendsTableController> GameFriendsTableController::create(const std::shared_ptr<LumoGame>& game,
                                                                              std::shared_ptr<FriendScreenService> service,
                                                                              std::weak_ptr<ui::ViewController> root) {
  return std::make_shared<GameFriendsTableController>(game, std::move(service), std::move(root));
}

GameFriendsTableController::GameFriendsTableController(const std::shared_ptr<LumoGame>& game,
                                                       std::shared_ptr<FriendScreenService> service,
                                                       std::weak_ptr<ui::ViewController> root)
    : PagedListController(std::move(service), std::move(root), ui::TableViewStyle::Plain), game_(game) {}

GameFriendsTableController::~GameFriendsTableController() { cancelLoadImageForAllCells(); }

void GameFriendsTableController::viewDidLoad() {
  PagedListController::viewDidLoad();
  // The title is the game's name, or empty when there is no game or name.
  commonInitUI(game_ ? game_->gameName().value_or("") : "");
  if (!isNotFirstLoad_) {
    isNotFirstLoad_ = true;
    requestGameFriendListWithCount_offset(3, 0);
  }
}

void GameFriendsTableController::viewDidUnload() {
  PagedListController::viewDidUnload();
  setTitle("");
}

void GameFriendsTableController::requestGameFriendListWithCount_offset(int count, int offset) {
  showProgress();
  // Without a game the request carries no game code.
  const std::optional<std::string> code = game_ ? game_->gameCode() : std::nullopt;
  if (lumoMain()->requestGameFriendList(handlerFor(&GameFriendsTableController::ReceiveResultOfGameFriendList), code,
                                        count, offset) != 0)
    ReceiveResultOfGameFriendList(nullptr);
}

// Unlike the other two screens, a failed or missing reply returns without reloading the table.
void GameFriendsTableController::ReceiveResultOfGameFriendList(const std::shared_ptr<LumoResponse>& reply) {
  hideProgress();
  auto list = std::dynamic_pointer_cast<LumoMainResponseGameFriendList>(reply);
  if (!list || !list->isSucceeded()) return;
  allGameFriendsCount_ = std::max(list->all_friends_count(), 0);
  if (list->friends())
    for (const auto& f : *list->friends()) friends_.push_back(f);
  if (isViewLoaded()) tableView()->reloadData();
}

// Section 0 holds only the game row. In section 1, when all friends are loaded and there is at
// least one, the count is exactly the friends; otherwise one extra row is added. That extra row is
// the More row, or the message row when the list is empty. For example, 3 of 5 loaded gives 4
// rows, 5 of 5 gives 5, and none gives 1.
int GameFriendsTableController::tableView_numberOfRowsInSection(ui::TableView&, int section) {
  if (section == 0) return 1;
  if (!friends_.empty() && int(friends_.size()) == allGameFriendsCount_) return allGameFriendsCount_;
  return int(friends_.size()) + 1;
}

std::shared_ptr<ui::View> GameFriendsTableController::tableView_viewForHeaderInSection(ui::TableView&, int section) {
  // The game section gets a zero-height clear header.
  if (section == 0) {
    auto none = ui::View::create(ui::Rect(0, 0, 320, 0));
    none->setBackgroundColor(ui::kClearColor);
    return none;
  }
  return sectionHeader(replaceFormat(text("Friends who play %@"), game_ ? game_->gameName().value_or("") : ""),
                       ui::kClearColor);
}

std::shared_ptr<ui::TableViewCell> GameFriendsTableController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                             const ui::IndexPath& path) {
  // The game row carries index -1, which didFinishLoadingImage_tableCell_image uses to tell it
  // apart from friend rows.
  if (path.section == 0)
    return itemRow(table, kCellIdGame, -1, game_, game_ ? game_->iconImage() : nullptr,
                   game_ ? game_->iconImageUrl() : std::nullopt, &gameHasImage);
  // Shown whenever no friends are loaded, both before the first reply arrives and after an empty
  // one.
  if (friends_.empty()) return messageRow(text("No friends are added to the list."), 1);
  if (size_t(path.row) >= friends_.size()) {
    const bool reused = table.reusableCellCount("Cell_ID_More") > 0;
    auto cell = dequeuedMoreRow(table);
    // Only a newly built More row gets the grey background; pooled rows already have it.
    if (!reused) {
      auto background = ui::View::create();
      background->setBackgroundColor(kTableGrey);
      cell->setBackgroundView(background);
    }
    return cell;
  }
  const auto& user = friends_[size_t(path.row)];
  // Friends here use the private avatar, and the matching test decides whether a reused row's load
  // is cancelled.
  return itemRow(table, kCellIdFriend, path.row, user, user->privAvatar(), user->privAvatarUrl(), &userHasPrivateImage);
}

void GameFriendsTableController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRowAtIndexPath_animated(path, true);
  // Tapping the game row opens the game's description instead of a profile.
  if (path.section == 0) {
    LoadGameDescriptionPage(game_);
    return;
  }
  // The message row shown for an empty list ignores taps.
  if (friends_.empty()) return;
  if (int(friends_.size()) != allGameFriendsCount_ && size_t(path.row) == friends_.size()) {
    const int n = int(friends_.size());
    // The next page's size comes from the loaded count, at offset = loaded count.
    requestGameFriendListWithCount_offset(FriendListPaging::nextGameFriendsPage(n), n);
    return;
  }
  if (size_t(path.row) < friends_.size()) LoadProfileTableController(friends_[size_t(path.row)]);
}

void GameFriendsTableController::didFinishLoadingImage_tableCell_image(int index, LumoFriendMultiPurposeCell& cell,
                                                                       const std::shared_ptr<ui::Image>& image) {
  // Index -1 is the game row, so its picture is stored as the game's icon. Any other row stores
  // its picture as the user's private avatar.
  if (index == -1) {
    if (auto* g = std::get_if<std::shared_ptr<LumoGame>>(&cell.cellData()); g && *g) (*g)->setIconImage(image);
  } else if (auto user = cell.user()) {
    user->setPrivAvatar(image);
  }
}

}  // namespace lumo
