/*
 * Turns fields of the logged-in player's record into the texts and indices the account settings
 * table puts in its labels. Numeric codes go through fixed switch tables to looked-up home texts,
 * and region codes are upper-cased before the country table is asked. Birthdays, whether stored as
 * text or given as a date, are reduced to calendar fields and then pinned to noon UTC and
 * formatted in UTC.
 */
#include "wrapper/lumo/home/AccountSettingValues.h"

#include <cctype>
#include <cstdlib>

#include "platform/foundation/date_formatter.h"
#include "wrapper/lumo/core/CountryManager.h"
#include "wrapper/lumo/home/ChangeScreenChecks.h"
#include "wrapper/lumo/home/HomeTexts.h"
#include "wrapper/lumo/model/LumoUserMe.h"

namespace lumo {
namespace {

std::optional<std::string> upperCased(const std::optional<std::string>& code) {
  if (!code) return std::nullopt;
  std::string upper = *code;
  // Each char is cast to unsigned char before std::toupper, because passing a negative char value
  // to it is undefined behaviour.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

int accountSettingRowCount(const LumoUserMe& me) { return me.isValidCash() ? 9 : 8; }

std::string privacyTextFromCode(const std::optional<std::string>& auth) {
  // std::strtol stops at the first non-digit, so "1" and "1abc" both give 1 ("Friends only"), and
  // "abc" gives 0 ("Everyone").
  const long code = auth ? std::strtol(auth->c_str(), nullptr, 10) : 0;
  switch (code) {
    case 0: return homeText("Everyone");
    case 1: return homeText("Friends only");
    case 2: return homeText("Only me");
    default: return {};
  }
}

std::string genderTextFromCode(int gender) {
  switch (gender) {
    case 0: return homeText("Select none");
    case 1: return homeText("male");
    case 2: return homeText("female");
    default: return {};
  }
}

// The test compares against the same lookup genderTextFromCode makes for code 0, so it only
// matches a text built by that function in the same language.
bool isGenderChoosable(const std::string& genderText) { return genderText == homeText("Select none"); }

std::string regionNameFromCode(const std::optional<std::string>& code, const std::string& deviceCountryName) {
  // An empty stored code counts as none, so the table is only asked for a real code.
  if (!code || code->empty()) return deviceCountryName;
  return CountryManager::getCountryNameFromCountryCode(upperCased(code));
}

int regionFlagIndexFromCode(const std::optional<std::string>& code) {
  // A missing code stays none after upperCased and is passed on as such.
  return CountryManager::getUnorderedIndexFromCountryCode(upperCased(code));
}

namespace {

// Noon in UTC, written in UTC: the day comes back as it is whatever the device's zone.
std::string dayDisplay(foundation::CalendarFields day, const std::string& localeId) {
  day.hour = 12;
  day.minute = 0;
  day.second = 0;
  std::optional<double> date = foundation::dateFromCalendarFields(day, "UTC");
  auto formatter = foundation::DateFormatter::mediumDate(localeId, "UTC");
  // A date the calendar cannot build, or a locale with no formatter, gives the empty text, as does
  // a failed format.
  if (!date || !formatter) return {};
  return formatter->format(*date).value_or("");
}

}  // namespace

std::string birthdayDisplayText(const std::optional<std::string>& birthday, const std::string& localeId) {
  // With no stored text nothing is parsed, and a text the parser rejects also ends as the empty
  // string.
  std::optional<foundation::CalendarFields> day = birthday ? birthdayFieldsFromText(*birthday) : std::nullopt;
  return day ? dayDisplay(*day, localeId) : std::string();
}

std::string birthdayDisplayFromDate(double date, const std::string& localeId) {
  // Only the day survives: dayDisplay overwrites the time with noon before formatting.
  std::optional<foundation::CalendarFields> day = foundation::calendarFields(date);
  return day ? dayDisplay(*day, localeId) : std::string();
}

}  // namespace lumo
