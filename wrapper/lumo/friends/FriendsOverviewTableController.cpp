/*
 * Shows the logged-in user's friends in two sections, reading each list from LumoUserMe on every
 * table call, with rowsOfSection capping the rows and a "More..." row that opens the paged list.
 * Editing mode hides the cells' arrows and, through setRootControlsEnabled, turns off the root
 * screen's segment switch and Add button. A removal keeps the tapped cell weakly in selectedCell_,
 * sends the request through the main module, and on the reply either deletes the row or reloads
 * the table. Deleted rows are counted per section, so the row counts stay one less each time, and
 * leaving editing clears the counts and reloads.
 */
#include "wrapper/lumo/friends/FriendsOverviewTableController.h"

#include <algorithm>

#include "platform/ui/navigation_bar.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/friends/FriendRootViewController.h"
#include "wrapper/lumo/friends/PagedListControllers.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUserMe.h"

namespace lumo {

namespace {
const ui::Color kTableGrey{31, 31, 31, 255};
constexpr int kMoreArrowTag = 1300;

// True only when the cell's data holds a non-null user whose private avatar is already loaded; any
// other kind of cell data gives false.
bool hasPrivateImage(const FriendCellData& data) {
  auto* u = std::get_if<std::shared_ptr<LumoUser>>(&data);
  return u && *u && (*u)->privAvatar();
}

// Only the first "%@" is replaced; a format without one comes back unchanged.
std::string replaceFormat(const std::string& format, const std::string& value) {
  std::string out = format;
  if (auto at = out.find("%@"); at != std::string::npos) out.replace(at, 2, value);
  return out;
}
}  // namespace

std::shared_ptr<FriendsOverviewTableController> FriendsOverviewTableController::create(
    std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root) {
  return std::make_shared<FriendsOverviewTableController>(std::move(service), std::move(root));
}

FriendsOverviewTableController::FriendsOverviewTableController(std::shared_ptr<FriendScreenService> service,
                                                               std::weak_ptr<ui::ViewController> root)
    : FriendBaseTableController(std::move(service), std::move(root), ui::TableViewStyle::Plain) {}

// Stops pending avatar loads of the friend rows, so no load finishes into a screen that is going
// away.
FriendsOverviewTableController::~FriendsOverviewTableController() { cancelLoadImageForAllCells(); }

int FriendsOverviewTableController::rowsOfSection(int friends, int removed) {
  // Worked examples: 5 friends and no removals give clamp(5,1,4) = 4 rows, three friends and
  // "More...". After one removal it is 4 friends and 1 removed, so clamp(5,1,4) - 1 = 3. With no
  // friends and no removals there is 1 row, the "No friends" message.
  return std::clamp(friends + removed, 1, kShownRows) - removed;
}

// ---------------------------------------------------------------- set-up

void FriendsOverviewTableController::viewDidLoad() {
  FriendBaseTableController::viewDidLoad();
  initUI_FriendsOverviewTableController();
}

void FriendsOverviewTableController::viewDidUnload() {
  FriendBaseTableController::viewDidUnload();
  uninitUI_FriendsOverviewTableController();
}

void FriendsOverviewTableController::initUI_FriendsOverviewTableController() {
  // The fallback avatar is loaded once and kept for every row whose friend has no private picture
  // yet.
  if (!defaultAvatarImage_) defaultAvatarImage_ = LumoImage::imageNamed(std::string("friend_searchLumoIcon.png"));
  editButtonItem()->setTitle(text("Edit"));
  auto root = std::dynamic_pointer_cast<FriendRootViewController>(rootController());
  // The Edit button lives in the root screen's right bar slot, not in this controller's own
  // navigation item.
  if (root) root->setRightBarItem(editButtonItem());
  auto me = LumoUserMe::me();
  // Editing is offered only while someone is logged in; onLogin and onLogout switch it later.
  editButtonItem()->setEnabled(me && me->isLogin());
  applyTableLook();
}

void FriendsOverviewTableController::uninitUI_FriendsOverviewTableController() {
  // Takes the Edit button off the root screen when this view goes away.
  if (auto root = std::dynamic_pointer_cast<FriendRootViewController>(rootController())) root->setRightBarItem(nullptr);
}

void FriendsOverviewTableController::onLogin() {
  editButtonItem()->setEnabled(true);
  // The table is reloaded only if the view exists, so a screen that has not been shown yet is left
  // alone.
  if (isViewLoaded()) tableView()->reloadData();
}

void FriendsOverviewTableController::onLogout() {
  editButtonItem()->setEnabled(false);
  if (isViewLoaded()) tableView()->reloadData();
}

// ---------------------------------------------------------------- the table

std::vector<std::shared_ptr<LumoUser>> FriendsOverviewTableController::friendsOf(int section) {
  auto me = LumoUserMe::me();
  if (!me) return {};
  // Section 0 is the friends playing the current game and section 1 is the others; with nobody
  // logged in both are empty.
  return section == 0 ? me->friendsWithCurrentGame() : me->friendsWithOtherGame();
}

bool FriendsOverviewTableController::isMoreRow(int section, int row) const {
  const int removed = removedFromSection(section);
  const int friends = int(friendsOf(section).size());
  // The "More..." row exists only when friends and removals together reach four, and it moves up
  // one row per removal. With 5 friends and no removals it is row 3; after one removal it is row
  // 2.
  return friends + removed >= kShownRows && row == kShownRows - 1 - removed;
}

int FriendsOverviewTableController::tableView_numberOfRowsInSection(ui::TableView&, int section) {
  return rowsOfSection(int(friendsOf(section).size()), removedFromSection(section));
}

std::string FriendsOverviewTableController::thisGameSectionTitle() {
  std::string name;
  // A game name found once is cached in thisGameName_ and reused for every later header.
  if (thisGameName_) {
    name = *thisGameName_;
  } else {
    auto manager = LumoManager::shared();
    auto games = LumoGames::sharedGames();
    // The current game is looked up in the shared game list by the manager's game code turned into
    // a string.
    auto game = manager && games ? games->findFromCode(std::to_string(manager->gameCode())) : nullptr;
    if (game && game->gameName()) {
      thisGameName_ = game->gameName();
      name = *thisGameName_;
    } else {
      name = text("this game");  // not kept: the game may be registered later
    }
  }
  return replaceFormat(text("Friends who play %@"), name);
}

std::shared_ptr<ui::View> FriendsOverviewTableController::tableView_viewForHeaderInSection(ui::TableView&, int section) {
  return sectionHeader(section == 0 ? thisGameSectionTitle() : text("Other Friends"), ui::kClearColor);
}

std::shared_ptr<ui::TableViewCell> FriendsOverviewTableController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  const auto friends = friendsOf(path.section);
  // An empty section that has had no removals shows a single message row. A section emptied by
  // removals gets no rows at all from rowsOfSection, so it is never asked for one.
  if (friends.empty() && removedFromSection(path.section) == 0)
    return messageRow(text("No friends are added to the list."), 1);
  if (isMoreRow(path.section, path.row)) {
    auto cell = table.dequeueReusableCellWithIdentifier("Cell_ID_More");
    const bool made = !cell;
    // A new "More..." cell made while editing has its arrow hidden at once, because
    // controlArrowForAllCells only reaches cells that already exist.
    if (made) cell = moreRow();
    if (made && isEditing()) ShowMoreCellArrow_animated_rightArrow(false, false, cell->viewWithTag(kMoreArrowTag));
    return cell;
  }
  if (size_t(path.row) >= friends.size()) return messageRow("", 1);  // the list changed under the table
  const auto& user = friends[size_t(path.row)];
  auto picture = user->privAvatar();
  auto shown = picture ? picture : defaultAvatarImage_;
  auto cell = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(table.dequeueReusableCellWithIdentifier(kCellIdFriend));
  if (cell) {
    // A reused cell whose old friend had no loaded picture may still be loading one, so that load
    // is stopped before the cell shows another friend.
    if (!hasPrivateImage(cell->cellData())) cell->cancelLoadImage();
    cell->ReinitWithLumoMain_image_cellType_cellIdx_isAlreadyLumoUser_data(lumoMain()->mainModule(), shown, kCellIdFriend,
                                                                           path.row, true, user);
  } else {
    // A new cell gets this controller weakly as its delegate, so the cell does not keep the
    // controller alive.
    std::weak_ptr<FriendCellDelegate> self = std::dynamic_pointer_cast<FriendCellDelegate>(shared_from_this());
    cell = LumoFriendMultiPurposeCell::create(lumoMain()->mainModule(), shown, self, kCellIdFriend, path.row, true, user);
    auto background = ui::View::create();
    background->setBackgroundColor(kTableGrey);
    cell->setBackgroundView(background);
    auto selected = ui::View::create();
    selected->setBackgroundColor(ui::Color{0, 0, 0, 255});
    cell->setSelectedBackgroundView(selected);
  }
  // While editing, the arrow stays hidden on reused cells as well as new ones.
  if (isEditing()) cell->ShowArrow_animated(false, false);
  // The image is fetched only when no private avatar is cached.
  // didFinishLoadingImage_tableCell_image stores the result on the user, so the next pass uses the
  // cached picture.
  if (!picture) cell->loadImage(user->privAvatarUrl());
  return cell;
}

