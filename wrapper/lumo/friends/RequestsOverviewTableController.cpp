/*
 * The friend-requests screen: two sections, headed "Friend Requests" and "My Requests", each read
 * through listOf from friendRequest_ or friendRequested_. requestFriendRequestInfo shows progress
 * and asks lumoMain for both lists; the reply replaces them and reloads the table. Each row action
 * (request, accept, deny, cancel) starts in beginAction, which records the row, cell and section
 * and puts a spinner on the cell, and ends in endAction, which applies one of the base class's
 * Process functions to the user still at that position. When the user is missing or the request
 * cannot be sent, the reply handler runs at once with null, so every action still passes through
 * endAction.
 */
#include "wrapper/lumo/friends/RequestsOverviewTableController.h"

#include <utility>

#include "platform/ui/navigation_bar.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUserMe.h"

namespace lumo {

namespace {
// Background colour of newly created rows; the selected background is black.
const ui::Color kTableGrey{31, 31, 31, 255};

// True only when the data holds a non-null user whose public avatar is already cached; a game, a
// null user or a user without an avatar gives false.
bool hasPublicImage(const FriendCellData& data) {
  auto* u = std::get_if<std::shared_ptr<LumoUser>>(&data);
  return u && *u && (*u)->pubAvatar();
}
}  // namespace

std::shared_ptr<RequestsOverviewTableController> RequestsOverviewTableController::create(
    std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root) {
  return std::make_shared<RequestsOverviewTableController>(std::move(service), std::move(root));
}

RequestsOverviewTableController::RequestsOverviewTableController(std::shared_ptr<FriendScreenService> service,
                                                                 std::weak_ptr<ui::ViewController> root)
    : FriendBaseTableController(std::move(service), std::move(root), ui::TableViewStyle::Plain) {}

// Stops image loads still running on rows of the search-user type before the controller goes.
RequestsOverviewTableController::~RequestsOverviewTableController() { cancelLoadImageForAllCells(); }

void RequestsOverviewTableController::viewDidLoad() {
  FriendBaseTableController::viewDidLoad();
  initUI_RequestsOverviewTableController();
}

void RequestsOverviewTableController::viewDidUnload() {
  FriendBaseTableController::viewDidUnload();
  uninitUI_RequestsOverviewTableController();
}

void RequestsOverviewTableController::initUI_RequestsOverviewTableController() {
  // Loaded only while the pointer is null, so the placeholder survives an unload and reload of the
  // view.
  if (!defaultAvatarImage_) defaultAvatarImage_ = LumoImage::imageNamed(std::string("friend_searchLumoIcon.png"));
  applyTableLook();
}

void RequestsOverviewTableController::onLogout() {
  // Both lists are emptied, so each section falls back to its message row; the table reloads only
  // when the view exists.
  friendRequest_.clear();
  friendRequested_.clear();
  if (isViewLoaded()) tableView()->reloadData();
}

// ---------------------------------------------------------------- fetching

void RequestsOverviewTableController::requestFriendRequestInfo() {
  showProgress();
  // A nonzero return means nothing was sent; the handler then runs with null, hiding the spinner
  // and leaving both lists empty.
  if (lumoMain()->requestFriendRequestList(
          handlerFor(&RequestsOverviewTableController::ReceiveResultOfFriendRequestListInfo)) != 0)
    ReceiveResultOfFriendRequestListInfo(nullptr);
}

void RequestsOverviewTableController::ReceiveResultOfFriendRequestListInfo(const std::shared_ptr<LumoResponse>& reply) {
  hideProgress();
  // Cleared before parsing, so a null reply or one of another type (the cast gives null) or a
  // failed one shows both sections empty.
  friendRequest_.clear();
  friendRequested_.clear();
  auto list = std::dynamic_pointer_cast<LumoMainResponseFriendRequestList>(reply);
  if (list && list->isSucceeded() && list->requests()) {
    // Null entries are skipped, so the row code can dereference every user without a check.
    for (const auto& user : list->requests()->request())
      if (user) friendRequest_.push_back(user);
    for (const auto& user : list->requests()->requested())
      if (user) friendRequested_.push_back(user);
  }
  if (isViewLoaded()) tableView()->reloadData();
}

// ---------------------------------------------------------------- the table

int RequestsOverviewTableController::tableView_numberOfRowsInSection(ui::TableView&, int section) {
  const size_t n = listOf(section).size();
  // An empty section still has one row, for its message: no requests gives 1 row, three requests
  // give 3.
  return n == 0 ? 1 : int(n);
}

std::shared_ptr<ui::View> RequestsOverviewTableController::tableView_viewForHeaderInSection(ui::TableView&, int section) {
  return sectionHeader(text(section == 0 ? "Friend Requests" : "My Requests"), ui::kClearColor);
}

std::shared_ptr<ui::TableViewCell> RequestsOverviewTableController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  const auto& list = listOf(path.section);
  if (list.empty()) {
    if (path.section == 0)
      return messageRow(text("There are no requests for you. Tap on the button on the top of the page to add friends."), 2);
    return messageRow(text("You have no requests."), 1);
  }
  // A row past the end of the list, possible while the table holds stale counts, gets a blank
  // message row.
  if (size_t(path.row) >= list.size()) return messageRow("", 1);
  const auto& user = list[size_t(path.row)];
  auto picture = user->pubAvatar();
  // The user's cached avatar if any, otherwise the default placeholder until a load finishes.
  auto shown = picture ? picture : defaultAvatarImage_;
  auto cell =
      std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(table.dequeueReusableCellWithIdentifier(kCellIdSearchedUser));
  if (cell) {
    // Loads are started only for users without a cached avatar, so only a cell whose previous user
    // had none may still be loading an image for that user; it is cancelled before the cell is
    // rebound.
    if (!hasPublicImage(cell->cellData())) cell->cancelLoadImage();
    cell->ReinitWithLumoMain_image_cellType_cellIdx_isAlreadyLumoUser_data(lumoMain()->mainModule(), shown,
                                                                           kCellIdSearchedUser, path.row, true, user);
  } else {
    // The cell gets this controller as a weak delegate, so it does not keep the controller alive.
    std::weak_ptr<FriendCellDelegate> self = std::dynamic_pointer_cast<FriendCellDelegate>(shared_from_this());
    cell = LumoFriendMultiPurposeCell::create(lumoMain()->mainModule(), shown, self, kCellIdSearchedUser, path.row, true,
                                              user);
    auto background = ui::View::create();
    background->setBackgroundColor(kTableGrey);
    cell->setBackgroundView(background);
    auto selected = ui::View::create();
    selected->setBackgroundColor(ui::Color{0, 0, 0, 255});
    cell->setSelectedBackgroundView(selected);
  }
  // The finished image comes back through didFinishLoadingImage, which caches it on the user so
  // later rows for the same user skip the load.
  if (!picture) cell->loadImage(user->pubAvatarUrl());
  return cell;
}

