/*
 * Shows the logged-in player's account record as one section of rows and opens a change screen
 * when a changeable row is tapped. Captions and changeability come from the fixed `kRows` table,
 * indexed by the `Row` enum. Each value view is built once by its getter, kept as a member, and
 * placed into every new cell of its row. `applyUpdatedInfo` copies the record from
 * `LumoUserMe::me()` into those views: on the first `viewDidLoad`, and after
 * `requestAccountInfo`'s reply has been stored by `updatePlayerInfo`. Change screens get this
 * controller as their root via `asRoot`.
 */
#include "wrapper/lumo/home/AccountSettingTableController.h"

#include "platform/foundation/date_formatter.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view_cell.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/home/AccountSettingValues.h"
#include "wrapper/lumo/home/ChangeChoiceScreens.h"
#include "wrapper/lumo/home/ChangeTextScreens.h"
#include "wrapper/lumo/home/GamerInfoTableController.h"
#include "wrapper/lumo/home/HomeScreens.h"
#include "wrapper/lumo/home/HomeTexts.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/utilities/country_information.h"

namespace lumo {

namespace {

const ui::Color kTableGrey{31, 31, 31, 255};
const ui::Color kSeparatorGrey{62, 62, 62, 255};
const ui::Color kValueGrey{153, 153, 153, 255};  // 0.6
const ui::Color kWhite{255, 255, 255, 255};
const ui::Color kBlack{0, 0, 0, 255};
const ui::Font kHelvetica12{"Helvetica", 12};

// `LumoImage::imageNamed` may give null; the callers below allow for that.
std::shared_ptr<ui::Image> image(const char* name) { return LumoImage::imageNamed(std::string(name)); }

std::shared_ptr<ui::ImageView> imageAt(float x, float y, const char* name) {
  auto picture = image(name);
  // A missing image gives a zero-size view at (x, y) instead of a dereference of null.
  return ui::ImageView::create(ui::Rect(ui::Point(x, y), picture ? picture->size() : ui::Size()), picture);
}

std::shared_ptr<ui::View> viewOfColour(ui::Color colour) {
  auto view = ui::View::create();
  view->setBackgroundColor(colour);
  return view;
}

struct RowLook {
  const char* caption;
  bool changeable;
};
// Indexed by the `Row` enum, so the order must stay `kName`..`kCash`, nine entries. `changeable`
// decides the black selected background and the arrow. Account Name and Cash are not changeable.
constexpr RowLook kRows[] = {
    {"Account Name", false}, {"Gender", true},   {"Email", true},            {"Phone", true},
    {"Region", true},        {"Birthday", true}, {"Password", true},         {"Privacy Settings", true},
    {"Cash", false},
};

}  // namespace

std::shared_ptr<AccountSettingTableController> AccountSettingTableController::create(LumoMain* lumoMain) {
  return std::make_shared<AccountSettingTableController>(lumoMain);
}

// The main module is only pointed to, not owned; every use below checks it for null.
AccountSettingTableController::AccountSettingTableController(LumoMain* lumoMain)
    : ui::TableViewController(ui::TableViewStyle::Plain), lumoMain_(lumoMain) {}

// ---------------------------------------------------------------- view

void AccountSettingTableController::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  auto me = LumoUserMe::me();
  // With no user record the title is empty. `updatePlayerInfo` later sets it from the reply's
  // nickname instead.
  setTitle(me ? me->username().value_or("") : std::string());
  auto table = tableView();
  table->setSeparatorColor(kSeparatorGrey);
  table->setBackgroundColor(kTableGrey);
  auto footer = ui::View::create(ui::Rect(0, 0, 320, 10));
  footer->setBackgroundColor(ui::kClearColor);
  table->setTableFooterView(footer);
  // The values are filled only on the first load. After an unload the member labels keep their
  // text, so a reload needs no new fill.
  if (!isNotFirstLoad_) {
    isNotFirstLoad_ = true;
    applyUpdatedInfo();
  }
}