void FriendsOverviewTableController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRowAtIndexPath_animated(path, true);
  const auto friends = friendsOf(path.section);
  // An empty section's only row is the message row, so a tap on it does nothing.
  if (friends.empty()) return;
  // The root screen's back button is set to "Back" before a pushed screen shows it.
  if (auto root = rootController())
    root->navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::create(text("Back"), ui::BarButtonItemStyle::Plain, nullptr));
  if (isMoreRow(path.section, path.row)) {
    auto me = LumoUserMe::me();
    const std::string uid = me && me->uniqueId() ? *me->uniqueId() : std::string();
    if (path.section == 0)
      LoadMoreFriendsTableController_opponentuid_friendtype(thisGameSectionTitle(), uid, "game_friends");
    else
      LoadMoreFriendsTableController_opponentuid_friendtype(text("Other Friends"), uid, "other_friends");
    return;
  }
  // The row is checked against the list read now, since the list may have shrunk after the table
  // was drawn.
  if (size_t(path.row) < friends.size()) LoadProfileTableController(friends[size_t(path.row)]);
}

bool FriendsOverviewTableController::tableView_canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  if (friendsOf(path.section).empty()) return false;
  // Every friend row can be edited, but the row where "More..." sits, at 3 minus the section's
  // removals, cannot.
  return path.row != kShownRows - 1 - removedFromSection(path.section);
}

