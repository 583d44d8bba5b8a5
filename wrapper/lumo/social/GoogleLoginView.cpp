/*
 * Builds the contacts login panel in code and checks what is typed before handing control back to
 * the screen. build lays out a three-piece background, a centred logo and title, two labelled
 * fields, Cancel and Login buttons and a recovery link. build needs the panel to be shared-owned,
 * so create calls it only after construction. Return in the password field fires the Login
 * button's action, so every login passes through onLogin's checks before loginSelector_ runs.
 */
#include "wrapper/lumo/social/GoogleLoginView.h"

#include "platform/foundation/settings.h"
#include "platform/ui/font.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "wrapper/lumo/account/UIDValidation.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/friends/FriendBaseTableController.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

using utilities::ActionSelector;
using utilities::ActionTarget;
using utilities::ImageButton;
using utilities::RoundedRectTextField;
using utilities::selectorOf;

namespace {
// Every visible string goes through FriendBaseTableController::text, so the literals passed here
// are lookup keys, not display text.
std::string text(const std::string& key) { return FriendBaseTableController::text(key); }

// Black text on a clear background, so the panel's images show through behind every caption.
std::shared_ptr<ui::Label> caption(const ui::Rect& frame, const std::string& title, const ui::Font& font) {
  auto label = ui::Label::create(frame, title);
  label->setFont(font);
  label->setTextColor(ui::Color{0, 0, 0, 255});
  label->setBackgroundColor(ui::kClearColor);
  return label;
}
}  // namespace

// An empty account is refused before either validator runs.
bool isAcceptableContactsAccount(const std::string& account) {
  return !account.empty() && (isValidUsername(account) || isValidEmailAddress(account));
}

std::string normalizedContactsAccount(const std::string& account) {
  std::string out = account;
  if (isValidUsername(out) && !isValidEmailAddress(out))
    out += "@" + foundation::Settings::shared().string("ContactsMailDomain");
  const size_t at = out.find('@');
  std::string local = out.substr(0, at);
  std::erase(local, '.');
  return at == std::string::npos ? local : local + out.substr(at);
}

std::shared_ptr<GoogleLoginView> GoogleLoginView::create(const ui::Rect& frame, std::weak_ptr<SocialPanelDelegate> delegate,
                                                         PanelSelector cancelSelector, PanelSelector loginSelector) {
  // build runs after make_shared because makeField and the buttons use shared_from_this and
  // weak_from_this, which need an owning shared_ptr that the constructor does not yet have.
  auto panel = std::make_shared<GoogleLoginView>(frame, std::move(delegate), std::move(cancelSelector),
                                                 std::move(loginSelector));
  panel->build();
  return panel;
}

GoogleLoginView::GoogleLoginView(const ui::Rect& frame, std::weak_ptr<SocialPanelDelegate> delegate,
                                 PanelSelector cancelSelector, PanelSelector loginSelector)
    : SocialPopupPanel(frame, std::move(delegate), std::move(cancelSelector)), loginSelector_(std::move(loginSelector)) {}

// Each field gets this panel as its delegate, which is how roundedRectTextFieldShouldReturn hears
// Return from both fields. The field is added as a subview here, so callers only keep the pointer.
std::shared_ptr<RoundedRectTextField> GoogleLoginView::makeField(const ui::Rect& frame, const std::string& placeholder) {
  auto field = RoundedRectTextField::create(frame, std::static_pointer_cast<GoogleLoginView>(shared_from_this()), 0,
                                            0xFF000000, 0xFF999999, 0xFFB99D7F, 0xFFFFFFFF, 0xFFFFFFFF);
  field->setFont(ui::Font{"Helvetica", 12});
  field->setKeyboardType(ui::KeyboardType::Default);
  field->setAutocapitalizationType(ui::AutocapitalizationType::None);
  field->setAutocorrectionType(ui::AutocorrectionType::No);
  field->setEnablesReturnKeyAutomatically(true);
  field->setPlaceholder(placeholder);
  addSubview(field);
  return field;
}

