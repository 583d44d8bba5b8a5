/*
 * Builds the sign-up page and reacts to its controls. create makes the page through make_shared,
 * because initSubview and showAlert call shared_from_this, which needs an owning shared_ptr.
 * create then builds the scroll view and title, lets initSubview lay out the fields, labels, age
 * control, terms link, continue button and notice panel, and finally attaches the custom keyboard
 * and places the spinner. The text fields report to the page as their delegate: leaving a field
 * checks that field, and Continue checks all of them before a confirmation alert. The YES answer
 * to that alert is what calls the join delegate's onContinue. isModified_ is shared by the
 * suggestion, editing and reset paths, and alert_ holds the one alert currently open.
 */
#include "wrapper/lumo/account/LumoUIDSignUpView.h"

#include <cstdio>

#include "platform/device/profile.h"
#include "platform/foundation/text.h"
#include "platform/ui/font.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/account/LumoUIDSignUpChecks.h"
#include "wrapper/lumo/account/LumoUIDText.h"
#include "wrapper/lumo/account/LumoUIDTitleView.h"
#include "wrapper/lumo/core/LumoTextFormat.h"

namespace lumo {

namespace {

constexpr ui::Color kPageBackground{31, 31, 31, 255};
constexpr ui::Color kNoticeBlue{0, 177, 254, 255};

bool onTablet() { return device::DeviceProfile::current().isPad(); }

// Writes only the first three colour components as "#rrggbb" for the web views' CSS; the fourth
// component is not written. The seven characters and the terminator fill the eight-byte buffer.
std::string hexColour(ui::Color c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// "%d~%d characters" of the text tables, filled with the two bounds.
std::string lengthRange(size_t low, size_t high) {
  return fillNumbers(accountText("%d~%d characters"), static_cast<int>(low), static_cast<int>(high));
}

// The web page of a small text block: no margins, the given style and body.
std::string plainPage(const std::string& style, const std::string& body) {
  return "<html><head><style type=\"text/css\">body{margin:0;padding:0;}" + style + "</style></head><body>" + body +
         "</body></html>";
}

// The view is transparent and ignores touches, so it only draws text over the page. Taps on the
// terms link reach buttonAgreement_, which is laid over the same frame.
std::shared_ptr<ui::WebView> textWebView(const ui::Rect& frame, const std::string& html) {
  auto web = ui::WebView::create(frame);
  web->setOpaque(false);
  web->setBackgroundColor(ui::kClearColor);
  web->setUserInteractionEnabled(false);
  web->loadHTMLString_baseURL(html, "");
  return web;
}

}  // namespace

std::shared_ptr<LumoUIDSignUpView> LumoUIDSignUpView::create(const ui::Rect& frame, const std::string& title,
                                                             std::weak_ptr<LumoUIDJoinActionDelegate> delegate) {
  auto page = std::make_shared<LumoUIDSignUpView>(frame);
  page->initJoinBase(std::move(delegate));
  page->setBackgroundColor(kPageBackground);
  page->isModified_ = false;
  // Controls and the keyboard get a weak reference, so none of them owns the page.
  std::weak_ptr<LumoUIDSignUpView> self = page;

  // The scroll frame is always one 320x480 screen whatever frame was passed. The content height
  // 628 is where the notice panel ends: 481 + 147.
  page->scrollView_ = ui::ScrollView::create(ui::Rect(0, 0, 320, 480));
  page->scrollView_->setContentSize(ui::Size(320, kContentHeight));
  page->scrollView_->setScrollEnabled(true);
  page->decoV_ = colouredBar(ui::Rect(0, 0, 4, 32), kAccountRed);
  page->scrollView_->addSubview(page->decoV_);
  const ui::Font titleFont{"Helvetica", 27};
  // The label is as tall as the title text measured in the 27-point font.
  page->title_ = ui::Label::create(ui::Rect(12, 6, 277, ui::sizeWithFont(title, titleFont).height), title);
  page->title_->setFont(titleFont);
  page->title_->setTextColor(kAccountRed);
  page->title_->setTextAlignment(ui::TextAlignment::Left);
  page->title_->setBackgroundColor(ui::kClearColor);
  page->scrollView_->addSubview(page->title_);
  page->close_ = utilities::ImageButton::create(
      "", std::nullopt, self, utilities::selectorOf(&LumoUIDSignUpView::onCloseJoin), ui::Rect(290, 1, 0, 0),
      ui::Size(-1, -1), std::nullopt, 0xFFFFFFFF, std::string("btn_close.png"), std::nullopt, std::nullopt, true);
  page->scrollView_->addSubview(page->close_);

  // initSubview runs before the scroll view is added. The scroll view is added last and would
  // cover the base view's progress view, so that view is brought back to the front.
  page->initSubview();
  page->addSubview(page->scrollView_);
  if (page->progressView()) page->bringSubviewToFront(page->progressView().get());

  // The keyboard's delegate methods steer focus between the three fields (onSegmentedControl) and
  // close the keyboard (onDoneButton).
  page->customKeyboard_ = CustomKeyboard::initWithTargetView(page.get());
  if (page->customKeyboard_) page->customKeyboard_->setDelegate(self);

  // The spinner right of the "Account Name" caption.
  if (ui::View* caption = page->scrollView_->viewWithTag(kNicknameCaptionTag)) {
    // This needs initSubview to have made both the tagged caption and indicatorView_. For a
    // caption of width w at x 15, the 17-point spinner sits at x 18 + w, with its middle about
    // half a point below the caption's middle.
    const ui::Rect c = caption->frame();
    page->indicatorView_->setFrame(ui::Rect(c.origin.x + c.size.width + 3, c.origin.y + c.size.height / 2 - 8, 17, 17));
  }
  return page;
}

LumoUIDSignUpView::~LumoUIDSignUpView() {
  // An alert that outlives the page is left with no delegate.
  if (alert_) alert_->setDelegate({});
  if (age_) age_->removeAllSegments();
}

std::shared_ptr<ui::Label> LumoUIDSignUpView::createErrorMessage(const ui::Rect& frame) {
  // Starts empty. examineValidation or showSignUpErrors fill it, and the label is right-aligned
  // under its field.
  auto label = ui::Label::create(frame, "");
  label->setFont("Helvetica", 12);
  label->setTextColor(kAccountRed);
  label->setTextAlignment(ui::TextAlignment::Right);
  label->setBackgroundColor(ui::kClearColor);
  return label;
}

void LumoUIDSignUpView::initSubview() {
  // Each row steps 72 points down: caption, field 23 below it, error label 57 below it. So e-mail
  // sits at 51, 74 and 108, password at 123, 146 and 180, and account name at 195, 218 and 252.
  std::weak_ptr<LumoUIDSignUpView> self = std::static_pointer_cast<LumoUIDSignUpView>(shared_from_this());
  auto& scroll = *scrollView_;

  scroll.addSubview(createDesc(ui::Rect(15, 51, 291, 20), accountText("Email")));
  email_ = createTextField(ui::Rect(14, 74, 292, 30), self);
  email_->setTag(kEmailTag);
  email_->setPlaceholder(accountText("Email address"));
  scroll.addSubview(email_);
  emailErrorMsg_ = createErrorMessage(ui::Rect(15, 108, 291, 13));
  scroll.addSubview(emailErrorMsg_);

  scroll.addSubview(createDesc(ui::Rect(15, 123, 291, 20), accountText("Password")));
  password_ = createTextField(ui::Rect(14, 146, 292, 30), self);
  password_->setTag(kPasswordTag);
  password_->setPlaceholder(accountText("Password") + " (" + lengthRange(kPasswordMin, kPasswordMax) + ")");
  password_->setSecureTextEntry(true);
  scroll.addSubview(password_);
  passwordErrorMsg_ = createErrorMessage(ui::Rect(15, 180, 291, 13));
  scroll.addSubview(passwordErrorMsg_);

  const std::string nicknameCaption = accountText("Account Name");
  // The caption is only as wide as its text, so create can put the spinner right after it by
  // finding it through kNicknameCaptionTag.
  const ui::Size captionSize = ui::sizeWithFont(nicknameCaption, ui::Font{"Helvetica", 17});
  auto caption = createDesc(ui::Rect(15, 195, captionSize.width, captionSize.height), nicknameCaption);
  caption->setTag(kNicknameCaptionTag);
  scroll.addSubview(caption);
  nickname_ = createTextField(ui::Rect(14, 218, 292, 30), self);
  nickname_->setTag(kNicknameTag);
  nickname_->setPlaceholder(descriptivePlaceholder());
  nickname_->setKeyboardType(ui::KeyboardType::Default);
  scroll.addSubview(nickname_);
  nicknameErrorMsg_ = createErrorMessage(ui::Rect(15, 252, 291, 13));
  scroll.addSubview(nicknameErrorMsg_);

  // The notice at y 250 lies over the account-name error label at 252. hideAlertView therefore
  // shows it only while that label is empty.
  nicknameAlertView_ = std::make_shared<ui::View>(ui::Rect(15, 250, 291, 30));
  nicknameAlertView_->setBackgroundColor(ui::kClearColor);
  auto notice = ui::Label::create(ui::Rect(0, 0, 291, 30),
                                  accountText("It is NOT possible to change your account name after register.") + " " +
                                      accountText("So please carefully choose your account name."));
  notice->setFont("Helvetica", 11.5f);
  notice->setTextColor(kNoticeBlue);
  notice->setTextAlignment(ui::TextAlignment::Right);
  notice->setLineBreakMode(ui::LineBreakMode::WordWrap);
  notice->setNumberOfLines(2);
  notice->setBackgroundColor(ui::kClearColor);
  alignToTop(*notice);
  nicknameAlertView_->addSubview(notice);
  scroll.addSubview(nicknameAlertView_);

  scroll.addSubview(createDesc(ui::Rect(15, 294, 44, 32), accountText("Age")));
  auto dots = ui::ImageView::create(ui::Rect(58, 307, 1, 9));
  dots->setImage(utilities::widgetImageNamed("common_dots.png", false));
  scroll.addSubview(dots);
  age_ = utilities::CustomSegmentedControl::create(
      ui::Rect(70, 296, 236, 32), self, utilities::selectorOf(&LumoUIDSignUpView::onAgeCheck),
      ui::Font{"Helvetica", 12}, 0xFFFFFFFF, 0xFF000000, 0xFF808080, {"1 - 13", "13+"});
  // Segment 0 is under 13 and segment 1 is 13+. Index -1 means no choice yet, which onContinue
  // refuses.
  age_->setSelectedSegmentIndex(-1);
  scroll.addSubview(age_);
  auto ageNote =
      ui::Label::create(ui::Rect(5, 333, 300, 25), accountText("Members younger than 13 need parental consent."));
  ageNote->setFont("Helvetica", 11);
  ageNote->setTextColor(ui::Color{138, 138, 138, 255});
  ageNote->setTextAlignment(ui::TextAlignment::Right);
  ageNote->setLineBreakMode(ui::LineBreakMode::WordWrap);
  ageNote->setNumberOfLines(2);
  ageNote->setBackgroundColor(ui::kClearColor);
  alignToTop(*ageNote);
  scroll.addSubview(ageNote);

  // Every table text is markup-escaped before going into the HTML, so a character such as the "&"
  // in the link text cannot break the page.
  termsLink_ = textWebView(
      ui::Rect(35, 373, 250, 44),
      plainPage("p{color:" + hexColour(kNoticeBlue) +
                    ";font-size:14px;font-family:Helvetica;text-align:center;"
                    "text-decoration:underline;}",
                "<p>" + foundation::markupEscaped(accountText("Terms & Conditions and Privacy Policy")) + "</p>"));
  scroll.addSubview(termsLink_);
  // Has no title and no image, so it is an invisible tap target over the terms link text.
  buttonAgreement_ = utilities::ImageButton::create(
      "", std::nullopt, self, utilities::selectorOf(&LumoUIDSignUpView::onAgreementWebView), ui::Rect(35, 373, 250, 44),
      ui::Size(-1, -1), std::nullopt, 0xFFFFFFFF, std::nullopt, std::nullopt, std::nullopt, true);
  scroll.addSubview(buttonAgreement_);
  buttonContinue_ = utilities::ImageButton::create(
      accountText("I agree & continue"), std::nullopt, self, utilities::selectorOf(&LumoUIDSignUpView::onContinue),
      ui::Rect(14, 433, 292, 28), ui::Size(4, 4), ui::Font{"Helvetica", 14}, 0xFFFFFFFF,
      std::string("lumo_gray_button.png"), std::nullopt, std::nullopt, true);
  scroll.addSubview(buttonContinue_);

  // The separator lies at y 480, just below the first screen; the notice panel starts one point
  // lower and is reached by scrolling.
  scroll.addSubview(colouredBar(ui::Rect(0, 480, 320, 1), ui::Color{61, 61, 61, 255}));
  auto panel = std::make_shared<ui::View>(ui::Rect(0, 481, 320, 147));
  panel->setBackgroundColor(kPageBackground);
  // An icon only: it has no target and no action.
  panel->addSubview(utilities::ImageButton::create(
      "", std::nullopt, {}, nullptr, ui::Rect(14, 8, 14, 14), ui::Size(-1, -1), std::nullopt, 0xFFFFFFFF,
      std::string("join_mark_notice.png"), std::nullopt, std::string("join_mark_notice.png"), false));
  auto noticeTitle = ui::Label::create(ui::Rect(31, 10, 275, 12), accountText("NOTICE"));
  noticeTitle->setFont("Helvetica-Bold", 12);
  noticeTitle->setTextColor(ui::Color{208, 208, 208, 255});
  noticeTitle->setBackgroundColor(ui::kClearColor);
  panel->addSubview(noticeTitle);
  const ui::Color grey{153, 153, 153, 255};
  notice_ = textWebView(
      ui::Rect(14, 27, 292, 120),
      plainPage("p.textDefault{color:" + hexColour(grey) +
                    ";font-size:12px;font-family:Helvetica;text-align:left;}span.Line{margin-top:3px;display:block;}",
                "<p class=\"textDefault\">" +
                    foundation::markupEscaped(accountText("Members younger than 13 need parental consent.")) +
                    "<span class=\"Line\">" +
                    foundation::markupEscaped(accountText(
                        "Orvane Lumo is a complimentary social networking and game data care service that helps "
                        "users enjoy even more fascinating features of Orvane apps.")) +
                    "</span><span class=\"Line\">" +
                    foundation::markupEscaped(accountText("Check out what games your friends are playing.")) +
                    "</span></p>"));
  panel->addSubview(notice_);
  scroll.addSubview(panel);

  // Created without a frame; create positions it next to the caption once this method returns. It
  // stays hidden until showIndicatorView.
  indicatorView_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::White);
  indicatorView_->setHidesWhenStopped(true);
  indicatorView_->setHidden(true);
  scroll.addSubview(indicatorView_);
}

std::string LumoUIDSignUpView::descriptivePlaceholder() {
  return accountText("Account Name") + " (" + lengthRange(kNicknameMin, kNicknameMax) + ")";
}

SignUpForm LumoUIDSignUpView::signUpForm() const {
  SignUpForm form;
  // Reads the live texts. ageIndex is -1 when no age group is chosen.
  form.email = email_->text();
  form.password = password_->text();
  form.nickname = nickname_->text();
  form.ageIndex = age_->selectedSegmentIndex();
  return form;
}

void LumoUIDSignUpView::setNicknameSuggestion(const std::string& suggestion) {
  if (!isModified_) nickname_->setPlaceholder(suggestion);
}

void LumoUIDSignUpView::showSignUpErrors(const std::optional<std::string>& email,
                                         const std::optional<std::string>& nickname, int focus) {
  if (email) emailErrorMsg_->setText(*email);
  if (nickname) {
    nicknameErrorMsg_->setText(*nickname);
    // After the text is set, hideAlertView hides the notice for a non-empty text but shows it
    // again for an empty one.
    hideAlertView();
  }
  // Any focus value other than 1 or 2, for example 0 or 3, scrolls the page back to its top and
  // gives no field the focus.
  utilities::RoundedRectTextField* field = focus == 1 ? email_.get() : focus == 2 ? nickname_.get() : nullptr;
  if (!field) {
    scrollView_->scrollRectToVisible_animated(ui::Rect(0, 0, 1, 1), true);
    return;
  }
  focusSubView(field);
  field->becomeFirstResponder();
}

void LumoUIDSignUpView::showIndicatorView() {
  indicatorView_->setHidden(false);
  // Unhidden before it starts animating; hideIndicatorView hides it before stopping. Either way
  // the spinner is hidden when stopped.
  indicatorView_->startAnimating();
}

void LumoUIDSignUpView::hideIndicatorView() {
  indicatorView_->setHidden(true);
  indicatorView_->stopAnimating();
}

// Despite the name, this can also show the notice: it is hidden exactly when the account-name
// error text is non-empty.
void LumoUIDSignUpView::hideAlertView() { nicknameAlertView_->setHidden(!nicknameErrorMsg_->text().empty()); }

void LumoUIDSignUpView::resetAllControllers() {
  dismissKeyboard();
  for (auto* field : {email_.get(), password_.get(), nickname_.get()}) field->setText("");
  // Any suggestion is dropped and the descriptive placeholder comes back, so the next suggestion
  // has to come from setNicknameSuggestion again.
  nickname_->setPlaceholder(descriptivePlaceholder());
  for (auto* label : {emailErrorMsg_.get(), passwordErrorMsg_.get(), nicknameErrorMsg_.get()}) label->setText("");
  // Set directly, since the error labels were just emptied.
  nicknameAlertView_->setHidden(false);
  age_->setSelectedSegmentIndex(-1);
  // Scrolls without animation, because the page is being reset rather than shown to the player.
  scrollView_->scrollRectToVisible_animated(ui::Rect(0, 0, 1, 1), false);
  scrollView_->setUserInteractionEnabled(true);
  isModified_ = false;
}

bool LumoUIDSignUpView::examineValidation(int tag) {
  bool passed = true;
  auto check = [&](int fieldTag, SignUpField field, const utilities::RoundedRectTextField& text, ui::Label& error) {
    // Fields outside the tag keep their error texts. A tag matching no field checks nothing and
    // returns true.
    if (tag != kAllFieldsTag && tag != fieldTag) return;
    // The old text is cleared first, so a field that now passes loses its stale error.
    error.setText("");
    const auto key = signUpFieldError(field, text.text());
    if (!key) return;
    error.setText(accountText(*key));
    // The account-name error would overlap the notice, so the notice is hidden.
    if (field == SignUpField::Nickname) hideAlertView();
    passed = false;
  };
  check(kEmailTag, SignUpField::Email, *email_, *emailErrorMsg_);
  check(kPasswordTag, SignUpField::Password, *password_, *passwordErrorMsg_);
  check(kNicknameTag, SignUpField::Nickname, *nickname_, *nicknameErrorMsg_);
  return passed;
}

void LumoUIDSignUpView::promoteSuggestion() {
  // Acts only while the field is empty, not begun since the last reset and has a placeholder.
  // Whatever placeholder it shows becomes its text and the bare caption becomes the new
  // placeholder. Once the field holds text, later calls change nothing.
  if (nickname_->placeholder().empty() || !nickname_->text().empty() || isModified_) return;
  nickname_->setText(nickname_->placeholder());
  nickname_->setPlaceholder(accountText("Account Name"));
}

// ---------------------------------------------------------------- actions

void LumoUIDSignUpView::onCloseJoin(ui::Control&) {
  // Nothing happens once the join delegate is gone. Otherwise the keyboard is closed before
  // handing over the page.
  if (auto d = joinADelegate()) {
    dismissKeyboard();
    d->onCloseJoin(this);
  }
}

void LumoUIDSignUpView::onAgreementWebView(ui::Control&) {
  if (auto d = joinADelegate()) {
    dismissKeyboard();
    d->onAgreementWebView(this);
  }
}

void LumoUIDSignUpView::onAgeCheck(ui::Control&) {
  // Only the under-13 segment asks the question. Answering NO clears the choice in
  // alertView_clickedButtonAtIndex.
  if (age_->selectedSegmentIndex() != 0) return;
  showAlert(accountText("Parental Consent"),
            accountText("Based on Privacy Law, children under 13 years of age are restricted to join without "
                        "parental consent.") +
                "\n" + accountText("Have you gotten parental consent?"),
            accountText("NO"), {accountText("YES")}, kParentalConsentAlertTag);
}

void LumoUIDSignUpView::onContinue(ui::Control&) {
  dismissKeyboard();
  // The age check comes first, so an unchosen age group stops Continue before any field error is
  // written.
  if (age_->selectedSegmentIndex() < 0) {
    showAlert(accountText("WARNING"), accountText("Please select your age."), "OK", {}, kAgeWarningAlertTag);
    return;
  }
  // An untouched account-name field is filled from its placeholder before the checks, so an
  // offered suggestion is checked and sent as the name.
  promoteSuggestion();
  // The full check writes every error text. The loop then re-checks the fields one by one in page
  // order, only to find the first that fails and give it the focus; re-checking rewrites the same
  // texts.
  if (!examineValidation(kAllFieldsTag)) {
    // The focus goes to the first field that fails on its own.
    const struct {
      int tag;
      utilities::RoundedRectTextField* field;
    } order[] = {{kEmailTag, email_.get()}, {kPasswordTag, password_.get()}, {kNicknameTag, nickname_.get()}};
    for (const auto& f : order) {
      if (examineValidation(f.tag)) continue;
      // The e-mail row is at the top, so the page is scrolled to its top instead of centred on the
      // field.
      if (f.tag == kEmailTag)
        scrollView_->scrollRectToVisible_animated(ui::Rect(0, 0, 1, 1), true);
      else
        focusSubView(f.field);
      f.field->becomeFirstResponder();
      return;
    }
    return;
  }
  for (auto* label : {emailErrorMsg_.get(), passwordErrorMsg_.get(), nicknameErrorMsg_.get()}) label->setText("");
  const std::string message =
      accountText("You agreed to the terms and conditions.") + " " +
      accountText("You can find the terms and conditions at the bottom of the Home tab page whenever you want.") +
      "\n\n" + accountText("Account Name") + " : " + nickname_->text() + "\n" + accountText("Email") + " : " +
      email_->text() + "\n\n" + accountText("Finish registration?");
  // Only YES on this alert reaches the join delegate's onContinue, through
  // alertView_clickedButtonAtIndex; NO leaves the page as it is.
  showAlert("[ Orvane Lumo ]", message, accountText("NO"), {accountText("YES")}, kConfirmationAlertTag);
  // The summary reads as a list: its lines start at the left.
  if (alert_) alert_->messageLabel()->setTextAlignment(ui::TextAlignment::Left);
}

void LumoUIDSignUpView::showAlert(const std::string& title, const std::string& message, const std::string& cancel,
                                  const std::vector<std::string>& others, int tag) {
  // Each call replaces alert_ with the new alert. The tag decides what
  // alertView_clickedButtonAtIndex does with its answer.
  auto self = std::static_pointer_cast<LumoUIDSignUpView>(shared_from_this());
  alert_ = ui::AlertView::create(title, message, std::weak_ptr<ui::AlertViewDelegate>(self), cancel, others);
  alert_->setTag(tag);
  alert_->show();
}

void LumoUIDSignUpView::alertView_clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) {
  // The cancel test is taken before alert_ is reset. alert_ is cleared only if it is this alert,
  // so a newer alert stays recorded.
  const bool cancelled = buttonIndex == alertView.cancelButtonIndex();
  if (alert_.get() == &alertView) alert_.reset();
  switch (alertView.tag()) {
    case kParentalConsentAlertTag:
      if (cancelled) age_->setSelectedSegmentIndex(-1);
      return;
    case kConfirmationAlertTag:
      if (!cancelled)
        if (auto d = joinADelegate()) d->onContinue(this);
      return;
    // The age warning (kAgeWarningAlertTag) and unknown tags need no answer handling.
    default:
      return;
  }
}

