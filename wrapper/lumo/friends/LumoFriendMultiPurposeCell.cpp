/*
 * A table row shared by the friend screens: its cell type string picks one of four layouts
 * (searched user, game, friend, profile), built once in create and refilled in place by the Reinit
 * method when the row is reused. ShowButtonTypeWith_animated switches which relationship buttons
 * and yellow marks are visible and sets the text widths to match; a counter bumped on each switch
 * lets a late fade-out end tell that it is stale. Avatars come from an address or a contact photo
 * fetch and are decoded in the background; a serial number drops any decode that a newer load has
 * overtaken. Every button only hands the row's index and the row itself to the delegate.
 */
#include "wrapper/lumo/friends/LumoFriendMultiPurposeCell.h"

#include <cstring>

#include "platform/ui/font.h"
#include "wrapper/lumo/core/CountryManager.h"
#include "wrapper/lumo/core/CountryPickers.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoModules.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

namespace {

constexpr double kFade = 0.2;
const ui::Rect kNameRect(57, 0, 200, 29);
const ui::Font kButtonFont{"HelveticaNeue-Bold", 8.91f};
constexpr uint32_t kWhiteWord = 0xFFFFFFFFu;
constexpr uint32_t kBlueWord = 0xFF000000u | (255u << 16) | (155u << 8) | 59u;  // 59, 155, 255
constexpr uint32_t kRedWord = 0xFF000000u | 206u;                             // 206, 0, 0
const ui::Color kYellow{255, 211, 0, 255};                                    // 1.0, 0.827451, 0.0

// False both for no text and for an empty string.
bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

// Changes only the width; the origin and height stay, and a null view is ignored.
void setWidth(ui::View* view, float width) {
  if (!view) return;
  ui::Rect f = view->frame();
  f.size.width = width;
  view->setFrame(f);
}

// Fades a view in: from transparent over 0.2 s when animated, else at once.
void fadeIn(ui::View* view, bool animated) {
  if (!view) return;
  if (animated) {
    view->setAlpha(0);
    ui::View::animateWithDuration(kFade, [view] { view->setAlpha(1); });
  } else {
    view->setAlpha(1);
  }
}

void hide(ui::View* view) {
  if (view) view->setHidden(true);
}

// The frame takes the picture's own size, or zero size when no image by that name is found.
std::shared_ptr<ui::ImageView> imageViewAt(const std::string& name, ui::Point origin) {
  auto picture = LumoImage::imageNamed(name);
  const ui::Size size = picture ? picture->size() : ui::Size();
  auto view = ui::ImageView::create(ui::Rect(origin, size), picture);
  return view;
}

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const ui::Font& font, ui::Color color) {
  auto l = ui::Label::create(frame);
  l->setFont(font);
  l->setTextColor(color);
  l->setBackgroundColor(ui::kClearColor);
  return l;
}

// Value 2 picks the "on" picture and 1 the "off" one; every other value, 0 included, shows the
// unknown mark.
const char* onlineImageName(int32_t online) {
  if (online == 2) return "online_status_on.png";
  if (online == 1) return "online_status_off.png";
  return "online_status_unknown.png";
}

}  // namespace

// Any unknown id becomes Other, for which build and Reinit add or fill nothing beyond the avatar
// and the two text lines.
LumoFriendMultiPurposeCell::Kind LumoFriendMultiPurposeCell::kindOf(const std::string& cellType) {
  if (cellType == kCellIdFriend) return Kind::Friend;
  if (cellType == kCellIdGame) return Kind::Game;
  if (cellType == kCellIdSearchedUser) return Kind::SearchedUser;
  if (cellType == kCellIdProfile) return Kind::Profile;
  return Kind::Other;
}

// The cell type doubles as the toolkit's reuse identifier.
LumoFriendMultiPurposeCell::LumoFriendMultiPurposeCell(const std::string& cellType)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, cellType), cellType_(cellType), kind_(kindOf(cellType)) {}

// Stops any address download or contact photo fetch still running for this row.
LumoFriendMultiPurposeCell::~LumoFriendMultiPurposeCell() {
  if (imageDownloadConnection_) imageDownloadConnection_->cancel();
  if (fetcher_) fetcher_->stopFetching();
}

