// The sign-up page's field checks and the e-mail field's typing limit.
#include <gtest/gtest.h>

#include <string>

#include "wrapper/lumo/account/LumoUIDSignUpChecks.h"

namespace {

using namespace lumo;

// Length limits are 4 to 25 for a password and 4 to 12 for an account name. Lengths count UTF-16
// units, so a four-byte UTF-8 character counts as two: two guitars make 4 and pass, while one
// guitar plus "a" makes 3 and fails. Account names accept "_" but not a space, "!" or a non-ASCII
// letter. An empty name gets the invalid-name text.
TEST(SignUpChecks, LengthTableAndCharacters) {
  const std::string invalidPassword = "Your password is invalid.", invalidName = "You wrote an invalid account name.",
                    special = "You cannot use special characters.";
  struct Case {
    SignUpField field;
    std::string text;
    // nullopt means the text passes.
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {SignUpField::Password, std::string(3, 'a'), invalidPassword},
      {SignUpField::Password, std::string(4, 'a'), std::nullopt},
      {SignUpField::Password, std::string(25, 'a'), std::nullopt},
      {SignUpField::Password, std::string(26, 'a'), invalidPassword},
      {SignUpField::Password, "a b!\xC3\xA9", std::nullopt},  // whatever the characters are
      {SignUpField::Password, "\xF0\x9F\x8E\xB8\xF0\x9F\x8E\xB8", std::nullopt},  // two guitars: 4 units
      {SignUpField::Password, "\xF0\x9F\x8E\xB8" "a", invalidPassword},           // 3 units
      {SignUpField::Nickname, std::string(3, 'k'), invalidName},
      {SignUpField::Nickname, std::string(4, 'k'), std::nullopt},
      {SignUpField::Nickname, std::string(12, 'k'), std::nullopt},
      {SignUpField::Nickname, std::string(13, 'k'), invalidName},
      {SignUpField::Nickname, "ki_m", std::nullopt},
      {SignUpField::Nickname, "ki m", special},
      {SignUpField::Nickname, "k\xC3\xAEm!", special},
      {SignUpField::Nickname, "", invalidName},
      {SignUpField::Email, "kim@grulk.com", std::nullopt},
      {SignUpField::Email, "kim@grulk", "You wrote an invalid email address."},
      {SignUpField::Email, "", "You wrote an invalid email address."},
  };
  for (const Case& c : cases) {
    // Tags any failure with the text being checked.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(signUpFieldError(c.field, c.text), c.error);
  }
}

TEST(SignUpChecks, EmailTypingStopsAtFiftyOneCharacters) {
  // The loop appends one "a" while an insertion (second argument 0) is accepted. At 50 characters
  // it still is; at 51 it is refused, so the loop ends at 51.
  std::string text;
  while (emailFieldTakesChange(text, 0)) text += 'a';
  EXPECT_EQ(text.size(), 51u);  // the 51st was taken, the 52nd refused
  EXPECT_TRUE(emailFieldTakesChange(text, 1)) << "deleting or replacing always goes";
  // A nonzero second argument is accepted even on 200 characters.
  EXPECT_TRUE(emailFieldTakesChange(std::string(200, 'a'), 3));
  // Counted as the field counts: a character past U+FFFF is two units.
  std::string wide;
  // 25 guitars count 50 units and still take an insertion. With a 26th, at 52 units, an insertion
  // is refused.
  for (int i = 0; i < 25; ++i) wide += "\xF0\x9F\x8E\xB8";  // 50 units
  EXPECT_TRUE(emailFieldTakesChange(wide, 0));
  EXPECT_FALSE(emailFieldTakesChange(wide + "\xF0\x9F\x8E\xB8", 0));
}

}  // namespace
