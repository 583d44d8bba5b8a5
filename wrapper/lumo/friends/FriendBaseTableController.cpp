/*
 * Holds the common base of the Friend tab's table screens and the process-wide factory through
 * which they open one another. Each screen keeps the friend service and a weak link to the tab's
 * root controller. It creates a hidden progress spinner when constructed and removes it when
 * destroyed. Helpers give tables, rows, section headers, More rows and message rows a shared dark
 * look. The Load methods take a maker from the factory and push the screen it makes, doing nothing
 * when the maker is unset. The Process methods pass request results on to the service, and three
 * free functions choose between a user's private and public avatar by relationship.
 */
#include "wrapper/lumo/friends/FriendBaseTableController.h"

#include "platform/ui/navigation_bar.h"
#include "platform/ui/navigation_controller.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoMessage.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/model/LumoUser.h"

namespace lumo {

namespace {
const ui::Color kTableGrey{31, 31, 31, 255};
const ui::Color kSeparatorGrey{62, 62, 62, 255};
const ui::Color kTextGrey{102, 102, 102, 255};
// The More row's arrow carries this tag so that code holding the cell can find that view again.
constexpr int kMoreArrowTag = 1300;
}  // namespace

// A function-local static: it is built on first use, and there is one instance for the process.
// That way every screen sees the makers that registerFindFriendsScreens stores.
FriendScreenFactory& FriendScreenFactory::shared() {
  static FriendScreenFactory factory;
  return factory;
}

FriendBaseTableController::FriendBaseTableController(std::shared_ptr<FriendScreenService> service,
                                                     std::weak_ptr<ui::ViewController> root, ui::TableViewStyle style)
    : ui::TableViewController(style), service_(std::move(service)), root_(std::move(root)) {
  // With no service, there is no main view to build the spinner on.
  auto mainView = service_ ? service_->lumoMainView() : nullptr;
  progressView_ = LumoProgressView::create(ui::Rect(), mainView);
  if (progressView_) {
    // While shown, the spinner takes touches itself instead of passing them to the views beneath
    // it.
    progressView_->setUserInteractionEnabled(true);
    mainView->addSubview(progressView_);
    // Stays hidden until showProgress is called.
    progressView_->setHidden(true);
  }
}

// Hides the spinner only if it is showing, then detaches it from whichever view holds it, so it
// does not outlive this screen there.
FriendBaseTableController::~FriendBaseTableController() {
  if (progressView_) {
    if (progressView_->currentView()) progressView_->hide();
    progressView_->removeFromSuperview();
  }
}

// Falls back to the key itself when there is no manager, so the screen shows raw keys instead of
// empty text.
std::string FriendBaseTableController::text(const std::string& key) {
  auto manager = LumoManager::shared();
  return manager ? manager->stringWithCurrentLanguageForKey(key) : key;
}

// Does nothing without a spinner or a service.
void FriendBaseTableController::showProgress() {
  if (!progressView_ || !service_) return;
  auto mainView = service_->lumoMainView();
  // A screen made while the main window was being built (the Friend tab's overviews) got its
  // spinner on the toolkit's window; it goes onto the main window's view once there is one, so
  // that it shows and blocks there.
  if (mainView && progressView_->superview() != mainView.get()) {
    progressView_->removeFromSuperview();
    // Centres the spinner in the main view. For example, an 80 by 80 spinner in a 320 by 480 view
    // gets origin (120, 200).
    const ui::Size own = progressView_->frame().size, outer = mainView->frame().size;
    progressView_->setFrame(ui::Rect((outer.width - own.width) / 2, (outer.height - own.height) / 2, own.width, own.height));
    mainView->addSubview(progressView_);
  }
  // Called even when the main view is null, in which case the spinner stays on the view it already
  // had.
  progressView_->show(mainView);
}

void FriendBaseTableController::hideProgress() {
  if (progressView_) progressView_->hide();
}

// Does nothing on screens that never called applyTableLookWithErrorBox.
void FriendBaseTableController::setErrorText(const std::string& message) {
  if (errorBox_) errorBox_->setText(message);
}

// For each identifier in rowTypes, keeps taking cells from the reuse pool until none are left. It
// then goes through the visible cells. Every multi-purpose friend cell found is told to stop its
// image load, and other cell types are skipped.
void FriendBaseTableController::cancelLoadImageForRows(const std::vector<std::string>& rowTypes) {
  // An unloaded view has no cells to stop, so it returns at once.
  if (!isViewLoaded()) return;
  auto table = tableView();
  for (const auto& type : rowTypes)
    while (auto cell = table->dequeueReusableCellWithIdentifier(type))
      if (auto row = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(cell)) row->cancelLoadImage();
  for (const auto& cell : table->visibleCells())
    if (auto row = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(cell)) row->cancelLoadImage();
}

// Sets grey separators and background, and closes the list with a fresh 20-point footer in the
// table's grey.
void FriendBaseTableController::applyTableLook() {
  auto table = tableView();
  table->setSeparatorColor(kSeparatorGrey);
  table->setBackgroundColor(kTableGrey);
  auto footer = ui::View::create(ui::Rect(0, 0, 320, 20));
  footer->setBackgroundColor(kTableGrey);
  table->setTableFooterView(footer);
}

// Replaces the footer that applyTableLook just set with a clear one holding the red, centred error
// label. errorBox_ keeps the label for setErrorText.
void FriendBaseTableController::applyTableLookWithErrorBox() {
  applyTableLook();
  auto footer = ui::View::create(ui::Rect(0, 0, 320, 20));
  footer->setBackgroundColor(ui::kClearColor);
  errorBox_ = ui::Label::create(ui::Rect(0, 0, 320, 20), "");
  errorBox_->setFont(ui::Font{"Helvetica", 12});
  errorBox_->setTextColor(ui::Color{255, 0, 0, 255});
  errorBox_->setBackgroundColor(ui::kClearColor);
  errorBox_->setTextAlignment(ui::TextAlignment::Center);
  footer->addSubview(errorBox_);
  tableView()->setTableFooterView(footer);
}

// Builds fresh views for each call, because a background view belongs to a single cell. The
// selected background is black.
void FriendBaseTableController::applyRowLook(ui::TableViewCell& cell) {
  auto background = ui::View::create();
  background->setBackgroundColor(kTableGrey);
  cell.setBackgroundView(background);
  auto selected = ui::View::create();
  selected->setBackgroundColor(ui::Color{0, 0, 0, 255});
  cell.setSelectedBackgroundView(selected);
}

// Lays a gradient picture over the full 25-point bar, a red marker at x 10, and the title starting
// at x 17.
std::shared_ptr<ui::View> FriendBaseTableController::sectionHeader(const std::string& title, ui::Color background) {
  auto header = ui::View::create(ui::Rect(0, 0, 320, 25));
  header->setBackgroundColor(background);
  header->addSubview(ui::ImageView::create(ui::Rect(0, 0, 320, 25), LumoImage::imageNamed(std::string("friend_header_gradation.png"))));
  auto bar = LumoImage::imageNamed(std::string("common_redBar.png"));
  // A missing picture gives a zero-size view instead of a failure.
  const ui::Size barSize = bar ? bar->size() : ui::Size();
  // Centres the marker on whole points. A 15-point-high marker gives y 5, and a 16-point one gives
  // int(4.5), which is 4.
  header->addSubview(ui::ImageView::create(ui::Rect(10, float(int((25 - barSize.height) / 2)), barSize.width, barSize.height), bar));
  auto label = ui::Label::create(ui::Rect(17, 0, 300, 25));
  label->setFont(ui::Font{"Helvetica", 12});
  label->setTextColor(ui::Color{255, 255, 255, 255});
  label->setBackgroundColor(ui::kClearColor);
  label->setText(title);
  header->addSubview(label);
  return header;
}

// The Cell_ID_More identifier lets tables pool this row. Its text is translated when the row is
// built.
std::shared_ptr<ui::TableViewCell> FriendBaseTableController::moreRow() {
  auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "Cell_ID_More");
  auto label = ui::Label::create(ui::Rect(10, 0, 300, 43));
  label->setText(text("More..."));
  label->setFont(ui::Font{"Helvetica", 12});
  label->setTextColor(kTextGrey);
  label->setBackgroundColor(ui::kClearColor);
  cell->contentView()->addSubview(label);
  auto arrowPicture = LumoImage::imageNamed(std::string("common_rightArrow.png"));
  // The arrow sits at x 301, sized to its picture, or zero when the picture is missing.
  auto arrow = ui::ImageView::create(ui::Rect(ui::Point(301, 15), arrowPicture ? arrowPicture->size() : ui::Size()), arrowPicture);
  arrow->setTag(kMoreArrowTag);
  cell->contentView()->addSubview(arrow);
  // Dark like the rows above it, with the black of a touched row.
  applyRowLook(*cell);
  return cell;
}