// The fields are set before build because build reads kind_, cellData_ and user(); build must also
// run after make_shared, since makeButton and the loaders call shared_from_this, which needs the
// row already owned by a shared pointer.
std::shared_ptr<LumoFriendMultiPurposeCell> LumoFriendMultiPurposeCell::create(
    std::weak_ptr<LumoMainModule> lumoMain, std::shared_ptr<ui::Image> image, std::weak_ptr<FriendCellDelegate> delegate,
    const std::string& cellType, int cellIdx, bool isAlreadyLumoUser, FriendCellData data) {
  auto cell = std::make_shared<LumoFriendMultiPurposeCell>(cellType);
  cell->lumoMain_ = std::move(lumoMain);
  cell->delegate_ = std::move(delegate);
  cell->cellIdx_ = cellIdx;
  cell->cellData_ = std::move(data);
  cell->image_ = ui::ImageView::create(ui::Rect(10, 3, 36, 36), std::move(image));
  cell->contentView()->addSubview(cell->image_);
  cell->name_ = label(kNameRect, ui::Font{"Helvetica", 14}, ui::Color{255, 255, 255, 255});
  cell->contentView()->addSubview(cell->name_);
  cell->desc_ = label(ui::Rect(56, 18, 200, 25), ui::Font{"Helvetica", 10}, ui::Color{153, 153, 153, 255});
  cell->contentView()->addSubview(cell->desc_);
  cell->build(isAlreadyLumoUser);
  return cell;
}

// Null when the row holds something other than a user, such as a game.
std::shared_ptr<LumoUser> LumoFriendMultiPurposeCell::user() const {
  if (auto* u = std::get_if<std::shared_ptr<LumoUser>>(&cellData_)) return *u;
  return nullptr;
}

// The button is added to the row itself rather than to its contentView, and it holds its target
// only weakly.
std::shared_ptr<utilities::ImageButton> LumoFriendMultiPurposeCell::makeButton(
    const std::string& title, void (LumoFriendMultiPurposeCell::*action)(ui::Control&), const ui::Rect& frame,
    uint32_t color) {
  // the target must be this row as its own type, so the selector's cast lands on it
  std::weak_ptr<void> target = std::static_pointer_cast<LumoFriendMultiPurposeCell>(shared_from_this());
  auto button = utilities::ImageButton::create(title, std::nullopt, target, utilities::selectorOf(action), frame,
                                               ui::Size(4, 4), kButtonFont, color, std::string("lumo_gray_button.png"),
                                               std::nullopt, std::nullopt, true);
  addSubview(button);
  return button;
}

void LumoFriendMultiPurposeCell::build(bool isAlreadyLumoUser) {
  switch (kind_) {
    case Kind::SearchedUser: buildSearchedUser(isAlreadyLumoUser); break;
    case Kind::Game: buildGame(); break;
    case Kind::Friend: buildFriend(); break;
    case Kind::Profile: buildProfile(); break;
    case Kind::Other: break;
  }
}

// 29 points leaves room for the description below the name; 43 is the full row height.
void LumoFriendMultiPurposeCell::applyNameHeightRule(const std::optional<std::string>& description) {
  // a name without a description line takes the row's whole height
  name_->setFrame(ui::Rect(57, 0, 200, nonEmpty(description) ? 29 : 43));
}

void LumoFriendMultiPurposeCell::fillUserLines(const LumoUser& user) {
  applyNameHeightRule(user.comment());
  name_->setText(refinedUsername(user));
  desc_->setText(user.comment().value_or(""));
}

void LumoFriendMultiPurposeCell::fillGameLines(const LumoGame& game) {
  applyNameHeightRule(game.publisher());
  name_->setText(game.gameName().value_or(""));
  desc_->setText(game.publisher().value_or(""));
}

void LumoFriendMultiPurposeCell::showOnlineMark(const LumoUser& user) {
  onlineStatus_->setImage(LumoImage::imageNamed(std::string(onlineImageName(user.online()))));
}

// A row with no user counts as relationship 0. Not yet a service user: friends gives SENT,
// anything else INVITE. Already a user: friends gives ADDED, an outgoing request CANCEL, an
// incoming one ACCEPT and DENY, anything else REQUEST.
int LumoFriendMultiPurposeCell::firstSearchedUserSet(bool isAlreadyLumoUser) const {
  const int32_t relation = user() ? user()->relationship() : 0;
  if (!isAlreadyLumoUser) return relation == kRelationshipFriends ? kButtonsSent : kButtonsInvite;
  switch (relation) {
    case kRelationshipFriends: return kButtonsAdded;
    case kRelationshipRequest: return kButtonsCancel;
    case kRelationshipRequested: return kButtonsAcceptDeny;
    default: return kButtonsRequest;
  }
}

