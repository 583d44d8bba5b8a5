/*
 * Builds the join flow's additional-information page: region, phone, birthday and gender, with a
 * default avatar picture derived from age and gender, and Skip/Save buttons that report to the
 * join delegate. Region and birthday are chosen on sheets added to a host view outside the page,
 * and the scroll view shrinks by a sheet's height while it is up. The avatar is looked up by name
 * in the public catalogue and fetched in the background by AvatarFetch, at most one fetch at a
 * time, with avatarFetch_, publicAvatarUrl_ and avatarShown_ deciding whether a picture is
 * pending, shown or needed again. The keyboard bar's Prev/Next moves focus in a fixed cycle
 * between the region sheet, phone field and birthday sheet.
 */
#include "wrapper/lumo/account/LumoUIDAdditionalView.h"

#include "platform/device/profile.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/text.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/account/LumoUIDText.h"
#include "wrapper/lumo/account/LumoUIDTitleView.h"
#include "wrapper/lumo/account/UIDValidation.h"
#include "wrapper/lumo/core/CountryManager.h"
#include "wrapper/lumo/core/LumoViewController.h"
#include "wrapper/lumo/model/LumoPublicAvatars.h"
#include "wrapper/utilities/country_information.h"

namespace lumo {

namespace {

constexpr ui::Color kPageBackground{31, 31, 31, 255};
constexpr uint32_t kCaptionGrey = 0xFF999999, kBorderGrey = 0xFF666666, kFillNormal = 0xFF1F1F1F,
                   kFillSelected = 0xFF181818;
constexpr float kRegionCaptionWidth = 210;

bool onTablet() { return device::DeviceProfile::current().isPad(); }

// 1 January 1970 in the device's zone, Gregorian calendar.
double firstOfJanuary1970() {
  // A failed conversion falls back to 0 on the wall clock.
  return foundation::dateFromCalendarFields(foundation::CalendarFields{1970, 1, 1, 0, 0, 0}).value_or(0);
}

int gregorianYear(double date) {
  auto fields = foundation::calendarFields(date);
  // A date whose fields cannot be had counts as the year 1970.
  return fields ? fields->year : 1970;
}

std::shared_ptr<ui::Label> plainLabel(const ui::Rect& frame, const std::string& text, const ui::Font& font,
                                      ui::Color colour) {
  auto label = ui::Label::create(frame, text);
  label->setFont(font);
  label->setTextColor(colour);
  label->setBackgroundColor(ui::kClearColor);
  return label;
}

std::shared_ptr<utilities::ImageButton> markButton(const ui::Rect& frame, const char* image) {
  // An image button with no caption and no action; it is only a mark, and the page later disables
  // its touches.
  return utilities::ImageButton::create("", std::nullopt, {}, nullptr, frame, ui::Size(-1, -1), std::nullopt,
                                        0xFFFFFFFF, std::string(image), std::nullopt, std::string(image), false);
}

// The buttons' captions are their keys' texts in lower case.
std::string lowerCased(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::shared_ptr<ui::ImageView> dotsDivider(const ui::Rect& frame) {
  auto dots = ui::ImageView::create(frame);
  dots->setImage(utilities::widgetImageNamed("common_dots.png", false));
  return dots;
}

}  // namespace

std::string defaultAvatarName(int years, const std::string& gender) {
  // Years of 9 or less, including negative ones, give "default". Otherwise the decade is capped at
  // 50: 23 years and "F" give "woman_20", 67 years and "M" give "man_50". Any gender other than
  // "M" counts as woman.
  if (years <= 9) return "default";
  const int decade = years >= 50 ? 50 : years / 10 * 10;
  return (gender == "M" ? "man_" : "woman_") + std::to_string(decade);
}

// The default avatar's picture, fetched in the background. It holds the page weakly: a page that
// has gone, or has asked for another picture meanwhile, gets nothing.
class AvatarFetch : public foundation::URLReplyCollector {
 public:
  AvatarFetch(std::weak_ptr<LumoUIDAdditionalView> page, std::string url)
      : page_(std::move(page)), url_(std::move(url)) {}
  ~AvatarFetch() override {
    // Cancelling on destruction means a replaced or dropped fetch reports nothing more.
    if (connection_) connection_->cancel();
  }
  void start(const std::shared_ptr<AvatarFetch>& self) {
    // Only a weak self is kept, so the fetch lives through the connection's reference and, later,
    // the decode callback.
    self_ = self;
    foundation::URLRequest request;
    request.url = url_;
    request.timeoutInterval = 30;
    connection_ = foundation::URLConnection::create(request, self);
  }
  const std::string& url() const { return url_; }

