/*
 * Implements the choice-based change screens. On the segment screens (privacy, gender), a small
 * inner table of icon rows sits inside row 0 of the screen's own table. On the sheet screens
 * (region, birthday), a picker sheet rises over the main window. Each controller is data source
 * and delegate for both its tables and tells them apart by address. A picked segment is kept in
 * selectedIndex_ and handed to the subclass's choiceSelected. The sheet screens keep the picked
 * country or date in members and send it through sendChange on save. Opening a sheet blocks tab
 * changes in the main module; closing it unblocks them.
 */
#include "wrapper/lumo/home/ChangeChoiceScreens.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/date_formatter.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view_cell.h"
#include "wrapper/lumo/core/CountryManager.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/home/AccountSettingValues.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

namespace {

const ui::Color kTableGrey{31, 31, 31, 255};
const ui::Color kSeparatorGrey{62, 62, 62, 255};
constexpr float kChoiceHeight = 64;

std::shared_ptr<ui::Image> image(const char* name) { return LumoImage::imageNamed(std::string(name)); }

// The selector that sends an operation without arguments to a screen of type T.
template <class T, void (T::*Method)()>
utilities::ActionSelector plainSelector() {
  // `target` is the raw pointer the button was given; it is cast to T and the member is called, so
  // the button must be given a T.
  return [](void* target, ui::Control&) { (static_cast<T*>(target)->*Method)(); };
}

// The main window's view, where the sheets rise.
std::shared_ptr<ui::View> mainWindowView(const ChangeBaseTableController& screen) {
  LumoMain* main = screen.lumoMain();
  // Null when the screen has no main module, and then no sheet is shown.
  return main ? main->mainView() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- privacy and gender

ChangeSegmentTableController::ChangeSegmentTableController(std::shared_ptr<ChangeRootController> root,
                                                           const char* titleKey, const char* captionKey,
                                                           float innerHeight, std::vector<ChangeChoiceRow> choices)
    : ChangeBaseTableController(std::move(root)),
      titleKey_(titleKey),
      captionKey_(captionKey),
      innerHeight_(innerHeight),
      choices_(std::move(choices)) {}

void ChangeSegmentTableController::viewDidLoad() {
  ChangeBaseTableController::viewDidLoad();
  // The look is rebuilt on every load, but the inner table is made only once: viewDidUnload just
  // detaches it, so the second load returns early with the old table and selection.
  buildChangeLook(titleKey_);
  if (segTable_) return;
  // The inner table starts at x 116, is 196 wide and innerHeight tall: 192 for three 64-point
  // privacy rows, 128 for two gender rows.
  segTable_ = ui::TableView::create(ui::Rect(116, 0, 196, innerHeight_), ui::TableViewStyle::Plain);
  segTable_->setSeparatorColor(kSeparatorGrey);
  segTable_->setBackgroundColor(kTableGrey);
  auto self = std::shared_ptr<ui::ViewController>(shared_from_this());
  // Through dynamic casts the screen itself serves as the inner table's source and delegate; a
  // subclass lacking those interfaces gives null.
  segTable_->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(self));
  segTable_->setTableDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(self));
  // The starting choice comes from the currently stored text; a negative index leaves nothing
  // marked.
  selectedIndex_ = indexFromText(originalText());
}

void ChangeSegmentTableController::viewDidUnload() {
  ChangeBaseTableController::viewDidUnload();
  takeDownChangeLook();
  if (segTable_) segTable_->removeFromSuperview();
}

void ChangeSegmentTableController::markCurrentChoice() {
  if (!segTable_ || selectedIndex_ < 0) return;
  // The inner table reads its rows first, so the selection is not undone by that reading.
  segTable_->layoutSubviews();
  const ui::IndexPath path{0, selectedIndex_};
  segTable_->selectRowAtIndexPath_animated_scrollPosition(path, true, ui::TableViewScrollPosition::None);
  // The delegate method is called here as well, so selectedIndex_ and choiceSelected are updated
  // for the starting choice just as for a tap.
  tableView_didSelectRowAtIndexPath(*segTable_, path);
}

int ChangeSegmentTableController::tableView_numberOfRowsInSection(ui::TableView& table, int) {
  // One set of table methods serves both tables; the table's address decides whether the inner
  // choices or the subclass's own rows are meant.
  return &table == segTable_.get() ? static_cast<int>(choices_.size()) : ownRowCount();
}

