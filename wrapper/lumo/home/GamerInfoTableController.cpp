/*
 * Builds the signed-in player's own info page, a plain table with an avatar section (private
 * avatar, public avatar, comment, account-settings button) followed by a recently played games
 * section and a friends section. Rows are read from LumoUserMe::me() each time the table asks.
 * requestAccountInfo sends a request through the main module; storeAccountInfo copies the reply
 * into that user, and applyUpdatedInfo then puts the avatars and comment into content views that
 * are made once and re-added to every rebuilt avatar cell. Avatar and comment changes go through
 * an action sheet or screens from HomeScreenFactory pushed on the navigation controller. Avatar
 * downloads report to the user and to an AvatarListener, which forwards results while the page
 * lives and otherwise unregisters the connection itself.
 */
#include "wrapper/lumo/home/GamerInfoTableController.h"

#include <algorithm>

#include "platform/ui/font.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/friends/LumoMainFriendService.h"
#include "wrapper/lumo/friends/PagedListControllers.h"
#include "wrapper/lumo/home/HomeScreens.h"
#include "wrapper/lumo/home/HomeTexts.h"
#include "wrapper/lumo/home/LumoTextViews.h"
#include "wrapper/lumo/model/LumoAvatarConnection.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

namespace {

const ui::Color kDarkGrey{31, 31, 31, 255};
const ui::Color kGrey06{153, 153, 153, 255};
const ui::Color kBlack{0, 0, 0, 255};

// Makes a new single-colour view on each call, so every cell gets its own background or
// selected-background view.
std::shared_ptr<ui::View> viewWith(ui::Color colour) {
  auto v = ui::View::create();
  v->setBackgroundColor(colour);
  return v;
}

// Sizes the view to the named image; a missing image gives a zero-sized view holding a null
// picture, not a failure.
std::shared_ptr<ui::ImageView> pictureAt(float x, float y, const char* name) {
  auto picture = LumoImage::imageNamed(std::string(name));
  return ui::ImageView::create(ui::Rect(ui::Point(x, y), picture ? picture->size() : ui::Size()), picture);
}

// Placeholder shown in avatar slots and list rows whose picture is not loaded yet.
std::shared_ptr<ui::Image> defaultAvatar() { return LumoImage::imageNamed(std::string("friend_searchLumoIcon.png")); }

// A label as wide as its text and `height` high.
std::shared_ptr<ui::Label> fittedLabel(float x, float y, float height, const std::string& text, float size,
                                       ui::Color colour) {
  // The width is measured with the same font the label is given, so the label is exactly as wide
  // as its text.
  const ui::Font font{"Helvetica", size};
  auto label = ui::Label::create(ui::Rect(x, y, ui::sizeWithFont(text, font).width, height), text);
  label->setFont(font);
  label->setTextColor(colour);
  label->setBackgroundColor(ui::kClearColor);
  return label;
}

// Exact, case-sensitive match of the account reply's gender: "M" gives 1, "F" gives 2, and
// anything else, including an absent value or "m", gives 0.
int genderCode(const std::optional<std::string>& g) {
  if (g == "M") return 1;
  if (g == "F") return 2;
  return 0;
}

// Whole-string comparison, so "AB" gives 4 and is never taken for "A" (1); "B" gives 2, "O" gives
// 3, and an absent or unknown value gives 0.
int bloodCode(const std::optional<std::string>& b) {
  if (b == "A") return 1;
  if (b == "B") return 2;
  if (b == "O") return 3;
  if (b == "AB") return 4;
  return 0;
}

// Hears my own avatar's download for the page, which it does not keep alive.
class AvatarListener : public LumoConnectionDelegate {
 public:
  // Holds the page weakly, so a pending download never keeps the page alive.
  explicit AvatarListener(std::weak_ptr<ui::ViewController> page) : page_(std::move(page)) {}
  // While the page lives, the result goes to the page's own handler. Once it is gone, the listener
  // detaches itself, and when removeDelegate returns 0 it also drops the connection from the
  // connection manager.
  void responseComplete_error(LumoConnection& connection, const std::optional<LumoError>& error) override {
    if (auto page = page_.lock()) {
      static_cast<GamerInfoTableController*>(page.get())->responseComplete_error(connection, error);
    } else if (connection.removeDelegate(this) == 0) {
      if (auto registry = LumoConnections::connectionManager()) registry->remove(&connection);
    }
  }

