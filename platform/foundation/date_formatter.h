#pragma once
// Dates written and read as text, on ICU: a fixed pattern ("yyyy-MM-dd HH:mm:ss") or the medium
// date style, in a named locale ("en_US") and time zone ("GMT", "Asia/Seoul"). Every screen and
// plain function of the service that shows or reads a date uses this one formatter, so that the
// same pattern gives the same text everywhere.
//
// Dates are seconds since 1970-01-01 00:00:00 UTC.
#include <memory>
#include <optional>
#include <string>

namespace foundation {

class DateFormatter {
 public:
  // A formatter of the pattern (the common date-pattern letters; text in single quotes is taken
  // as it stands) in that locale and zone. Null when the pattern, the locale or the zone cannot be
  // used (see the checks below).
  static std::unique_ptr<DateFormatter> withPattern(const std::string& pattern, const std::string& localeId,
                                                    const std::string& zoneName);
  // The locale's medium date style ("Jan 5, 2011" in "en_US"), in that zone (empty: the device's
  // zone, as the calendar fields below). Null as above.
  static std::unique_ptr<DateFormatter> mediumDate(const std::string& localeId, const std::string& zoneName);

  // The locale of texts shown the same way on every device (the settings table's dates).
  static constexpr const char* kDefaultLocale = "en_US";
  // The device's locale, for texts shown the player's way: from LC_ALL, LC_TIME or LANG
  // ("de_DE.UTF-8" gives "de_DE"); kDefaultLocale when none names an available locale.
  static std::string deviceLocale();

  // True for one of the locale identifiers the platform offers ("en_US", "ko_KR", "de"...).
  static bool isAvailableLocale(const std::string& localeId);
  // True for a time-zone name the platform knows ("GMT", "UTC", "Asia/Tokyo"...).
  static bool isKnownTimeZone(const std::string& zoneName);

  ~DateFormatter();
  DateFormatter(const DateFormatter&) = delete;
  DateFormatter& operator=(const DateFormatter&) = delete;

  // The text of a date; nullopt when it cannot be written.
  std::optional<std::string> format(double secondsSince1970) const;
  // The date a whole text stands for under the pattern (not lenient); nullopt when it does not
  // match.
  std::optional<double> parse(const std::string& text) const;

 private:
  struct Impl;
  explicit DateFormatter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The service's date form: "yyyy-MM-dd HH:mm:ss" in GMT. Parsing gives nullopt for a text that
// does not match the whole pattern.
std::optional<double> parseGMTDate(const std::string& text);
std::optional<std::string> formatGMTDate(double secondsSince1970);

// Calendar fields of a date in the Gregorian calendar, in a named zone (empty: the device's zone).
struct CalendarFields {
  int year = 1970, month = 1, day = 1;  // month 1-12
  int hour = 0, minute = 0, second = 0;
  bool operator==(const CalendarFields&) const = default;
};
std::optional<CalendarFields> calendarFields(double secondsSince1970, const std::string& zoneName = "");
// The date of the fields; out-of-range fields roll over (month 13 is January of the next year).
std::optional<double> dateFromCalendarFields(const CalendarFields& fields, const std::string& zoneName = "");

// Loads, on a background worker, what the first date shown in the device's locale and time zone
// reads from the system's locale and zone data, so that the screen that shows it (a birthday
// picker) does not wait for the loading. Once a run; later calls do nothing.
void prepareDateFormatting();

}  // namespace foundation
