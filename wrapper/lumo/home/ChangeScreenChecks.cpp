#include "wrapper/lumo/home/ChangeScreenChecks.h"

#include "platform/foundation/text.h"
#include "wrapper/lumo/home/ErrorTest.h"
#include "wrapper/lumo/home/HomeTexts.h"
#include "wrapper/utilities/digests.h"

namespace lumo {
namespace {

constexpr size_t kPhoneMaxLength = 15;

SaveCheck refuse(std::string message, std::vector<ChangeField> cleared, ChangeField focus) {
  return SaveCheck{false, std::move(message), std::move(cleared), focus};
}

SaveCheck accept() { return SaveCheck{true, {}, {}, ChangeField::None}; }

AccountChange change(const char* type, std::string value1, std::string value2 = kNotValue) {
  return AccountChange{type, {std::move(value1), std::move(value2), kNotValue, kNotValue, kNotValue}};
}

}  // namespace

SaveCheck checkEmailSave(const std::string& address, const std::string& confirmation,
                         const std::string& currentPassword) {
  const std::vector<ChangeField> addresses = {ChangeField::Email, ChangeField::EmailConfirm};
  if (address.empty()) return refuse(homeText("Enter your new email address"), addresses, ChangeField::Email);
  if (!ErrorTest::isSameString_andString(address, confirmation))
    return refuse(ErrorTest::getErrorMessage(), addresses, ChangeField::Email);
  if (currentPassword.empty())
    return refuse(homeText("Enter your current password") + ".", {}, ChangeField::CurrentPassword);
  if (ErrorTest::getInvalidCharFromEmail(address) != 0 || !ErrorTest::isValidEmail(address))
    return refuse(ErrorTest::getErrorMessage(), addresses, ChangeField::Email);
  return accept();
}

SaveCheck checkPasswordSave(const std::string& currentPassword, const std::string& password,
                            const std::string& confirmation) {
  const std::vector<ChangeField> fresh = {ChangeField::Password, ChangeField::PasswordConfirm};
  if (currentPassword.empty() && password.empty() && confirmation.empty())
    return refuse(homeText("Enter required information to change your password."), {}, ChangeField::Password);
  if (password.empty()) return refuse(homeText("Enter your new password."), {}, ChangeField::Password);
  if (confirmation.empty()) return refuse(homeText("Confirm your new password."), {}, ChangeField::PasswordConfirm);
  if (currentPassword.empty())
    return refuse(homeText("Enter your current password"), {}, ChangeField::CurrentPassword);
  if (!ErrorTest::isSameString_andString(password, confirmation))
    return refuse(homeText("Passwords do not match."), fresh, ChangeField::Password);
  if (!ErrorTest::isValidLengthOfPassword(password))
    return refuse(ErrorTest::getErrorMessage(), fresh, ChangeField::Password);
  return accept();
}

SaveCheck checkPhoneSave(const std::string& phone) {
  size_t length = foundation::utf16Length(phone);
  if (length == 0 || length > kPhoneMaxLength) return refuse({}, {ChangeField::Phone}, ChangeField::Phone);
  return accept();
}

AccountChange commentChange(const std::string& comment) {
  return change("8", foundation::markupEscaped(comment, foundation::kEscapeQuotes | foundation::kEscapeNamedApostrophe));
}

AccountChange emailChange(const std::string& address, const std::string& currentPassword) {
  return change("1", address, ::getMD5(currentPassword));
}

AccountChange phoneChange(const std::string& phone) { return change("7", phone); }

AccountChange passwordChange(const std::string& password, const std::string& currentPassword) {
  return change("2", ::getMD5(password), ::getMD5(currentPassword));
}

CommentEdit editComment(const std::string& typed) {
  CommentEdit edit;
  edit.text.reserve(typed.size());
  for (char c : typed)
    if (c != '\n') edit.text += c;
  if (edit.text.size() != typed.size()) edit.message = homeText("Enter key is not allowed.");
  if (foundation::utf16Length(edit.text) > static_cast<size_t>(kCommentMaxLength)) {
    edit.text = std::string(foundation::utf16Prefix(edit.text, kCommentMaxLength));
    edit.message = fillNumbers(homeText("Maximum %d characters allowed."), kCommentMaxLength);
  }
  edit.changed = edit.text != typed;
  return edit;
}

}  // namespace lumo