void AccountSettingTableController::viewDidUnload() {
  ui::TableViewController::viewDidUnload();
  setTitle("");
}

void AccountSettingTableController::viewWillAppear(bool animated) {
  ui::TableViewController::viewWillAppear(animated);
  // Rebuilds every row on each appearance. This lets the gender arrow and selection style follow
  // values a change screen may have altered.
  tableView()->reloadData();
}

bool AccountSettingTableController::isTableDecelerating() const {
  // `tableView()` is not const, hence the cast. The check on `isViewLoaded()` first keeps a query
  // from loading the view.
  return isViewLoaded() && const_cast<AccountSettingTableController*>(this)->tableView()->isDecelerating();
}
bool AccountSettingTableController::isTableDragging() const {
  return isViewLoaded() && const_cast<AccountSettingTableController*>(this)->tableView()->isDragging();
}
bool AccountSettingTableController::isTableEditing() const {
  return isViewLoaded() && const_cast<AccountSettingTableController*>(this)->tableView()->isEditing();
}
void AccountSettingTableController::reloadTable() {
  if (isViewLoaded()) tableView()->reloadData();
}

std::shared_ptr<ui::View> AccountSettingTableController::tableView_viewForHeaderInSection(ui::TableView&, int) {
  // Each section gets the same "My Account" header.
  return homeSectionHeader(homeText("My Account"));
}

int AccountSettingTableController::tableView_numberOfRowsInSection(ui::TableView&, int) {
  auto me = LumoUserMe::me();
  // Without a record, 8 rows are shown: rows 0..7, Name through Privacy, so the Cash row (8) is
  // left out.
  return me ? accountSettingRowCount(*me) : 8;
}

// ---------------------------------------------------------------- value views

std::shared_ptr<ui::Label> AccountSettingTableController::valueLabel(const ui::Rect& frame) const {
  auto label = ui::Label::create(frame);
  label->setText("");
  label->setFont(kHelvetica12);
  label->setTextColor(kValueGrey);
  label->setBackgroundColor(ui::kClearColor);
  return label;
}

// Defines a lazy getter per label, with the given x and width and a height of 43, matching the row
// height. Region starts at 150 to leave 114..140 for the flag.
#define LUMO_VALUE_LABEL(getter, member, x, w)               \
  ui::Label* AccountSettingTableController::getter() {       \
    if (!member) member = valueLabel(ui::Rect(x, 0, w, 43)); \
    return member.get();                                     \
  }
LUMO_VALUE_LABEL(getNameContent, nameContent_, 114, 210)
LUMO_VALUE_LABEL(getGenderContent, genderContent_, 114, 210)
LUMO_VALUE_LABEL(getEmailContent, emailContent_, 114, 210)
LUMO_VALUE_LABEL(getPhoneContent, phoneContent_, 114, 210)
LUMO_VALUE_LABEL(getBirthdayContent, birthdayContent_, 114, 210)
LUMO_VALUE_LABEL(getAuthContent, authContent_, 114, 210)
LUMO_VALUE_LABEL(getRegionContent, regionContent_, 150, 120)
#undef LUMO_VALUE_LABEL

FlagView* AccountSettingTableController::getRegionImage() {
  if (!regionImage_) regionImage_ = FlagView::create(ui::Rect(114, 12, 26, 18));
  return regionImage_.get();
}

ui::ImageView* AccountSettingTableController::getRightArrowAtGenderCell() {
  // Unlike the arrows of the other rows, the gender arrow is kept as a member so
  // `applyUpdatedInfo` can hide or show it.
  if (!rightArrowAtGenderCell_) rightArrowAtGenderCell_ = imageAt(301, 15, "common_rightArrow.png");
  return rightArrowAtGenderCell_.get();
}

ui::ImageView* AccountSettingTableController::getCashIcon() {
  if (!cashIcon_) cashIcon_ = ui::ImageView::create(ui::Rect(120, 14, 13, 16), image("cash_icon.png"));
  return cashIcon_.get();
}

