// What the account settings table shows for the logged-in player's record.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/foundation/date_formatter.h"
#include "wrapper/lumo/core/CountryManager.h"
#include "wrapper/lumo/home/AccountSettingValues.h"
#include "wrapper/lumo/model/LumoUserMe.h"

namespace {

// A record of its own, not the manager's logged-in user.
struct Record : lumo::LumoUserMe {
  Record() : LumoUserMe(std::string("1001")) {}
};

TEST(AccountSettingValuesTest, RowsByTheCashText) {
  struct Case {
    std::optional<std::string> cash;
    int rows;
  };
  // Missing, empty and "NOT" cash texts all give eight rows, while "0" gives nine just as "120"
  // does.
  const Case cases[] = {{std::nullopt, 8}, {"", 8}, {"NOT", 8}, {"0", 9}, {"120", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cash.value_or("(none)"));
    Record me;
    me.setCash(c.cash);
    EXPECT_EQ(lumo::accountSettingRowCount(me), c.rows);
  }
}

TEST(AccountSettingValuesTest, PrivacyAndGenderTexts) {
  struct Privacy {
    std::optional<std::string> code;
    const char* text;
  };
  // Codes 0 to 2 map to the three texts and a missing code reads as 0; out-of-range codes give an
  // empty text, and "2x" reads as 2, so characters after the number are ignored.
  const Privacy privacy[] = {{"0", "Everyone"}, {"1", "Friends only"}, {"2", "Only me"}, {"7", ""},
                             {"-1", ""},        {"2x", "Only me"},     {std::nullopt, "Everyone"}};
  for (const Privacy& c : privacy) EXPECT_EQ(lumo::privacyTextFromCode(c.code), c.text) << c.code.value_or("(none)");

  struct Gender {
    int code;
    const char* text;
    bool choosable;
  };
  // Only code 0's text, "Select none", counts as choosable; the male and female texts and the
  // empty text of unknown codes do not.
  const Gender genders[] = {{0, "Select none", true}, {1, "male", false}, {2, "female", false}, {3, "", false},
                            {-1, "", false}};
  for (const Gender& c : genders) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(lumo::genderTextFromCode(c.code), c.text);
    EXPECT_EQ(lumo::isGenderChoosable(lumo::genderTextFromCode(c.code)), c.choosable);
  }
}

TEST(AccountSettingValuesTest, RegionFallbacks) {
  const int us = lumo::CountryManager::getUnorderedIndexFromCountryCode(std::string("US"));
  // A lower-case code gives the same name as its upper-case form.
  EXPECT_EQ(lumo::regionNameFromCode(std::string("kr"), "Canada"),
            lumo::CountryManager::getCountryNameFromCountryCode(std::string("KR")));
  // A missing or empty code falls back to the name passed in, while the unknown "zz" gives United
  // States rather than that name.
  EXPECT_EQ(lumo::regionNameFromCode(std::nullopt, "Canada"), "Canada");  // the device's country
  EXPECT_EQ(lumo::regionNameFromCode(std::string(""), "Canada"), "Canada");
  EXPECT_EQ(lumo::regionNameFromCode(std::string("zz"), "Canada"), "United States");
  // The flag index has no fallback parameter: a missing or unknown code gives the US index, and a
  // known code gives its own.
  EXPECT_EQ(lumo::regionFlagIndexFromCode(std::string("kr")),
            lumo::CountryManager::getUnorderedIndexFromCountryCode(std::string("KR")));
  EXPECT_NE(lumo::regionFlagIndexFromCode(std::string("kr")), us);
  EXPECT_EQ(lumo::regionFlagIndexFromCode(std::nullopt), us);
  EXPECT_EQ(lumo::regionFlagIndexFromCode(std::string("zz")), us);
}

TEST(AccountSettingValuesTest, BirthdayInTheMediumStyle) {
  struct Case {
    std::optional<std::string> stored;
    const char* locale;
    const char* shown;
  };
  // Stored dates are year-month-day; the impossible February 30 and a slash-separated date both
  // show nothing, as do empty and missing values.
  const Case cases[] = {
      {"1990-01-02", "en_US", "Jan 2, 1990"}, {"2000-12-31", "en_US", "Dec 31, 2000"},
      {"1990-01-02", "de_DE", "02.01.1990"},  {"", "en_US", ""},
      {std::nullopt, "en_US", ""},            {"1990-02-30", "en_US", ""},
      {"02/01/1990", "en_US", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(none)"));
    // Locales the date formatter lacks are skipped, not failed.
    if (!foundation::DateFormatter::isAvailableLocale(c.locale)) continue;
    EXPECT_EQ(lumo::birthdayDisplayText(c.stored, c.locale), c.shown);
  }
}

}  // namespace