void FriendsOverviewTableController::didFinishLoadingImage_tableCell_image(int, LumoFriendMultiPurposeCell& cell,
                                                                           const std::shared_ptr<ui::Image>& image) {
  // The loaded picture is cached on the cell's user for later rows.
  if (auto user = cell.user()) user->setPrivAvatar(image);
}

// ---------------------------------------------------------------- editing and removing

void FriendsOverviewTableController::setRootControlsEnabled(bool enabled) {
  auto root = std::dynamic_pointer_cast<FriendRootViewController>(rootController());
  if (!root) return;
  if (enabled) {
    root->enableSegment();
    root->setLeftBarItem(root->barButtonAdd());
    // When editing ends, the segment switch's selection is set up again after it is re-enabled.
    root->initStateOfSegment();
  } else {
    root->disableSegment();
    root->setLeftBarItem(nullptr);
  }
}

void FriendsOverviewTableController::resetRemovalCounters() {
  // With both counters already zero nothing changes, so the reload is skipped.
  if (numOfDeletedCellinWithThisGameSection_ == 0 && numOfDeletedCellinWithOtherGameSection_ == 0) return;
  numOfDeletedCellinWithThisGameSection_ = 0;
  numOfDeletedCellinWithOtherGameSection_ = 0;
  // The reload lets rowsOfSection count without removals again. For example, 5 friends after one
  // removal show 3 rows while editing and 4 rows after the reset.
  if (isViewLoaded()) tableView()->reloadData();
}

void FriendsOverviewTableController::setEditing_animated(bool editing, bool animated) {
  FriendBaseTableController::setEditing_animated(editing, animated);
  if (editing) {
    editButtonItem()->setTitle(text("Done"));
    controlArrowForAllCells(false);
    setRootControlsEnabled(false);
    // Counters start from zero for each editing session. They are cleared here without a reload
    // because the table has not lost any rows yet.
    numOfDeletedCellinWithThisGameSection_ = 0;
    numOfDeletedCellinWithOtherGameSection_ = 0;
  } else {
    editButtonItem()->setTitle(text("Edit"));
    controlArrowForAllCells(true);
    setRootControlsEnabled(true);
    // Leaving editing reloads only if something was removed, bringing back the full rows and the
    // "More..." row.
    resetRemovalCounters();
  }
}