// Every view of every button set is created here, many at the same frame (REQUEST, CANCEL and
// INVITE all sit at 257,7), and ShowButtonTypeWith_animated leaves only one set visible.
void LumoFriendMultiPurposeCell::buildSearchedUser(bool isAlreadyLumoUser) {
  if (auto u = user()) fillUserLines(*u);
  checkyellow_ = imageViewAt("friend_checkIcon_yellow.png", ui::Point(271, 14));
  // Forced to 11 by 11 whatever the picture's own size.
  checkyellow_->setFrame(ui::Rect(271, 14, 11, 11));
  addSubview(checkyellow_);
  addedLabel_ = label(ui::Rect(281, 0, 35, 43), kButtonFont, kYellow);
  addedLabel_->setText("ADDED");
  addSubview(addedLabel_);
  sentLabel_ = label(ui::Rect(281, 0, 35, 43), kButtonFont, kYellow);
  sentLabel_->setText("SENT");
  addSubview(sentLabel_);
  requestBtn_ = makeButton("REQUEST", &LumoFriendMultiPurposeCell::goRequest, ui::Rect(257, 7, 57, 28), kWhiteWord);
  acceptBtn_ = makeButton("ACCEPT", &LumoFriendMultiPurposeCell::goAccept, ui::Rect(266, 7, 48, 28), kBlueWord);
  // DENY sits to the left of ACCEPT, since both are shown together.
  denyBtn_ = makeButton("DENY", &LumoFriendMultiPurposeCell::goDeny, ui::Rect(213, 7, 48, 28), kRedWord);
  cancelBtn_ = makeButton("CANCEL", &LumoFriendMultiPurposeCell::goCancel, ui::Rect(257, 7, 57, 28), kWhiteWord);
  inviteBtn_ = makeButton("INVITE", &LumoFriendMultiPurposeCell::goInvite, ui::Rect(257, 7, 57, 28), kWhiteWord);
  // LumoProgressView::create may return null, so every later use of progress_ is guarded.
  progress_ = LumoProgressView::create(ui::Rect(), contentView(), ui::ActivityIndicatorViewStyle::White);
  if (progress_) {
    ui::Rect f = progress_->frame();
    // For example, a 320-point-wide content view and a 20-point indicator give x = 295.
    f.origin.x = contentView()->frame().size.width - 5 - f.size.width;
    progress_->setFrame(f);
    // Kept 5 points in from the right edge as the row takes its width.
    progress_->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleTopMargin |
                                   ui::AutoresizingFlexibleBottomMargin);
    progress_->setUserInteractionEnabled(true);
    progress_->setHidden(true);
    addSubview(progress_);
  }
  // The first set appears at once, without a fade.
  ShowButtonTypeWith_animated(firstSearchedUserSet(isAlreadyLumoUser), false);
}

void LumoFriendMultiPurposeCell::buildGame() {
  // A missing or null game leaves both lines empty.
  if (auto* game = std::get_if<std::shared_ptr<LumoGame>>(&cellData_); game && *game) fillGameLines(**game);
  rightArrow_ = imageViewAt("common_rightArrow.png", ui::Point(301, 15));
  addSubview(rightArrow_);
  ShowButtonTypeWith_animated(kButtonsNone, false);
}

// Removal is allowed by default: when the main module is gone, when interaction record 1 is
// missing or too short, or when the stored test is null; otherwise the test's result must be
// positive.
bool LumoFriendMultiPurposeCell::removalAllowed(const LumoUser& user) const {
  auto main = lumoMain_.lock();
  if (!main) return true;
  const std::vector<uint8_t>* record = main->getUserInteraction(1);
  if (!record || record->size() < sizeof(FriendRemovalTest)) return true;
  FriendRemovalTest test = nullptr;
  std::memcpy(&test, record->data(), sizeof(test));
  if (!test) return true;
  return test(0, user.uniqueIdValue(), user.relationship()) > 0;
}

// The online mark goes into contentView while the arrow and REMOVE go on the row itself; the
// closing call with no set hides REMOVE and widens the text to 220.
void LumoFriendMultiPurposeCell::buildFriend() {
  auto u = user();
  if (u) fillUserLines(*u);
  onlineStatus_ = ui::ImageView::create(ui::Rect(280, 15, 12, 12));
  if (u) showOnlineMark(*u);
  else onlineStatus_->setImage(LumoImage::imageNamed(std::string(onlineImageName(0))));
  contentView()->addSubview(onlineStatus_);
  rightArrow_ = imageViewAt("common_rightArrow.png", ui::Point(301, 15));
  addSubview(rightArrow_);
  removeBtn_ = makeButton("REMOVE", &LumoFriendMultiPurposeCell::goRemove, ui::Rect(257, 7, 57, 28), kWhiteWord);
  // Enabled when there is no user to check or when the removal test allows it.
  removeBtn_->setEnabled(!u || removalAllowed(*u));
  ShowButtonTypeWith_animated(kButtonsNone, false);
}

