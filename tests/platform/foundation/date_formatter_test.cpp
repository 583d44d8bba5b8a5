/*
 * Checks the date formatter against one fixed instant. It covers patterns formatted in named zones
 * and locales, and parsing that takes only a whole matching text. It covers refusal of unknown
 * locales, unknown zones and empty patterns, the medium date style per locale and in the device's
 * zone, and how the device locale is read from the environment. Formatters come from the static
 * factories withPattern and mediumDate, which give something false on refusal, and are then used
 * through format and parse. The last test checks the free functions parseGMTDate and
 * formatGMTDate, the fixed GMT text form.
 */
#include "platform/foundation/date_formatter.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

using foundation::DateFormatter;

// 2011-03-13 07:06:40 UTC.
constexpr double kDate = 1300000000;

// Every row formats the same instant, so only the zone moves the wall time. Seoul and Tokyo, nine
// hours ahead of GMT, show 16:06. Los Angeles, eight hours behind on that date, shows 23:06 of the
// day before, hence 2011-03-12. Quoted parts such as 'at' and 'GMT' come out as literal text.
TEST(DateFormatterTest, FixedPatternsInNamedZonesAndLocales) {
  struct Case {
    const char* pattern;
    const char* locale;
    const char* zone;
    const char* text;
  };
  const Case cases[] = {
      {"yyyy-MM-dd HH:mm:ss", "en_GB", "GMT", "2011-03-13 07:06:40"},
      {"yyyy-MM-dd HH:mm:ss", "en_US", "Asia/Seoul", "2011-03-13 16:06:40"},
      {"yy/M/d 'at' h:mm a", "en_US", "Asia/Tokyo", "11/3/13 at 4:06 PM"},
      {"EEE, dd MMM yyyy HH:mm:ss 'GMT'", "en_US", "GMT", "Sun, 13 Mar 2011 07:06:40 GMT"},
      {"yyyy-MM-dd", "en_US", "America/Los_Angeles", "2011-03-12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto f = DateFormatter::withPattern(c.pattern, c.locale, c.zone);
    // An ASSERT inside the loop ends the whole test, so no later row is tried after a refused
    // formatter.
    ASSERT_TRUE(f);
    EXPECT_EQ(f->format(kDate), c.text);
  }
}

TEST(DateFormatterTest, ParsesWholeTextsOnly) {
  auto f = DateFormatter::withPattern("yyyy-MM-dd HH:mm:ss", "en_GB", "GMT");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->parse("2011-03-13 07:06:40"), kDate);
  // 1900 lies before the epoch, so the result is negative: 70 years with 17 leap days make 25567
  // days, and 25567 times 86400 gives 2208988800 seconds.
  EXPECT_EQ(f->parse("1900-01-01 00:00:00"), -2208988800.0);
  // Each text fails in its own way: empty, only the date part, trailing text, month 13 and day 45
  // out of range, and no digits at all. Parse must give something false for each rather than a
  // partial or rolled-over date.
  for (const char* bad : {"", "2011-03-13", "2011-03-13 07:06:40 extra", "2011-13-45 07:06:40", "yesterday"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(f->parse(bad));
  }
}

TEST(DateFormatterTest, UnknownLocalesAndZonesGiveNoFormatter) {
  EXPECT_TRUE(DateFormatter::isAvailableLocale("en_US"));
  EXPECT_TRUE(DateFormatter::isAvailableLocale("ko_KR"));
  EXPECT_FALSE(DateFormatter::isAvailableLocale("xx_YY"));
  EXPECT_FALSE(DateFormatter::isAvailableLocale(""));
  EXPECT_TRUE(DateFormatter::isKnownTimeZone("GMT"));
  EXPECT_TRUE(DateFormatter::isKnownTimeZone("Europe/Paris"));
  EXPECT_FALSE(DateFormatter::isKnownTimeZone("Mars/Olympus"));
  EXPECT_FALSE(DateFormatter::isKnownTimeZone(""));
  // A refused locale or zone gives no formatter at all, and so does an empty pattern.
  EXPECT_FALSE(DateFormatter::withPattern("yyyy", "xx_YY", "GMT"));
  EXPECT_FALSE(DateFormatter::withPattern("yyyy", "en_US", "Mars/Olympus"));
  EXPECT_FALSE(DateFormatter::withPattern("", "en_US", "GMT"));
}

TEST(DateFormatterTest, MediumDateStyleFollowsTheLocale) {
  auto us = DateFormatter::mediumDate("en_US", "GMT");
  ASSERT_TRUE(us);
  EXPECT_EQ(us->format(kDate), "Mar 13, 2011");
  // Parsing the medium style yields midnight GMT of that day: 1300000000 minus the 25600 seconds
  // of 07:06:40 is 1299974400.
  EXPECT_EQ(us->parse("Mar 13, 2011"), 1299974400.0);
  auto de = DateFormatter::mediumDate("de_DE", "GMT");
  ASSERT_TRUE(de);
  EXPECT_EQ(de->format(kDate), "13.03.2011");
  // No zone name: the device's zone, the one the calendar fields use.
  auto local = DateFormatter::mediumDate("en_US", "");
  ASSERT_TRUE(local);
  // The three instants lie twelve hours apart, so the device's date for them need not match the
  // GMT one.
  for (double date : {kDate, kDate + 43200.0, kDate - 43200.0}) {
    // calendarFields splits the instant into the device zone's day. Setting noon and rebuilding
    // that day in GMT gives an instant the GMT formatter shows as the same calendar day, so both
    // sides must name the device's date.
    auto day = foundation::calendarFields(date);
    ASSERT_TRUE(day);
    day->hour = 12;
    EXPECT_EQ(local->format(date), us->format(*foundation::dateFromCalendarFields(*day, "GMT")));
  }
}

TEST(DateFormatterTest, TheDeviceLocaleComesFromTheEnvironmentElseEnglish) {
  struct Case {
    const char* lcAll;
    const char* lang;
    const char* locale;
  } cases[] = {
      {nullptr, nullptr, "en_US"},          {nullptr, "de_DE.UTF-8", "de_DE"}, {"ko_KR.UTF-8", "de_DE", "ko_KR"},
      {"C", "de_DE", "en_US"},              {nullptr, "fr_FR@euro", "fr_FR"},  {nullptr, "xx_YY", "en_US"},
  };
  // The rows give the rule. LC_ALL beats LANG. "C" and an unknown locale fall back to en_US. A
  // ".UTF-8" encoding or an "@euro" modifier is cut off.
  for (const auto& c : cases) {
    testing_support::ScopedEnv all("LC_ALL", c.lcAll ? std::optional<std::string>(c.lcAll) : std::nullopt);
    // LC_TIME is cleared in every row so only LC_ALL and LANG decide; each ScopedEnv restores its
    // variable when the iteration ends.
    testing_support::ScopedEnv time("LC_TIME", std::nullopt);
    testing_support::ScopedEnv lang("LANG", c.lang ? std::optional<std::string>(c.lang) : std::nullopt);
    EXPECT_EQ(DateFormatter::deviceLocale(), c.locale) << (c.lcAll ? c.lcAll : "-") << " " << (c.lang ? c.lang : "-");
  }
  // The settings table's dates are English wherever the device is.
  testing_support::ScopedEnv lang("LANG", "de_DE.UTF-8");
  // With LANG set to German, kDefaultLocale still formats in English, while deviceLocale follows
  // LANG to the German form.
  EXPECT_EQ(DateFormatter::mediumDate(DateFormatter::kDefaultLocale, "GMT")->format(kDate), "Mar 13, 2011");
  EXPECT_EQ(DateFormatter::mediumDate(DateFormatter::deviceLocale(), "GMT")->format(kDate), "13.03.2011");
}

}  // namespace

// The service form is exactly "yyyy-MM-dd HH:mm:ss" in GMT. Missing seconds, a T separator,
// trailing text or an empty text all yield nullopt.
TEST(GMTDates, TheServiceDateFormReadAndWritten) {
  struct Case {
    const char* text;
    std::optional<double> seconds;
  } cases[] = {
      {"2011-03-13 07:06:40", 1300000000.0},
      {"1970-01-01 00:00:00", 0.0},
      {"2011-03-13 07:06", std::nullopt},
      {"2011-03-13T07:06:40", std::nullopt},
      {"2011-03-13 07:06:40 extra", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(foundation::parseGMTDate(c.text), c.seconds) << c.text;
  EXPECT_EQ(foundation::formatGMTDate(1300000000.0), "2011-03-13 07:06:40");
}