 private:
  std::weak_ptr<ui::ViewController> page_;
};

}  // namespace

// Leaves `me` untouched and returns false when the reply is null, is not an account-info reply or
// did not succeed; otherwise it copies each field and stores gender and blood type as the codes
// above.
bool storeAccountInfo(const std::shared_ptr<LumoResponse>& reply, LumoUserMe& me) {
  auto info = std::dynamic_pointer_cast<LumoMainResponseAccountInfo>(reply);
  if (!info || !info->isSucceeded()) return false;
  me.setEmail(info->email());
  me.setUsername(info->nickname());
  me.setPhonenumber(info->phonenumber());
  me.setCountry(info->country());
  me.setComment(info->comment());
  me.setAuth(info->auth());
  me.setGender(genderCode(info->gender()));
  me.setBlood(bloodCode(info->bloodtype()));
  me.setCash(info->cash());
  me.setBirthday(info->birthday());
  return true;
}

// The friend service gets a shared pointer to the module recovered through weak_from_this, so it
// is null when `main` is null or no longer owned by a shared pointer.
std::shared_ptr<GamerInfoTableController> GamerInfoTableController::create(LumoMain* main) {
  std::shared_ptr<LumoMain> module;
  if (main) module = std::static_pointer_cast<LumoMain>(main->weak_from_this().lock());
  auto page = std::make_shared<GamerInfoTableController>(main, LumoMainFriendService::create(module));
  // The lists this page opens go on its own navigation stack.
  page->setRootController(page);
  return page;
}

// The module pointer is stored as given and not owned; the base gets an empty second argument and
// the plain table style.
GamerInfoTableController::GamerInfoTableController(LumoMain* main, std::shared_ptr<FriendScreenService> service)
    : FriendBaseTableController(std::move(service), {}, ui::TableViewStyle::Plain), lumoMain_(main) {}

// Clears the title on destruction, as viewDidUnload does.
GamerInfoTableController::~GamerInfoTableController() { uninitUI_GamerInfoTableController(); }

// Empty when nobody is signed in or the user has no username.
std::string GamerInfoTableController::myName() const {
  auto me = LumoUserMe::me();
  return me ? me->username().value_or("") : "";
}

// ---------------------------------------------------------------- the screen

void GamerInfoTableController::viewDidLoad() {
  // The base sets up first, and the table styling is redone on every load. The first-load block
  // runs once per controller, even if the view is unloaded and loaded again: it clears the working
  // flag and fills the avatars and comment from the stored user.
  FriendBaseTableController::viewDidLoad();
  initUI_GamerInfoTableController();
  if (!isNotFirstLoad_) {
    isNotFirstLoad_ = true;
    setWorking(false);
    applyUpdatedInfo();
  }
}

void GamerInfoTableController::viewDidUnload() {
  FriendBaseTableController::viewDidUnload();
  uninitUI_GamerInfoTableController();
}

void GamerInfoTableController::viewWillAppear(bool animated) {
  FriendBaseTableController::viewWillAppear(animated);
  // Reloads on every appearance, so avatar, comment and list rows reflect changes made while other
  // screens were on top.
  tableView()->reloadData();
}

void GamerInfoTableController::initUI_GamerInfoTableController() {
  setTitle(myName());
  auto table = tableView();
  table->setSeparatorColor(ui::Color{62, 62, 62, 255});
  table->setBackgroundColor(kDarkGrey);
  // A 320 x 10 clear footer under the last section.
  auto footer = ui::View::create(ui::Rect(0, 0, 320, 10));
  footer->setBackgroundColor(ui::kClearColor);
  table->setTableFooterView(footer);
}

void GamerInfoTableController::uninitUI_GamerInfoTableController() { setTitle(""); }

