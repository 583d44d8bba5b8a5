// The change screens' input checks: their order, the error index they leave and its messages.
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/strings.h"
#include "support/temp_dir.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/home/ErrorTest.h"
#include "wrapper/lumo/home/LumoTextCounter.h"
#include "wrapper/utilities/application_setting.h"

using lumo::ErrorTest;

namespace {

class ErrorTestTest : public ::testing::Test {
 protected:
  void SetUp() override { ErrorTest::resetErrorIndex(); }
  void TearDown() override { ErrorTest::resetErrorIndex(); }
};

TEST_F(ErrorTestTest, EmailFormInCheckOrder) {
  struct Case {
    const char* text;
    bool valid;
    int index;  // -1: the index is left as it was
  };
  const Case cases[] = {
      {"player.example.com", false, 3},   // no '@'
      {"@example.com", false, 4},         // '@' first (even before a missing-dot domain)
      {"@", false, 4},                    // first wins over last
      {"player@", false, 5},              // its only '@' last
      {"pl@yer@example.com", false, 6},   // a second '@'
      {"player@@", false, 6},             // the second '@' right after the first
      {"player@-example.com", false, 7},  // the domain starts with '-'
      {".player@-x.com", false, 7},       // the dash is checked before the leading dot
      {".player@example.com", false, 8},  // a leading dot
      {".player@example", false, 8},      // the leading dot before the missing domain dot
      {"player@example", false, 9},       // no '.' in the domain
      {"player@example.", false, 10},     // the domain's first '.' is the last character
      {"player@example.co.", true, -1},   // a final dot after an earlier one passes
      {"player@.example", true, -1},      // a dot right after '@' followed by more text
      {"pla..yer@ex..ample.com", true, -1},
      {"player@exa-mple.com", true, -1},
      {"\xED\x95\x9C@\xED\x95\x9C.\xED\x95\x9C", true, -1},  // characters are not this check's business
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ErrorTest::resetErrorIndex();
    EXPECT_EQ(ErrorTest::isValidEmail(c.text), c.valid);
    EXPECT_EQ(ErrorTest::errorIndex(), c.index);
  }
}

TEST_F(ErrorTestTest, CharactersOfAddressesAndAccountNames) {
  struct Case {
    const char* text;
    char emailByte;
    char usernameByte;
    int index;
  };
  const Case cases[] = {
      {"a+b.c@d-e_f", 0, '@', 2},     // '@' is allowed only in an address
      {"ab cd", ' ', ' ', 0},         // a space anywhere
      {"ab,c", ',', ',', 2},
      {"a/b", '/', '/', 2},
      {"a:b", ':', ':', 2},
      {"a;b", ';', ';', 2},
      {"a<b", '<', '<', 2},
      {"a=b", '=', '=', 2},
      {"a>b", '>', '>', 2},
      {"a?b", '?', '?', 2},
      {"a,b c", ',', ',', 2},          // the first offending byte decides
      {"a b,c", ' ', ' ', 0},
      {"\xC3\xA9", '\xC3', '\xC3', 2},  // a non-ASCII character's first byte, negative
      {"", 0, 0, -1},
      {"Az09-_+.", 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ErrorTest::resetErrorIndex();
    EXPECT_EQ(ErrorTest::getInvalidCharFromEmail(c.text), c.emailByte);
    if (c.emailByte) {
      EXPECT_EQ(ErrorTest::errorIndex(), c.index);
    }
    ErrorTest::resetErrorIndex();
    EXPECT_EQ(ErrorTest::getInvalidCharFromUsername(c.text), c.usernameByte);
    if (c.usernameByte) {
      EXPECT_EQ(ErrorTest::errorIndex(), c.index);
    }
  }
  EXPECT_LT(ErrorTest::getInvalidCharFromEmail("\xC3\xA9"), 0);
  // Passwords may hold anything, and the index stays.
  ErrorTest::resetErrorIndex();
  EXPECT_EQ(ErrorTest::getInvalidCharFromPassword("a b,\xC3\xA9"), 0);
  EXPECT_EQ(ErrorTest::errorIndex(), -1);
}

TEST_F(ErrorTestTest, LengthsInUtf16Units) {
  struct Case {
    std::string text;
    bool password;
    int index;
  };
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  const Case cases[] = {
      {std::string(3, 'p'), false, 13}, {std::string(4, 'p'), true, -1},   {std::string(25, 'p'), true, -1},
      {std::string(26, 'p'), false, 14}, {emoji + "p", false, 13},          {emoji + "pp", true, -1},
      {"\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80", false, 13},  // three characters, nine bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ErrorTest::resetErrorIndex();
    EXPECT_EQ(ErrorTest::isValidLengthOfPassword(c.text), c.password);
    EXPECT_EQ(ErrorTest::errorIndex(), c.index);
  }
  const Case names[] = {
      {std::string(3, 'u'), false, 11}, {std::string(4, 'u'), true, -1},
      {std::string(12, 'u'), true, -1}, {std::string(13, 'u'), false, 12},
  };
  for (const Case& c : names) {
    SCOPED_TRACE(c.text);
    ErrorTest::resetErrorIndex();
    EXPECT_EQ(ErrorTest::isValidLengthOfUsername(c.text), c.password);
    EXPECT_EQ(ErrorTest::errorIndex(), c.index);
  }
}

TEST_F(ErrorTestTest, ComparisonIsCaseSensitive) {
  EXPECT_TRUE(ErrorTest::isSameString_andString("Secret", "Secret"));
  EXPECT_EQ(ErrorTest::errorIndex(), -1);
  EXPECT_FALSE(ErrorTest::isSameString_andString("Secret", "secret"));
  EXPECT_EQ(ErrorTest::errorIndex(), 1);
  EXPECT_EQ(ErrorTest::getErrorMessage(), "Confirm your input.");
}

// A passing check never clears what an earlier one set, across checks of any kind.
TEST_F(ErrorTestTest, PassingChecksKeepTheIndex) {
  EXPECT_EQ(ErrorTest::getErrorMessage(), "");
  EXPECT_FALSE(ErrorTest::isValidEmail("player@example"));
  EXPECT_TRUE(ErrorTest::isValidEmail("player@example.com"));
  EXPECT_TRUE(ErrorTest::isSameString_andString("a", "a"));
  EXPECT_EQ(ErrorTest::getInvalidCharFromEmail("ok"), 0);
  EXPECT_EQ(ErrorTest::errorIndex(), 9);
  EXPECT_EQ(ErrorTest::getErrorMessage(), "Your email address has an invalid domain name.");
}

TEST_F(ErrorTestTest, MessagesOfTheEmailAndPasswordScreens) {
  struct Case {
    const char* check;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"email", "x", "Enter a valid email address with '@'."},
      {"email", "@x.y", "Enter a account name before '@'."},
      {"email", "x@", "Enter a domain name after '@'."},
      {"email", "x@y@z.w", "Enter a valid email address with only one '@'."},
      {"email", "x@-y.z", "Leading dash '-' is not allowed in domain name."},
      {"email", ".x@y.z", "Leading dot '.' is not allowed in user name."},
      {"email", "x@y.", "Your email address has an invalid domain name."},
      {"chars", "x y", "You cannot use special characters."},
      {"chars", "x!y", "You cannot use special characters."},
      {"password", "abc", "Password should be 4~25 characters."},
      {"password", "abcdefghijklmnopqrstuvwxyz", "Password should be 4~25 characters."},
      {"username", "abc", "Account name should be 4~12 characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ErrorTest::resetErrorIndex();
    std::string check = c.check;
    if (check == "email") {
      EXPECT_FALSE(ErrorTest::isValidEmail(c.text));
    }
    if (check == "chars") {
      EXPECT_NE(ErrorTest::getInvalidCharFromEmail(c.text), 0);
    }
    if (check == "password") {
      EXPECT_FALSE(ErrorTest::isValidLengthOfPassword(c.text));
    }
    if (check == "username") {
      EXPECT_FALSE(ErrorTest::isValidLengthOfUsername(c.text));
    }
    EXPECT_EQ(ErrorTest::getErrorMessage(), c.message);
  }
}

// The length message is looked up first and then filled; a translation is never a printf format,
// so a stray conversion in it stays as text.
TEST_F(ErrorTestTest, LengthMessageLookedUpThenFilled) {
  foundation::resetLocalizedStrings();
  testing_support::TempDataDir dirs{/*withBundle=*/true};
  dirs.writeBundle("lumoResources/textsForUI-ko.strings",
                   "\"Password should be %d~%d characters.\" = \"PW %d-%d %s%n\";");
  {
    testing_support::ScopedEnv lang("GRULKBAND_LANGUAGE", "ko");
    lumo::LumoManager::setShared(lumo::LumoManager::initWithOrientation(1));
  }
  ASSERT_TRUE(lumo::LumoManager::shared());
  EXPECT_FALSE(ErrorTest::isValidLengthOfPassword("abc"));
  EXPECT_EQ(ErrorTest::getErrorMessage(), "PW 4-25 %s%n");
  lumo::LumoManager::setShared(nullptr);
  utilities::ApplicationSetting::setProcessStore(nullptr);
  foundation::resetLocalizedStrings();
}

TEST(LengthCounterTest, PaddedToTheMaximumsDigits) {
  struct Case {
    int length, maximum;
    const char* text;
  };
  const Case cases[] = {{7, 50, "07/50"}, {7, 150, "007/150"}, {0, 50, "00/50"},   {50, 50, "50/50"},
                        {0, 150, "000/150"}, {7, 99, "07/99"},  {7, 100, "007/100"}, {150, 150, "150/150"}};
  for (const Case& c : cases) EXPECT_EQ(lumo::lengthCounterText(c.length, c.maximum), c.text);
}

}  // namespace
