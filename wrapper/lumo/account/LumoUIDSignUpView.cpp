#include "wrapper/lumo/account/LumoUIDSignUpView.h"

#include "platform/ui/font.h"
#include "wrapper/lumo/account/LumoUIDSignUpChecks.h"
#include "wrapper/lumo/account/LumoUIDText.h"

namespace lumo {

namespace {

constexpr ui::Color kPageBackground{31, 31, 31, 255};
constexpr uint32_t kFieldText = 0xFFFFFFFF, kFieldGrey = 0xFF666666, kFieldNormal = 0xFF1F1F1F,
                   kFieldSelected = 0xFF181818;

}  // namespace

std::shared_ptr<LumoUIDSignUpView> LumoUIDSignUpView::create(const ui::Rect& frame, const std::string& title,
                                                             std::weak_ptr<LumoUIDJoinActionDelegate> delegate) {
  auto page = std::make_shared<LumoUIDSignUpView>(frame);
  page->initJoinBase(std::move(delegate));
  page->setBackgroundColor(kPageBackground);
  page->scrollView_ = ui::ScrollView::create(ui::Rect(0, 0, 320, 480));
  page->scrollView_->setContentSize(ui::Size{320, kContentHeight});
  page->scrollView_->setScrollEnabled(true);
  page->title_ = ui::Label::create(ui::Rect(12, 6, 277, 32), title);
  page->scrollView_->addSubview(page->title_);
  page->initSubview();
  page->addSubview(page->scrollView_);
  page->bringSubviewToFront(page->progressView().get());
  return page;
}

LumoUIDSignUpView::~LumoUIDSignUpView() = default;

void LumoUIDSignUpView::initSubview() {
  std::weak_ptr<LumoUIDSignUpView> self = std::static_pointer_cast<LumoUIDSignUpView>(shared_from_this());
  auto field = [&](const ui::Rect& frame, int tag) {
    auto f = utilities::RoundedRectTextField::create(frame, self, 4, kFieldText, kFieldGrey, kFieldGrey, kFieldNormal,
                                                     kFieldSelected);
    f->setTag(tag);
    scrollView_->addSubview(f);
    return f;
  };
  auto errorLabel = [&](const ui::Rect& frame) {
    auto l = ui::Label::create(frame, "");
    scrollView_->addSubview(l);
    return l;
  };
  email_ = field(ui::Rect(14, 74, 292, 30), kEmailTag);
  emailErrorMsg_ = errorLabel(ui::Rect(15, 108, 291, 13));
  password_ = field(ui::Rect(14, 146, 292, 30), kPasswordTag);
  password_->setSecureTextEntry(true);
  passwordErrorMsg_ = errorLabel(ui::Rect(15, 180, 291, 13));
  nickname_ = field(ui::Rect(14, 218, 292, 30), kNicknameTag);
  nicknameErrorMsg_ = errorLabel(ui::Rect(15, 252, 291, 13));
  nicknameAlertView_ = std::make_shared<ui::View>(ui::Rect(15, 250, 291, 30));
  scrollView_->addSubview(nicknameAlertView_);
  age_ = utilities::CustomSegmentedControl::create(
      ui::Rect(70, 296, 236, 32), self, utilities::selectorOf(&LumoUIDSignUpView::onAgeCheck),
      ui::Font{"Helvetica", 12}, 0xFFFFFFFF, 0xFF000000, 0xFF808080, {"1 - 13", "13+"});
  scrollView_->addSubview(age_);
  indicatorView_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::White);
  indicatorView_->setHidesWhenStopped(true);
  scrollView_->addSubview(indicatorView_);
}

SignUpForm LumoUIDSignUpView::signUpForm() const {
  SignUpForm form;
  form.email = email_->text();
  form.password = password_->text();
  form.nickname = nickname_->text();
  form.ageIndex = age_->selectedSegmentIndex();
  return form;
}