// ---------------------------------------------------------------- keyboard and fields

void LumoUIDSignUpView::hideKeyboard() { dismissKeyboard(); }

void LumoUIDSignUpView::dismissKeyboard() {
  // Only the scroll view's direct subviews are scanned; the three text fields are among them.
  for (const auto& view : scrollView_->subviews())
    if (view->isFirstResponder()) view->resignFirstResponder();
}

void LumoUIDSignUpView::focusSubView(ui::View* view) {
  // Anything but a text field is ignored.
  if (!dynamic_cast<ui::TextField*>(view)) return;
  if (view == email_.get()) {
    scrollView_->scrollRectToVisible_animated(ui::Rect(0, 0, 1, 1), true);
    return;
  }
  const ui::Rect f = view->frame();
  const float centre = f.origin.y + f.size.height / 2;
  // The page scrolls so a field's centre lands at kFocusCentre, and fields already above that line
  // leave the offset alone. The password field centres at 146 + 15 = 161, giving an offset of
  // 41.5; the account-name field centres at 233, giving 113.5.
  if (centre > kFocusCentre) scrollView_->setContentOffset_animated(ui::Point(0, centre - kFocusCentre), true);
}

void LumoUIDSignUpView::onSegmentedControl(ui::SegmentedControl& control) {
  ui::View* current = currentResponder();
  // Segment 0 moves focus to the previous field and segment 1 to the next. From the account-name
  // field, next closes the keyboard; from the e-mail field, previous does nothing.
  if (control.selectedSegmentIndex() == 0) {
    if (current == password_.get())
      email_->becomeFirstResponder();
    else if (current == nickname_.get())
      password_->becomeFirstResponder();
  } else if (control.selectedSegmentIndex() == 1) {
    if (current == email_.get())
      password_->becomeFirstResponder();
    else if (current == password_.get())
      nickname_->becomeFirstResponder();
    else if (current == nickname_.get())
      nickname_->resignFirstResponder();
  }
}

