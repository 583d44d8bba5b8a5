#include "wrapper/lumo/account/LumoUIDAdditionalView.h"

#include "platform/ui/font.h"
#include "wrapper/lumo/account/LumoUIDText.h"
#include "wrapper/lumo/core/CountryManager.h"

namespace lumo {

class AvatarFetch {};

std::string defaultAvatarName(int years, const std::string& gender) {
  if (years <= 9) return "default";
  const int decade = years >= 50 ? 50 : years / 10 * 10;
  return (gender == "M" ? "man_" : "woman_") + std::to_string(decade);
}

std::shared_ptr<LumoUIDAdditionalView> LumoUIDAdditionalView::create(
    const ui::Rect& frame, const std::string& title, std::weak_ptr<LumoUIDJoinActionDelegate> delegate) {
  auto page = std::make_shared<LumoUIDAdditionalView>(frame);
  page->initJoinBase(std::move(delegate));
  page->setBackgroundColor(ui::Color{31, 31, 31, 255});
  page->scrollView_ = ui::ScrollView::create(ui::Rect(0, 0, 320, 480));
  page->scrollView_->setContentSize(ui::Size{320, kContentHeight});
  page->title_ = ui::Label::create(ui::Rect(12, 14, 277, 19), title);
  page->scrollView_->addSubview(page->title_);
  page->initSubView();
  page->addSubview(page->scrollView_);
  page->bringSubviewToFront(page->progressView().get());
  return page;
}

LumoUIDAdditionalView::~LumoUIDAdditionalView() = default;

void LumoUIDAdditionalView::initSubView() {
  std::weak_ptr<LumoUIDAdditionalView> self = std::static_pointer_cast<LumoUIDAdditionalView>(shared_from_this());
  phone_ = utilities::RoundedRectTextField::create(ui::Rect(14, 181, 292, 30), self, 4, 0xFFFFFFFF, 0xFF666666,
                                                   0xFF666666, 0xFF1F1F1F, 0xFF181818);
  scrollView_->addSubview(phone_);
  genderSegmented_ = utilities::CustomSegmentedControl::create(
      ui::Rect(14, 315, 292, 30), self, utilities::selectorOf(&LumoUIDAdditionalView::onChangeGender),
      ui::Font{"Helvetica", 12}, 0xFFFFFFFF, 0xFF000000, 0xFF808080, {"", ""});
  scrollView_->addSubview(genderSegmented_);
}

AdditionalInfoForm LumoUIDAdditionalView::additionalInfoForm() const {
  AdditionalInfoForm form;
  form.countryName = curCountryName_;
  form.phoneNumber = phone_->text();
  form.birthday = foundation::Date{date_};
  form.gender = gender_;
  form.publicAvatarUrl = publicAvatarUrl_;
  return form;
}

void LumoUIDAdditionalView::resetAllControllers() {
  dismissKeyboard();
  phone_->setText("");
  genderSegmented_->setSelectedSegmentIndex(-1);
  gender_ = "M";
  scrollView_->setUserInteractionEnabled(true);
}

std::optional<std::string> LumoUIDAdditionalView::getCallingCode() const { return std::nullopt; }

void LumoUIDAdditionalView::onCloseJoin(ui::Control&) {
  if (auto d = joinADelegate()) d->onCloseJoin(this);
}
void LumoUIDAdditionalView::onChangeCountry(ui::Control&) {}
void LumoUIDAdditionalView::onChangeBirthday(ui::Control&) {}
void LumoUIDAdditionalView::onChangeGender(ui::Control&) {
  gender_ = genderSegmented_->selectedSegmentIndex() == 0 ? "M" : "F";
}
void LumoUIDAdditionalView::onSkip(ui::Control&) {}
void LumoUIDAdditionalView::onSave(ui::Control&) {
  if (auto d = joinADelegate()) d->onSave(this);
}
void LumoUIDAdditionalView::onSegmentedControl(ui::SegmentedControl&) {}
void LumoUIDAdditionalView::willShowPickerView() {}
void LumoUIDAdditionalView::didShowPickerView() {}
void LumoUIDAdditionalView::willDonePickerView() {}
void LumoUIDAdditionalView::didDonePickerView() {}
void LumoUIDAdditionalView::dateChanged() {}
void LumoUIDAdditionalView::willShowCountryPickerView() {}
void LumoUIDAdditionalView::didShowCountryPickerView() {}
void LumoUIDAdditionalView::willDoneCountryPickerView() {}
void LumoUIDAdditionalView::didDoneCountryPickerView() {}
int LumoUIDAdditionalView::pickerView_numberOfRowsInComponent(ui::PickerView& picker, int) {
  return picker.tag() == kCountryListTag ? static_cast<int>(countryList_.size()) : 1;
}
std::optional<std::string> LumoUIDAdditionalView::pickerView_titleForRow_forComponent(ui::PickerView&, int row, int) {
  if (row < 0 || row >= static_cast<int>(countryList_.size())) return std::nullopt;
  return countryList_[row];
}
void LumoUIDAdditionalView::pickerView_didSelectRow_inComponent(ui::PickerView&, int, int) {}
bool LumoUIDAdditionalView::roundedRectTextFieldShouldBeginEditing(utilities::RoundedRectTextField&) { return true; }
void LumoUIDAdditionalView::roundedRectTextFieldDidBeginEditing(utilities::RoundedRectTextField& field) {
  setCurrentResponder(&field);
}
bool LumoUIDAdditionalView::roundedRectTextField_shouldChangeCharactersInRange_replacementString(
    utilities::RoundedRectTextField&, ui::TextRange, const std::string&) {
  return true;
}
void LumoUIDAdditionalView::alertView_clickedButtonAtIndex(ui::AlertView&, int) {}
void LumoUIDAdditionalView::selectCountryRow(int) {}
void LumoUIDAdditionalView::dismissKeyboard() {
  if (phone_ && phone_->isFirstResponder()) phone_->resignFirstResponder();
}
void LumoUIDAdditionalView::focusSubView(ui::View*) {}
void LumoUIDAdditionalView::showChangeCountry() {}
void LumoUIDAdditionalView::showChangeBirthday() {}
void LumoUIDAdditionalView::reloadPublicAvatar() {}
std::string LumoUIDAdditionalView::formattedDate(double) const { return std::string(); }

}  // namespace lumo
