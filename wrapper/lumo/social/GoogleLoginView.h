#pragma once
// The contacts login panel: the player types the account and password of the contacts service
// for the contacts search screen. Login checks that both are given and that the account is an
// account name or an e-mail address, writes the normalised account back into its field (the
// service's mail domain, the setting "ContactsMailDomain", after a bare account name; every "."
// before the "@" removed) and calls the screen's login operation; nothing happens otherwise, with
// no message. The password field is emptied at every showing; the screen reads both fields.
#include <memory>
#include <string>

#include "wrapper/lumo/social/SocialPopupPanel.h"
#include "wrapper/utilities/rounded_rect_text_field.h"

namespace utilities {
class ImageButton;
}

namespace lumo {

// The account as the contacts service and the friend search know it.
std::string normalizedContactsAccount(const std::string& account);
// Whether the panel takes the account (an account name or an e-mail address, not empty).
bool isAcceptableContactsAccount(const std::string& account);

class GoogleLoginView : public SocialPopupPanel, public utilities::RoundedRectTextFieldDelegate {
 public:
  // `initWithFrame:delegate:performCancel:performLogin:`.
  static std::shared_ptr<GoogleLoginView> create(const ui::Rect& frame, std::weak_ptr<SocialPanelDelegate> delegate,
                                                 PanelSelector cancelSelector, PanelSelector loginSelector);
  GoogleLoginView(const ui::Rect& frame, std::weak_ptr<SocialPanelDelegate> delegate, PanelSelector cancelSelector,
                  PanelSelector loginSelector);

  void onLogin(ui::Control& sender);
  void onCancel(ui::Control& sender);
  bool roundedRectTextFieldShouldReturn(utilities::RoundedRectTextField& field) override;
  // Empties the password field (the account stays).
  void resetform() override;

  utilities::RoundedRectTextField* nameField() const { return nameField_.get(); }
  utilities::RoundedRectTextField* passwordField() const { return passwordField_.get(); }
  utilities::ImageButton* loginButton() const { return loginButton_.get(); }
  utilities::ImageButton* recoveryLink() const { return recoveryLink_.get(); }

 protected:
  ui::View* firstField() const override { return nameField_.get(); }

 private:
  void build();
  std::shared_ptr<utilities::RoundedRectTextField> makeField(const ui::Rect& frame, const std::string& placeholder);

  std::shared_ptr<utilities::RoundedRectTextField> nameField_, passwordField_;
  std::shared_ptr<utilities::ImageButton> loginButton_, recoveryLink_;
  PanelSelector loginSelector_;
};

}  // namespace lumo