void RequestsOverviewTableController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRowAtIndexPath_animated(path, true);
  const auto& list = listOf(path.section);
  // Message rows, and rows past the end of the list, do nothing when tapped.
  if (list.empty() || size_t(path.row) >= list.size()) return;
  // The next screen pushed shows a back button titled "Back".
  if (auto root = rootController())
    root->navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::create(text("Back"), ui::BarButtonItemStyle::Plain, nullptr));
  LoadProfileTableController(list[size_t(path.row)]);
}

void RequestsOverviewTableController::didFinishLoadingImage_tableCell_image(int, LumoFriendMultiPurposeCell& cell,
                                                                            const std::shared_ptr<ui::Image>& image) {
  // Caching the image on the user makes hasPublicImage true for that user, so reused cells no
  // longer cancel or restart its load.
  if (auto user = cell.user()) user->setPubAvatar(image);
}

void RequestsOverviewTableController::cancelLoadImageForAllCells() { cancelLoadImageForRows({kCellIdSearchedUser}); }

// ---------------------------------------------------------------- row actions

std::shared_ptr<LumoUser> RequestsOverviewTableController::selectedUser() const {
  // Index and section are those recorded by beginAction; if the lists were refetched and shrank
  // meanwhile, for example from five rows to two while row 3 waits, the result is null.
  const auto& list = listOf(selectedSection_);
  if (selectedCellIdx_ < 0 || size_t(selectedCellIdx_) >= list.size()) return nullptr;
  return list[size_t(selectedCellIdx_)];
}