std::optional<float> ChangeSegmentTableController::tableView_heightForRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath& path) {
  if (&table == segTable_.get()) return kChoiceHeight;
  // Row 0 of the screen's table holds the inner table, so it is innerHeight tall; every other row
  // is 43.
  return path.row == 0 ? innerHeight_ : 43;
}

std::shared_ptr<ui::TableViewCell> ChangeSegmentTableController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  if (&table != segTable_.get()) return ownRow(path.row);
  auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
  // A row outside the choice list gets an empty cell.
  if (path.row < 0 || path.row >= static_cast<int>(choices_.size())) return cell;
  const ChangeChoiceRow& choice = choices_[path.row];
  auto label = ui::Label::create(choice.labelFrame);
  label->setFont(ui::Font{"HelveticaNeue-Bold", 12});
  label->setTextColor(ui::Color{255, 255, 255, 255});
  label->setBackgroundColor(ui::kClearColor);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(text(choice.textKey));
  cell->contentView()->addSubview(label);
  auto selected = ui::View::create();
  selected->setBackgroundColor(ui::Color{0, 0, 0, 255});
  cell->setSelectedBackgroundView(selected);
  auto background = ui::View::create();
  background->setBackgroundColor(kTableGrey);
  cell->setBackgroundView(background);
  auto icon = image(choice.icon);
  // A missing icon gives a zero size. The icon is centred vertically in the 64-point row, so a
  // 20-point icon lands at y = (64 - 20) / 2 = 22.
  const ui::Size size = icon ? icon->size() : ui::Size();
  cell->contentView()->addSubview(
      ui::ImageView::create(ui::Rect(choice.iconX, (kChoiceHeight - size.height) * 0.5f, size.width, size.height), icon));
  return cell;
}

std::shared_ptr<ui::TableViewCell> ChangeSegmentTableController::ownRow(int row) {
  auto cell = makeRow();
  // Only row 0 gets the caption, dot bar and inner table; other rows are plain.
  if (row != 0) return cell;
  // The caption wraps at 88 points, as many lines as it needs up to three.
  auto caption = makeCaption(ui::Rect(11, 13, 88, 0), captionKey_, 3);
  ui::Rect frame = caption->frame();
  // The height is measured for the text wrapped at 88 points, so a longer translation grows the
  // caption downward.
  frame.size.height = ui::sizeWithFont(caption->text(), ui::Font{"Helvetica", 12}, ui::Size(88, 0)).height;
  caption->setFrame(frame);
  cell->contentView()->addSubview(caption);
  cell->contentView()->addSubview(makeDotBar(99));
  // Adding the kept inner table to a new cell moves it out of whichever cell held it before.
  if (segTable_) cell->contentView()->addSubview(segTable_);
  return cell;
}

std::optional<ui::IndexPath> ChangeSegmentTableController::tableView_willSelectRowAtIndexPath(ui::TableView& table,
                                                                                              const ui::IndexPath& path) {
  // Inner-table taps are selected by hand and the selection handler is called directly. Returning
  // no index path stops the table's own selection, so rows of the screen's own table never select.
  if (&table == segTable_.get()) {
    table.selectRowAtIndexPath_animated_scrollPosition(path, true, ui::TableViewScrollPosition::None);
    tableView_didSelectRowAtIndexPath(table, path);
  }
  return std::nullopt;
}

void ChangeSegmentTableController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  if (&table != segTable_.get()) return;
  selectedIndex_ = path.row;
  choiceSelected(path.row);
}

void ChangeSegmentTableController::sendChoice(const ChoiceSave& choice) {
  // Taps while a change is out are ignored; a choice without a change shows its message and sends
  // nothing.
  if (isWorking()) return;
  if (!choice.change) {
    setErrorText(choice.message);
    return;
  }
  sendChange(*choice.change);
}

std::shared_ptr<ChangeAuthTableController> ChangeAuthTableController::create(std::shared_ptr<ChangeRootController> root) {
  return std::make_shared<ChangeAuthTableController>(std::move(root));
}

