/*
 * Implements what the user-finding screens share: checking typed text, building searched-user rows
 * with their avatar downloads, and answering the rows' friend buttons. A tapped button goes to
 * rowAction, which remembers the row, shows its progress view, picks the matching ReceiveResultOf
 * handler and sends the call. The reply comes back through that handler to rowResult, which
 * applies it to the user at the remembered index and hides that row's progress. Focus on the
 * typing field is requested when the navigation controller is about to show the screen, and is
 * retried once in viewDidAppear if that attempt failed.
 */
#include "wrapper/lumo/friends/UserFinderTableController.h"

#include "platform/foundation/text.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/table_view.h"
#include "wrapper/lumo/account/UIDValidation.h"
#include "wrapper/lumo/core/LumoTextFormat.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUserMe.h"

namespace lumo {

namespace {

// True only when the cell holds a non-null LumoUser that already has an avatar; any other variant
// alternative, or a null user, gives false.
bool userHasAvatar(const FriendCellData& data) {
  auto* user = std::get_if<std::shared_ptr<LumoUser>>(&data);
  return user && *user && avatarOf(**user);
}
}  // namespace

std::optional<std::string> findTextProblem(const std::string& typed, bool emailOnly) {
  using Screen = FriendBaseTableController;
  // The length is counted in UTF-16 units, so "abcd" (4) passes and "abc" (3) is rejected.
  if (foundation::utf16Length(typed) <= 3) return Screen::text("Enter more than 3 characters.");
  auto me = LumoUserMe::me();
  // The comparison is exact, so the own address with different letter case passes this check;
  // fillName puts the typed text into the message.
  if (me && me->email() && *me->email() == typed) return fillName(Screen::text("'%@' is your own account."), typed);
  if (emailOnly) {
    if (!isValidEmailAddress(typed)) return Screen::text("Enter a valid email address.");
  } else if (!isValidUsername(typed) && !isValidEmailAddress(typed)) {
    return Screen::text("Enter a valid account name or email address.");
  }
  return std::nullopt;
}

UserFinderTableController::UserFinderTableController(std::shared_ptr<FriendScreenService> service,
                                                     std::weak_ptr<ui::ViewController> root, std::string sourceTag,
                                                     std::string iconName)
    : FriendBaseTableController(std::move(service), std::move(root), ui::TableViewStyle::Plain),
      sourceTag_(std::move(sourceTag)),
      iconName_(std::move(iconName)) {}

// Stops the pending avatar and contact-photo loads of the pooled and visible rows when the
// controller is destroyed.
UserFinderTableController::~UserFinderTableController() { cancelLoadImageForAllCells(); }

// ---------------------------------------------------------------- look

void UserFinderTableController::initFinderUI(const std::string& title) {
  // The icon is loaded only once and kept, so later calls reuse it both for this title-bar button
  // and as the rows' placeholder.
  if (!defaultAvatarImage_) defaultAvatarImage_ = LumoImage::imageNamed(iconName_);
  setTitle(title);
  // A 33×33 button with no title; no target or action is attached to it here.
  auto icon = ui::Button::create(ui::Rect(0, 0, 33, 33), "");
  icon->setBackgroundImage_forState(defaultAvatarImage_, ui::ControlStates::Normal);
  icon->setAdjustsImageWhenHighlighted(false);
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(icon));
  applyTableLookWithErrorBox();
}

void UserFinderTableController::uninitFinderUI() {
  setTitle("");
  navigationItem()->setRightBarButtonItem(nullptr);
  // After this, setErrorColor does nothing until errorBox_ is set again.
  if (errorBox_) errorBox_->removeFromSuperview();
  errorBox_.reset();
}

void UserFinderTableController::setErrorColor(ui::Color color) {
  if (errorBox_) errorBox_->setTextColor(color);
}