ui::ImageView* GamerInfoTableController::getPrivateAvatarContent() {
  // Made on first use and kept. Avatar cells are rebuilt on every request but add this same view,
  // so images set later through updatePrivateAvatar show in whichever cell currently holds it.
  if (!privateAvatarContent_) {
    privateAvatarContent_ = ui::ImageView::create(ui::Rect(5, 4.5f, 50, 50), defaultAvatar());
    privateAvatarContent_->setBackgroundColor(ui::kClearColor);
  }
  return privateAvatarContent_.get();
}

ui::ImageView* GamerInfoTableController::getPublicAvatarContent() {
  if (!publicAvatarContent_) {
    publicAvatarContent_ = ui::ImageView::create(ui::Rect(5, 4.5f, 50, 50), defaultAvatar());
    publicAvatarContent_->setBackgroundColor(ui::kClearColor);
  }
  return publicAvatarContent_.get();
}

LumoCommentTextView* GamerInfoTableController::getCommentContent() {
  if (!commentContent_) {
    // Starts empty; applyUpdatedInfo later sets the user's comment.
    commentContent_ = LumoCommentTextView::create(ui::Rect(0, 0, 320, 61));
    commentContent_->setText(std::string());
  }
  return commentContent_.get();
}

// ---------------------------------------------------------------- the table

int GamerInfoTableController::tableView_numberOfRowsInSection(ui::TableView&, int section) {
  // With kRowsShown as k: 0 items give 1 message row; fewer than k items give one row each; k + 4
  // items give k + 1 rows, the last being the "more" row at index k. The avatar section always has
  // 4 rows.
  auto me = LumoUserMe::me();
  if (section == kAvatars) return 4;
  // Any other section has no rows.
  if (section != kGames && section != kFriends) return 0;
  const size_t n = !me ? 0 : section == kGames ? me->numberOfGames() : me->numberOfFriends();
  return n == 0 ? 1 : int(std::min<size_t>(n, kRowsShown + 1));
}

std::optional<float> GamerInfoTableController::tableView_heightForRowAtIndexPath(ui::TableView&,
                                                                                 const ui::IndexPath& path) {
  // Row 3 (account settings) is 57 high and the other avatar rows 61, matching the frames set when
  // those cells are built; list rows are 43.
  if (path.section == kAvatars) return path.row == 3 ? 57.f : 61.f;
  return 43.f;
}

std::optional<float> GamerInfoTableController::tableView_heightForHeaderInSection(ui::TableView&, int section) {
  // The avatar section has no header; the two list sections get 25-point headers.
  return section == kAvatars ? 0.f : 25.f;
}

std::shared_ptr<ui::View> GamerInfoTableController::tableView_viewForHeaderInSection(ui::TableView&, int section) {
  if (section == kGames) return homeSectionHeader(homeText("Recently Played"));
  // fillName puts my current name into the localized "%@'s Friends" template.
  if (section == kFriends) return homeSectionHeader(fillName(homeText("%@'s Friends"), myName()));
  return nullptr;
}

std::shared_ptr<ui::TableViewCell> GamerInfoTableController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                           const ui::IndexPath& path) {
  std::shared_ptr<ui::TableViewCell> cell = path.section == kAvatars ? cellForAvatarSectionInTableView_atIndexPath(table, path)
                                                                     : cellForListSection(table, path);
  // A builder returns null when a game or friend index no longer resolves; an empty default cell
  // takes its place, so the table always receives a cell.
  if (!cell) cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
  cell->setBackgroundView(viewWith(kDarkGrey));
  return cell;
}

