/*
 * Implements the flag view and the two slide-up sheets. A sheet's create() builds the bar, adds
 * the picker and then sizes the sheet to the bar plus the picker's final height. showOver blocks
 * the parent's touches, sends willShow and slides the sheet up from just below its superview's
 * bottom edge. hide sends willDone, slides the sheet back down and gives the parent its touches
 * back at once, not when the slide ends. slideEnded turns the end of either slide into didShow or
 * didDone, and each sheet forwards these to its weakly held delegate.
 */
#include "wrapper/lumo/core/CountryPickers.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/date_formatter.h"
#include "wrapper/lumo/core/CountryManager.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/utilities/country_information.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

namespace {

// 246 is kCountryCount, which is the position of "--" after the 246 codes, so it selects the flag
// of no country.
constexpr int kNoCountryFlag = 246;

// With no shared manager, the key itself is the text, so the bar shows "Done" untranslated before
// initialization.
std::string textFor(const std::string& key) {
  auto manager = LumoManager::shared();
  return manager ? manager->stringWithCurrentLanguageForKey(key) : key;
}

}  // namespace

// ---------------------------------------------------------------- FlagView

std::shared_ptr<FlagView> FlagView::create(const ui::Rect& frame) { return std::make_shared<FlagView>(frame); }

void FlagView::changeImageByUnorderedIndex(int index) {
  // Both -1 and 300 become 246; 0 through 246 pass unchanged.
  if (index < 0 || index > kNoCountryFlag) index = kNoCountryFlag;
  // Flag pictures are numbered by the position of the country's code in the code list, as the
  // device-locale table numbers them: one lookup serves both.
  setImage(utilities::CountryInformation::flagImage(index));
}

// An out-of-range sorted index maps to the manager's default 229 ("US"), so it shows the US flag,
// not the flag of no country.
void FlagView::changeImageBySortedIndex(int index) {
  changeImageByUnorderedIndex(CountryManager::getUnorderedIndexFromSortedIndex(index));
}

// ---------------------------------------------------------------- PickerSheet

PickerSheet::PickerSheet() : ui::View(ui::Rect()) {}

PickerSheet::~PickerSheet() {
  // A sheet released while it shows gives the parent its touches back.
  if (isShow_ && parentView_) parentView_->setUserInteractionEnabled(true);
}

void PickerSheet::buildBar(const std::string& titleKey) {
  navigationBar_ = ui::NavigationBar::create(ui::Rect(0, 0, 320, ui::NavigationBar::kHeight));
  navigationBar_->setBarStyle(ui::BarStyle::Black);
  auto item = ui::NavigationItem::create(textFor(titleKey));
  // The button holds the sheet weakly, so the sheet, its bar, the item and the closure form no
  // ownership cycle.
  std::weak_ptr<ui::View> weak = weak_from_this();
  item->setRightBarButtonItem(
      ui::BarButtonItem::create(textFor("Done"), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto self = std::static_pointer_cast<PickerSheet>(weak.lock())) self->onDone();
      }));
  navigationBar_->pushNavigationItem_animated(item, false);
  addSubview(navigationBar_);
}

// Answers false while hidden, so Escape is not taken. The strong reference keeps the sheet alive
// through onDone, whose delegate messages may drop the host's last reference.
bool PickerSheet::cancelFromKeyboard() {
  if (!isShow_) return false;
  auto keep = shared_from_this();
  onDone();
  return true;
}

// The width is always 320; the date sheet, for example, is the bar height plus 216.
void PickerSheet::finishFrame(float pickerHeight) {
  setFrame(ui::Rect(0, 0, 320, ui::NavigationBar::kHeight + pickerHeight));
}

// The sheet must already be a subview, because both positions come from the superview's frame. For
// a superview at y 0 with height 480 and a sheet 260 high, it slides from y 480 to y 220. willShow
// runs while isShow() is still false.
void PickerSheet::showOver(ui::View* parent) {
  parentView_ = parent;
  if (parentView_) parentView_->setUserInteractionEnabled(false);
  willShow();
  isShow_ = true;
  const ui::Rect s = superview() ? superview()->frame() : ui::Rect();
  const float h = frame().size.height;
  ui::Rect from(0, s.origin.y + s.size.height, frame().size.width, h);
  ui::Rect to(0, s.origin.y + s.size.height - h, frame().size.width, h);
  slide(from, to, true);
}

void PickerSheet::hide() {
  // isShow_ drops before the slide starts, so Escape during the slide-out is not taken, and
  // didDone follows only when the slide ends.
  willDone();
  isShow_ = false;
  const ui::Rect s = superview() ? superview()->frame() : ui::Rect();
  ui::Rect from = frame();
  ui::Rect to(from.origin.x, s.origin.y + s.size.height, from.size.width, from.size.height);
  slide(from, to, false);
  if (parentView_) parentView_->setUserInteractionEnabled(true);
}