std::shared_ptr<LumoUser> RequestsOverviewTableController::beginAction(int index, LumoFriendMultiPurposeCell& cell) {
  selectedCellIdx_ = index;
  selectedCell_ = std::static_pointer_cast<LumoFriendMultiPurposeCell>(cell.shared_from_this());
  // When the view is not loaded or the cell is no longer in the table, the section defaults to 0.
  auto path = isViewLoaded() ? tableView()->indexPathForCell(cell) : std::nullopt;
  selectedSection_ = path ? path->section : 0;
  cell.ShowProgressView(lumoMain()->lumoMainView());
  return selectedUser();
}

void RequestsOverviewTableController::endAction(
    const std::shared_ptr<LumoResponse>& reply,
    bool (FriendBaseTableController::*apply)(const std::shared_ptr<LumoResponse>&, const std::shared_ptr<LumoUser>&)) {
  auto user = selectedUser();
  if (user) (this->*apply)(reply, user);
  // Takes the cell and clears the member in one step, so a later reply finds no cell and stops
  // after applying its result.
  auto cell = std::exchange(selectedCell_, nullptr);
  if (!cell) return;
  if (user) {
    // The user is still at the recorded row, so the cell ends its spinner with that user.
    cell->HideProgressView(user);
    return;
  }
  // The lists were fetched again meanwhile: the spinner goes and the rows are read anew.
  if (cell->progressView()) cell->progressView()->hide();
  if (isViewLoaded()) tableView()->reloadData();
}

void RequestsOverviewTableController::goRequest_tableCell(int index, LumoFriendMultiPurposeCell& cell) {
  auto user = beginAction(index, cell);
  // Each of the four actions uses the same pattern, differing only in the request sent and the
  // handler that receives its reply.
  if (!user || lumoMain()->requestFriendRequest(handlerFor(&RequestsOverviewTableController::ReceiveResultOfRequest_Friendrequest),
                                                user->uniqueId(), std::string("lumorelationship")) != 0)
    ReceiveResultOfRequest_Friendrequest(nullptr);
}

void RequestsOverviewTableController::goAccept_tableCell(int index, LumoFriendMultiPurposeCell& cell) {
  auto user = beginAction(index, cell);
  if (!user || lumoMain()->requestFriendRequestAction(
                   handlerFor(&RequestsOverviewTableController::ReceiveResultOfAccept_Friendrequestaction),
                   user->uniqueId(), 1) != 0)
    ReceiveResultOfAccept_Friendrequestaction(nullptr);
}

void RequestsOverviewTableController::goDeny_tableCell(int index, LumoFriendMultiPurposeCell& cell) {
  auto user = beginAction(index, cell);
  if (!user || lumoMain()->requestFriendRequestAction(
                   handlerFor(&RequestsOverviewTableController::ReceiveResultOfDeny_Friendrequestaction),
                   user->uniqueId(), 2) != 0)
    ReceiveResultOfDeny_Friendrequestaction(nullptr);
}

void RequestsOverviewTableController::goCancel_tableCell(int index, LumoFriendMultiPurposeCell& cell) {
  auto user = beginAction(index, cell);
  if (!user || lumoMain()->requestFriendRequestAction(
                   handlerFor(&RequestsOverviewTableController::ReceiveResultOfCancel_Friendrequestaction),
                   user->uniqueId(), 3) != 0)
    ReceiveResultOfCancel_Friendrequestaction(nullptr);
}

void RequestsOverviewTableController::ReceiveResultOfRequest_Friendrequest(const std::shared_ptr<LumoResponse>& reply) {
  endAction(reply, &FriendBaseTableController::ProcessOfRequest_user);
}
void RequestsOverviewTableController::ReceiveResultOfAccept_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply) {
  endAction(reply, &FriendBaseTableController::ProcessOfAccept_user);
}
void RequestsOverviewTableController::ReceiveResultOfDeny_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply) {
  endAction(reply, &FriendBaseTableController::ProcessOfDeny_user);
}
void RequestsOverviewTableController::ReceiveResultOfCancel_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply) {
  endAction(reply, &FriendBaseTableController::ProcessOfCancel_user);
}

}  // namespace lumo