// A taller layout with a 50-point avatar, gender, blood type and flag marks, and a description of
// up to three lines. REMOVE, REQUEST and CANCEL share one frame, while ACCEPT sits below DENY.
void LumoFriendMultiPurposeCell::buildProfile() {
  image_->setFrame(ui::Rect(10, 12, 50, 50));
  bloodtypeView_ = ui::ImageView::create(ui::Rect());
  genderView_ = ui::ImageView::create(ui::Rect());
  flagView_ = FlagView::create(ui::Rect());
  addSubview(bloodtypeView_);
  addSubview(genderView_);
  addSubview(flagView_);
  desc_->setFont(ui::Font::systemFontOfSize(10));
  desc_->setNumberOfLines(3);
  auto u = user();
  if (u) refineProfileCell_nameFrame_descFrame(*u, kNameRect, ui::Rect(69, 18, 200, 25));
  removeBtn_ = makeButton("REMOVE", &LumoFriendMultiPurposeCell::goRemove, ui::Rect(257, 23, 57, 28), kWhiteWord);
  removeBtn_->setEnabled(!u || removalAllowed(*u));
  requestBtn_ = makeButton("REQUEST", &LumoFriendMultiPurposeCell::goRequest, ui::Rect(257, 23, 57, 28), kWhiteWord);
  acceptBtn_ = makeButton("ACCEPT", &LumoFriendMultiPurposeCell::goAccept, ui::Rect(262, 39, 48, 28), kBlueWord);
  denyBtn_ = makeButton("DENY", &LumoFriendMultiPurposeCell::goDeny, ui::Rect(262, 7, 48, 28), kRedWord);
  cancelBtn_ = makeButton("CANCEL", &LumoFriendMultiPurposeCell::goCancel, ui::Rect(257, 23, 57, 28), kWhiteWord);
  ShowButtonTypeWith_animated(kButtonsNone, false);
}

// Does nothing unless all three mark views exist, which only buildProfile sets up. Marks show only
// for gender 0 to 2 with blood 0 to 4. For example, gender 2 with blood 4 puts the blood picture
// at x 288 and the gender picture at 276,15. Gender 1 with blood 0 shows only the plain man
// picture at 278,12. Gender 0 with blood 0 shows no mark, and the flag moves up to y 28.
void LumoFriendMultiPurposeCell::refineProfileCell_nameFrame_descFrame(const LumoUser& user, const ui::Rect& nameFrame,
                                                                      const ui::Rect& descFrame) {
  if (!genderView_ || !bloodtypeView_ || !flagView_) return;
  static const char* const kBlood[] = {nullptr, "bloodtype_a.png", "bloodtype_b.png", "bloodtype_o.png", "bloodtype_ab.png"};
  const int32_t gender = user.gender(), blood = user.blood();
  const bool knownBlood = blood >= 1 && blood <= 4;
  const char* genderImage = nullptr;
  const char* bloodImage = nullptr;
  float x = 276;
  if (gender >= 0 && gender <= 2 && (blood == 0 || knownBlood)) {
    if (knownBlood) {
      bloodImage = kBlood[blood];
      genderImage = gender == 0 ? "gender_unknown.png" : gender == 1 ? "gender_man_blood.png" : "gender_woman_blood.png";
      x = gender == 2 ? (blood == 4 ? 288 : 286) : 287;
    } else {
      genderImage = gender == 1 ? "gender_man.png" : gender == 2 ? "gender_woman.png" : nullptr;
    }
  }
  auto bloodPicture = bloodImage ? LumoImage::imageNamed(std::string(bloodImage)) : nullptr;
  auto genderPicture = genderImage ? LumoImage::imageNamed(std::string(genderImage)) : nullptr;
  bloodtypeView_->setImage(bloodPicture);
  bloodtypeView_->setFrame(ui::Rect(ui::Point(x, 15), bloodPicture ? bloodPicture->size() : ui::Size()));
  genderView_->setImage(genderPicture);
  const ui::Size genderSize = genderPicture ? genderPicture->size() : ui::Size();
  genderView_->setFrame(ui::Rect(bloodImage ? ui::Point(276, 15) : ui::Point(278, 12), genderSize));
  flagView_->setFrame(genderImage || bloodImage ? ui::Rect(277, 41, 26, 18) : ui::Rect(277, 28, 26, 18));
  // An empty or missing country clears the flag's picture.
  if (nonEmpty(user.country())) flagView_->changeImageByUnorderedIndex(CountryManager::getUnorderedIndexFromCountryCode(user.country()));
  else flagView_->setImage(nullptr);

  const std::string description = user.comment().value_or("");
  desc_->setText(description);
  name_->setText(refinedUsername(user));
  // With no description the name alone fills the row in an 18-point font, 74 points high.
  if (description.empty()) {
    name_->setFont(ui::Font{"Helvetica", 18});
    name_->setFrame(ui::Rect(77, nameFrame.origin.y, 192, 74));
    desc_->setFrame(descFrame);
    return;
  }
  // The description is measured at its own width with no height limit.
  const float h = ui::sizeWithFont(description, ui::Font::systemFontOfSize(10), ui::Size(desc_->frame().size.width, 1e6f)).height;
  float nameY = nameFrame.origin.y, descY = descFrame.origin.y;
  // Bands by measured height: 38 or more gives a 12-point name at y 9 with the description at y
  // 26; 25 up to 38 gives 16-point at y 13 and 35; 12 up to 25 gives 16-point at y 18 and 42.
  // Below 12 the given frames' y and the current font stay. For example, h = 30 falls in the
  // second band.
  if (h >= 38) {
    name_->setFont(ui::Font{"Helvetica", 12});
    nameY = 9, descY = 26;
  } else if (h >= 25) {
    name_->setFont(ui::Font{"Helvetica", 16});
    nameY = 13, descY = 35;
  } else if (h >= 12) {
    name_->setFont(ui::Font{"Helvetica", 16});
    nameY = 18, descY = 42;
  }
  desc_->setFrame(ui::Rect(descFrame.origin.x, descY, descFrame.size.width, h));
  // Measured after the font is chosen, so the name's frame fits the font just set.
  const float nameHeight = ui::sizeWithFont(name_->text(), name_->font(), ui::Size(200, 1e6f)).height;
  name_->setFrame(ui::Rect(69, nameY, 200, nameHeight));
}

