#pragma once
// The login screen of the account window's strip: the account-name-or-e-mail field, the password
// field, a large login button, an invitation with a "Join" link, and a "Forgot your password?" link
// that opens the member site's password page in the browser.
#include <memory>
#include <optional>
#include <string>

#include "wrapper/lumo/account/LumoUIDBaseView.h"
#include "wrapper/utilities/rounded_rect_text_field.h"
#include "wrapper/utilities/widgets.h"

namespace lumo {

class LumoUIDLoginView : public LumoUIDBaseView,
                         public utilities::RoundedRectTextFieldDelegate,
                         public LumoUIDValidation {
 public:
  // `initWithFrame:title:delegate:` (the window makes it with its strip, 0, 0, 320, 158, and no
  // title).
  static std::shared_ptr<LumoUIDLoginView> create(const ui::Rect& frame, const std::optional<std::string>& title,
                                                  std::weak_ptr<LumoUIDButtonActionsDelegate> delegate);
  explicit LumoUIDLoginView(const ui::Rect& frame) : LumoUIDBaseView(frame) {}

  const std::shared_ptr<utilities::RoundedRectTextField>& identifier() const { return identifier_; }
  const std::shared_ptr<utilities::RoundedRectTextField>& password() const { return password_; }
  const std::shared_ptr<utilities::RoundedRectImageTextButton>& loginButton() const { return login_; }
  const std::shared_ptr<ui::Label>& invitation() const { return desc_; }
  const std::shared_ptr<utilities::FlatButton>& joinLink() const { return join_; }
  const std::shared_ptr<utilities::FlatButton>& forgotPasswordLink() const { return forgot_; }

  // A text that is not empty also hides the invitation, for the rest of the screen's life.
  void setErrorMessage(const std::string& text) override;
  // Empties the error text; an empty field gets its message and the focus (account field first).
  bool checkValidation() override;
  void hideKeyboard() override;
  // Return in the account field moves to the password field; in the password field it logs in,
  // as the button would.
  bool roundedRectTextFieldShouldReturn(utilities::RoundedRectTextField& field) override;

  void onLogin(ui::Control& sender);
  void onJoin(ui::Control& sender);
  void onForgotPassword(ui::Control& sender);

  // The member site's password page in the current language.
  static std::string forgotPasswordAddress();

 private:
  std::shared_ptr<utilities::RoundedRectTextField> identifier_, password_;
  std::shared_ptr<utilities::RoundedRectImageTextButton> login_;
  std::shared_ptr<ui::Label> desc_;
  std::shared_ptr<utilities::FlatButton> join_, forgot_;
};

}  // namespace lumo