std::shared_ptr<ui::TableViewCell> GamerInfoTableController::cellForAvatarSectionInTableView_atIndexPath(
    ui::TableView&, const ui::IndexPath& path) {
  auto me = LumoUserMe::me();
  // Avatar cells are never dequeued: each request builds a new cell and re-adds the shared content
  // views.
  auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
  cell->setFrame(ui::Rect(0, 0, 320, path.row == 3 ? 57 : 61));
  cell->contentView()->setBackgroundColor(ui::kClearColor);
  auto content = cell->contentView();
  if (path.row == 0 || path.row == 1) {
    const bool isPrivate = path.row == 0;
    if (isPrivate) {
      // Reloading here shows the default avatar when the user has none, unlike
      // updatePrivateAvatar, which ignores a null picture.
      reloadPrivateAvatarContent(me ? me->privAvatar() : nullptr);
      content->addSubview(privateAvatarContent_);
    } else {
      reloadPublicAvatarContent(me ? me->pubAvatar() : nullptr);
      content->addSubview(publicAvatarContent_);
    }
    content->addSubview(fittedLabel(70, 16, 12, homeText(isPrivate ? "Private Avatar" : "Public Avatar"), 12,
                                    ui::Color{255, 255, 255, 255}));
    content->addSubview(fittedLabel(
        70, 33, 10, homeText(isPrivate ? "Seen by you and your friends." : "Seen by you and everyone else."), 10, kGrey06));
    content->addSubview(pictureAt(301, 24, "common_rightArrow.png"));
  } else if (path.row == 2) {
    getCommentContent();
    content->addSubview(commentContent_);
    content->addSubview(pictureAt(301, 24, "common_rightArrow.png"));
  } else {
    // The account-settings row does not highlight and its button sends taps to this page. It
    // returns early, so it gets no black selected background.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    std::shared_ptr<void> self = std::static_pointer_cast<GamerInfoTableController>(shared_from_this());
    content->addSubview(utilities::ImageButton::create(homeText("Account Settings"), std::nullopt, self,
                                            utilities::selectorOf(&GamerInfoTableController::onAccountSettingPressed),
                                            ui::Rect(10, 14, 300, 28), ui::Size(4, 4),
                                            ui::Font{"HelveticaNeue-Bold", 12}, 0xFFFFFFFFu,
                                            std::string("lumo_gray_button.png"), std::nullopt, std::nullopt, true));
    return cell;
  }
  // Avatar and comment rows highlight in black when tapped.
  cell->setSelectedBackgroundView(viewWith(kBlack));
  return cell;
}

std::shared_ptr<ui::TableViewCell> GamerInfoTableController::cellForListSection(ui::TableView& table,
                                                                                const ui::IndexPath& path) {
  auto me = LumoUserMe::me();
  const bool games = path.section == kGames;
  const size_t n = !me ? 0 : games ? me->numberOfGames() : me->numberOfFriends();
  // An empty list shows a single message row; the second argument is 1 for games and 2 for
  // friends.
  if (n == 0)
    return messageRow(homeText(games ? "No games played at the moment." : "No friends are added to the list."),
                      games ? 1 : 2);
  // Row index kRowsShown is the "more" row; a cell dequeued as "Cell_ID_More" is reused, otherwise
  // a new one is built.
  if (path.row == kRowsShown) {
    auto cell = table.dequeueReusableCellWithIdentifier("Cell_ID_More");
    return cell ? cell : moreRow();
  }
  const char* type = games ? kCellIdGame : kCellIdFriend;
  FriendCellData data;
  std::shared_ptr<ui::Image> picture;
  std::optional<std::string> url;
  if (games) {
    // The row index is the item index directly; a missing item returns null and becomes the
    // default cell.
    auto game = me->gameAtIndex(uint32_t(path.row));
    if (!game) return nullptr;
    data = game, picture = game->iconImage(), url = game->iconImageUrl();
  } else {
    auto user = me->friendAtIndex(uint32_t(path.row));
    if (!user) return nullptr;
    data = user, picture = user->privAvatar(), url = user->privAvatarUrl();
  }
  // Without a main module, the rows get an empty weak module.
  auto module = lumoMain() ? lumoMain()->mainModule() : std::weak_ptr<LumoMainModule>();
  auto row = std::dynamic_pointer_cast<LumoFriendMultiPurposeCell>(table.dequeueReusableCellWithIdentifier(type));
  // A reused row's pending image load is cancelled only when its previous content had no picture;
  // a row holding a user is judged by that user's avatar. The row is then refilled with the new
  // item, and its picture or the default avatar.
  if (row) {
    bool hadPicture = false;
    if (auto* g = std::get_if<std::shared_ptr<LumoGame>>(&row->cellData()); g && *g) hadPicture = (*g)->iconImage() != nullptr;
    if (auto u = row->user()) hadPicture = u->privAvatar() != nullptr;
    if (!hadPicture) row->cancelLoadImage();
    row->ReinitWithLumoMain_image_cellType_cellIdx_isAlreadyLumoUser_data(module, picture ? picture : defaultAvatar(),
                                                                          type, path.row, true, data);
  } else {
    // New rows report finished image loads back to this page through a weak delegate.
    std::weak_ptr<FriendCellDelegate> self = std::static_pointer_cast<GamerInfoTableController>(shared_from_this());
    row = LumoFriendMultiPurposeCell::create(module, picture ? picture : defaultAvatar(), self, type, path.row, true, data);
    row->setSelectedBackgroundView(viewWith(kBlack));
  }
  // With no picture yet, a download starts from the item's url.
  // didFinishLoadingImage_tableCell_image stores the result on the model, so the next rebuild uses
  // it without downloading again.
  if (!picture) row->loadImage(url);
  return row;
}

