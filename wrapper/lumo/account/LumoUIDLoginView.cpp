/*
 * Builds the login screen in create: two fields, a login button, the invitation label and two
 * links, all at fixed positions. The screen itself, held weakly, is the fields' delegate and the
 * controls' target. Return keys are routed through roundedRectTextFieldShouldReturn, and taps
 * reach the three on… handlers, which pass them to the base view's delegate. The error label sits
 * in the invitation's frame, and setErrorMessage hides the invitation whenever a real error is
 * shown.
 */
#include "wrapper/lumo/account/LumoUIDLoginView.h"

#include "platform/ui/font.h"
#include "wrapper/lumo/account/LumoUIDText.h"

namespace lumo {

namespace {

// Field colours, shared by both fields and reused for the login button's border and fills.
constexpr uint32_t kFieldText = 0xFFFFFFFF, kPlaceholder = 0xFF999999, kBorder = 0xFF333333,
                   kFieldNormal = 0xFF1F1F1F, kFieldSelected = 0xFF181818;
// Title and normal colours of both flat links.
constexpr uint32_t kLinkTitle = 0xFF999999, kLinkNormal = 0xFF4D4D4D;

// Every field made here gets the same colours, font and flexible width, with no capitalisation or
// autocorrection. Its return key is set to enable automatically, and only the frame, return key
// and placeholder differ.
std::shared_ptr<utilities::RoundedRectTextField> accountField(
    const ui::Rect& frame, std::weak_ptr<utilities::RoundedRectTextFieldDelegate> delegate, ui::ReturnKeyType returnKey,
    const std::string& placeholder) {
  auto field = utilities::RoundedRectTextField::create(frame, std::move(delegate), 4, kFieldText, kPlaceholder, kBorder,
                                                       kFieldNormal, kFieldSelected);
  field->setFont(ui::Font{"HelveticaNeue", 12});
  field->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  field->setReturnKeyType(returnKey);
  field->setAutocapitalizationType(ui::AutocapitalizationType::None);
  field->setAutocorrectionType(ui::AutocorrectionType::No);
  field->setEnablesReturnKeyAutomatically(true);
  field->setPlaceholder(placeholder);
  return field;
}

}  // namespace

// With no manager the link is given an empty address.
std::string LumoUIDLoginView::forgotPasswordAddress() {
  auto manager = LumoManager::shared();
  return manager ? manager->forgotPasswordURL() : std::string();
}

std::shared_ptr<LumoUIDLoginView> LumoUIDLoginView::create(const ui::Rect& frame,
                                                           const std::optional<std::string>& title,
                                                           std::weak_ptr<LumoUIDButtonActionsDelegate> delegate) {
  // The constructor alone builds no subviews. The handlers below use the fields, button and
  // invitation without null checks, so they rely on create having run.
  auto screen = std::make_shared<LumoUIDLoginView>(frame);
  screen->initBase(title, std::move(delegate));
  // Passed as delegate and target, so the subviews do not hold a strong reference back to the
  // screen.
  std::weak_ptr<LumoUIDLoginView> self = screen;

  screen->identifier_ = accountField(ui::Rect(6, 35, 192, 32), self, ui::ReturnKeyType::Next,
                                     accountText("Account Name") + " / " + accountText("Email"));
  screen->identifier_->setKeyboardType(ui::KeyboardType::EmailAddress);
  screen->addSubview(screen->identifier_);
  screen->password_ = accountField(ui::Rect(6, 72, 192, 32), self, ui::ReturnKeyType::Go, accountText("Password"));
  screen->password_->setSecureTextEntry(true);
  screen->addSubview(screen->password_);

  const std::string caption = accountText("LOGIN");
  const ui::Font captionFont{"Helvetica", 14};
  // The caption is measured so its frame can end at x 92 whatever the language. A caption 40 wide
  // starts at 52.
  const float w = ui::sizeWithFont(caption, captionFont).width;
  screen->login_ = utilities::RoundedRectImageTextButton::create(
      ui::Rect(205, 35, 109, 69), std::nullopt, self, utilities::selectorOf(&LumoUIDLoginView::onLogin), 4,
      std::nullopt, ui::Rect(94, 46, 0, 0), captionFont, caption, ui::Rect(92 - w, 43, w, 0), 0xFFFFFFFF, kBorder,
      kFieldNormal, kFieldSelected);
  screen->addSubview(screen->login_);

  screen->desc_ = ui::Label::create(ui::Rect(0, 105, 320, 24),
                                    accountText("Join to use Orvane' mobile gaming network and to store items"));
  screen->desc_->setTextAlignment(ui::TextAlignment::Center);
  screen->desc_->setFont("HelveticaNeue", 10);
  screen->desc_->setTextColor(ui::Color{153, 153, 153, 255});
  screen->desc_->setBackgroundColor(ui::kClearColor);
  screen->desc_->setNumberOfLines(2);
  screen->addSubview(screen->desc_);
  // The invitation and the error text share one place.
  screen->errorLabel()->setFrame(ui::Rect(0, 105, 320, 24));
  screen->errorLabel()->setFont("HelveticaNeue", 10);
  // The label is shown from the start, not only once an error is set.
  screen->errorLabel()->setHidden(false);

  const ui::Font linkFont{"Helvetica", 10};
  screen->join_ = utilities::FlatButton::create(ui::Rect(0, 131, 159, 22), std::nullopt, self,
                                                utilities::selectorOf(&LumoUIDLoginView::onJoin), linkFont,
                                                accountText("Join"), kLinkTitle, kLinkNormal, kFieldSelected);
  screen->addSubview(screen->join_);
  // A link with an address opens it in the browser instead of calling its action.
  screen->forgot_ =
      utilities::FlatButton::create(ui::Rect(161, 131, 159, 22), forgotPasswordAddress(), self,
                                    utilities::selectorOf(&LumoUIDLoginView::onForgotPassword), linkFont,
                                    accountText("Forgot your password?"), kLinkTitle, kLinkNormal, kFieldSelected);
  screen->addSubview(screen->forgot_);
  // A 2-wide bar fills the gap between the join link (0 to 159) and the forgot link (161 to 320).
  screen->addSubview(colouredBar(ui::Rect(159, 131, 2, 22), ui::Color{41, 41, 41, 255}));
  screen->setFirstView(screen->identifier_.get());
  return screen;
}

void LumoUIDLoginView::setErrorMessage(const std::string& text) {
  LumoUIDBaseView::setErrorMessage(text);
  if (!text.empty()) desc_->setHidden(true);
}

bool LumoUIDLoginView::checkValidation() {
  // Clearing first leaves no error shown when both fields pass. With both fields empty, only the
  // account message appears, because the check returns at the first empty field.
  setErrorMessage("");
  if (identifier_->text().empty()) {
    setErrorMessage(accountText("Enter your email address or account name."));
    identifier_->becomeFirstResponder();
    return false;
  }
  if (password_->text().empty()) {
    setErrorMessage(accountText("Enter your password to login."));
    password_->becomeFirstResponder();
    return false;
  }
  return true;
}

void LumoUIDLoginView::hideKeyboard() {
  // At most one of the two fields resigns. When neither has focus, nothing happens.
  if (identifier_->isFirstResponder())
    identifier_->resignFirstResponder();
  else if (password_->isFirstResponder())
    password_->resignFirstResponder();
}

bool LumoUIDLoginView::roundedRectTextFieldShouldReturn(utilities::RoundedRectTextField& field) {
  if (&field == identifier_.get()) {
    password_->becomeFirstResponder();
  } else if (&field == password_.get()) {
    // Sending the button's control event runs onLogin, including its error clearing, rather than
    // calling the delegate directly.
    login_->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  }
  // The returning field resigns after the focus move above. True asks the field to handle the
  // return normally.
  field.resignFirstResponder();
  return true;
}

void LumoUIDLoginView::onLogin(ui::Control&) {
  // The old error is cleared before the delegate acts on this attempt. Without a delegate, the tap
  // only clears the error.
  setErrorMessage("");
  if (auto d = delegate()) d->onLogin(*this);
}

void LumoUIDLoginView::onJoin(ui::Control&) {
  // Without a delegate the tap is ignored.
  if (auto d = delegate()) d->onJoin(*this);
}

void LumoUIDLoginView::onForgotPassword(ui::Control&) {
  if (auto d = delegate()) d->onForgotPassword(*this);
}

}  // namespace lumo