ui::Label* AccountSettingTableController::getCashContent() {
  if (!cashContent_) cashContent_ = valueLabel(ui::Rect(140, 3, 120, 37));
  return cashContent_.get();
}

ui::Label* AccountSettingTableController::getCashErrorMessage() {
  if (!cashErrorMessage_) {
    // Lies over the cash value and starts hidden. It is two lines of 10pt red text, centred.
    cashErrorMessage_ = ui::Label::create(ui::Rect(110, 3, 190, 37));
    cashErrorMessage_->setText("");
    cashErrorMessage_->setTextAlignment(ui::TextAlignment::Center);
    cashErrorMessage_->setNumberOfLines(2);
    cashErrorMessage_->setFont(ui::Font{"Helvetica", 10});
    cashErrorMessage_->setTextColor(ui::Color{226, 5, 11, 255});
    cashErrorMessage_->setBackgroundColor(ui::kClearColor);
    cashErrorMessage_->setHidden(true);
  }
  return cashErrorMessage_.get();
}

ui::ImageView* AccountSettingTableController::getRefreshImage() {
  if (!refreshIcon_) refreshIcon_ = ui::ImageView::create(ui::Rect(296, 13, 17, 17), image("home_Refresh.png"));
  return refreshIcon_.get();
}

ui::ActivityIndicatorView* AccountSettingTableController::getRefreshIndicator() {
  // Shares the refresh icon's frame; the two take turns at the same spot.
  if (!indicator_) {
    indicator_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::WhiteLarge);
    indicator_->setFrame(ui::Rect(296, 13, 17, 17));
  }
  // Reset on every call, including when the Cash row is built. A rebuilt row therefore always
  // starts idle: indicator hidden and stopped, refresh icon shown.
  indicator_->setHidden(true);
  indicator_->stopAnimating();
  getRefreshImage()->setHidden(false);
  return indicator_.get();
}

// ---------------------------------------------------------------- rows

std::shared_ptr<ui::TableViewCell> AccountSettingTableController::tableView_cellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& path) {
  // A new cell is made for every row on every call; none is dequeued.
  auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
  cell->contentView()->setBackgroundColor(ui::kClearColor);
  const int row = path.row;
  // Keeps `kRows[row]` in bounds; any row outside 0..8 gets a bare cell.
  if (row < 0 || row > kCash) return cell;
  const RowLook& look = kRows[row];
  auto content = cell->contentView();
  // The Privacy caption fills the whole 43-point height and wraps to two lines. Other captions are
  // one 17-point line at y = 13.
  auto caption = ui::Label::create(row == kPrivacy ? ui::Rect(11, 0, 90, 43) : ui::Rect(11, 13, 90, 17));
  caption->setText(homeText(look.caption));
  caption->setNumberOfLines(row == kPrivacy ? 2 : 1);
  if (row == kPrivacy) caption->setLineBreakMode(ui::LineBreakMode::WordWrap);
  caption->setFont(kHelvetica12);
  caption->setTextColor(kWhite);
  caption->setBackgroundColor(ui::kClearColor);
  content->addSubview(caption);
  // A dotted divider at x = 104, between the caption (11..101) and the value column (from 114).
  content->addSubview(ui::ImageView::create(ui::Rect(104, 17, 1, 9), image("common_dots.png")));
  cell->setBackgroundView(viewOfColour(kTableGrey));
  if (look.changeable) {
    cell->setSelectedBackgroundView(viewOfColour(kBlack));
    // Gender is skipped here because its shared arrow is added below only when the gender can be
    // changed.
    if (row != kGender) content->addSubview(imageAt(301, 15, "common_rightArrow.png"));
  } else {
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  }
  switch (row) {
    case kName: getNameContent(), content->addSubview(nameContent_); break;
    case kGender:
      getGenderContent();
      content->addSubview(genderContent_);
      getRightArrowAtGenderCell();
      if (isAllowedChangeGenderContent()) {
        rightArrowAtGenderCell_->setHidden(false);
        content->addSubview(rightArrowAtGenderCell_);
      } else {
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
      }
      break;
    case kEmail: getEmailContent(), content->addSubview(emailContent_); break;
    case kPhone: getPhoneContent(), content->addSubview(phoneContent_); break;
    case kRegion:
      getRegionImage(), content->addSubview(regionImage_);
      getRegionContent(), content->addSubview(regionContent_);
      break;
    case kBirthday: getBirthdayContent(), content->addSubview(birthdayContent_); break;
    case kPassword:
      // A placeholder, never the password: "PASSWORD" shown as dots.
      passwordContent_ = ui::TextField::create(ui::Rect(114, 0, 210, 43));
      passwordContent_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
      passwordContent_->setFont(kHelvetica12);
      passwordContent_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
      passwordContent_->setBorderStyle(ui::TextBorderStyle::None);
      passwordContent_->setTextColor(kValueGrey);
      passwordContent_->setBackgroundColor(ui::kClearColor);
      passwordContent_->setText("PASSWORD");
      passwordContent_->setSecureTextEntry(true);
      // Disabled, so the dots cannot be edited in place.
      passwordContent_->setEnabled(false);
      content->addSubview(passwordContent_);
      break;
    case kPrivacy: getAuthContent(), content->addSubview(authContent_); break;
    case kCash:
      // These calls make sure every member is non-null before it is added. `getRefreshIndicator`
      // also creates the refresh icon and resets both to idle.
      getCashIcon(), getRefreshIndicator(), getCashContent(), getCashErrorMessage();
      // Added in this order, so later views lie on top: the indicator over the refresh icon, the
      // error message over the cash value.
      for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{cashIcon_, refreshIcon_, indicator_,
                                                                                cashContent_, cashErrorMessage_})
        content->addSubview(view);
      break;
    default: break;
  }
  return cell;
}