// Refills a reused row without making new subviews, so only the views its first build created
// exist; each use of a kind-specific view is guarded against null. The name frame is reset first
// because the height rule and the profile layout change it.
void LumoFriendMultiPurposeCell::ReinitWithLumoMain_image_cellType_cellIdx_isAlreadyLumoUser_data(
    std::weak_ptr<LumoMainModule> lumoMain, std::shared_ptr<ui::Image> image, const std::string& cellType, int cellIdx,
    bool isAlreadyLumoUser, FriendCellData data) {
  lumoMain_ = std::move(lumoMain);
  cellType_ = cellType;
  kind_ = kindOf(cellType);
  cellIdx_ = cellIdx;
  cellData_ = std::move(data);
  name_->setFrame(kNameRect);
  image_->setImage(std::move(image));
  auto u = user();
  switch (kind_) {
    case Kind::SearchedUser:
      if (u) fillUserLines(*u);
      // Hides a spinner left over from the row this cell showed before.
      if (progress_) progress_->hide();
      ShowButtonTypeWith_animated(firstSearchedUserSet(isAlreadyLumoUser), false);
      break;
    case Kind::Game:
      if (auto* game = std::get_if<std::shared_ptr<LumoGame>>(&cellData_); game && *game) fillGameLines(**game);
      ShowButtonTypeWith_animated(kButtonsNone, false);
      break;
    case Kind::Friend:
      if (u) {
        fillUserLines(*u);
        if (onlineStatus_) showOnlineMark(*u);
      }
      ShowButtonTypeWith_animated(kButtonsNone, false);
      break;
    case Kind::Profile:
      // The profile layout keeps its current description frame as the base, and its button set is
      // left as it was.
      if (u) refineProfileCell_nameFrame_descFrame(*u, kNameRect, desc_->frame());
      break;
    case Kind::Other: break;
  }
}

void LumoFriendMultiPurposeCell::setLineWidths(float width) {
  setWidth(name_.get(), width);
  setWidth(desc_.get(), width);
}

// Narrower lines while profile buttons are showing: 180 for both lines, or a 170-point name alone
// when there is no description.
void LumoFriendMultiPurposeCell::profileRuleA() {
  if (!desc_->text().empty()) setLineWidths(180);
  else setWidth(name_.get(), 170);
}

// Wider lines with the profile buttons gone: 200 for both lines, or a 192-point name alone.
void LumoFriendMultiPurposeCell::profileRuleB() {
  if (!desc_->text().empty()) setLineWidths(200);
  else setWidth(name_.get(), 192);
}

void LumoFriendMultiPurposeCell::setProfileMarksHidden(bool hidden) {
  for (ui::View* v : {static_cast<ui::View*>(genderView_.get()), static_cast<ui::View*>(bloodtypeView_.get()),
                      static_cast<ui::View*>(flagView_.get())})
    if (v) v->setHidden(hidden);
}

// Fades only the views that are visible now. Hiding them and resetting the widths wait for
// onStopAnimation at the end of the fade, and only if no other set was shown in the meantime.
template <size_t N>
void LumoFriendMultiPurposeCell::fadeOut(ui::View* (&views)[N]) {
  std::vector<ui::View*> visible;
  for (ui::View* v : views)
    if (v && !v->isHidden()) visible.push_back(v), v->setAlpha(1);
  std::weak_ptr<ui::View> self = weak_from_this();
  const unsigned generation = buttonSets_;
  ui::View::animateWithDuration(
      kFade,
      [visible] {
        for (ui::View* v : visible) v->setAlpha(0);
      },
      [self, this, generation](bool) {
        // a set shown while the buttons were still fading out stays: only the last set's end counts
        if (self.lock() && generation == buttonSets_) onStopAnimation();
      });
}

