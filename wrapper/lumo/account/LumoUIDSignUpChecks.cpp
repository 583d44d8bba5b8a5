/*
 * Turns a sign-up field's text into an error-text key or nullopt, and decides whether the e-mail
 * field accepts an edit. Both results depend only on their arguments and the header's bounds.
 */
#include "wrapper/lumo/account/LumoUIDSignUpChecks.h"

#include "platform/foundation/text.h"
#include "wrapper/lumo/account/UIDValidation.h"

namespace lumo {

std::optional<std::string> signUpFieldError(SignUpField field, std::string_view text) {
  const size_t length = foundation::utf16Length(text);
  switch (field) {
    case SignUpField::Email:
      if (!isValidEmailAddress(text)) return "You wrote an invalid email address.";
      return std::nullopt;
    case SignUpField::Password:
      if (length < kPasswordMin || length > kPasswordMax) return "Your password is invalid.";
      return std::nullopt;
    case SignUpField::Nickname:
      // Length is tested before characters, so "a!" gets the account-name length error rather than
      // the special-character one.
      if (length < kNicknameMin || length > kNicknameMax) return "You wrote an invalid account name.";
      if (!isValidUsername(text)) return "You cannot use special characters.";
      return std::nullopt;
  }
  return std::nullopt;
}

bool emailFieldTakesChange(std::string_view current, size_t replacedLength) {
  return replacedLength != 0 || foundation::utf16Length(current) <= kEmailTypingLimit;
}

}  // namespace lumo
