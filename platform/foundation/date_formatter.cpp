/*
 * Wraps ICU date formatting. The factories check the locale against ICU's available list and the
 * zone against ICU's known zones, and return null on any failure. Otherwise they build a
 * non-lenient ICU formatter owned through Impl. format and parse convert between seconds and ICU's
 * milliseconds. The calendar-field helpers build a new Gregorian calendar on each call.
 * prepareDateFormatting warms ICU's data once on a background worker, and the GMT helpers share
 * one lazily built formatter.
 */
#include "platform/foundation/date_formatter.h"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uloc.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <set>

#include "platform/foundation/background_work.h"

namespace foundation {

namespace {

// An empty name gives null, so withPattern needs an explicit zone. mediumDate and calendarIn
// substitute the default zone for an empty name before they reach this.
std::unique_ptr<icu::TimeZone> zoneNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
  // ICU answers an unknown name with its "Etc/Unknown" zone rather than with nothing.
  if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
  return zone;
}

const std::set<std::string>& availableLocales() {
  // Built once, on first use, from ICU's list, so later lookups are set searches.
  static const std::set<std::string> ids = [] {
    std::set<std::string> s;
    const int32_t n = uloc_countAvailable();
    for (int32_t i = 0; i < n; ++i) s.insert(uloc_getAvailable(i));
    return s;
  }();
  return ids;
}

}  // namespace

struct DateFormatter::Impl {
  std::unique_ptr<icu::DateFormat> format;
};

DateFormatter::DateFormatter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DateFormatter::~DateFormatter() = default;

bool DateFormatter::isAvailableLocale(const std::string& localeId) {
  return availableLocales().count(localeId) > 0;
}

std::string DateFormatter::deviceLocale() {
  // The first variable that is set and non-empty decides the result: if LC_ALL names an
  // unavailable locale, the answer is kDefaultLocale and LC_TIME and LANG are not consulted.
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string id(value);
    id = id.substr(0, id.find_first_of(".@"));  // "de_DE.UTF-8@euro" -> "de_DE"
    return isAvailableLocale(id) ? id : kDefaultLocale;
  }
  return kDefaultLocale;
}

bool DateFormatter::isKnownTimeZone(const std::string& zoneName) { return zoneNamed(zoneName) != nullptr; }

std::unique_ptr<DateFormatter> DateFormatter::withPattern(const std::string& pattern, const std::string& localeId,
                                                          const std::string& zoneName) {
  // An empty pattern or an unknown locale is rejected before any ICU object is made.
  if (pattern.empty() || !isAvailableLocale(localeId)) return nullptr;
  auto zone = zoneNamed(zoneName);
  if (!zone) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  auto fmt = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                     icu::Locale::createFromName(localeId.c_str()), status);
  if (U_FAILURE(status)) return nullptr;
  // adoptTimeZone takes ownership, which is why the unique_ptr releases the zone.
  fmt->adoptTimeZone(zone.release());
  // Non-lenient, so parse rejects out-of-range fields such as month 13 instead of rolling them
  // over.
  fmt->setLenient(false);
  auto impl = std::make_unique<Impl>();
  impl->format = std::move(fmt);
  return std::unique_ptr<DateFormatter>(new DateFormatter(std::move(impl)));
}

std::unique_ptr<DateFormatter> DateFormatter::mediumDate(const std::string& localeId, const std::string& zoneName) {
  if (!isAvailableLocale(localeId)) return nullptr;
  std::unique_ptr<icu::TimeZone> zone = zoneName.empty() ? std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault())
                                                         : zoneNamed(zoneName);
  if (!zone) return nullptr;
  std::unique_ptr<icu::DateFormat> fmt(
      icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icu::Locale::createFromName(localeId.c_str())));
  if (!fmt) return nullptr;
  fmt->adoptTimeZone(zone.release());
  fmt->setLenient(false);
  auto impl = std::make_unique<Impl>();
  impl->format = std::move(fmt);
  return std::unique_ptr<DateFormatter>(new DateFormatter(std::move(impl)));
}