// Each call bumps buttonSets_, so a fade-out still running from an earlier call skips its ending.
// A non-profile row first hides every searched-user view; a profile row hides only the sets it is
// not showing.
void LumoFriendMultiPurposeCell::ShowButtonTypeWith_animated(int set, bool animated) {
  ++buttonSets_;
  const bool profile = kind_ == Kind::Profile, friendRow = kind_ == Kind::Friend;
  if (!profile) {
    for (ui::View* v : {static_cast<ui::View*>(checkyellow_.get()), static_cast<ui::View*>(addedLabel_.get()),
                        static_cast<ui::View*>(sentLabel_.get()), static_cast<ui::View*>(requestBtn_.get()),
                        static_cast<ui::View*>(acceptBtn_.get()), static_cast<ui::View*>(denyBtn_.get()),
                        static_cast<ui::View*>(cancelBtn_.get()), static_cast<ui::View*>(inviteBtn_.get())})
      hide(v);
  }
  // Views that are absent in this layout are skipped.
  auto unhideAndFade = [animated](ui::View* v) {
    if (!v) return;
    v->setHidden(false);
    fadeIn(v, animated);
  };
  switch (set) {
    case kButtonsAdded:
    case kButtonsSent:
      setLineWidths(200);
      unhideAndFade(checkyellow_.get());
      unhideAndFade(set == kButtonsAdded ? addedLabel_.get() : sentLabel_.get());
      break;
    case kButtonsRequest:
    case kButtonsAcceptDeny:
    case kButtonsCancel:
      // A profile row hides REMOVE and the other two sets, narrows the text and hides the marks to
      // make room for the buttons.
      if (profile) {
        hide(removeBtn_.get());
        if (set != kButtonsRequest) hide(requestBtn_.get());
        if (set != kButtonsAcceptDeny) hide(acceptBtn_.get()), hide(denyBtn_.get());
        if (set != kButtonsCancel) hide(cancelBtn_.get());
        profileRuleA();
        setProfileMarksHidden(true);
      } else {
        // Two buttons, ACCEPT and DENY, need the narrower 155-point lines.
        setLineWidths(set == kButtonsAcceptDeny ? 155 : 200);
      }
      if (set == kButtonsRequest) unhideAndFade(requestBtn_.get());
      if (set == kButtonsAcceptDeny) unhideAndFade(acceptBtn_.get()), unhideAndFade(denyBtn_.get());
      if (set == kButtonsCancel) unhideAndFade(cancelBtn_.get());
      break;
    case kButtonsInvite:
      setLineWidths(200);
      unhideAndFade(inviteBtn_.get());
      break;
    case kButtonsRemove:
      if (profile) {
        profileRuleA();
        setProfileMarksHidden(true);
      } else if (friendRow) {
        setLineWidths(200);
      }
      // A REMOVE that is still visible, for example in the middle of a fade-out, is just made
      // opaque again without a new fade.
      if (removeBtn_) {
        if (removeBtn_->isHidden()) unhideAndFade(removeBtn_.get());
        else removeBtn_->setAlpha(1);
      }
      break;
    // Reached with no set and with any value not listed above. When nothing is visible only the
    // widths and the alphas are reset. Animated, the visible buttons fade out and onStopAnimation
    // finishes the work; otherwise they are hidden at once.
    default: {
      if (profile) {
        ui::View* five[] = {removeBtn_.get(), requestBtn_.get(), acceptBtn_.get(), denyBtn_.get(), cancelBtn_.get()};
        bool allHidden = true;
        for (ui::View* v : five) allHidden = allHidden && (!v || v->isHidden());
        if (allHidden) {
          profileRuleB();
          for (ui::View* v : five)
            if (v) v->setAlpha(0);
        } else if (animated) {
          fadeOut(five);
        } else {
          profileRuleB();
          for (ui::View* v : five)
            if (v) v->setAlpha(0), v->setHidden(true);
        }
        setProfileMarksHidden(false);
      } else if (friendRow && removeBtn_) {
        // A friend row widens its text to 220 once REMOVE is gone, straight away or after the
        // fade.
        if (removeBtn_->isHidden()) {
          setLineWidths(220);
          removeBtn_->setAlpha(0);
        } else if (animated) {
          ui::View* one[] = {removeBtn_.get()};
          fadeOut(one);
        } else {
          setLineWidths(220);
          removeBtn_->setAlpha(0);
          removeBtn_->setHidden(true);
        }
      } else if (friendRow) {
        setLineWidths(220);
      }
      break;
    }
  }
}

// The end of a fade-out: it hides the faded buttons and sets the widths that they left free.
void LumoFriendMultiPurposeCell::onStopAnimation() {
  if (kind_ == Kind::Profile) {
    profileRuleB();
    for (ui::View* v : {static_cast<ui::View*>(removeBtn_.get()), static_cast<ui::View*>(requestBtn_.get()),
                        static_cast<ui::View*>(acceptBtn_.get()), static_cast<ui::View*>(denyBtn_.get()),
                        static_cast<ui::View*>(cancelBtn_.get())})
      hide(v);
  } else if (kind_ == Kind::Friend) {
    setLineWidths(220);
    hide(removeBtn_.get());
  }
}