ChangeAuthTableController::ChangeAuthTableController(std::shared_ptr<ChangeRootController> root)
    : ChangeSegmentTableController(std::move(root), "Privacy Settings", "Friends list privacy settings", 192,
                                   {
                                       {"friend_everyone.png", "Everyone", 7, ui::Rect(58, 0, 138, 64)},
                                       {"friend_friendsonly.png", "Friends only", 7, ui::Rect(58, 0, 138, 64)},
                                       {"friend_onlyme.png", "Only me", 7, ui::Rect(58, 0, 138, 64)},
                                   }) {}

void ChangeAuthTableController::makeGuideText() {
  // The guide label is made once and shared by row 1 and choiceSelected, whichever runs first.
  if (guideText_) return;
  guideText_ = ui::Label::create(ui::Rect(25, 0, 270, 43));
  guideText_->setFont(ui::Font{"HelveticaNeue-Bold", 12});
  guideText_->setNumberOfLines(2);
  guideText_->setTextAlignment(ui::TextAlignment::Center);
  guideText_->setTextColor(ui::Color{255, 255, 255, 255});
  guideText_->setBackgroundColor(ui::kClearColor);
}

std::shared_ptr<ui::TableViewCell> ChangeAuthTableController::ownRow(int row) {
  // Row 0 keeps the shared segment layout; any other row shows the guide text.
  if (row == 0) return ChangeSegmentTableController::ownRow(row);
  auto cell = makeRow();
  makeGuideText();
  cell->contentView()->addSubview(guideText_);
  return cell;
}

void ChangeAuthTableController::choiceSelected(int row) {
  // One guide text and frame per choice, in row order. The middle text is longer, so it gets a
  // wider frame: x 10 and 300 wide instead of x 25 and 270 wide.
  static const struct {
    const char* key;
    ui::Rect frame;
  } guides[] = {
      {"Friends list shown to everyone.", ui::Rect(25, 0, 270, 43)},
      {"Friends list shown only to you and your friends.", ui::Rect(10, 0, 300, 43)},
      {"Friends list shown only to you.", ui::Rect(25, 0, 270, 43)},
  };
  // Rows outside 0 to 2 leave the guide text unchanged.
  if (row < 0 || row > 2) return;
  makeGuideText();
  guideText_->setText(text(guides[row].key));
  guideText_->setFrame(guides[row].frame);
}

std::shared_ptr<ChangeGenderTableController> ChangeGenderTableController::create(
    std::shared_ptr<ChangeRootController> root) {
  return std::make_shared<ChangeGenderTableController>(std::move(root));
}

ChangeGenderTableController::ChangeGenderTableController(std::shared_ptr<ChangeRootController> root)
    : ChangeSegmentTableController(std::move(root), "Gender", "Gender", 128,
                                   {
                                       {"join_mark_male.png", "male", 28, ui::Rect(63, 0, 133, 64)},
                                       {"join_mark_female.png", "female", 30, ui::Rect(63, 0, 133, 64)},
                                   }) {}

// ---------------------------------------------------------------- the sheet screens

void ChangeSheetTableController::removeSheets() {
  // Nothing happens when the subclass has no sheet.
  if (PickerSheet* open = sheet()) open->removeFromSuperview();
}

void ChangeSheetTableController::viewWillAppear(bool animated) {
  ChangeBaseTableController::viewWillAppear(animated);
  // Reloading on each appearance makes the cells add the kept row views again with their current
  // values.
  tableView()->reloadData();
}

ui::View* ChangeSheetTableController::addSheetToWindow() {
  auto window = mainWindowView(*this);
  ui::NavigationController* navigation = navigationController();
  PickerSheet* open = sheet();
  // All three of the sheet, the main window view and the navigation controller must exist;
  // otherwise null is returned and the caller does not show the sheet.
  if (!open || !window || !navigation) return nullptr;
  window->addSubview(std::static_pointer_cast<ui::View>(open->shared_from_this()));
  // The sheet is added to the main window view, but the navigation controller's view is returned
  // as the parent the picker is shown over.
  return navigation->view().get();
}

void ChangeSheetTableController::sheetWillShow() {
  // Tab changes stay blocked until sheetDidDone unblocks them.
  if (LumoMain* main = lumoMain()) main->blockTabChange();
}

void ChangeSheetTableController::sheetDidDone() {
  removeSheets();
  if (LumoMain* main = lumoMain()) main->unblockTabChange();
  // Touches on the navigation controller's view are turned back on after the sheet is done.
  if (ui::NavigationController* navigation = navigationController()) navigation->view()->setUserInteractionEnabled(true);
}