void UserFinderTableController::viewWillAppear(bool animated) {
  FriendBaseTableController::viewWillAppear(animated);
  // The table is reloaded each time the screen is about to show, so rows reflect user records that
  // may have changed while it was hidden.
  reloadTable();
}

void UserFinderTableController::viewDidAppear(bool animated) {
  FriendBaseTableController::viewDidAppear(animated);
  // The flag is cleared first, so the focus is retried only once per failed attempt.
  if (!focusOnAppear_) return;
  focusOnAppear_ = false;
  if (auto* field = typingField()) field->becomeFirstResponder();
}

void UserFinderTableController::navigationController_willShowViewController_animated(ui::NavigationController&,
                                                                                     ui::ViewController&, bool) {
  auto* field = typingField();
  focusOnAppear_ = field && !field->becomeFirstResponder();
}

void UserFinderTableController::reloadTable() {
  // Does nothing before the view is loaded.
  if (isViewLoaded()) tableView()->reloadData();
}

// ---------------------------------------------------------------- rows

std::shared_ptr<LumoFriendMultiPurposeCell> UserFinderTableController::userRow(ui::TableView& table, int index,
                                                                             const std::shared_ptr<LumoUser>& user,
                                                                             bool member) {
  // A member shows avatarOf (the private picture for friends and oneself); a non-member shows its
  // public avatar.
  auto image = member ? avatarOf(*user) : user->pubAvatar();
  auto shown = image ? image : defaultAvatarImage_;
  auto module = lumoMain() ? lumoMain()->mainModule() : std::weak_ptr<LumoMainModule>();
  auto cell = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(table.dequeueReusableCellWithIdentifier(kCellIdSearchedUser));
  if (cell) {
    // the row's former user may still be waiting for its picture (a contact's photo, or an avatar)
    if (!userHasAvatar(cell->cellData())) {
      auto previous = cell->user();
      if (previous && previous->relationship() == kRelationshipUnknown) cell->cancelLoadImageForGoogleContact();
      else cell->cancelLoadImage();
    }
    cell->ReinitWithLumoMain_image_cellType_cellIdx_isAlreadyLumoUser_data(module, shown, kCellIdSearchedUser, index,
                                                                           member, user);
  } else {
    // The delegate is passed as a weak_ptr, so the cell does not own the controller.
    std::weak_ptr<FriendCellDelegate> self = std::dynamic_pointer_cast<FriendCellDelegate>(shared_from_this());
    cell = LumoFriendMultiPurposeCell::create(module, shown, self, kCellIdSearchedUser, index, member, user);
    applyRowLook(*cell);
  }
  // Only service users get a selection highlight.
  cell->setSelectionStyle(member ? ui::TableViewCellSelectionStyle::Blue : ui::TableViewCellSelectionStyle::None);
  // A member without a picture starts its download here; a non-member's picture is left to the
  // screen.
  if (!image && member) cell->loadImage(avatarUrlOf(*user));
  return cell;
}

void UserFinderTableController::didFinishLoadingImage_tableCell_image(int, LumoFriendMultiPurposeCell& cell,
                                                                      const std::shared_ptr<ui::Image>& image) {
  // Stores the image on the cell's current user; the index is not used.
  if (auto user = cell.user()) storeAvatar(*user, image);
}

void UserFinderTableController::cancelLoadImageForAllCells() {
  // Before the view is loaded there is no table and no cells.
  if (!isViewLoaded()) return;
  auto table = tableView();
  auto stop = [](const std::shared_ptr<ui::TableViewCell>& cell) {
    if (auto row = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(cell)) {
      row->cancelLoadImage();
      row->cancelLoadImageForGoogleContact();
    }
  };
  while (auto cell = table->dequeueReusableCellWithIdentifier(kCellIdSearchedUser)) stop(cell);
  for (const auto& cell : table->visibleCells()) stop(cell);
}

// ---------------------------------------------------------------- row buttons