void LumoUIDSignUpView::showIndicatorView() {
  indicatorView_->setHidden(false);
  indicatorView_->startAnimating();
}

void LumoUIDSignUpView::hideIndicatorView() {
  indicatorView_->setHidden(true);
  indicatorView_->stopAnimating();
}

void LumoUIDSignUpView::hideAlertView() { nicknameAlertView_->setHidden(!nicknameErrorMsg_->text().empty()); }

void LumoUIDSignUpView::resetAllControllers() {
  dismissKeyboard();
  for (auto* f : {email_.get(), password_.get(), nickname_.get()}) f->setText("");
  for (auto* l : {emailErrorMsg_.get(), passwordErrorMsg_.get(), nicknameErrorMsg_.get()}) l->setText("");
  nicknameAlertView_->setHidden(false);
  age_->setSelectedSegmentIndex(-1);
  scrollView_->scrollRectToVisible_animated(ui::Rect(0, 0, 1, 1), false);
  scrollView_->setUserInteractionEnabled(true);
  isModified_ = false;
}

bool LumoUIDSignUpView::examineValidation(int tag) {
  bool ok = true;
  auto check = [&](int fieldTag, SignUpField field, utilities::RoundedRectTextField& text, ui::Label& error) {
    if (tag != kAllFieldsTag && tag != fieldTag) return;
    error.setText("");
    if (auto key = signUpFieldError(field, text.text())) {
      error.setText(accountText(*key));
      ok = false;
    }
  };
  check(kEmailTag, SignUpField::Email, *email_, *emailErrorMsg_);
  check(kPasswordTag, SignUpField::Password, *password_, *passwordErrorMsg_);
  check(kNicknameTag, SignUpField::Nickname, *nickname_, *nicknameErrorMsg_);
  return ok;
}

void LumoUIDSignUpView::onCloseJoin(ui::Control&) {
  if (auto d = joinADelegate()) {
    dismissKeyboard();
    d->onCloseJoin(this);
  }
}

void LumoUIDSignUpView::onAgeCheck(ui::Control&) {}

void LumoUIDSignUpView::onContinue(ui::Control&) {}

void LumoUIDSignUpView::onAgreementWebView(ui::Control&) {
  if (auto d = joinADelegate()) {
    dismissKeyboard();
    d->onAgreementWebView(this);
  }
}

void LumoUIDSignUpView::hideKeyboard() { dismissKeyboard(); }

void LumoUIDSignUpView::onSegmentedControl(ui::SegmentedControl&) {}

void LumoUIDSignUpView::alertView_clickedButtonAtIndex(ui::AlertView&, int) {}

bool LumoUIDSignUpView::roundedRectTextFieldShouldBeginEditing(utilities::RoundedRectTextField&) { return true; }

void LumoUIDSignUpView::roundedRectTextFieldDidBeginEditing(utilities::RoundedRectTextField& field) {
  setCurrentResponder(&field);
}

bool LumoUIDSignUpView::roundedRectTextField_shouldChangeCharactersInRange_replacementString(
    utilities::RoundedRectTextField& field, ui::TextRange range, const std::string&) {
  if (&field != email_.get()) return true;
  return emailFieldTakesChange(field.text(), range.length);
}

bool LumoUIDSignUpView::roundedRectTextFieldShouldReturn(utilities::RoundedRectTextField& field) {
  field.resignFirstResponder();
  return true;
}

void LumoUIDSignUpView::roundedRectTextFieldDidEndEditing(utilities::RoundedRectTextField&) {}

void LumoUIDSignUpView::promoteSuggestion() {}

void LumoUIDSignUpView::dismissKeyboard() {
  for (const auto& v : scrollView_->subviews())
    if (v->isFirstResponder()) v->resignFirstResponder();
}

void LumoUIDSignUpView::focusSubView(ui::View*) {}

void LumoUIDSignUpView::showAlert(const std::string&, const std::string&, const std::string&,
                                  const std::vector<std::string>&, int) {}

}  // namespace lumo