std::optional<std::string> DateFormatter::format(double secondsSince1970) const {
  // NaN and infinity are refused. UDate is in milliseconds, so 1.5 seconds becomes 1500.
  if (!std::isfinite(secondsSince1970)) return std::nullopt;
  icu::UnicodeString out;
  impl_->format->format(static_cast<UDate>(secondsSince1970 * 1000.0), out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

std::optional<double> DateFormatter::parse(const std::string& text) const {
  icu::UnicodeString in = icu::UnicodeString::fromUTF8(text);
  icu::ParsePosition pos(0);
  UDate date = impl_->format->parse(in, pos);
  // The whole text must be consumed; "2011-01-05 10:00:00Z" under the GMT pattern leaves "Z"
  // unread and gives nullopt.
  if (pos.getErrorIndex() >= 0 || pos.getIndex() != in.length()) return std::nullopt;
  // Back from milliseconds to seconds: 1500 becomes 1.5.
  return date / 1000.0;
}

namespace {

std::unique_ptr<icu::Calendar> calendarIn(const std::string& zoneName) {
  std::unique_ptr<icu::TimeZone> zone = zoneName.empty() ? std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault())
                                                         : zoneNamed(zoneName);
  if (!zone) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  auto cal = std::make_unique<icu::GregorianCalendar>(zone.release(), status);
  if (U_FAILURE(status)) return nullptr;
  return cal;
}

}  // namespace

std::optional<CalendarFields> calendarFields(double secondsSince1970, const std::string& zoneName) {
  auto cal = calendarIn(zoneName);
  if (!cal || !std::isfinite(secondsSince1970)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(secondsSince1970 * 1000.0, status);
  CalendarFields f;
  // The extended year counts straight through year zero instead of by era.
  f.year = cal->get(UCAL_EXTENDED_YEAR, status);
  // ICU numbers months from 0, so January becomes 1.
  f.month = cal->get(UCAL_MONTH, status) + 1;
  f.day = cal->get(UCAL_DATE, status);
  f.hour = cal->get(UCAL_HOUR_OF_DAY, status);
  f.minute = cal->get(UCAL_MINUTE, status);
  f.second = cal->get(UCAL_SECOND, status);
  // status builds up across the calls, so a failure in any of them gives nullopt.
  if (U_FAILURE(status)) return std::nullopt;
  return f;
}

std::optional<double> dateFromCalendarFields(const CalendarFields& f, const std::string& zoneName) {
  auto cal = calendarIn(zoneName);
  if (!cal) return std::nullopt;
  // Clearing first leaves the unset fields, such as milliseconds, at zero instead of carrying over
  // the current time's values.
  cal->clear();
  // Lenient, so overflow rolls forward: month 13 is set as index 12, which becomes January of the
  // next year.
  cal->setLenient(true);
  cal->set(UCAL_EXTENDED_YEAR, f.year);
  cal->set(UCAL_MONTH, f.month - 1);
  cal->set(UCAL_DATE, f.day);
  cal->set(UCAL_HOUR_OF_DAY, f.hour);
  cal->set(UCAL_MINUTE, f.minute);
  cal->set(UCAL_SECOND, f.second);
  UErrorCode status = U_ZERO_ERROR;
  UDate d = cal->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return d / 1000.0;
}

void prepareDateFormatting() {
  static std::atomic<bool> asked{false};
  // exchange lets only the first caller, even across threads, schedule the work.
  if (asked.exchange(true)) return;
  background::run([] {
    // The library keeps what it loads for these (zone rules, the locale's names and patterns);
    // the objects themselves are not needed.
    calendarIn("");
    DateFormatter::mediumDate(DateFormatter::deviceLocale(), "");
    return background::Delivery();
  });
}

namespace {

// The service's dates are written with Western digits and the Gregorian calendar whatever the
// device's locale, so the pattern is read in a fixed locale.
const DateFormatter* gmtFormatter() {
  // The local static is built once and is thread-safe. If withPattern returns null, it stays null,
  // and both GMT helpers then give nullopt.
  static const std::unique_ptr<DateFormatter> formatter =
      DateFormatter::withPattern("yyyy-MM-dd HH:mm:ss", "en_GB", "GMT");
  return formatter.get();
}

}  // namespace

std::optional<double> parseGMTDate(const std::string& text) {
  const DateFormatter* f = gmtFormatter();
  return f ? f->parse(text) : std::nullopt;
}

std::optional<std::string> formatGMTDate(double secondsSince1970) {
  const DateFormatter* f = gmtFormatter();
  return f ? f->format(secondsSince1970) : std::nullopt;
}

}  // namespace foundation