void UserFinderTableController::rememberRow(int index, LumoFriendMultiPurposeCell& cell) {
  selectedCellIdx_ = index;
  // Keeps only a weak reference to the row; shared_from_this requires the cell to be owned by a
  // shared_ptr.
  selectedCell_ = std::static_pointer_cast<LumoFriendMultiPurposeCell>(cell.shared_from_this());
}

void UserFinderTableController::rowAction(RowAction action, int index, LumoFriendMultiPurposeCell& cell) {
  rememberRow(index, cell);
  // The progress view is placed on the main view when a service is present, otherwise with null.
  cell.ShowProgressView(lumoMain() ? lumoMain()->lumoMainView() : nullptr);
  auto user = userAtRow(index);
  using Self = UserFinderTableController;
  // Indexed by the RowAction value, so this order must match the enum: Request, Accept, Deny,
  // Cancel.
  static constexpr void (Self::*results[])(const std::shared_ptr<LumoResponse>&) = {
      &Self::ReceiveResultOfRequest_Friendrequest, &Self::ReceiveResultOfAccept_Friendrequestaction,
      &Self::ReceiveResultOfDeny_Friendrequestaction, &Self::ReceiveResultOfCancel_Friendrequestaction};
  auto handler = handlerFor(results[int(action)]);
  const auto& service = lumoMain();
  // Stays -1 when there is no user or no service. In that case, or when the service call returns
  // nonzero, the handler runs at once with a null reply, so the row's progress is still hidden.
  int32_t sent = -1;
  if (user && service) {
    const auto uid = user->uniqueId();
    if (action == RowAction::Request) sent = service->requestFriendRequest(handler, uid, sourceTag_);
    else sent = service->requestFriendRequestAction(handler, uid, int32_t(action));  // 1 accept, 2 deny, 3 cancel
  }
  if (sent != 0) handler(nullptr);
}

void UserFinderTableController::rowResult(RowAction action, const std::shared_ptr<LumoResponse>& reply) {
  // The user is looked up again at the remembered index when the reply arrives.
  auto user = userAtRow(selectedCellIdx_);
  if (user) {
    switch (action) {
      case RowAction::Request: ProcessOfRequest_user(reply, user); break;
      case RowAction::Accept: ProcessOfAccept_user(reply, user); break;
      case RowAction::Deny: ProcessOfDeny_user(reply, user); break;
      case RowAction::Cancel: ProcessOfCancel_user(reply, user); break;
    }
  }
  // The progress is hidden only if the tapped row still exists; the user passed may be null.
  if (auto row = selectedCell_.lock()) row->HideProgressView(user);
}

void UserFinderTableController::goRequest_tableCell(int index, LumoFriendMultiPurposeCell& cell) {
  rowAction(RowAction::Request, index, cell);
}
void UserFinderTableController::goAccept_tableCell(int index, LumoFriendMultiPurposeCell& cell) {
  rowAction(RowAction::Accept, index, cell);
}
void UserFinderTableController::goDeny_tableCell(int index, LumoFriendMultiPurposeCell& cell) {
  rowAction(RowAction::Deny, index, cell);
}
void UserFinderTableController::goCancel_tableCell(int index, LumoFriendMultiPurposeCell& cell) {
  rowAction(RowAction::Cancel, index, cell);
}
void UserFinderTableController::ReceiveResultOfRequest_Friendrequest(const std::shared_ptr<LumoResponse>& reply) {
  rowResult(RowAction::Request, reply);
}
void UserFinderTableController::ReceiveResultOfAccept_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply) {
  rowResult(RowAction::Accept, reply);
}
void UserFinderTableController::ReceiveResultOfDeny_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply) {
  rowResult(RowAction::Deny, reply);
}
void UserFinderTableController::ReceiveResultOfCancel_Friendrequestaction(const std::shared_ptr<LumoResponse>& reply) {
  rowResult(RowAction::Cancel, reply);
}

}  // namespace lumo