// The base class is skipped in the delete-confirmation state; every other state goes to the base
// class first and then clears the buttons.
void LumoFriendMultiPurposeCell::willTransitionToState(ui::TableViewCellStateMask state) {
  if (state & ui::TableViewCellState::ShowingDeleteConfirmation) {
    // the row's own REMOVE takes the place of the toolkit's Delete button
    ShowButtonTypeWith_animated(kButtonsRemove, true);
    return;
  }
  ui::TableViewCell::willTransitionToState(state);
  ShowButtonTypeWith_animated(kButtonsNone, true);
}

// The buttons are cleared before the spinner appears.
void LumoFriendMultiPurposeCell::ShowProgressView(const std::shared_ptr<ui::View>& view) {
  ShowButtonTypeWith_animated(kButtonsNone, false);
  if (progress_) progress_->show(view);
}

// With no user, meaning nothing was found behind the address, INVITE is shown. Otherwise the
// shared users record, when present, gives the latest relationship. On a searched-user row an
// incoming request shows ACCEPT and DENY, an outgoing one CANCEL, and any other relationship ADDED
// if the player's friend list holds the user, else REQUEST.
void LumoFriendMultiPurposeCell::HideProgressView(const std::shared_ptr<LumoUser>& user) {
  if (progress_) progress_->hide();
  if (!user) {
    ShowButtonTypeWith_animated(kButtonsInvite, true);
    return;
  }
  auto users = LumoUsers::sharedUsers();
  std::shared_ptr<LumoUser> record = users ? users->find(*user) : nullptr;
  if (!record) record = user;
  switch (kind_) {
    case Kind::SearchedUser: {
      int set;
      if (record->relationship() == kRelationshipRequested) set = kButtonsAcceptDeny;
      else if (record->relationship() == kRelationshipRequest) set = kButtonsCancel;
      else {
        auto me = LumoUserMe::me();
        set = me && me->findFriend(record.get()) ? kButtonsAdded : kButtonsRequest;
      }
      ShowButtonTypeWith_animated(set, true);
      break;
    }
    case Kind::Profile:
      // A profile row offers REMOVE only to a friend.
      ShowButtonTypeWith_animated(record->relationship() == kRelationshipFriends ? kButtonsRemove : kButtonsNone, true);
      break;
    case Kind::Friend:
    case Kind::Game: ShowButtonTypeWith_animated(kButtonsNone, true); break;
    case Kind::Other: break;
  }
}

// Animated, each view starts at the opposite alpha and fades over 0.2 s.
void LumoFriendMultiPurposeCell::ShowArrow_animated(bool show, bool animated) {
  if (!rightArrow_ && !onlineStatus_) return;
  for (ui::View* v : {static_cast<ui::View*>(rightArrow_.get()), static_cast<ui::View*>(onlineStatus_.get())}) {
    if (!v) continue;
    if (animated) {
      v->setAlpha(show ? 0 : 1);
      ui::View::animateWithDuration(kFade, [v, show] { v->setAlpha(show ? 1 : 0); });
    } else {
      v->setAlpha(show ? 1 : 0);
    }
  }
}

// Adds the cached contact name in brackets, so "player1" with a cached "Contact A" becomes
// "player1 (Contact A)". The cache key is "uid_" followed by the unique id, and a name that
// already holds '(' is left as it is.
std::string LumoFriendMultiPurposeCell::refinedUsername(const LumoUser& user) {
  const std::string name = user.username().value_or("");
  auto manager = LumoManager::shared();
  if (manager && manager->contactsFriendCache() && user.uniqueId()) {
    auto cached = manager->contactsFriendCache()->getAttribute("uid_" + *user.uniqueId());
    if (nonEmpty(cached) && name.find('(') == std::string::npos) return name + " (" + *cached + ")";
  }
  return name;
}

// ---- avatar by address

void LumoFriendMultiPurposeCell::loadImage(const std::optional<std::string>& url) {
  // An empty or missing address keeps the current picture. Bumping the serial makes any decode
  // still running be dropped.
  if (!nonEmpty(url)) return;
  ++bitmapSerial_;
  cancelLoadImage();
  resetReply();
  // An aliasing pointer: it shares the row's ownership but points to the connection-delegate base.
  std::shared_ptr<foundation::URLConnectionDelegate> self(
      std::static_pointer_cast<LumoFriendMultiPurposeCell>(shared_from_this()),
      static_cast<foundation::URLConnectionDelegate*>(this));
  imageDownloadConnection_ = foundation::URLConnection::create(foundation::URLRequest(*url), self);
}

void LumoFriendMultiPurposeCell::cancelLoadImage() {
  // Bumped even when no connection is out, so that a decode already running is dropped as well.
  ++bitmapSerial_;
  if (!imageDownloadConnection_) return;
  imageDownloadConnection_->cancel();
  imageDownloadConnection_.reset();
  resetReply();
}