void GamerInfoTableController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // Deselects first, so the highlight clears even when the tap opens nothing.
  table.deselectRowAtIndexPath_animated(path, true);
  auto me = LumoUserMe::me();
  if (path.section == kAvatars) {
    // Avatar rows 0 to 2 open a sheet or the comment editor; row 3 is handled by its own button.
    if (path.row == 0) changePrivateAvatar(nullptr);
    else if (path.row == 1) changePublicAvatar(nullptr);
    else if (path.row == 2) changeComment(nullptr);
    return;
  }
  // List rows need a signed-in user. The count checks keep taps on an empty list's message row
  // from opening anything.
  if (!me) return;
  const std::string uid = me->uniqueId().value_or("");
  if (path.section == kGames && me->numberOfGames() > 0) {
    if (path.row == kRowsShown) {
      // The "more" row opens the full games list sized to numberOfGames, titled with my name, for
      // my id (empty when the user has none).
      pushOnRoot(MoreGamesTableController::create(fillName(homeText("%@'s Games"), myName()), uid, {},
                                                  unsigned(me->numberOfGames()), lumoMain(), weak_from_this()));
    } else if (auto game = me->gameAtIndex(uint32_t(path.row))) {
      // A game row opens the friends for that game; a friend row below opens that friend's
      // profile.
      LoadGameFriendsTableController(game);
    }
  } else if (path.section == kFriends && me->numberOfFriends() > 0) {
    // The "more" friends row asks for friend type "all".
    if (path.row == kRowsShown) LoadMoreFriendsTableController_opponentuid_friendtype(fillName(homeText("%@'s Friends"), myName()), uid, "all");
    else if (auto user = me->friendAtIndex(uint32_t(path.row))) LoadProfileTableController(user);
  }
}

void GamerInfoTableController::didFinishLoadingImage_tableCell_image(int, LumoFriendMultiPurposeCell& cell,
                                                                     const std::shared_ptr<ui::Image>& image) {
  // The games' rows keep the game's icon, the friends' rows the friend's avatar.
  if (cell.cellType() == kCellIdGame) {
    // Caches the downloaded picture on the model object.
    if (auto* g = std::get_if<std::shared_ptr<LumoGame>>(&cell.cellData()); g && *g) (*g)->setIconImage(image);
  } else if (cell.cellType() == kCellIdFriend) {
    if (auto user = cell.user()) user->setPrivAvatar(image);
  }
}


// ---------------------------------------------------------------- account and avatars

void GamerInfoTableController::requestAccountInfo() {
  // Holds the page weakly, so a reply that arrives after the page is gone is dropped.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  if (lumoMain_)
    lumoMain_->requestAccountInfo(
        [weak](const std::shared_ptr<LumoResponse>& reply) {
          if (auto p = weak.lock()) static_cast<GamerInfoTableController*>(p.get())->updatePlayerInfo(reply);
        },
        nullptr);
}

// Changes the title and refreshes only when the reply was stored; a failed or foreign reply
// changes nothing.
void GamerInfoTableController::updatePlayerInfo(const std::shared_ptr<LumoResponse>& reply) {
  auto me = LumoUserMe::me();
  if (!me || !storeAccountInfo(reply, *me)) return;
  setTitle(me->username().value_or(""));
  applyUpdatedInfo();
}