// Not selectable and with no selected background, so it stays a plain note. lines sets how many
// lines the 43-point label may use.
std::shared_ptr<ui::TableViewCell> FriendBaseTableController::messageRow(const std::string& message, int lines) {
  auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
  cell->setFrame(ui::Rect(0, 0, 320, 43));
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  auto label = ui::Label::create(ui::Rect(10, 0, 300, 43));
  label->setText(message);
  label->setNumberOfLines(lines);
  label->setFont(ui::Font{"Helvetica", 12});
  label->setTextColor(kTextGrey);
  label->setBackgroundColor(ui::kClearColor);
  cell->contentView()->addSubview(label);
  auto background = ui::View::create();
  background->setBackgroundColor(kTableGrey);
  cell->setBackgroundView(background);
  return cell;
}

// Pushes on the root controller's navigation stack, not this screen's own. The back title is still
// set on this screen's item. A null screen, a gone root or a root without a navigation controller
// opens nothing.
void FriendBaseTableController::pushOnRoot(const std::shared_ptr<ui::ViewController>& screen) {
  auto root = rootController();
  if (!screen || !root || !root->navigationController()) return;
  navigationItem()->setBackBarButtonItem(ui::BarButtonItem::create(text("Back"), ui::BarButtonItemStyle::Plain, nullptr));
  root->navigationController()->pushViewController_animated(screen, true);
}