// ---------------------------------------------------------------- region

namespace {

std::string knownCountryCode(const std::optional<std::string>& code) {
  std::string upper = code.value_or("");
  // The code is compared upper-case, so "jp" and "JP" name the same country.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A code outside the table stands for its fallback country, as the settings table shows it.
  if (CountryManager::getCountryNameFromCountryCode(upper) == CountryManager::getCountryNameFromCountryCode("US") &&
      upper != "US")
    return "US";
  return upper.empty() ? "US" : upper;
}

// The position of a code's country in the sorted name list, -1 when it has none.
int sortedIndexOfCode(const std::string& code) {
  const int unordered = CountryManager::getUnorderedIndexFromCountryCode(code);
  // A linear search over every sorted position, looking for the one that maps back to the code's
  // unordered index.
  for (int sorted = 0; sorted < CountryManager::kCountryCount; ++sorted)
    if (CountryManager::getUnorderedIndexFromSortedIndex(sorted) == unordered) return sorted;
  return -1;
}

}  // namespace

std::shared_ptr<ChangeRegionTableController> ChangeRegionTableController::create(
    std::shared_ptr<ChangeRootController> root, const std::string& countryName,
    const std::optional<std::string>& countryCode) {
  return std::make_shared<ChangeRegionTableController>(std::move(root), countryName, countryCode);
}

ChangeRegionTableController::ChangeRegionTableController(std::shared_ptr<ChangeRootController> root,
                                                         const std::string& countryName,
                                                         const std::optional<std::string>& countryCode)
    : ChangeSheetTableController(std::move(root)),
      curCountryName_(countryName),
      curCountryCode_(knownCountryCode(countryCode)) {}

ChangeRegionTableController::~ChangeRegionTableController() {
  if (countryPicker_) countryPicker_->removeFromSuperview();
}

void ChangeRegionTableController::viewDidLoad() {
  ChangeBaseTableController::viewDidLoad();
  buildChangeLook("Region");
  ensureProgress();
  // The sorted name list is loaded once; picker rows index into it directly.
  if (countryList_.empty()) countryList_ = CountryManager::getCountryNameList();
  if (!countryPicker_) {
    countryPicker_ = CountryPickerView::create();
    auto self = std::shared_ptr<ui::ViewController>(shared_from_this());
    countryPicker_->setDelegate(std::dynamic_pointer_cast<CountryPickerViewDelegate>(self));
    countryPicker_->picker()->setDataSource(std::dynamic_pointer_cast<ui::PickerViewDataSource>(self));
    countryPicker_->picker()->setDelegate(std::dynamic_pointer_cast<ui::PickerViewDelegate>(self));
    countryPicker_->picker()->setShowsSelectionIndicator(true);
    const int row = sortedIndexOfCode(curCountryCode_);
    // When the code has no sorted position, the picker's starting row is left as it is.
    if (row >= 0) countryPicker_->picker()->selectRow_inComponent_animated(row, 0, false);
  }
  // Each load clears the busy flag, so Save works again after the view is reloaded.
  setIsWorking(false);
}

void ChangeRegionTableController::viewDidUnload() {
  ChangeBaseTableController::viewDidUnload();
  takeDownChangeLook();
}

void ChangeRegionTableController::makeRowViews() {
  // Each row view is made once and kept, so repeated cell requests reuse the same views.
  if (!countryTitle_) countryTitle_ = makeCaption(ui::Rect(11, 13, 90, 17), "Country", 1);
  if (!countryDotbar_) countryDotbar_ = makeDotBar(104);
  if (!countryFlag_) {
    countryFlag_ = FlagView::create(ui::Rect(114, 12, 26, 18));
    countryFlag_->changeImageByUnorderedIndex(CountryManager::getUnorderedIndexFromCountryCode(curCountryCode_));
  }
  if (!countryButton_) {
    auto self = std::static_pointer_cast<ChangeRegionTableController>(shared_from_this());
    // The button holds the screen weakly; a tap runs selectCountry through the plain selector.
    countryButton_ = utilities::RoundedRectImageTextButton::create(
        ui::Rect(145, 9, 159, 24), std::nullopt, std::weak_ptr<void>(self),
        plainSelector<ChangeRegionTableController, &ChangeRegionTableController::selectCountry>(), 5,
        std::string("home_leftArrow.png"), ui::Rect(141, 8, 9, 9), ui::Font{"Helvetica", 12}, curCountryName_,
        ui::Rect(9, 4, 0, 0), 0xFF999999, 0xFF3E3E3E, 0xFF1F1F1F, 0xFF1F1F1F);
    // Passing the caption through setCaption widens its frame to 120.
    setCaption(curCountryName_);
  }
}