void FriendsOverviewTableController::goRemove_tableCell(int, LumoFriendMultiPurposeCell& cell) {
  // Only a weak reference is kept; the cell's index path is looked up again when the request is
  // sent and again when the reply comes.
  selectedCell_ = std::static_pointer_cast<ui::TableViewCell>(cell.shared_from_this());
  requestRemove();
}

void FriendsOverviewTableController::requestRemove() {
  auto cell = selectedCell_.lock();
  auto path = cell && isViewLoaded() ? tableView()->indexPathForCell(*cell) : std::nullopt;
  if (!path) return;
  const auto friends = friendsOf(path->section);
  if (size_t(path->row) >= friends.size()) return;
  showProgress();
  // A non-zero return means the request was not sent, so the reply handler runs right away with no
  // reply. It then hides the progress and restores the row.
  if (lumoMain()->requestFriendRequestAction(
          handlerFor(&FriendsOverviewTableController::ReceiveResultOfRemoveFriendrequestaction),
          friends[size_t(path->row)]->uniqueId(), 4) != 0)
    ReceiveResultOfRemoveFriendrequestaction(nullptr);
}

void FriendsOverviewTableController::ReceiveResultOfRemoveFriendrequestaction(const std::shared_ptr<LumoResponse>& reply) {
  // Progress is hidden first, so every exit below, including the early returns, ends it.
  hideProgress();
  auto cell = selectedCell_.lock();
  auto path = cell && isViewLoaded() ? tableView()->indexPathForCell(*cell) : std::nullopt;
  if (!path) return;
  const auto before = friendsOf(path->section);
  if (size_t(path->row) >= before.size()) return;
  auto table = tableView();
  if (!ProcessOfRemove_user(reply, before[size_t(path->row)])) {
    // A failed removal reloads just that row, bringing it back from its delete state.
    table->reloadRowsAtIndexPaths_withRowAnimation({*path}, ui::TableViewRowAnimation::Fade);
    return;
  }
  // The row goes only when the table's counts stay right: this section one row less, the other one
  // as it was. The manager may have refreshed the lists meanwhile, which would fail the table's
  // update check; then the table is read anew instead.
  const int section = path->section, other = 1 - section;
  const bool oneRowLess =
      rowsOfSection(int(friendsOf(section).size()), removedFromSection(section) + 1) ==
          table->numberOfRowsInSection(section) - 1 &&
      rowsOfSection(int(friendsOf(other).size()), removedFromSection(other)) == table->numberOfRowsInSection(other);
  if (oneRowLess) {
    // The counter is raised before the delete, because the table reads the row counts again while
    // it deletes. Example: 5 friends showing 4 rows become 4 friends with 1 removed, giving 3
    // rows, which is exactly one less.
    ++(section == 0 ? numOfDeletedCellinWithThisGameSection_ : numOfDeletedCellinWithOtherGameSection_);
    deleteRowAtIndexPath(*path);
  } else {
    table->reloadData();
  }
  // If editing has already ended, the counters are cleared now and the table reloads, since
  // setEditing_animated has already done its own reset.
  if (!isEditing()) resetRemovalCounters();
}

void FriendsOverviewTableController::ShowMoreCellArrow_animated_rightArrow(bool show, bool animated, ui::View* arrow) {
  // The arrow of the "More..." cell is handled by the paged-list screen's shared helper; the
  // friend rows' arrows are not touched here.
  MoreFriendsTableController::ShowMoreCellArrow_animated_rightArrow(show, animated, arrow);
}

void FriendsOverviewTableController::controlArrowForAllCells(bool show) {
  if (isViewLoaded()) MoreFriendsTableController::controlArrowForAllCellsOf(*tableView(), show);
}

void FriendsOverviewTableController::cancelLoadImageForAllCells() { cancelLoadImageForRows({kCellIdFriend}); }

}  // namespace lumo
