// The text change screens' Save checks in their order, the comment's live edits, and the values
// each change sends.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/date_formatter.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/home/ChangeScreenChecks.h"
#include "wrapper/lumo/home/ErrorTest.h"

using lumo::ChangeField;
using lumo::SaveCheck;

namespace {

// Resets lumo::ErrorTest's error index both before and after every test, so each test starts from
// the same index whatever another test in the process left behind.
class ChangeChecksTest : public ::testing::Test {
 protected:
  void SetUp() override { lumo::ErrorTest::resetErrorIndex(); }
  void TearDown() override { lumo::ErrorTest::resetErrorIndex(); }
};

// One row of a Save table. The meaning of a, b and c changes per test, as each table's leading
// comment says. cleared lists the fields the screen empties, and focus is the field that takes the
// keyboard. A case that sends expects an empty message, nothing cleared and ChangeField::None.
struct SaveCase {
  const char* a;
  const char* b;
  const char* c;
  bool send;
  const char* message;
  std::vector<ChangeField> cleared;
  ChangeField focus;
};

// Compares all four parts of the SaveCheck. A case with the right message but the wrong cleared
// list or focus still fails.
void expectCheck(const SaveCheck& check, const SaveCase& c) {
  EXPECT_EQ(check.send, c.send);
  EXPECT_EQ(check.message, c.message);
  EXPECT_EQ(check.cleared, c.cleared);
  EXPECT_EQ(check.focus, c.focus);
}

// The rows follow the order of the checks. An empty address wins over everything else. A
// confirmation that differs only in letter case is still a mismatch. A space or comma is reported
// before the missing '@' or the bad domain: the address with a space and no dot still gets the
// special-character message. Only the password row clears nothing.
TEST_F(ChangeChecksTest, EmailSaveInCheckOrder) {
  const std::vector<ChangeField> both = {ChangeField::Email, ChangeField::EmailConfirm};
  const SaveCase cases[] = {
      // address, confirmation, current password
      {"", "", "", false, "Enter your new email address", both, ChangeField::Email},
      {"", "x@y.z", "pw", false, "Enter your new email address", both, ChangeField::Email},
      {"Me@y.com", "me@y.com", "pw", false, "Confirm your input.", both, ChangeField::Email},
      // the current password is checked before the address's form, and nothing is cleared
      {"me@y", "me@y", "", false, "Enter your current password.", {}, ChangeField::CurrentPassword},
      {"m e@y.com", "m e@y.com", "pw", false, "You cannot use special characters.", both, ChangeField::Email},
      {"m e@y", "m e@y", "pw", false, "You cannot use special characters.", both, ChangeField::Email},
      {"m,e@y.com", "m,e@y.com", "pw", false, "You cannot use special characters.", both, ChangeField::Email},
      {"mey.com", "mey.com", "pw", false, "Enter a valid email address with '@'.", both, ChangeField::Email},
      {"me@y", "me@y", "pw", false, "Your email address has an invalid domain name.", both, ChangeField::Email},
      {"me@y.com", "me@y.com", "pw", true, "", {}, ChangeField::None},
  };
  for (const SaveCase& c : cases) {
    // Joins the three inputs with '|' so a failing row can be told apart even when some of its
    // inputs are empty.
    SCOPED_TRACE(std::string(c.a) + "|" + c.b + "|" + c.c);
    expectCheck(lumo::checkEmailSave(c.a, c.b, c.c), c);
  }
}

// The current password is checked before the match and the length. For example, an empty current
// password with a new password of two letters and a different confirmation reports the current
// password, not the mismatch. Mismatch and length failures clear both new fields. The
// missing-field messages clear nothing.
TEST_F(ChangeChecksTest, PasswordSaveInCheckOrder) {
  const std::vector<ChangeField> fresh = {ChangeField::Password, ChangeField::PasswordConfirm};
  // One character past the upper limit of 25. The three-letter row tests the lower limit of 4.
  const std::string p26(26, 'p');
  const SaveCase cases[] = {
      // current, new, confirmation
      {"", "", "", false, "Enter required information to change your password.", {}, ChangeField::Password},
      {"old", "", "abcd", false, "Enter your new password.", {}, ChangeField::Password},
      {"old", "abcd", "", false, "Confirm your new password.", {}, ChangeField::PasswordConfirm},
      {"", "abcd", "abcd", false, "Enter your current password", {}, ChangeField::CurrentPassword},
      {"old", "abcd", "ABCD", false, "Passwords do not match.", fresh, ChangeField::Password},
      {"old", "abc", "abc", false, "Password should be 4~25 characters.", fresh, ChangeField::Password},
      {"old", p26.c_str(), p26.c_str(), false, "Password should be 4~25 characters.", fresh, ChangeField::Password},
      {"", "ab", "abc", false, "Enter your current password", {}, ChangeField::CurrentPassword},
      {"old", "abcd", "abcd", true, "", {}, ChangeField::None},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(std::string(c.a) + "|" + c.b + "|" + c.c);
    expectCheck(lumo::checkPasswordSave(c.a, c.b, c.c), c);
  }
}

// Lengths 1 to 15 are sent. An empty number and a 16-digit number are both refused the same way:
// the field is cleared and focused, with no message.
TEST_F(ChangeChecksTest, PhoneFifteenSentSixteenCleared) {
  EXPECT_TRUE(lumo::checkPhoneSave(std::string(15, '1')).send);
  EXPECT_TRUE(lumo::checkPhoneSave("1").send);
  for (const std::string& refused : {std::string(16, '1'), std::string()}) {
    SaveCheck check = lumo::checkPhoneSave(refused);
    EXPECT_FALSE(check.send);
    EXPECT_EQ(check.message, "");  // the phone screen refuses without a word
    EXPECT_EQ(check.cleared, std::vector<ChangeField>{ChangeField::Phone});
    EXPECT_EQ(check.focus, ChangeField::Phone);
  }
}

// Newlines are removed first, then the text is cut to 50. When both happen, the length message
// wins. For example, 55 characters and a newline lose the newline, then the last 5 characters, and
// report the maximum.
TEST_F(ChangeChecksTest, CommentLiveEdits) {
  struct Case {
    std::string typed;
    std::string text;
    const char* message;
  };
  const std::string fifty(50, 'c');
  // Used only as one whole character. The cases show it either kept or dropped entirely, never
  // split.
  const std::string emoji = "\xF0\x9F\x98\x80";
  const Case cases[] = {
      {"hello", "hello", ""},
      {"hel\nlo\n", "hello", "Enter key is not allowed."},
      {std::string(60, 'c'), fifty, "Maximum 50 characters allowed."},  // a paste cut to its first 50
      {fifty, fifty, ""},
      {fifty + "\n", fifty, "Enter key is not allowed."},               // stripped back to the limit
      {std::string(55, 'c') + "\n", fifty, "Maximum 50 characters allowed."},
      // 49 units and a character of two: the cut leaves the whole character out
      {std::string(49, 'c') + emoji, std::string(49, 'c'), "Maximum 50 characters allowed."},
      {std::string(48, 'c') + emoji, std::string(48, 'c') + emoji, ""},
      {"<&>\"'", "<&>\"'", ""},  // the limit counts the unescaped text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    lumo::CommentEdit edit = lumo::editComment(c.typed);
    EXPECT_EQ(edit.text, c.text);
    EXPECT_EQ(edit.message, c.message);
    // changed must be true exactly when the edit altered what was typed, so the screen knows to
    // write the text back.
    EXPECT_EQ(edit.changed, c.text != c.typed);
  }
}

// Each text change has a type code: 8 for the comment, 1 for e-mail, 7 for phone and 2 for
// password. The comment's five markup characters become entities. The address keeps its letter
// case. Any password travels only as a digest. The password change sends the new password's digest
// first and the current one's second.
TEST_F(ChangeChecksTest, ValuesOfEachTextChange) {
  struct Case {
    lumo::AccountChange change;
    const char* type;
    const char* value1;
    const char* value2;
  };
  const Case cases[] = {
      {lumo::commentChange("Tom & \"Jerry\" <it's>"), "8", "Tom &amp; &quot;Jerry&quot; &lt;it&apos;s&gt;", "NOT"},
      {lumo::commentChange(""), "8", "", "NOT"},
      // MD5 of "secret", never the password itself
      {lumo::emailChange("Me@Example.com", "secret"), "1", "Me@Example.com", "5eb65d433a752f20d1da4eb86c784c8a"},
      {lumo::phoneChange("+1 (555) 0100"), "7", "+1 (555) 0100", "NOT"},
      {lumo::passwordChange("abcd", "secret"), "2", "e2581180b5e9b1b1de8b31c54642eb59",
       "5eb65d433a752f20d1da4eb86c784c8a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(c.change.type, c.type);
    EXPECT_EQ(c.change.values[0], c.value1);
    EXPECT_EQ(c.change.values[1], c.value2);
    // The last three slots are "NOT" for every text change, so the service always receives five
    // values.
    for (int i = 2; i < 5; ++i) EXPECT_EQ(c.change.values[i], "NOT");
  }
}

// Matching is exact and case-sensitive, and each function knows only its own texts. A capitalised
// gender, a lower-case privacy text, "Select none", an empty string and no text all map to -1.
TEST_F(ChangeChecksTest, ChoiceTextsToRows) {
  struct Case {
    std::optional<std::string> text;
    int privacy, gender;
  };
  const Case cases[] = {
      {std::nullopt, -1, -1}, {"", -1, -1},          {"Everyone", 0, -1}, {"Friends only", 1, -1},
      {"Only me", 2, -1},     {"only me", -1, -1},   {"male", -1, 0},     {"female", -1, 1},
      {"Male", -1, -1},       {"Select none", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("(none)"));
    EXPECT_EQ(lumo::privacyIndexFromText(c.text), c.privacy);
    EXPECT_EQ(lumo::genderIndexFromText(c.text), c.gender);
  }
}

// The eight changes' types and first values, with "NOT" wherever a change has no value.
TEST_F(ChangeChecksTest, ChoiceSavesAndTheirValues) {
  // The change is optional because a save of an unknown index yields a message and no change.
  struct Case {
    std::optional<lumo::AccountChange> change;
    const char* type;
    const char* value1;
  };
  // Privacy sends its row index as a digit. Gender sends a letter for rows 0 and 1. Region sends
  // the code in lower case. Birthday sends the parsed date formatted back to its year-month-day
  // text.
  const Case cases[] = {
      {lumo::privacySave(0).change, "9", "0"},
      {lumo::privacySave(1).change, "9", "1"},
      {lumo::privacySave(2).change, "9", "2"},
      {lumo::genderSave(0).change, "10", "M"},
      {lumo::genderSave(1).change, "10", "F"},
      {lumo::regionChange("KR"), "5", "kr"},
      {lumo::regionChange("us"), "5", "us"},
      {lumo::birthdayChange(lumo::birthdayFromText("1990-01-02")), "4", "1990-01-02"},
      {lumo::birthdayChange(lumo::birthdayFromText("1900-01-01")), "4", "1900-01-01"},
      {lumo::birthdayChange(lumo::birthdayFromText("2000-02-29")), "4", "2000-02-29"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.value1);
    ASSERT_TRUE(c.change);
    EXPECT_EQ(c.change->type, c.type);
    EXPECT_EQ(c.change->values[0], c.value1);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(c.change->values[i], "NOT");
  }
  // A negative index means nothing was chosen and brings a prompt. An index past the rows only
  // yields no change.
  EXPECT_EQ(lumo::privacySave(-1).message, "Select your privacy settings first.");
  EXPECT_FALSE(lumo::privacySave(-1).change);
  EXPECT_FALSE(lumo::privacySave(3).change);
  EXPECT_EQ(lumo::genderSave(-1).message, "Select your gender first.");
  EXPECT_FALSE(lumo::genderSave(2).change);
  // No date, no birthday change: Save stays off until the player picks one.
  EXPECT_FALSE(lumo::birthdayChange(std::nullopt));
}

// Only a zero-padded year-month-day with dashes, naming a real calendar day, is accepted. Other
// separators, missing padding, impossible months or days, a time part and letters all give no
// value.
TEST_F(ChangeChecksTest, StoredBirthdayTexts) {
  for (const char* bad : {"", "1990-1-02", "1990/01/02", "1990-02-30", "1990-13-01", "1990-00-10", "19900102",
                          "1990-01-02 00:00:00", "abcd-ef-gh"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(lumo::birthdayFromText(bad));
  }
  std::optional<double> day = lumo::birthdayFromText("1990-01-02");
  ASSERT_TRUE(day);
  // The parsed value is a time that converts back to the same calendar day at midnight, with hour,
  // minute and second all zero.
  std::optional<foundation::CalendarFields> fields = foundation::calendarFields(*day);
  ASSERT_TRUE(fields);
  EXPECT_EQ(*fields, (foundation::CalendarFields{1990, 1, 2, 0, 0, 0}));
}

}  // namespace
