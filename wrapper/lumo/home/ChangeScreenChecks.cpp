/*
 * Checks what the account change screens typed before Save, and builds the account changes those
 * screens send. Each check returns a SaveCheck: either accepted, or refused with a message, the
 * fields to clear and the field to focus. The tests run in a fixed order, so the first one that
 * fails decides the message. Each builder turns a screen's value into an AccountChange: a type
 * string plus five values, with the unused ones set to kNotValue. Helpers map the settings table's
 * texts to choice indices and parse and format the "yyyy-MM-dd" birthday.
 */
#include "wrapper/lumo/home/ChangeScreenChecks.h"

#include <cctype>
#include <cstdio>

#include "platform/foundation/date_formatter.h"
#include "platform/foundation/text.h"
#include "wrapper/lumo/home/ErrorTest.h"
#include "wrapper/lumo/home/HomeTexts.h"
#include "wrapper/utilities/digests.h"

namespace lumo {
namespace {

// The limit counts UTF-16 units, not bytes, because checkPhoneSave measures with utf16Length.
constexpr size_t kPhoneMaxLength = 15;

SaveCheck refuse(std::string message, std::vector<ChangeField> cleared, ChangeField focus) {
  return SaveCheck{false, std::move(message), std::move(cleared), focus};
}

SaveCheck accept() { return SaveCheck{true, {}, {}, ChangeField::None}; }

// Fills the first one or two of the five value slots; the rest always hold kNotValue.
AccountChange change(const char* type, std::string value1, std::string value2 = kNotValue) {
  return AccountChange{type, {std::move(value1), std::move(value2), kNotValue, kNotValue, kNotValue}};
}

}  // namespace

SaveCheck checkEmailSave(const std::string& address, const std::string& confirmation,
                         const std::string& currentPassword) {
  const std::vector<ChangeField> addresses = {ChangeField::Email, ChangeField::EmailConfirm};
  if (address.empty()) return refuse(homeText("Enter your new email address"), addresses, ChangeField::Email);
  // The mismatch test runs before the password and format tests. ErrorTest's message is read right
  // after the test that failed, so it names that failure.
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
  // When all three fields are empty, one general message covers them. Otherwise the first empty
  // field is named and focused, in the order new, confirmation, current, and nothing is cleared.
  if (currentPassword.empty() && password.empty() && confirmation.empty())
    return refuse(homeText("Enter required information to change your password."), {}, ChangeField::Password);
  if (password.empty()) return refuse(homeText("Enter your new password."), {}, ChangeField::Password);
  if (confirmation.empty()) return refuse(homeText("Confirm your new password."), {}, ChangeField::PasswordConfirm);
  if (currentPassword.empty())
    return refuse(homeText("Enter your current password"), {}, ChangeField::CurrentPassword);
  // Only the mismatch and length failures clear the two new-password fields.
  if (!ErrorTest::isSameString_andString(password, confirmation))
    return refuse(homeText("Passwords do not match."), fresh, ChangeField::Password);
  if (!ErrorTest::isValidLengthOfPassword(password))
    return refuse(ErrorTest::getErrorMessage(), fresh, ChangeField::Password);
  return accept();
}

SaveCheck checkPhoneSave(const std::string& phone) {
  size_t length = foundation::utf16Length(phone);
  // Empty or longer than 15 units is refused with no message, and the field is cleared and
  // focused. For example, 16 digits are refused.
  if (length == 0 || length > kPhoneMaxLength) return refuse({}, {ChangeField::Phone}, ChangeField::Phone);
  return accept();
}

AccountChange commentChange(const std::string& comment) {
  // Quotes and apostrophes are escaped as markup before the comment is sent.
  return change("8", foundation::markupEscaped(comment, foundation::kEscapeQuotes | foundation::kEscapeNamedApostrophe));
}

AccountChange emailChange(const std::string& address, const std::string& currentPassword) {
  // The current password goes out only as its MD5 digest.
  return change("1", address, utilities::getMD5(currentPassword));
}

AccountChange phoneChange(const std::string& phone) { return change("7", phone); }

AccountChange passwordChange(const std::string& password, const std::string& currentPassword) {
  return change("2", utilities::getMD5(password), utilities::getMD5(currentPassword));
}

// Drops every newline, then cuts the text to kCommentMaxLength UTF-16 units. When both apply, the
// length message replaces the newline one. changed is true whenever the result differs from what
// was typed.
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

int privacyIndexFromText(const std::optional<std::string>& text) {
  // Matches the localized texts, giving 0 Everyone, 1 Friends only, 2 Only me. None, empty or any
  // other text gives -1.
  if (!text || text->empty()) return -1;
  const char* keys[] = {"Everyone", "Friends only", "Only me"};
  for (int i = 0; i < 3; ++i)
    if (*text == homeText(keys[i])) return i;
  return -1;
}

int genderIndexFromText(const std::optional<std::string>& text) {
  if (!text || text->empty()) return -1;
  if (*text == homeText("male")) return 0;
  if (*text == homeText("female")) return 1;
  return -1;
}

ChoiceSave privacySave(int selectedIndex) {
  if (selectedIndex < 0 || selectedIndex > 2) return {std::nullopt, homeText("Select your privacy settings first.")};
  // The index itself is the value sent; for example, Friends only sends "1".
  return {change("9", std::to_string(selectedIndex)), {}};
}

ChoiceSave genderSave(int selectedIndex) {
  if (selectedIndex < 0 || selectedIndex > 1) return {std::nullopt, homeText("Select your gender first.")};
  // 0 sends "M" and 1 sends "F". Any other index gives no change, only the message.
  return {change("10", selectedIndex == 0 ? "M" : "F"), {}};
}

AccountChange regionChange(const std::string& countryCode) {
  std::string code = countryCode;
  // Codes are kept upper case on the screen but sent lower case, so "US" goes out as "us".
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return change("5", code);
}

std::optional<foundation::CalendarFields> birthdayFieldsFromText(const std::string& text) {
  // Only the exact shape passes; for example, "1990-2-05" fails on its length.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  foundation::CalendarFields fields;
  fields.year = std::stoi(text.substr(0, 4));
  fields.month = std::stoi(text.substr(5, 2));
  fields.day = std::stoi(text.substr(8, 2));
  // Fields roll over (February 30th is March 2nd): such a text is no date.
  std::optional<double> date = foundation::dateFromCalendarFields(fields, "UTC");
  // Building and reading back both in UTC keeps the device's time zone out of the rollover test.
  std::optional<foundation::CalendarFields> back = date ? foundation::calendarFields(*date, "UTC") : std::nullopt;
  if (!back || back->year != fields.year || back->month != fields.month || back->day != fields.day) return std::nullopt;
  return fields;
}

std::optional<double> birthdayFromText(const std::string& text) {
  std::optional<foundation::CalendarFields> fields = birthdayFieldsFromText(text);
  // The checked fields become a date with the same call form, without "UTC", that birthdayChange
  // reads back with.
  return fields ? foundation::dateFromCalendarFields(*fields) : std::nullopt;
}

std::optional<AccountChange> birthdayChange(std::optional<double> date) {
  std::optional<foundation::CalendarFields> fields = date ? foundation::calendarFields(*date) : std::nullopt;
  // Years outside 0 to 9999 don't fit the four-digit format and give no change. For example, 7
  // March 1990 is sent as "1990-03-07".
  if (!fields || fields->year < 0 || fields->year > 9999) return std::nullopt;
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", fields->year, fields->month, fields->day);
  return change("4", text);
}

}  // namespace lumo