void GoogleLoginView::build() {
  const float W = frame().size.width, H = frame().size.height;
  // The 16-point end caps stay fixed while the middle image stretches over the remaining W - 32
  // points.
  addSubview(ui::ImageView::create(ui::Rect(0, 0, 16, H), LumoImage::imageNamed(std::string("friend_google_login_panel_left.png"))));
  addSubview(ui::ImageView::create(ui::Rect(W - 16, 0, 16, H), LumoImage::imageNamed(std::string("friend_google_login_panel_right.png"))));
  addSubview(ui::ImageView::create(ui::Rect(16, 0, W - 32, H), LumoImage::imageNamed(std::string("friend_google_login_panel_mid.png"))));

  const ui::Font titleFont{"Helvetica", 16};
  const std::string title = text("Account");
  const ui::Size titleSize = ui::sizeWithFont(title, titleFont);
  auto logoPicture = LumoImage::imageNamed(std::string("friend_googleLogo.png"));
  const ui::Size logoSize = logoPicture ? logoPicture->size() : ui::Size();
  // Logo, a 2-point gap and the title are centred as one group. Example: W 300, logo 20 and title
  // 60 give logoX = (300 - 82) / 2 = 109, and the title starts at 131. Without the logo image its
  // size is zero, and the title is placed as if the logo had no width.
  const float logoX = (W - (logoSize.width + 2 + titleSize.width)) / 2;
  addSubview(ui::ImageView::create(ui::Rect(logoX, 19, logoSize.width, logoSize.height), logoPicture));
  addSubview(caption(ui::Rect(logoX + logoSize.width + 2, 22, titleSize.width, titleSize.height), title, titleFont));

  // The labels are right-aligned in a box ending at x 111, where the fields begin, so the colons
  // line up against them. Each label's top sits 5 points below its field's top (61 and 89 against
  // 56 and 84).
  for (auto [y, key] : {std::pair{61.0f, "Account"}, std::pair{89.0f, "Password"}}) {
    auto label = caption(ui::Rect(11, y, 100, 13), text(key) + " : ", ui::Font{"Helvetica", 14});
    label->setTextAlignment(ui::TextAlignment::Right);
    addSubview(label);
  }
  // Next on the name field and Go on the password field match the two branches of
  // roundedRectTextFieldShouldReturn.
  nameField_ = makeField(ui::Rect(111, 56, 179, 23), text("Enter your gmail address"));
  nameField_->setReturnKeyType(ui::ReturnKeyType::Next);
  passwordField_ = makeField(ui::Rect(111, 84, 179, 23), text("Enter your password"));
  passwordField_->setReturnKeyType(ui::ReturnKeyType::Go);
  passwordField_->setSecureTextEntry(true);

  ActionTarget self = weak_from_this();
  const ui::Font buttonFont{"HelveticaNeue-Bold", 14};
  // Cancel at x 111 and Login at x 202, each 88 wide, span 111 to 290, the same span as the
  // 179-point fields. Both buttons hold the panel only as a weak target.
  addSubview(ImageButton::create(text("Cancel"), std::nullopt, self, selectorOf(&GoogleLoginView::onCancel),
                                 ui::Rect(111, 118, 88, 34), ui::Size(0, 0), buttonFont, 0xFF000000,
                                 std::string("friend_button_white.png"), std::nullopt, std::nullopt, true));
  // loginButton_ is kept because Return in the password field sends its touch-up action.
  loginButton_ = ImageButton::create(text("Login"), std::nullopt, self, selectorOf(&GoogleLoginView::onLogin),
                                     ui::Rect(202, 118, 88, 34), ui::Size(0, 0), buttonFont, 0xFF000000,
                                     std::string("friend_button_white.png"), std::nullopt, std::nullopt, true);
  addSubview(loginButton_);

  const ui::Font linkFont{"Helvetica", 13};
  const std::string recovery = text("Can't access to your account?");
  const ui::Size linkSize = ui::sizeWithFont(recovery, linkFont);
  // The link gets an empty target and no selector, but the recovery URL setting. It is centred,
  // with its top 34 points above the bottom edge.
  recoveryLink_ = ImageButton::create(recovery, foundation::Settings::shared().string("ContactsAccountRecoveryURL"),
                                      ActionTarget(), nullptr,
                                      ui::Rect((W - linkSize.width) / 2, H - 34, linkSize.width, linkSize.height),
                                      ui::Size(0, 0), linkFont, 0xFFFF0000, std::nullopt, std::nullopt, std::nullopt, true);
  addSubview(recoveryLink_);
}

// Only the password is cleared; the account field keeps its last, already normalised text.
void GoogleLoginView::resetform() { passwordField_->setText(""); }

void GoogleLoginView::onCancel(ui::Control&) { cancelPressed(); }

// On any failed check the method returns with no feedback and no change. The normalised account is
// written back before perform, so the screen's login operation reads the rewritten name field.
void GoogleLoginView::onLogin(ui::Control&) {
  const std::string account = nameField_->text();
  if (passwordField_->text().empty() || !isAcceptableContactsAccount(account)) return;
  nameField_->setText(normalizedContactsAccount(account));
  perform(loginSelector_);
}

// Return on an empty field is refused. On the name field, an unacceptable account also refuses
// Return and keeps the focus; an accepted one is normalised and the focus moves to the password.
// On the password field, Return fires Login so onLogin repeats both checks; any other field
// answers true.
bool GoogleLoginView::roundedRectTextFieldShouldReturn(RoundedRectTextField& field) {
  if (field.text().empty()) return false;
  if (&field == nameField_.get()) {
    if (!isAcceptableContactsAccount(field.text())) return false;
    nameField_->setText(normalizedContactsAccount(field.text()));
    nameField_->resignFirstResponder();
    passwordField_->becomeFirstResponder();
    return true;
  }
  if (&field == passwordField_.get()) {
    passwordField_->resignFirstResponder();
    loginButton_->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  }
  return true;
}

}  // namespace lumo