// A null avatar leaves the current image in place.
void GamerInfoTableController::applyUpdatedInfo() {
  auto me = LumoUserMe::me();
  if (!me) return;
  updatePrivateAvatar(me->privAvatar());
  updatePublicAvatar(me->pubAvatar());
  getCommentContent()->setText(me->comment());
}

void GamerInfoTableController::updatePrivateAvatar(const std::shared_ptr<ui::Image>& picture) {
  // Ignores a null picture, so a missing avatar never blanks an image already shown.
  if (picture) getPrivateAvatarContent()->setImage(picture);
}

void GamerInfoTableController::updatePublicAvatar(const std::shared_ptr<ui::Image>& picture) {
  if (picture) getPublicAvatarContent()->setImage(picture);
}

void GamerInfoTableController::reloadPrivateAvatarContent(const std::shared_ptr<ui::Image>& picture) {
  // A null picture falls back to the default avatar.
  getPrivateAvatarContent()->setImage(picture ? picture : defaultAvatar());
}

void GamerInfoTableController::reloadPublicAvatarContent(const std::shared_ptr<ui::Image>& picture) {
  getPublicAvatarContent()->setImage(picture ? picture : defaultAvatar());
}

// Both avatar sheets use this builder. actionSheet_clickedButtonAtIndex tells them apart by the
// localized title, so the two title keys must localize to different texts. Button 0 is firstKey
// and button 1 the image choice. The sheet shows in the main module's view when there is one,
// otherwise in this page's view.
void GamerInfoTableController::showSheet(const std::string& titleKey, const std::string& firstKey) {
  std::weak_ptr<ui::ActionSheetDelegate> self = std::static_pointer_cast<GamerInfoTableController>(shared_from_this());
  sheet_ = ui::ActionSheet::create(homeText(titleKey), self, homeText("Cancel"), "",
                                   {homeText(firstKey), homeText("Choose image or take picture")});
  sheet_->setActionSheetStyle(ui::ActionSheetStyle::BlackTranslucent);
  auto window = lumoMain_ ? lumoMain_->mainView() : nullptr;
  sheet_->showInView(window ? window.get() : view().get());
}

void GamerInfoTableController::changePrivateAvatar(ui::Control*) {
  showSheet("Select Private Avatar Source", "Use Public Avatar");
}

void GamerInfoTableController::changePublicAvatar(ui::Control*) {
  showSheet("Select Public Avatar Source", "Select out of game characters");
}

void GamerInfoTableController::actionSheet_clickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
  // Compares localized titles, the only record of which sheet was shown.
  const bool isPrivate = sheet.title() == homeText("Select Private Avatar Source");
  // Button 0 on the private sheet uses the public avatar as the private one. On the public sheet
  // it pushes the factory's character screen, but only when the factory is set and there is a
  // navigation controller.
  if (buttonIndex == 0) {
    if (isPrivate) {
      onRemovePhoto(nullptr);
    } else if (auto& make = HomeScreenFactory::shared().changePublicAvatar) {
      auto self = std::static_pointer_cast<GamerInfoTableController>(shared_from_this());
      if (auto screen = make(self); screen && navigationController())
        navigationController()->pushViewController_animated(screen, true);
    }
  } else if (buttonIndex == 1) {
    // Button 1 means the same on both sheets; any other index, such as Cancel, does nothing.
    onChooseFromImage(isPrivate);
  }
}

void GamerInfoTableController::onChooseFromImage(bool isPrivate) {
  // Without a photo library or a camera the choice does nothing.
  if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::PhotoLibrary) &&
      !ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera))
    return;
  // An unset factory makes the choice do nothing.
  auto& make = HomeScreenFactory::shared().avatarSources;
  if (!make) return;
  make(std::static_pointer_cast<GamerInfoTableController>(shared_from_this()), isPrivate);
}

