#include <gtest/gtest.h>

#include "wrapper/lumo/account/UIDValidation.h"

using lumo::isValidEmailAddress;
using lumo::isValidPhoneNumber;
using lumo::isValidUsername;

TEST(UIDValidation, EmailAddresses) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"player@grulk.com", true},
      {"@a.bc", true},  // nothing before the "@" is allowed
      {"", false},
      {".player@grulk.com", false},
      {"player.grulk.com", false},
      {"player@", false},
      {"player@grulk@com.net", false},
      {"player@-grulk.com", false},
      {"player@.grulk.com", false},
      {"player@grulk-band.com", true},  // an inner "-" is fine
      {"player@grulk.com.", false},
      {"player@localhost", false},
      {"player@grulk.c", false},
      {"player@grulk.co", true},
      {"player@grulk .com", false},
      {"pla yer@grulk.com", false},
      {"pla\"yer@grulk.com", false},
      {"\"pla yer\"@grulk.com", true},  // a quoted local part may hold spaces
      {"\"pla\"yer\"@grulk.com", false},  // the first quote after the opening one must end the part
      {"\"player@grulk.com", false},
      {"player@[1.2.3.4]", true},
      {"player@[0.2.3.4]", false},
      {"player@[256.2.3.4]", false},
      {"player@[255.255.255.255]", true},
      {"player@[1.2.3.256]", false},
      {"player@[1.2.3]", false},
      {"player@[1.2.3.4.5]", false},
      {"player@[1.2.3.4", false},
      {"player@[1x.2y.3z.4w]", true},  // each part counts by its leading digits
      {"player@[+1.2.3.4]", true},  // a sign may lead a part
      {"player@[ 1.2.3.4]", false},  // the domain holds a space
      {"player@[1...]", false},  // the missing parts read 0, but "]" alone follows the last dot
      {"player@[1.0.0.00]", true},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidEmailAddress(c.text), c.valid) << c.text;
}

// The text between the brackets went into a 20-byte work area; no valid quad needs more than 15
// bytes, so longer contents are refused without being copied anywhere.
TEST(UIDValidation, BracketedDomainsLongerThanAnyDottedQuadAreRefusedSafely) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"a@[001.002.003.004]", true},    // 15 bytes between the brackets
      {"a@[001.002.003.0004]", false},  // 16
      {"a@[1.2.3." + std::string(300, '4') + "]", false},
      {"a@[1.2.3.-9999999999]", false},  // 17 bytes: refused by length, before any value is read
      {"a@[1.2.3.99999999999]", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidEmailAddress(c.text), c.valid) << c.text;
}

TEST(UIDValidation, AccountNames) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"", true},
      {"Grulk_Band-2.0", true},
      {"AZaz09-._", true},
      {"grulk band", false},
      {"grulk@band", false},
      {"gr\xC3\xBClk", false},  // an accented letter
      {"grulk/", false},
      {"grulk+", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidUsername(c.text), c.valid) << c.text;
}

TEST(UIDValidation, PhoneNumbers) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"", true},
      {"(02) 555-0199", true},
      {"0123456789 ()-", true},
      {"+82 2 555 0199", false},
      {"555.0199", false},
      {"555-0199 ext", false},
      {"\xEF\xBC\x91", false},  // a full-width digit
  };
  for (const auto& c : cases) EXPECT_EQ(isValidPhoneNumber(c.text), c.valid) << c.text;
}
