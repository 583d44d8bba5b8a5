#pragma once
// What the text change screens decide before and after they send: the Save checks of the e-mail,
// password and phone screens in their order, the comment's live edit rules, and the exact values
// of each account_info_modify change. The screens only apply these to their fields, so the rules
// are tested without a window.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/date_formatter.h"

namespace lumo {

// The input fields of the text change screens.
enum class ChangeField { None, Email, EmailConfirm, CurrentPassword, Password, PasswordConfirm, Phone };

// The result of a Save's checks: either send, or show `message` (already looked up; empty for
// the phone screen, which refuses silently), clear these fields and focus that one.
struct SaveCheck {
  bool send = false;
  std::string message;
  std::vector<ChangeField> cleared;
  ChangeField focus = ChangeField::None;
};

SaveCheck checkEmailSave(const std::string& address, const std::string& confirmation, const std::string& currentPassword);
SaveCheck checkPasswordSave(const std::string& currentPassword, const std::string& password,
                            const std::string& confirmation);
// 1 to 15 UTF-16 units are sent as typed.
SaveCheck checkPhoneSave(const std::string& phone);

// One account_info_modify change: its type and value1 to value5, "NOT" where the change has none.
struct AccountChange {
  std::string type;
  std::array<std::string, 5> values;
};

inline constexpr const char* kNotValue = "NOT";
inline constexpr int kCommentMaxLength = 50;

// The comment HTML-escaped with the five entities (the envelope escapes it again for XML: the
// service reads it that way); an empty comment is sent empty.
AccountChange commentChange(const std::string& comment);
// Passwords travel only as the lower-case MD5 hex of their UTF-8 bytes.
AccountChange emailChange(const std::string& address, const std::string& currentPassword);
AccountChange phoneChange(const std::string& phone);
AccountChange passwordChange(const std::string& password, const std::string& currentPassword);

// The comment after one of the player's edits: line breaks removed, then cut to 50 UTF-16 units
// (never inside a character). `message` is what the error box then shows: empty, the line-break
// message, or the maximum message when the cut happened (it wins, being the later rule).
struct CommentEdit {
  std::string text;
  std::string message;
  bool changed = false;  // the text differs from what was typed and must be written back
};
CommentEdit editComment(const std::string& typed);

// ---- the choice screens

// The row of a privacy text ("Everyone" 0, "Friends only" 1, "Only me" 2, as looked up) or of a
// gender text ("male" 0, "female" 1); -1 for none, an empty text or any other text.
int privacyIndexFromText(const std::optional<std::string>& text);
int genderIndexFromText(const std::optional<std::string>& text);

// A choice Save: the change to send, or the message shown when nothing is chosen.
struct ChoiceSave {
  std::optional<AccountChange> change;
  std::string message;
};
// Privacy rows 0-2 go as "0" to "2"; gender rows 0 and 1 as "M" and "F".
ChoiceSave privacySave(int selectedIndex);
ChoiceSave genderSave(int selectedIndex);
// The region travels as its two-letter country code, lower-cased; the screen carries the code of
// the picked row itself, so two lists of names never have to agree.
AccountChange regionChange(const std::string& countryCode);

// The year, month and day of a stored birthday "yyyy-MM-dd"; none when the text is not such a
// date (a day past its month's end included).
std::optional<foundation::CalendarFields> birthdayFieldsFromText(const std::string& text);
// A stored birthday "yyyy-MM-dd" as the start of that day in the device's zone; none when the
// text is not such a date (a day past its month's end included).
std::optional<double> birthdayFromText(const std::string& text);
// The birthday as "yyyy-MM-dd" in the device's zone, or none without a date: the screen enables
// Save only once there is one, so a date the player never chose is never sent.
std::optional<AccountChange> birthdayChange(std::optional<double> date);

}  // namespace lumo