bool LumoUIDSignUpView::roundedRectTextFieldShouldBeginEditing(utilities::RoundedRectTextField& field) {
  // On phones the status bar is turned upright before editing; tablets keep their orientation.
  if (!onTablet() && ui::Window::shared().statusBarOrientation() != ui::InterfaceOrientation::Portrait)
    ui::Window::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait, true);
  // Filling the field here lets roundedRectTextFieldDidBeginEditing select the suggestion as the
  // text being edited.
  if (&field == nickname_.get()) promoteSuggestion();
  return true;
}

void LumoUIDSignUpView::roundedRectTextFieldDidBeginEditing(utilities::RoundedRectTextField& field) {
  setCurrentResponder(&field);
  focusSubView(&field);
  if (customKeyboard_) {
    if (ui::SegmentedControl* bar = customKeyboard_->segmentedControl()) {
      // The previous segment is off on the e-mail field, since no field precedes it.
      bar->setEnabled_forSegmentAtIndex(&field != email_.get(), 0);
      bar->setEnabled_forSegmentAtIndex(true, 1);
    }
  }
  if (&field == nickname_.get()) {
    // From now on, suggestions no longer replace the placeholder and promoteSuggestion does
    // nothing, until resetAllControllers clears the flag.
    isModified_ = true;
    hideAlertView();
    // Whatever the field holds, the suggestion or a name typed before, is offered, not forced:
    // the first typed character replaces it.
    nickname_->selectAll();
  }
}

bool LumoUIDSignUpView::roundedRectTextField_shouldChangeCharactersInRange_replacementString(
    utilities::RoundedRectTextField& field, ui::TextRange range, const std::string&) {
  // Only the e-mail field has a typing limit; the other fields take every change.
  if (&field != email_.get()) return true;
  return emailFieldTakesChange(field.text(), range.length);
}

bool LumoUIDSignUpView::roundedRectTextFieldShouldReturn(utilities::RoundedRectTextField& field) {
  // Return on e-mail moves to password and on password moves to the account name. On the account
  // name it only closes the keyboard.
  if (&field == email_.get())
    password_->becomeFirstResponder();
  else if (&field == password_.get())
    nickname_->becomeFirstResponder();
  field.resignFirstResponder();
  return true;
}

void LumoUIDSignUpView::roundedRectTextFieldDidEndEditing(utilities::RoundedRectTextField& field) {
  // Only the field just left is checked. If it passed while the notice was hidden, the notice is
  // re-evaluated: fixing the account name clears its error and brings the notice back, while a
  // passing e-mail leaves it hidden if an account-name error remains.
  if (examineValidation(field.tag()) && nicknameAlertView_->isHidden()) hideAlertView();
}

}  // namespace lumo