void AccountSettingTableController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRowAtIndexPath_animated(path, true);
  // Rows with no case here, Account Name and Cash, do nothing when tapped.
  switch (path.row) {
    case kGender:
      if (isAllowedChangeGenderContent()) changeGender();
      break;
    case kEmail: changeEmail(); break;
    case kPhone: changePhone(); break;
    case kRegion: changeRegion(); break;
    case kBirthday: changeBirthday(); break;
    case kPassword: changePassword(); break;
    case kPrivacy: changeAuth(); break;
    default: break;
  }
}

// ---------------------------------------------------------------- taps

std::shared_ptr<ChangeRootController> AccountSettingTableController::asRoot() {
  // `shared_from_this` requires that the controller is owned by a `shared_ptr`, as `create` does.
  // The dynamic cast reaches the sibling base `ChangeRootController`.
  return std::dynamic_pointer_cast<ChangeRootController>(std::shared_ptr<ui::ViewController>(shared_from_this()));
}

void AccountSettingTableController::push(const std::shared_ptr<ui::ViewController>& screen) {
  // Outside a navigation controller the screen is dropped and nothing is shown.
  if (ui::NavigationController* navigation = navigationController()) navigation->pushViewController_animated(screen, true);
}

void AccountSettingTableController::changeGender() {
  auto screen = ChangeGenderTableController::create(asRoot());
  // The shown gender text is handed over as the original value to compare against.
  screen->setOrgGender(getGenderContent()->text());
  push(screen);
}

void AccountSettingTableController::changeEmail() {
  // Asks the main module to block tab changes before the email screen is pushed; phone and
  // password do the same.
  if (lumoMain_) lumoMain_->blockTabChange();
  push(ChangeEmailTableController::create(asRoot()));
}

void AccountSettingTableController::changePhone() {
  if (lumoMain_) lumoMain_->blockTabChange();
  push(ChangePhoneTableController::create(asRoot()));
}

void AccountSettingTableController::changeRegion() {
  // The region screen gets both the displayed name and `regionCode_`, which may be the device's
  // code.
  push(ChangeRegionTableController::create(asRoot(), getRegionContent()->text(), regionCode_));
}