void LumoFriendMultiPurposeCell::showBitmap(std::string data) {
  // Decoded off the main thread at the size avatars and icons are drawn; a load started or
  // cancelled meanwhile (the cell shows another row now) leaves the picture unused.
  std::weak_ptr<LumoFriendMultiPurposeCell> self = std::static_pointer_cast<LumoFriendMultiPurposeCell>(shared_from_this());
  ui::Image::imageWithDataInBackground(std::move(data), ui::kSmallPictureSide,
                                       [self, serial = bitmapSerial_](std::shared_ptr<ui::Image> picture) {
                                         auto cell = self.lock();
                                         if (!picture || !cell || cell->bitmapSerial_ != serial) return;
                                         cell->image_->setImage(picture);
                                         if (auto d = cell->delegate_.lock())
                                           d->didFinishLoadingImage_tableCell_image(cell->cellIdx_, *cell, picture);
                                       });
}

void LumoFriendMultiPurposeCell::connectionDidFinishLoading(foundation::URLConnection& connection) {
  // Callbacks from a connection that is no longer the current one are ignored.
  if (&connection != imageDownloadConnection_.get()) return;
  auto keep = imageDownloadConnection_;  // the delegate may start another load
  std::string body = takeReplyBody();
  // Cleared before the decode, so a new load can start at once.
  imageDownloadConnection_.reset();
  showBitmap(std::move(body));
}

void LumoFriendMultiPurposeCell::connection_didFailWithError(foundation::URLConnection& connection,
                                                             const foundation::URLError&) {
  // A failed download leaves the current picture in place.
  if (&connection == imageDownloadConnection_.get()) cancelLoadImage();
}

// ---- contact photo

void LumoFriendMultiPurposeCell::loadImageForGoogleContact_ContactService(
    const std::optional<social::ContactPhotoLink>& contact, const std::shared_ptr<social::ContactsService>& service) {
  // An empty etag means the contact has no photo; the same etag as the fetch under way is not
  // requested again.
  if (!contact || !service) return;
  if (contact->etag.empty()) {
    contactImageETag_.reset();  // the contact has no photo
    return;
  }
  if (contactImageETag_ == contact->etag) return;  // this photo is already on its way
  // The request is built before the earlier fetch is cancelled, and the serial bump drops any
  // older decode.
  foundation::URLRequest request = service->requestForURL(contact->href);
  request.setValue_forHTTPHeaderField("image/*", "Accept");
  cancelLoadImageForGoogleContact();
  ++bitmapSerial_;
  contactImageETag_ = contact->etag;
  std::shared_ptr<social::ContactPhotoFetchDelegate> self(
      std::static_pointer_cast<LumoFriendMultiPurposeCell>(shared_from_this()),
      static_cast<social::ContactPhotoFetchDelegate*>(this));
  fetcher_ = service->fetchPhoto(request, self);
}

// Clearing the etag lets the same photo be requested again later.
void LumoFriendMultiPurposeCell::cancelLoadImageForGoogleContact() {
  if (!fetcher_) return;
  if (fetcher_->isFetching()) fetcher_->stopFetching();
  fetcher_.reset();
  contactImageETag_.reset();
}

void LumoFriendMultiPurposeCell::imageFetcher_finishedWithData(social::ContactPhotoFetcher& fetcher,
                                                               std::string data) {
  // Results from a fetcher other than the current one are ignored; the etag is cleared so the same
  // photo can be fetched again.
  if (&fetcher != fetcher_.get()) return;
  auto keep = fetcher_;
  fetcher_.reset();
  contactImageETag_.reset();
  showBitmap(std::move(data));
}

void LumoFriendMultiPurposeCell::imageFetcher_failedWithError(social::ContactPhotoFetcher& fetcher,
                                                              const foundation::URLError&) {
  if (&fetcher == fetcher_.get()) cancelLoadImageForGoogleContact();
}

// ---- buttons

#define LUMO_FRIEND_CELL_ACTION(name)                                          \
  void LumoFriendMultiPurposeCell::name(ui::Control&) {                        \
    if (auto d = delegate_.lock()) d->name##_tableCell(cellIdx_, *this);       \
  }
// Each action calls the delegate's method of the same name followed by _tableCell, passing the
// row's index and the row; nothing happens once the delegate is gone.
LUMO_FRIEND_CELL_ACTION(goRequest)
LUMO_FRIEND_CELL_ACTION(goAccept)
LUMO_FRIEND_CELL_ACTION(goDeny)
LUMO_FRIEND_CELL_ACTION(goCancel)
LUMO_FRIEND_CELL_ACTION(goInvite)
LUMO_FRIEND_CELL_ACTION(goRemove)
#undef LUMO_FRIEND_CELL_ACTION

}  // namespace lumo