void ChangeRegionTableController::setCaption(const std::string& name) {
  if (!countryButton_) return;
  countryButton_->setCaption(name);
  ui::Rect frame = countryButton_->getCaptionFrame();
  frame.size.width = 120;
  countryButton_->setCaptionFrame(frame);
}

std::shared_ptr<ui::TableViewCell> ChangeRegionTableController::tableView_cellForRowAtIndexPath(ui::TableView&,
                                                                                               const ui::IndexPath&) {
  auto cell = makeRow();
  makeRowViews();
  cell->contentView()->addSubview(countryTitle_);
  cell->contentView()->addSubview(countryDotbar_);
  cell->contentView()->addSubview(countryFlag_);
  cell->contentView()->addSubview(countryButton_);
  // A new divider is made for each cell; only the kept row views are reused.
  auto divider = ui::View::create(ui::Rect(279, 9, 1, 24));
  divider->setBackgroundColor(kSeparatorGrey);
  cell->contentView()->addSubview(divider);
  return cell;
}

void ChangeRegionTableController::selectCountry() {
  ui::View* parent = addSheetToWindow();
  if (!parent) return;
  countryPicker_->show(parent);
  // The arrow points down while the sheet is open; willDonePickerView turns it back to the left
  // arrow.
  if (countryButton_) countryButton_->setImage(image("home_downArrow.png"));
}

void ChangeRegionTableController::willShowPickerView() { sheetWillShow(); }

void ChangeRegionTableController::willDonePickerView() {
  if (countryButton_) countryButton_->setImage(image("home_leftArrow.png"));
}

void ChangeRegionTableController::didDonePickerView() { sheetDidDone(); }

std::optional<std::string> ChangeRegionTableController::pickerView_titleForRow_forComponent(ui::PickerView&, int row,
                                                                                           int) {
  // Out-of-range rows get no title.
  if (row < 0 || row >= static_cast<int>(countryList_.size())) return std::nullopt;
  return countryList_[row];
}

void ChangeRegionTableController::pickerView_didSelectRow_inComponent(ui::PickerView& picker, int, int component) {
  // The picker's current selection is read instead of the row argument.
  const int row = picker.selectedRowInComponent(component);
  if (row < 0 || row >= static_cast<int>(countryList_.size())) return;
  if (countryFlag_) countryFlag_->changeImageBySortedIndex(row);
  curCountryName_ = countryList_[row];
  // A sorted row is first mapped to its unordered index, which then indexes the code list, since
  // the code list is not in sorted order.
  curCountryCode_ = CountryManager::getCountryCodeList()[CountryManager::getUnorderedIndexFromSortedIndex(row)];
  setCaption(curCountryName_);
}

void ChangeRegionTableController::saveRegion() {
  if (isWorking()) return;
  // A tap while a change is out is ignored.
  sendChange(regionChange(curCountryCode_));
}

// ---------------------------------------------------------------- birthday

std::shared_ptr<ChangeBirthdayTableController> ChangeBirthdayTableController::create(
    std::shared_ptr<ChangeRootController> root, const std::optional<std::string>& birthday) {
  return std::make_shared<ChangeBirthdayTableController>(std::move(root), birthday);
}

ChangeBirthdayTableController::ChangeBirthdayTableController(std::shared_ptr<ChangeRootController> root,
                                                             const std::optional<std::string>& birthday)
    : ChangeSheetTableController(std::move(root)),
      curBirthday_(birthday ? birthdayFromText(*birthday) : std::nullopt),
      date_(curBirthday_) {}

ChangeBirthdayTableController::~ChangeBirthdayTableController() {
  if (birthdayPicker_) birthdayPicker_->removeFromSuperview();
}

std::string ChangeBirthdayTableController::displayText(double date) {
  // Dates are shown in the device's locale.
  return birthdayDisplayFromDate(date, foundation::DateFormatter::deviceLocale());
}