void AccountSettingTableController::changeBirthday() {
  auto me = LumoUserMe::me();
  // Without a record the birthday screen starts with no date.
  push(ChangeBirthdayTableController::create(asRoot(), me ? me->birthday() : std::nullopt));
}

void AccountSettingTableController::changePassword() {
  if (lumoMain_) lumoMain_->blockTabChange();
  push(ChangePasswordTableController::create(asRoot()));
}

void AccountSettingTableController::changeAuth() {
  auto screen = ChangeAuthTableController::create(asRoot());
  screen->setOrgAuth(getAuthContent()->text());
  push(screen);
}

// ---------------------------------------------------------------- values

bool AccountSettingTableController::isAllowedChangeGenderContent() const {
  // Decided from the label's text, not from the record. It is false until the gender label exists
  // and `applyUpdatedInfo` has set a choosable text.
  return genderContent_ && isGenderChoosable(genderContent_->text());
}

void AccountSettingTableController::requestAccountInfo() {
  if (!lumoMain_) return;
  // Holds only a weak pointer, so a reply that arrives after this controller is gone is dropped.
  // The static cast is sound because the pointer came from this object.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  lumoMain_->requestAccountInfo(
      [weak](const std::shared_ptr<LumoResponse>& reply) {
        if (auto self = std::static_pointer_cast<AccountSettingTableController>(weak.lock()))
          self->updatePlayerInfo(reply);
      },
      nullptr);
}

void AccountSettingTableController::updatePlayerInfo(const std::shared_ptr<LumoResponse>& reply) {
  auto me = LumoUserMe::me();
  // If there is no record or the reply is not stored, neither the title nor any value changes.
  if (!me || !storeAccountInfo(reply, *me)) return;
  setTitle(std::static_pointer_cast<LumoMainResponseAccountInfo>(reply)->nickname().value_or(""));
  applyUpdatedInfo();
}

void AccountSettingTableController::applyUpdatedInfo() {
  auto me = LumoUserMe::me();
  if (!me) return;
  // The getters create the labels, so values are filled even before the view is loaded.
  getNameContent()->setText(me->username().value_or(""));
  getEmailContent()->setText(me->email().value_or(""));
  getPhoneContent()->setText(me->phonenumber().value_or(""));
  std::string deviceCountry;
  std::optional<std::string> deviceCode;
  // With no manager or no country information, the device country stays empty and the device code
  // stays unset.
  LumoManager* manager = lumoMain_ ? lumoMain_->manager() : nullptr;
  if (auto information = manager ? manager->countryInformation() : nullptr) {
    deviceCountry = information->getCountryName().value_or("");
    deviceCode = information->getCountryCode(0);
  }
  const std::optional<std::string>& country = me->country();
  getRegionContent()->setText(regionNameFromCode(country, deviceCountry));
  getRegionImage()->changeImageByUnorderedIndex(regionFlagIndexFromCode(country));
  // The stored country is used unless it is missing or empty; then the device code is used. For
  // example, a record country of "" with device code "X" gives "X".
  regionCode_ = country && !country->empty() ? country : deviceCode;
  getBirthdayContent()->setText(birthdayDisplayText(me->birthday(), foundation::DateFormatter::kDefaultLocale));
  getAuthContent()->setText(privacyTextFromCode(me->auth()));
  getGenderContent()->setText(genderTextFromCode(me->gender()));
  // Must come after the gender text is set on the line above, since the check reads that label.
  const bool choosable = isAllowedChangeGenderContent();
  // Only the gender cell currently on screen (section 0, row `kGender`) is updated; rows built
  // later take their style in `tableView_cellForRowAtIndexPath`.
  if (isViewLoaded())
    if (auto cell = tableView()->cellForRowAtIndexPath(ui::IndexPath{0, kGender}))
      cell->setSelectionStyle(choosable ? ui::TableViewCellSelectionStyle::Gray : ui::TableViewCellSelectionStyle::None);
  getRightArrowAtGenderCell()->setHidden(!choosable);
}

}  // namespace lumo