  void connectionDidFinishLoading(foundation::URLConnection&) override {
    auto page = page_.lock();
    if (!page) return;
    std::string body = takeReplyBody();
    // Any status outside 200–299, or an empty body, counts as a failure and is reported with a
    // null image.
    if (replyStatus() < 200 || replyStatus() >= 300 || body.empty()) {
      page->avatarFetched(this, nullptr);
      return;
    }
    // Decoded on a worker at the size avatars are kept at; the fetch is held until then, so that
    // the page can tell it from a newer one.
    ui::Image::imageWithDataInBackground(std::move(body), ui::kSmallPictureSide,
                                         [weak = page_, keep = self_.lock()](std::shared_ptr<ui::Image> image) {
                                           // The page is locked again once decoding ends, since it
                                           // may have gone while the worker ran.
                                           if (auto page = weak.lock()) page->avatarFetched(keep.get(), image);
                                         });
  }
  void connection_didFailWithError(foundation::URLConnection&, const foundation::URLError&) override {
    if (auto page = page_.lock()) page->avatarFetched(this, nullptr);
  }

 private:
  std::weak_ptr<LumoUIDAdditionalView> page_;
  std::weak_ptr<AvatarFetch> self_;
  std::string url_;
  std::shared_ptr<foundation::URLConnection> connection_;
};

std::shared_ptr<LumoUIDAdditionalView> LumoUIDAdditionalView::create(
    const ui::Rect& frame, const std::string& title, std::weak_ptr<LumoUIDJoinActionDelegate> delegate) {
  // The page is shared from creation because its controls, sheets and fetches hold it as weak
  // delegate or weak target.
  auto page = std::make_shared<LumoUIDAdditionalView>(frame);
  page->initJoinBase(std::move(delegate));
  page->setBackgroundColor(kPageBackground);
  std::weak_ptr<LumoUIDAdditionalView> self = page;

  page->scrollView_ = ui::ScrollView::create(ui::Rect(0, 0, 320, 480));
  page->scrollView_->setContentSize(ui::Size(320, kContentHeight));
  page->scrollView_->setScrollEnabled(true);

  // The title takes one or two lines; a two-line title starts at the top and the bar grows.
  const ui::Font titleFont{"Helvetica", 19};
  const float titleHeight = ui::sizeWithFont(title, titleFont, ui::Size(277, 0)).height;
  // A measured height of 38 or more is taken as two lines: the title then starts at y 0 and the
  // side bar grows from 32 to 43.
  const bool twoLines = titleHeight >= 38;
  const float titleY = twoLines ? 0 : 14;
  page->decoV_ = colouredBar(ui::Rect(0, 0, 4, twoLines ? 43 : 32), kAccountRed);
  page->scrollView_->addSubview(page->decoV_);
  page->title_ = plainLabel(ui::Rect(12, titleY, 277, titleHeight), title, titleFont, kAccountRed);
  page->title_->setTextAlignment(ui::TextAlignment::Left);
  page->title_->setLineBreakMode(ui::LineBreakMode::WordWrap);
  page->title_->setNumberOfLines(2);
  page->scrollView_->addSubview(page->title_);
  // The description sits 7 points below the title, wherever the title ended.
  auto description =
      plainLabel(ui::Rect(16, titleY + titleHeight + 7, 290, 27),
                 "* " + accountText("The following information may be used to recover or res-tore account data"),
                 ui::Font{"Helvetica", 11}, ui::Color{153, 153, 153, 255});
  description->setLineBreakMode(ui::LineBreakMode::WordWrap);
  description->setNumberOfLines(2);
  alignToTop(*description);
  page->scrollView_->addSubview(description);
  page->close_ = utilities::ImageButton::create(
      "", std::nullopt, self, utilities::selectorOf(&LumoUIDAdditionalView::onCloseJoin), ui::Rect(290, 1, 0, 0),
      ui::Size(-1, -1), std::nullopt, 0xFFFFFFFF, std::string("btn_close.png"), std::nullopt, std::nullopt, true);
  page->scrollView_->addSubview(page->close_);

  // Date and gender must be set before initSubView, which uses the date for the birthday caption
  // and sheet and the gender for the first avatar lookup.
  page->date_ = firstOfJanuary1970();
  page->gender_ = "M";
  page->initSubView();
  page->addSubview(page->scrollView_);
  // The progress view is raised only after the scroll view has been added, so it stays above the
  // whole form.
  if (page->progressView()) page->bringSubviewToFront(page->progressView().get());
  // On the tablet this is null, and the page runs without a keyboard bar.
  page->customKeyboard_ = CustomKeyboard::initWithTargetView(page.get());
  if (page->customKeyboard_) page->customKeyboard_->setDelegate(self);
  return page;
}

LumoUIDAdditionalView::~LumoUIDAdditionalView() {
  // This also drops a pending keyboard-did-hide observer left by openPicker on the tablet.
  foundation::NotificationCenter::defaultCenter().removeObserversFor(this);
  avatarFetch_.reset();
  if (alert_) alert_->setDelegate({});
  // The sheets may sit in a host view outside the page, so they are taken out of it explicitly.
  if (countryPicker_) countryPicker_->removeFromSuperview();
  if (birthday_) birthday_->removeFromSuperview();
}

void LumoUIDAdditionalView::initSubView() {
  auto self = std::static_pointer_cast<LumoUIDAdditionalView>(shared_from_this());
  auto& scroll = *scrollView_;

  scroll.addSubview(createDesc(ui::Rect(15, 92, 291, 20), accountText("Region")));
  countryList_ = CountryManager::getCountryNameList();
  countryCallingCodeList_ = CountryManager::getCountryCallingCodeList();
  countryPicker_ = CountryPickerView::create();
  // The page is delegate of the sheet and data source and delegate of its list; the list's tag is
  // what tells the page's picker callbacks it is the country list.
  countryPicker_->setDelegate(self);
  if (const auto& list = countryPicker_->picker()) {
    list->setTag(kCountryListTag);
    list->setDataSource(std::weak_ptr<ui::PickerViewDataSource>(self));
    list->setDelegate(std::weak_ptr<ui::PickerViewDelegate>(self));
    list->setShowsSelectionIndicator(true);
  }
  countryButton_ = utilities::RoundedRectImageTextButton::create(
      ui::Rect(14, 115, 253, 30), std::nullopt, self, utilities::selectorOf(&LumoUIDAdditionalView::onChangeCountry), 5,
      std::string("home_downArrow.png"), ui::Rect(233, 12, 9, 9), ui::Font{"Helvetica", 12},
      countryList_.at(deviceCountryRow()), ui::Rect(9, 8, kRegionCaptionWidth, 0), kCaptionGrey, kBorderGrey,
      kFillNormal, kFillSelected);
  scroll.addSubview(countryButton_);
  scroll.addSubview(colouredBar(ui::Rect(235, 115, 1, 30), ui::Color{62, 62, 62, 255}));
  countryFlag_ = FlagView::create(ui::Rect(280, 121, 26, 18));
  scroll.addSubview(countryFlag_);
  // Must run after the button and flag exist, since selecting a row updates both.
  selectDeviceCountry();

  scroll.addSubview(createDesc(ui::Rect(15, 158, 291, 20), accountText("Phone")));
  phone_ = createTextField(ui::Rect(14, 181, 292, 30), self);
  phone_->setKeyboardType(ui::KeyboardType::NumberPad);
  phone_->setPlaceholder(accountText("Enter your phone number"));
  scroll.addSubview(phone_);

  birthdayFormatter_ = foundation::DateFormatter::mediumDate(foundation::DateFormatter::deviceLocale(), "");
  scroll.addSubview(createDesc(ui::Rect(15, 225, 291, 20), accountText("Date of birth")));
  birthdayButton_ = utilities::RoundedRectImageTextButton::create(
      ui::Rect(14, 248, 292, 30), std::nullopt, self, utilities::selectorOf(&LumoUIDAdditionalView::onChangeBirthday),
      4, std::nullopt, ui::Rect(), ui::Font{"Helvetica", 12}, formattedDate(date_), ui::Rect(-1, -1, 0, 0),
      kCaptionGrey, kBorderGrey, kFillNormal, kFillSelected);
  scroll.addSubview(birthdayButton_);
  birthday_ = DatePickerView::create();
  birthday_->setDelegate(self);
  birthday_->setTag(kDateSheetTag);
  // The sheet starts on the page's date, the same one the button's caption shows.
  birthday_->setDate(date_);

  scroll.addSubview(createDesc(ui::Rect(15, 292, 291, 20), accountText("Gender")));
  genderSegmented_ = utilities::CustomSegmentedControl::create(
      ui::Rect(14, 315, 292, 30), self, utilities::selectorOf(&LumoUIDAdditionalView::onChangeGender),
      ui::Font{"Helvetica", 12}, 0xFFFFFFFF, 0xFF000000, 0xFF808080, {"", ""});
  // Index -1 shows neither gender as chosen, while gender_ still holds "M" for the avatar.
  genderSegmented_->setSelectedSegmentIndex(-1);
  scroll.addSubview(genderSegmented_);
  // The marks and captions lie over the control and let its touches through.
  const ui::Font genderFont{"Helvetica", 12};
  const ui::Color white{255, 255, 255, 255};
  std::vector<std::shared_ptr<ui::View>> overlay = {
      markButton(ui::Rect(25, 323, 14, 14), "join_mark_male.png"),
      dotsDivider(ui::Rect(49, 326, 1, 9)),
      plainLabel(ui::Rect(50, 314, 110, 30), accountText("male"), genderFont, white),
      markButton(ui::Rect(173, 323, 10, 14), "join_mark_female.png"),
      dotsDivider(ui::Rect(195, 326, 1, 9)),
      plainLabel(ui::Rect(196, 314, 110, 30), accountText("female"), genderFont, white)};
  for (auto& v : overlay) {
    if (auto* label = dynamic_cast<ui::Label*>(v.get())) label->setTextAlignment(ui::TextAlignment::Center);
    // With interaction off, the marks and captions pass touches through to the segmented control
    // beneath them.
    v->setUserInteractionEnabled(false);
    scroll.addSubview(v);
  }

  publicAvatarView_ = ui::ImageView::create(ui::Rect(125, 354, 70, 70));
  publicAvatarView_->setBackgroundColor(ui::kClearColor);
  scroll.addSubview(publicAvatarView_);
  // The birthday sheet exists by now, so the age is taken from its date.
  reloadPublicAvatar();

  const ui::Font buttonFont{"Helvetica", 14};
  buttonSkip_ = utilities::ImageButton::create(lowerCased(accountText("skip")), std::nullopt, self,
                                               utilities::selectorOf(&LumoUIDAdditionalView::onSkip),
                                               ui::Rect(14, 433, 141, 27), ui::Size(4, 4), buttonFont, 0xFFFFFFFF,
                                               std::string("lumo_gray_button.png"), std::nullopt, std::nullopt, true);
  scroll.addSubview(buttonSkip_);
  buttonSave_ = utilities::ImageButton::create(lowerCased(accountText("Save")), std::nullopt, self,
                                               utilities::selectorOf(&LumoUIDAdditionalView::onSave),
                                               ui::Rect(165, 433, 141, 27), ui::Size(4, 4), buttonFont, 0xFFFFFFFF,
                                               std::string("lumo_gray_button.png"), std::nullopt, std::nullopt, true);
  scroll.addSubview(buttonSave_);

  scroll.addSubview(colouredBar(ui::Rect(0, 480, 320, 1), ui::Color{61, 61, 61, 255}));
  // The notice panel starts just under the line at 480, below the first screen, and is reached by
  // scrolling.
  auto panel = std::make_shared<ui::View>(ui::Rect(0, 481, 320, 132));
  panel->setBackgroundColor(kPageBackground);
  panel->addSubview(markButton(ui::Rect(14, 13, 14, 14), "join_mark_notice.png"));
  panel->addSubview(plainLabel(ui::Rect(31, 15, 275, 13), accountText("NOTICE"), ui::Font{"Helvetica-Bold", 12},
                               ui::Color{208, 208, 208, 255}));
  auto notice = plainLabel(ui::Rect(14, 37, 292, 60),
                           accountText("If a situation occurs where your email address becomes no longer valid, the "
                                       "information you've provided will serve to make password reset possible."),
                           ui::Font{"Helvetica", 12}, ui::Color{153, 153, 153, 255});
  notice->setTextAlignment(ui::TextAlignment::Left);
  notice->setLineBreakMode(ui::LineBreakMode::WordWrap);
  notice->setNumberOfLines(3);
  alignToTop(*notice);
  panel->addSubview(notice);
  scroll.addSubview(panel);
}

// ---------------------------------------------------------------- region

void LumoUIDAdditionalView::selectDeviceCountry() { selectCountryRow(deviceCountryRow(), false); }

int LumoUIDAdditionalView::deviceCountryRow() const {
  // The device's region comes as its two-letter code and is found in the sheet's own table by that
  // code: the device-locale table spells some names differently from the sheet's. An unknown code
  // gives the table's default region.
  std::optional<std::string> code;
  // Without the manager or its country information the code stays empty, and the lookup by name
  // then decides the row.
  if (auto manager = LumoManager::shared())
    if (auto info = manager->countryInformation()) code = info->getCountryCode(0);
  const std::string name = CountryManager::getCountryNameFromCountryCode(code);
  for (size_t i = 0; i < countryList_.size(); ++i)
    if (countryList_[i] == name) return static_cast<int>(i);
  // A name not found in the list selects row 0.
  return 0;
}

void LumoUIDAdditionalView::selectCountryRow(int sortedIndex, bool fromSheet) {
  // An out-of-range row is ignored and leaves region, code, flag and caption as they were.
  if (sortedIndex < 0 || sortedIndex >= static_cast<int>(countryList_.size())) return;
  // When the row came from the sheet itself, the list is not told to select it again.
  if (!fromSheet)
    if (const auto& list = countryPicker_->picker()) list->selectRow_inComponent_animated(sortedIndex, 0, false);
  curCountryName_ = countryList_[sortedIndex];
  const int unordered = CountryManager::getUnorderedIndexFromSortedIndex(sortedIndex);
  const auto codes = CountryManager::getCountryCodeList();
  // The sorted row is mapped to the unsorted code table; an index outside that table gives an
  // empty code.
  curCountryCode_ = unordered >= 0 && unordered < static_cast<int>(codes.size()) ? codes[unordered] : std::string();
  countryFlag_->changeImageBySortedIndex(sortedIndex);
  countryButton_->setCaption(curCountryName_);
  ui::Rect caption = countryButton_->getCaptionFrame();
  // The caption width is put back to 210 after every caption change, whatever the new name's
  // length.
  caption.size.width = kRegionCaptionWidth;
  countryButton_->setCaptionFrame(caption);
}

std::optional<std::string> LumoUIDAdditionalView::getCallingCode() const {
  const auto& list = countryPicker_ ? countryPicker_->picker() : nullptr;
  // The calling code follows the list's selected row, not curCountryName_; the two agree once
  // selectCountryRow has run.
  const int row = list ? list->selectedRowInComponent(0) : -1;
  if (row < 0 || row >= static_cast<int>(countryCallingCodeList_.size())) return std::nullopt;
  return countryCallingCodeList_[row];
}

int LumoUIDAdditionalView::pickerView_numberOfRowsInComponent(ui::PickerView& picker, int) {
  // Any other picker gets a single row.
  return picker.tag() == kCountryListTag ? static_cast<int>(countryList_.size()) : 1;
}

std::optional<std::string> LumoUIDAdditionalView::pickerView_titleForRow_forComponent(ui::PickerView&, int row, int) {
  // Titles come from the country list for every picker; rows outside it get none.
  if (row < 0 || row >= static_cast<int>(countryList_.size())) return std::nullopt;
  return countryList_[row];
}

void LumoUIDAdditionalView::pickerView_didSelectRow_inComponent(ui::PickerView& picker, int, int) {
  if (picker.tag() != kCountryListTag) return;
  selectCountryRow(picker.selectedRowInComponent(0), true);
  // The next editing of the phone puts in the new region's calling code.
  phone_->setText("");
}

// ---------------------------------------------------------------- phone

bool LumoUIDAdditionalView::roundedRectTextFieldShouldBeginEditing(utilities::RoundedRectTextField&) {
  // On the phone the status bar is turned to portrait before editing, with animation; the tablet
  // keeps its orientation.
  if (!onTablet() && ui::Window::shared().statusBarOrientation() != ui::InterfaceOrientation::Portrait)
    ui::Window::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait, true);
  return true;
}

void LumoUIDAdditionalView::roundedRectTextFieldDidBeginEditing(utilities::RoundedRectTextField& field) {
  setCurrentResponder(&field);
  // An open sheet is unloaded before the keyboard comes, so the two never overlap.
  if (countryPicker_->isShow()) countryPicker_->unload();
  if (birthday_->isShow()) birthday_->unload();
  fillCallingCodePrefix();
  focusSubView(&field);
}

void LumoUIDAdditionalView::fillCallingCodePrefix() {
  if (!phone_->text().empty()) return;
  const auto code = getCallingCode();
  // For example, a code "44" turns an empty field into "+(44)"; a missing or empty code leaves the
  // field empty.
  if (code && !code->empty()) phone_->setText("+(" + *code + ")");
}

bool LumoUIDAdditionalView::roundedRectTextField_shouldChangeCharactersInRange_replacementString(
    utilities::RoundedRectTextField& field, ui::TextRange, const std::string& replacement) {
  // Only the phone field is filtered; any other field takes every change.
  if (&field != phone_.get()) return true;
  return phoneFieldTakesChange(field.text(), replacement);
}

bool phoneFieldTakesChange(const std::string& current, const std::string& replacement) {
  // An empty replacement is a deletion and is always taken.
  if (replacement.empty()) return true;
  // The limit is counted in UTF-16 units of the text before the change; below it, a valid
  // replacement is taken whatever its length.
  if (foundation::utf16Length(current) >= LumoUIDAdditionalView::kPhoneLimit) return false;
  return isValidPhoneNumber(replacement);
}

// ---------------------------------------------------------------- pickers

ui::View* LumoUIDAdditionalView::sheetHost() {
  // The service's own host view is preferred, so the sheet covers the whole service screen.
  if (auto manager = LumoManager::shared())
    if (const auto& controller = manager->lumoViewController())
      if (const auto& view = controller->view()) return view.get();
  // Without the service's host view the sheet comes up over the page's outermost view.
  ui::View* host = this;
  while (host->superview()) host = host->superview();
  return host;
}

void LumoUIDAdditionalView::openPicker(void (LumoUIDAdditionalView::*show)()) {
  auto& centre = foundation::NotificationCenter::defaultCenter();
  // Any earlier deferred show is dropped first, so only the last request opens a sheet.
  centre.removeObserversFor(this);
  if (onTablet() && phone_->isFirstResponder()) {
    // The tablet's keyboard goes first; the sheet follows once it has gone.
    std::weak_ptr<LumoUIDAdditionalView> weak = std::static_pointer_cast<LumoUIDAdditionalView>(shared_from_this());
    centre.addObserver(
        ui::UIKeyboardDidHideNotification,
        [weak, show](const foundation::Notification&) {
          // The page is locked weakly, since it may be gone by the time the keyboard has hidden.
          if (auto page = weak.lock()) ((*page).*show)();
        },
        this);
    dismissKeyboard();
    return;
  }
  // On the phone the keyboard is dismissed and the sheet is shown at once, without waiting for it
  // to go.
  dismissKeyboard();
  (this->*show)();
}

void LumoUIDAdditionalView::onChangeCountry(ui::Control&) { openPicker(&LumoUIDAdditionalView::showChangeCountry); }
void LumoUIDAdditionalView::onChangeBirthday(ui::Control&) { openPicker(&LumoUIDAdditionalView::showChangeBirthday); }

void LumoUIDAdditionalView::showChangeCountry() {
  // The deferred observer has done its job by now and is removed, so a later keyboard hide cannot
  // reopen the sheet.
  foundation::NotificationCenter::defaultCenter().removeObserversFor(this);
  ui::View* host = sheetHost();
  host->addSubview(countryPicker_);
  countryPicker_->show(this);
  // The left arrow marks the region sheet as open; willDoneCountryPickerView restores the down
  // arrow.
  countryButton_->setImage(utilities::widgetImageNamed("home_leftArrow.png", false));
}

void LumoUIDAdditionalView::showChangeBirthday() {
  foundation::NotificationCenter::defaultCenter().removeObserversFor(this);
  if (birthdayFormatter_)
    if (auto shown = birthdayFormatter_->parse(birthdayButton_->getCaption().value_or(""))) birthday_->setDate(*shown);
  ui::View* host = sheetHost();
  host->addSubview(birthday_);
  birthday_->show(this);
}

void LumoUIDAdditionalView::willShowPickerView() {
  scrollView_->setUserInteractionEnabled(false);
  focusSubView(birthdayButton_.get());
}

// The scroll view shrinks by the sheet's height once the sheet is up; willDonePickerView gives the
// same height back.
void LumoUIDAdditionalView::didShowPickerView() { resizeScroll(-birthday_->frame().size.height); }

void LumoUIDAdditionalView::willDonePickerView() {
  resizeScroll(birthday_->frame().size.height);
  // Touches stay off until the sheet has fully gone in didDonePickerView.
  scrollView_->setUserInteractionEnabled(false);
}

void LumoUIDAdditionalView::didDonePickerView() {
  scrollView_->setUserInteractionEnabled(true);
  birthday_->removeFromSuperview();
}

void LumoUIDAdditionalView::dateChanged() {
  birthdayButton_->setCaption(formattedDate(birthday_->getDate()));
  // A new date can change the age decade, and with it the avatar.
  reloadPublicAvatar();
}

void LumoUIDAdditionalView::willShowCountryPickerView() {
  scrollView_->setUserInteractionEnabled(false);
  focusSubView(countryButton_.get());
}

void LumoUIDAdditionalView::didShowCountryPickerView() {
  resizeScroll(-countryPicker_->frame().size.height);
  scrollView_->setUserInteractionEnabled(false);
}

void LumoUIDAdditionalView::willDoneCountryPickerView() {
  resizeScroll(countryPicker_->frame().size.height);
  scrollView_->setUserInteractionEnabled(false);
  countryButton_->setImage(utilities::widgetImageNamed("home_downArrow.png", false));
}

void LumoUIDAdditionalView::didDoneCountryPickerView() {
  scrollView_->setUserInteractionEnabled(true);
  countryPicker_->removeFromSuperview();
  // The page itself is enabled again as well, not only its scroll view.
  setUserInteractionEnabled(true);
}

void LumoUIDAdditionalView::resizeScroll(float by) {
  // A negative amount shrinks the scroll view's frame, a positive one grows it; the content size
  // stays.
  ui::Rect f = scrollView_->frame();
  f.size.height += by;
  scrollView_->setFrame(f);
}

std::string LumoUIDAdditionalView::formattedDate(double date) const {
  // Without a formatter, or when formatting fails, the caption is empty.
  if (!birthdayFormatter_) return {};
  return birthdayFormatter_->format(date).value_or("");
}

// ---------------------------------------------------------------- gender and avatar

void LumoUIDAdditionalView::onChangeGender(ui::Control&) {
  // Index 0 is male; any other index, including -1, gives "F".
  gender_ = genderSegmented_->selectedSegmentIndex() == 0 ? "M" : "F";
  reloadPublicAvatar();
}

void LumoUIDAdditionalView::reloadPublicAvatar() {
  const double now = foundation::Clocks::wall().now();
  // Age is the difference of calendar years only: a birthday in the year 23 years before the
  // current one gives 23 whatever the month.
  const int years = gregorianYear(now) - gregorianYear(birthday_ ? birthday_->getDate() : date_);
  const std::string name = defaultAvatarName(years, gender_);
  auto catalogue = LumoPublicAvatars::publicAvatarManager();
  auto avatar =
      catalogue ? catalogue->findAvatarFromName_fromCategoryName(name, std::string(kAvatarCategory)) : nullptr;
  // Without a catalogue, an avatar or a usable address, any fetch is dropped, no address is kept
  // for the form, and the fallback picture shows.
  if (!avatar || !avatar->url() || avatar->url()->empty()) {
    avatarFetch_.reset();
    publicAvatarUrl_.reset();
    publicAvatarView_->setImage(utilities::widgetImageNamed(kFallbackAvatar, false));
    return;
  }
  // The same address with a fetch running or its picture shown needs nothing; the same address
  // after a failed fetch is fetched again.
  if (publicAvatarUrl_ == avatar->url() && (avatarFetch_ || avatarShown_)) return;
  publicAvatarUrl_ = avatar->url();
  // From here a new address is pending: its picture is not shown yet and any older fetch is
  // dropped below.
  avatarShown_ = false;
  // The fallback stands in until the picture has come; the page never waits for the network.
  publicAvatarView_->setImage(utilities::widgetImageNamed(kFallbackAvatar, false));
  avatarFetch_.reset();
  // The picture is fetched on the next turn, and only when the page is seen then: the window keeps
  // this page hidden behind the login strip, and resets it as it hides it.
  std::weak_ptr<LumoUIDAdditionalView> weak = std::static_pointer_cast<LumoUIDAdditionalView>(shared_from_this());
  // The address is copied into the task, so fetchAvatarIfSeen can tell whether it is still the
  // current one.
  foundation::RunLoop::main().post([weak, url = *avatar->url()] {
    auto page = weak.lock();
    if (page) page->fetchAvatarIfSeen(url);
  });
}

bool LumoUIDAdditionalView::isSeen() const {
  // Seen means in a window with neither the page nor any ancestor hidden.
  if (!window()) return false;
  for (const ui::View* v = this; v; v = v->superview())
    if (v->isHidden()) return false;
  return true;
}

void LumoUIDAdditionalView::fetchAvatarIfSeen(const std::string& url) {
  // A page that is not seen gets no fetch now; the address stays pending until a later reload runs
  // while the page is seen.
  if (publicAvatarUrl_ != url || avatarFetch_ || avatarShown_ || !isSeen()) return;
  avatarFetch_ = std::make_shared<AvatarFetch>(std::static_pointer_cast<LumoUIDAdditionalView>(shared_from_this()), url);
  avatarFetch_->start(avatarFetch_);
}

void LumoUIDAdditionalView::avatarFetched(AvatarFetch* fetch, const std::shared_ptr<ui::Image>& image) {
  // Results from a fetch that has since been replaced or dropped are ignored.
  if (fetch != avatarFetch_.get()) return;
  // A picture that could not be had leaves the fallback; the address is still sent.
  if (image) {
    publicAvatarView_->setImage(image);
    avatarShown_ = true;
  }
  // Moving the pointer out clears avatarFetch_, so a later reload may start another fetch; the
  // fetch itself is released when this function ends.
  auto done = std::move(avatarFetch_);
  (void)done;
}

// ---------------------------------------------------------------- keyboard bar and focus

void LumoUIDAdditionalView::dismissKeyboard() {
  if (phone_ && phone_->isFirstResponder()) phone_->resignFirstResponder();
}

void LumoUIDAdditionalView::focusSubView(ui::View* view) {
  if (view == countryButton_.get()) {
    // The country button is shown from the top; the birthday button sits at a fixed offset of 222.
    scrollView_->setContentOffset_animated(ui::Point(0, 0), true);
  } else if (view == birthdayButton_.get()) {
    scrollView_->setContentOffset_animated(ui::Point(0, 222), true);
  } else if (view == phone_.get()) {
    const ui::Rect f = view->frame();
    const float centre = f.origin.y + f.size.height / 2;
    // The phone field is scrolled only when its centre lies below kFocusCentre; e.g. its frame at
    // 181 with height 30 has its centre at 196.
    if (centre > kFocusCentre) scrollView_->setContentOffset_animated(ui::Point(0, centre - kFocusCentre), true);
  }
}

void LumoUIDAdditionalView::onSegmentedControl(ui::SegmentedControl& control) {
  const int segment = control.selectedSegmentIndex();
  if (countryPicker_->isShow()) {
    // With the region sheet open, Next closes it and focuses the phone; Prev does nothing.
    if (segment == 1) {
      countryPicker_->unload();
      phone_->becomeFirstResponder();
    }
    return;
  }
  if (phone_->isFirstResponder()) {
    phone_->resignFirstResponder();
    // From the phone, Prev opens the region sheet and Next opens the birthday sheet.
    if (segment == 0)
      onChangeCountry(*countryButton_);
    else if (segment == 1)
      onChangeBirthday(*birthdayButton_);
    return;
  }
  // With the birthday sheet open, Prev goes back to the phone; Next does nothing.
  if (segment == 0 && birthday_->isShow()) {
    birthday_->unload();
    phone_->becomeFirstResponder();
  }
}

// ---------------------------------------------------------------- save, skip, close

AdditionalInfoForm LumoUIDAdditionalView::additionalInfoForm() const {
  AdditionalInfoForm form;
  form.countryName = curCountryName_;
  form.countryCode = curCountryCode_;
  form.phoneNumber = phone_->text();
  // The birthday comes from the sheet, not from date_, which only holds the start and reset value.
  form.birthday = foundation::Date{birthday_->getDate()};
  form.gender = gender_;
  form.publicAvatarUrl = publicAvatarUrl_;
  return form;
}

void LumoUIDAdditionalView::onCloseJoin(ui::Control&) {
  if (auto d = joinADelegate()) d->onCloseJoin(this);
}

void LumoUIDAdditionalView::onSave(ui::Control& sender) {
  // Only the page's own Save button counts; any other sender is ignored.
  if (&sender != buttonSave_.get()) return;
  // The scroll view stays disabled after saving; resetAllControllers enables it again.
  scrollView_->setUserInteractionEnabled(false);
  // A player who gives no number still sends the bare prefix of the region.
  fillCallingCodePrefix();
  // A birthday that is not before the present moment is put back to 1 January 1970 before the
  // delegate reads the form.
  if (birthday_->getDate() >= foundation::Clocks::wall().now()) birthday_->setDate(firstOfJanuary1970());
  if (auto d = joinADelegate()) d->onSave(this);
}

void LumoUIDAdditionalView::onSkip(ui::Control& sender) {
  if (&sender != buttonSkip_.get()) return;
  scrollView_->setUserInteractionEnabled(false);
  auto self = std::static_pointer_cast<LumoUIDAdditionalView>(shared_from_this());
  alert_ = ui::AlertView::create(accountText("WARNING"),
                                 accountText("Additional information may be used to restore your account.") + "\n" +
                                     accountText("Would you like to skip this process?"),
                                 std::weak_ptr<ui::AlertViewDelegate>(self), accountText("NO"), {accountText("YES")});
  alert_->setTag(kSkipAlertTag);
  alert_->show();
}

void LumoUIDAdditionalView::alertView_clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) {
  // The page's reference to this alert is released first, whichever button was touched.
  if (alert_.get() == &alertView) alert_.reset();
  if (alertView.tag() != kSkipAlertTag) return;
  // Every button other than cancel counts as YES and reports the skip to the delegate.
  if (buttonIndex != alertView.cancelButtonIndex()) {
    auto d = joinADelegate();
    if (!d) return;
    d->onSkip(this);
  }
  setUserInteractionEnabled(true);
  scrollView_->setUserInteractionEnabled(true);
}

void LumoUIDAdditionalView::resetAllControllers() {
  dismissKeyboard();
  selectDeviceCountry();
  phone_->setText("");
  // date_ is reset before the sheet takes it, so sheet and caption both show 1 January 1970.
  date_ = firstOfJanuary1970();
  countryPicker_->removeFromSuperview();
  birthday_->setDate(date_);
  birthdayButton_->setCaption(formattedDate(birthday_->getDate()));
  birthday_->removeFromSuperview();
  genderSegmented_->setSelectedSegmentIndex(-1);
  // Gender is set back before the avatar reload, so the lookup uses the reset age and "M".
  gender_ = "M";
  reloadPublicAvatar();
  scrollView_->scrollRectToVisible_animated(ui::Rect(0, 0, 1, 1), false);
  scrollView_->setUserInteractionEnabled(true);
}

}  // namespace lumo