void GamerInfoTableController::onRemovePhoto(ui::Control*) {
  auto me = LumoUserMe::me();
  // Ignored while a request is in progress, with no user, or when the public avatar url is absent
  // or empty, since that url becomes the private avatar.
  if (isWorking() || !me || !me->pubAvatarUrl() || me->pubAvatarUrl()->empty()) return;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto handler = [weak](const std::shared_ptr<LumoResponse>& reply) {
    if (auto p = weak.lock()) static_cast<GamerInfoTableController*>(p.get())->resultHandlerForPrivateAvatarInfo(reply);
  };
  // With no module, or a nonzero return meaning the request was not sent, the handler runs at once
  // with a null reply, so the working flag and progress are reset as after a reply.
  if (!lumoMain_ || lumoMain_->modifyPrivateAvatar(handler, false, true, nullptr, me->pubAvatarUrl(), nullptr) != 0) {
    resultHandlerForPrivateAvatarInfo(nullptr);
    return;
  }
  // Set only after a successful send; the working flag blocks repeat taps until the handler clears
  // it.
  setWorking(true);
  showProgress();
}

void GamerInfoTableController::resultHandlerForPrivateAvatarInfo(const std::shared_ptr<LumoResponse>& reply) {
  setWorking(false);
  hideProgress();
  applyModifyPrivateAvatarReply(reply, this);
}

// The public request marks its connection public; the private one below does not.
void GamerInfoTableController::requestPublicAvatarImage(const std::optional<std::string>& url) {
  requestAvatarImage(url, true);
}

void GamerInfoTableController::requestPrivateAvatarImage(const std::optional<std::string>& url) {
  requestAvatarImage(url, false);
}

void GamerInfoTableController::requestAvatarImage(const std::optional<std::string>& url, bool isPublic) {
  auto me = LumoUserMe::me();
  if (!me) return;
  // Each request gets its own connection; the public flag tells responseComplete_error which view
  // to refresh.
  auto connection = LumoAvatarConnection::connectionWithURL_param(url, nullptr);
  connection->setPublic(isPublic);
  // One listener per page, made on the first request and shared by every later connection.
  if (!avatarListener_) avatarListener_ = std::make_shared<AvatarListener>(weak_from_this());
  // The user is a delegate as well, and the response handler reads the new picture from the user,
  // not from the connection.
  connection->addDelegate(me);
  connection->addDelegate(avatarListener_);
  auto registry = LumoConnections::connectionManager();
  // Registered before sending, so the connection stays held while the request is pending.
  if (registry) registry->add(connection);
  // On a failed send both delegates are removed; the registry entry is dropped only when the
  // listener's removal returns 0.
  if (!connection->sendRequest(uint32_t(kAvatarTimeout))) {
    connection->removeDelegate(me.get());
    if (connection->removeDelegate(avatarListener_.get()) == 0 && registry) registry->remove(connection.get());
  }
}

void GamerInfoTableController::responseComplete_error(LumoConnection& connection, const std::optional<LumoError>& error) {
  // Only an avatar connection that finished without error, while a user is signed in, refreshes a
  // view; every connection is then detached below.
  auto* avatar = dynamic_cast<LumoAvatarConnection*>(&connection);
  auto me = LumoUserMe::me();
  if (!error && avatar && me) {
    if (avatar->isPublic()) updatePublicAvatar(me->pubAvatar());
    else updatePrivateAvatar(me->privAvatar());
  }
  // Detaches the shared listener; the connection manager forgets the connection when
  // removeDelegate returns 0.
  if (connection.removeDelegate(avatarListener_.get()) == 0) {
    if (auto registry = LumoConnections::connectionManager()) registry->remove(&connection);
  }
}

void GamerInfoTableController::onAccountSettingPressed(ui::Control&) {
  auto& make = HomeScreenFactory::shared().accountSettings;
  auto nav = navigationController();
  // Needs both the factory and a navigation controller; otherwise the button does nothing.
  if (!make || !nav) return;
  if (auto screen = make(lumoMain_)) nav->pushViewController_animated(screen, true);
}

void GamerInfoTableController::changeComment(ui::Control*) {
  auto& make = HomeScreenFactory::shared().changeComment;
  auto nav = navigationController();
  if (!make || !nav) return;
  // Tab changes are blocked whenever the editor is about to open, even if the factory then returns
  // no screen. The editor gets this page and the comment currently shown.
  if (lumoMain_) lumoMain_->blockTabChange();
  auto self = std::static_pointer_cast<GamerInfoTableController>(shared_from_this());
  if (auto screen = make(self, getCommentContent()->text())) nav->pushViewController_animated(screen, true);
}

}  // namespace lumo