// Unlike the other Load methods, this one pushes on this screen's own navigation controller.
void FriendBaseTableController::LoadInviteTableController(const std::string& email) {
  auto& factory = FriendScreenFactory::shared();
  if (!factory.invite || !navigationController()) return;  // not registered: nothing opens
  auto screen = factory.invite(email, service_, root_);
  if (!screen) return;
  navigationItem()->setBackBarButtonItem(ui::BarButtonItem::create(text("Back"), ui::BarButtonItemStyle::Plain, nullptr));
  navigationController()->pushViewController_animated(screen, true);
}

void FriendBaseTableController::LoadProfileTableController(const std::shared_ptr<LumoUser>& user) {
  auto& factory = FriendScreenFactory::shared();
  // This and the three methods below open nothing when their maker is unset, and pushOnRoot's
  // checks stop a null screen.
  if (factory.profile) pushOnRoot(factory.profile(user, service_, root_));
}

void FriendBaseTableController::LoadMoreFriendsTableController_opponentuid_friendtype(
    const std::optional<std::string>& title, const std::string& opponentuid, const std::string& friendtype) {
  auto& factory = FriendScreenFactory::shared();
  if (factory.moreFriends) pushOnRoot(factory.moreFriends(title, opponentuid, friendtype, service_, root_));
}

void FriendBaseTableController::LoadGameFriendsTableController(const std::shared_ptr<LumoGame>& game) {
  auto& factory = FriendScreenFactory::shared();
  if (factory.gameFriends) pushOnRoot(factory.gameFriends(game, service_, root_));
}

void FriendBaseTableController::LoadGameDescriptionPage(const std::shared_ptr<LumoGame>& game) {
  auto& factory = FriendScreenFactory::shared();
  // The description maker takes only the game, not the service or the root.
  if (factory.gameDescription) pushOnRoot(factory.gameDescription(game));
}

bool FriendBaseTableController::ProcessOfRequest_user(const std::shared_ptr<LumoResponse>& reply,
                                                      const std::shared_ptr<LumoUser>& user) {
  // These forward the reply and user to the service and return its answer. Without a service, they
  // return false.
  return service_ && service_->friendRequestResult_user(reply, user);
}
bool FriendBaseTableController::ProcessOfAccept_user(const std::shared_ptr<LumoResponse>& reply,
                                                     const std::shared_ptr<LumoUser>& user) {
  return service_ && service_->friendRequestActionAcceptResult_user(reply, user);
}
bool FriendBaseTableController::ProcessOfDeny_user(const std::shared_ptr<LumoResponse>& reply,
                                                   const std::shared_ptr<LumoUser>& user) {
  return service_ && service_->friendRequestActionDenyResult_user(reply, user);
}
bool FriendBaseTableController::ProcessOfCancel_user(const std::shared_ptr<LumoResponse>& reply,
                                                     const std::shared_ptr<LumoUser>& user) {
  return service_ && service_->friendRequestActionCancelResult_user(reply, user);
}
bool FriendBaseTableController::ProcessOfRemove_user(const std::shared_ptr<LumoResponse>& reply,
                                                     const std::shared_ptr<LumoUser>& user) {
  return service_ && service_->friendRequestActionRemoveResult_user(reply, user);
}
bool FriendBaseTableController::ProcessOfRegisterAccount(const std::shared_ptr<LumoResponse>& reply) {
  // Looks only at the reply: returns true for a reply that is present and succeeded.
  return reply && reply->isSucceeded();
}

void FriendBaseTableController::deleteRowAtIndexPath(const ui::IndexPath& path) {
  // Removes the single row with a leftward animation.
  tableView()->deleteRowsAtIndexPaths_withRowAnimation({path}, ui::TableViewRowAnimation::Left);
}

// Friends and the user themself get the private avatar, and everyone else the public one. The
// three functions here share this rule, so a change must be made in all of them.
std::shared_ptr<ui::Image> avatarOf(const LumoUser& user) {
  const bool close = user.relationship() == kRelationshipFriends || user.relationship() == kRelationshipMe;
  return close ? user.privAvatar() : user.pubAvatar();
}

// The URL counterpart of avatarOf, using the same relationship rule.
std::optional<std::string> avatarUrlOf(const LumoUser& user) {
  const bool close = user.relationship() == kRelationshipFriends || user.relationship() == kRelationshipMe;
  return close ? user.privAvatarUrl() : user.pubAvatarUrl();
}

// Stores the image in the slot that avatarOf reads for this user, so a later avatarOf call returns
// it.
void storeAvatar(LumoUser& user, const std::shared_ptr<ui::Image>& image) {
  const bool close = user.relationship() == kRelationshipFriends || user.relationship() == kRelationshipMe;
  if (close) user.setPrivAvatar(image);
  else user.setPubAvatar(image);
}

}  // namespace lumo