void PickerSheet::slideEnded(bool in) {
  if (in) didShow();
  else didDone();
}

// ---------------------------------------------------------------- CountryPickerView

std::shared_ptr<CountryPickerView> CountryPickerView::create() {
  std::shared_ptr<CountryPickerView> sheet(new CountryPickerView());
  sheet->buildBar("Country");
  // Asked 196 high; the platform gives a picker its own height.
  sheet->picker_ = ui::PickerView::create(ui::Rect(0, ui::NavigationBar::kHeight, 320, 196));
  sheet->picker_->setShowsSelectionIndicator(true);
  sheet->addSubview(sheet->picker_);
  // The picker's height is read after the platform has set it, so the sheet fits the real picker.
  sheet->finishFrame(sheet->picker_->frame().size.height);
  return sheet;
}

// The sheet's frame is not recomputed, so it keeps the height of the picker it was built with.
void CountryPickerView::setPicker(std::shared_ptr<ui::PickerView> p) {
  if (picker_) picker_->removeFromSuperview();
  picker_ = std::move(p);
  if (picker_) addSubview(picker_);
}

// With no delegate, or one already released, each of the four messages is dropped.
void CountryPickerView::willShow() {
  if (auto d = delegate()) d->willShowCountryPickerView();
}
void CountryPickerView::didShow() {
  if (auto d = delegate()) d->didShowCountryPickerView();
}
void CountryPickerView::willDone() {
  if (auto d = delegate()) d->willDoneCountryPickerView();
}
void CountryPickerView::didDone() {
  if (auto d = delegate()) d->didDoneCountryPickerView();
}

void CountryPickerView::slide(const ui::Rect& from, const ui::Rect& to, bool in) {
  // The frame jumps to the start position first, so the animation always moves from there to the
  // target. The completion holds the sheet weakly, so a sheet released mid-slide sends no end
  // message.
  setFrame(from);
  std::weak_ptr<ui::View> weak = weak_from_this();
  ui::View::animateWithDuration(kSlideSeconds, [this, to] { setFrame(to); },
                                [weak, in](bool) {
                                  if (auto self = std::static_pointer_cast<CountryPickerView>(weak.lock()))
                                    self->slideEnded(in);
                                });
}

// ---------------------------------------------------------------- DatePickerView

std::shared_ptr<DatePickerView> DatePickerView::create() {
  std::shared_ptr<DatePickerView> sheet(new DatePickerView());
  sheet->buildBar("Birthday");
  auto picker = ui::DatePicker::create(ui::Rect(0, ui::NavigationBar::kHeight, 320, 180));
  picker->setDatePickerMode(ui::DatePickerMode::Date);
  // The earliest date is midnight on 1 January 1900; the latest is fixed when the sheet is
  // created.
  picker->setMinimumDate(foundation::dateFromCalendarFields({1900, 1, 1, 0, 0, 0}));
  picker->setMaximumDate(foundation::Clocks::wall().now());
  // The picker's action holds the sheet weakly, so the picker it owns cannot keep it alive.
  std::weak_ptr<ui::View> weak = sheet;
  picker->addTarget_action_forControlEvents(
      sheet.get(),
      [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<DatePickerView>(weak.lock())) self->onDatePickerValueChanged();
      },
      ui::ControlEvent::ValueChanged);
  // The picker is asked for 180 but forced to 216, and finishFrame then uses 216.
  ui::Rect f = picker->frame();
  f.size.height = 216;
  picker->setFrame(f);
  sheet->picker_ = picker;
  sheet->addSubview(picker);
  sheet->finishFrame(picker->frame().size.height);
  return sheet;
}

// Sent on every change of the wheel; the delegate reads the value through getDate.
void DatePickerView::onDatePickerValueChanged() {
  if (auto d = delegate()) d->dateChanged();
}

void DatePickerView::willShow() {
  if (auto d = delegate()) d->willShowPickerView();
}
void DatePickerView::didShow() {
  if (auto d = delegate()) d->didShowPickerView();
}
void DatePickerView::willDone() {
  if (auto d = delegate()) d->willDonePickerView();
}
void DatePickerView::didDone() {
  if (auto d = delegate()) d->didDonePickerView();
}

void DatePickerView::slide(const ui::Rect& from, const ui::Rect& to, bool in) {
  // The shared slide helper sends its end to a delegate it holds weakly.
  std::shared_ptr<void> self = shared_from_this();
  // There is no start callback. The end callback gets back the view passed as *this and casts it
  // to the date sheet.
  utilities::slideStart_end_duration_target_startSelector_endSelector(
      *this, from, to, kSlideSeconds, self, nullptr, [in](void* target, const std::string&, bool) {
        static_cast<DatePickerView*>(static_cast<ui::View*>(target))->slideEnded(in);
      });
}

}  // namespace lumo