void ChangeBirthdayTableController::viewDidLoad() {
  ChangeBaseTableController::viewDidLoad();
  buildChangeLook("Birthday");
  ensureProgress();
  if (!birthdayPicker_) {
    birthdayPicker_ = DatePickerView::create();
    birthdayPicker_->setDelegate(
        std::dynamic_pointer_cast<DatePickerViewDelegate>(std::shared_ptr<ui::ViewController>(shared_from_this())));
    // Without a stored birthday, the picker keeps its own starting date.
    if (date_) birthdayPicker_->setDate(*date_);
  }
  if (!birthdayButton_) {
    auto self = std::static_pointer_cast<ChangeBirthdayTableController>(shared_from_this());
    // Made with a caption even without a birthday: the button makes its caption label only for a
    // caption, and the date the player picks must have somewhere to show.
    birthdayButton_ = utilities::RoundedRectImageTextButton::create(
        ui::Rect(113, 5, 200, 32), std::nullopt, std::weak_ptr<void>(self),
        plainSelector<ChangeBirthdayTableController, &ChangeBirthdayTableController::onChangeBirthday>(), 4,
        std::nullopt, ui::Rect(), ui::Font{"Helvetica", 12}, date_ ? displayText(*date_) : std::string(" "),
        ui::Rect(-1, -1, 0, 0), 0xFF999999, 0xFF666666, 0xFF1F1F1F, 0xFF181818);
    // The placeholder caption is cleared once the button exists, so an unset birthday shows blank.
    if (!date_) birthdayButton_->setCaption("");
  }
  setIsWorking(false);
  // Save stays disabled until a date exists.
  updateSaveButton();
}

void ChangeBirthdayTableController::viewDidUnload() {
  ChangeBaseTableController::viewDidUnload();
  takeDownChangeLook();
  // The sheet, picker and button are dropped on unload, so the next load builds them again.
  removeSheets();
  birthdayPicker_.reset();
  birthdayButton_.reset();
}

void ChangeBirthdayTableController::updateSaveButton() {
  // Nothing happens when there is no right bar button.
  if (const auto& save = navigationItem()->rightBarButtonItem()) save->setEnabled(date_.has_value());
}

std::shared_ptr<ui::TableViewCell> ChangeBirthdayTableController::tableView_cellForRowAtIndexPath(ui::TableView&,
                                                                                                 const ui::IndexPath&) {
  auto cell = makeRow();
  if (!birthdayTitle_) birthdayTitle_ = makeCaption(ui::Rect(11, 13, 90, 17), "Birthday", 1);
  if (!birthdayDotbar_) birthdayDotbar_ = makeDotBar(104);
  cell->contentView()->addSubview(birthdayTitle_);
  cell->contentView()->addSubview(birthdayDotbar_);
  if (birthdayButton_) cell->contentView()->addSubview(birthdayButton_);
  return cell;
}

void ChangeBirthdayTableController::onChangeBirthday() {
  ui::View* parent = addSheetToWindow();
  if (!parent) return;
  // The sheet starts from the kept date, not from a reading of the caption.
  if (date_) birthdayPicker_->setDate(*date_);
  birthdayPicker_->show(parent);
}

void ChangeBirthdayTableController::willShowPickerView() { sheetWillShow(); }

void ChangeBirthdayTableController::dateChanged() {
  if (!birthdayPicker_) return;
  // Each change in the sheet becomes the date that will be sent and enables Save.
  date_ = birthdayPicker_->getDate();
  if (birthdayButton_) {
    birthdayButton_->setCaption(displayText(*date_));
    // The caption stays centred in the button, as it was made.
    ui::Rect caption = birthdayButton_->getCaptionFrame();
    const ui::Rect bounds = birthdayButton_->bounds();
    // The int casts drop fractions; for example, a 150-wide caption in the 200-wide button gets x
    // = 25.
    caption.origin.x = float(int((bounds.size.width - caption.size.width) / 2));
    caption.origin.y = float(int((bounds.size.height - caption.size.height) / 2));
    birthdayButton_->setCaptionFrame(caption);
  }
  updateSaveButton();
}

void ChangeBirthdayTableController::didDonePickerView() { sheetDidDone(); }

void ChangeBirthdayTableController::saveBirthday() {
  if (isWorking()) return;
  // Without a date nothing is sent (Save is disabled then).
  if (std::optional<AccountChange> change = birthdayChange(date_)) sendChange(*change);
}

}  // namespace lumo
