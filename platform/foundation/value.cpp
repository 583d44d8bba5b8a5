/*
 * Turns the variant a Value holds into the number, text or flag a caller asks for, and shares
 * container storage between copies. Each reader switches on type(), which is the variant's index.
 * Text goes through parseLeadingInteger or strtod. Integer readers clamp to the requested width
 * through saturate32 and saturate64 instead of casting. Empty arrays and dictionaries point at one
 * static container, and mutableArray and mutableDictionary copy whenever storage is shared.
 * Lookups that miss return a reference to the static null value.
 */
#include "platform/foundation/value.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace foundation {

namespace {

// Reads an optional sign and decimal digits after leading white space, saturating at 64 bits.
int64_t parseLeadingInteger(const std::string& text, bool* overflow) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // 128 bits leave room for one more digit after the limit: before a multiply acc is at most 2^63,
  // so acc * 10 + 9 cannot wrap.
  unsigned __int128 acc = 0;
  bool over = false;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    if (!over) {
      acc = acc * 10 + unsigned(text[i] - '0');
      // 2^63 itself is still allowed, because a minus sign turns it into INT64_MIN; once past it,
      // further digits are consumed but not added.
      if (acc > (unsigned __int128)INT64_MAX + 1) over = true;
    }
  }
  if (overflow) *overflow = over;
  if (over) return negative ? INT64_MIN : INT64_MAX;
  // acc of 2^63 cannot be negated as an int64_t, so it maps straight to INT64_MIN.
  if (negative) return acc == (unsigned __int128)INT64_MAX + 1 ? INT64_MIN : -int64_t(acc);
  // A positive 2^63 is one past INT64_MAX and clamps to it.
  return acc > INT64_MAX ? INT64_MAX : int64_t(acc);
}

// The one empty container of each kind. It is never written to: whoever holds it shares it with
// this static, so mutableArray and mutableDictionary always copy it first.
const std::shared_ptr<Array>& emptyArray() {
  static const auto empty = std::make_shared<Array>();
  return empty;
}
const std::shared_ptr<Dictionary>& emptyDictionary() {
  static const auto empty = std::make_shared<Dictionary>();
  return empty;
}

int32_t saturate32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

int64_t saturate64(double d) {
  if (std::isnan(d)) return 0;
  // 9.2233720368547758e18 is 2^63, the first magnitude the int64_t cast cannot hold; NaN gives 0
  // because it has no integer value.
  if (d >= 9.2233720368547758e18) return INT64_MAX;
  if (d <= -9.2233720368547758e18) return INT64_MIN;
  return int64_t(d);
}

}  // namespace

int64_t clampedInteger(double value, int64_t lo, int64_t hi, int64_t nan) {
  if (std::isnan(value)) return nan;
  // Comparing as doubles keeps the cast in range: double(INT64_MAX) rounds up to 2^63, and any
  // value strictly below it fits.
  if (value <= double(lo)) return lo;
  if (value >= double(hi)) return hi;
  return int64_t(value);
}

int64_t longValueOf(const std::string& text) { return parseLeadingInteger(text, nullptr); }
int32_t intValueOf(const std::string& text) { return saturate32(parseLeadingInteger(text, nullptr)); }

double doubleValueOf(const std::string& text) {
  const char* s = text.c_str();
  char* end = nullptr;
  double d = std::strtod(s, &end);
  // strtod consumed nothing, as for "" or "abc", so the text reads as 0.
  if (end == s) return 0;
  // hexadecimal, "inf" and "nan" are not numbers in the game's files
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // For example, " -inf" stops here at 'i' and gives 0, although strtod read it.
  if (i >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) return 0;
  // For example, "0x10" gives 0 here, though strtod read it as 16.
  if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) return 0;
  return d;
}

// An empty argument shares the static container and allocates nothing; any write goes through
// mutableArray, which copies it first.
Value::Value(Array a) : v_(a.empty() ? emptyArray() : std::make_shared<Array>(std::move(a))) {}
Value::Value(Dictionary d) : v_(d.empty() ? emptyDictionary() : std::make_shared<Dictionary>(std::move(d))) {}

int32_t Value::intValue() const {
  switch (type()) {
    case Type::Integer: return saturate32(std::get<int64_t>(v_));
    // A real is saturated to 64 bits and then to 32, so 1e30 gives INT32_MAX instead of an
    // undefined cast.
    case Type::Real: return saturate32(saturate64(std::get<double>(v_)));
    case Type::Boolean: return std::get<bool>(v_) ? 1 : 0;
    case Type::String: return intValueOf(std::get<std::string>(v_));
    default: return 0;
  }
}

int64_t Value::longValue() const {
  switch (type()) {
    case Type::Integer: return std::get<int64_t>(v_);
    case Type::Real: return saturate64(std::get<double>(v_));
    case Type::Boolean: return std::get<bool>(v_) ? 1 : 0;
    case Type::String: return longValueOf(std::get<std::string>(v_));
    default: return 0;
  }
}

double Value::doubleValue() const {
  switch (type()) {
    case Type::Integer: return double(std::get<int64_t>(v_));
    case Type::Real: return std::get<double>(v_);
    case Type::Boolean: return std::get<bool>(v_) ? 1 : 0;
    case Type::String: return doubleValueOf(std::get<std::string>(v_));
    default: return 0;
  }
}

bool Value::boolValue() const {
  switch (type()) {
    case Type::Boolean: return std::get<bool>(v_);
    case Type::Integer: return std::get<int64_t>(v_) != 0;
    case Type::Real: return std::get<double>(v_) != 0;
    case Type::String: {
      // the platform's rule: "Y", "y", "T", "t" or a non-zero digit after optional white space
      const std::string& s = std::get<std::string>(v_);
      size_t i = 0;
      while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      // Leading zeros are skipped next, so "007" is true through its '7', "0" and "-0" run to the
      // end and are false, and "0.5" stops at '.' and is false.
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
      while (i < s.size() && s[i] == '0') ++i;
      if (i >= s.size()) return false;
      char c = s[i];
      return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default: return false;
  }
}

std::string Value::stringValue() const {
  switch (type()) {
    case Type::String: return std::get<std::string>(v_);
    case Type::Integer: return std::to_string(std::get<int64_t>(v_));
    case Type::Real: {
      // "%g" alone keeps six digits and would turn 1234567.0 into "1.23457e+06"
      const double d = std::get<double>(v_);
      char buf[64];
      // Tries 15, 16, then 17 significant digits and keeps the first that reads back to the same
      // double; 0.1 stops at 15 as "0.1", and the loop ends at 17 in any case.
      for (int precision = 15; precision <= 17; ++precision) {
        snprintf(buf, sizeof buf, "%.*g", precision, d);
        if (std::strtod(buf, nullptr) == d) break;
      }
      return buf;
    }
    case Type::Boolean: return std::get<bool>(v_) ? "1" : "0";
    default: return "";
  }
}

const foundation::Data* Value::asData() const {
  auto p = std::get_if<std::shared_ptr<foundation::Data>>(&v_);
  return p ? p->get() : nullptr;
}
const foundation::Array* Value::asArray() const {
  auto p = std::get_if<std::shared_ptr<foundation::Array>>(&v_);
  return p ? p->get() : nullptr;
}
const foundation::Dictionary* Value::asDictionary() const {
  auto p = std::get_if<std::shared_ptr<foundation::Dictionary>>(&v_);
  return p ? p->get() : nullptr;
}
std::optional<foundation::Date> Value::asDate() const {
  if (auto p = std::get_if<foundation::Date>(&v_)) return *p;
  return std::nullopt;
}

foundation::Array& Value::mutableArray() {
  // A use_count above 1 means another Value or the static empty container shares the storage, so
  // it is copied before a reference is handed out. The copy is shallow: nested containers stay
  // shared until written through their own accessor.
  auto p = std::get_if<std::shared_ptr<foundation::Array>>(&v_);
  // Any value of another kind, not only null, is replaced by an empty array, and what it held is
  // dropped.
  if (!p) {
    v_ = std::make_shared<foundation::Array>();
    p = std::get_if<std::shared_ptr<foundation::Array>>(&v_);
  } else if (p->use_count() > 1) {
    *p = std::make_shared<foundation::Array>(**p);
  }
  return **p;
}

foundation::Dictionary& Value::mutableDictionary() {
  // The same copy-on-write rule as mutableArray, for dictionaries.
  auto p = std::get_if<std::shared_ptr<foundation::Dictionary>>(&v_);
  if (!p) {
    v_ = std::make_shared<foundation::Dictionary>();
    p = std::get_if<std::shared_ptr<foundation::Dictionary>>(&v_);
  } else if (p->use_count() > 1) {
    *p = std::make_shared<foundation::Dictionary>(**p);
  }
  return **p;
}

const Value& Value::null() {
  // A static, so that a failed lookup can return a reference that outlives the call.
  static const Value n;
  return n;
}

const Value& Value::operator[](const std::string& key) const {
  if (auto d = asDictionary()) {
    auto it = d->find(key);
    if (it != d->end()) return it->second;
  }
  return null();
}

const Value& Value::at(size_t index) const {
  if (auto a = asArray())
    if (index < a->size()) return (*a)[index];
  return null();
}

bool Value::has(const std::string& key) const {
  auto d = asDictionary();
  return d && d->count(key) > 0;
}

size_t Value::size() const {
  if (auto a = asArray()) return a->size();
  if (auto d = asDictionary()) return d->size();
  return 0;
}

bool Value::operator==(const Value& o) const {
  // Kinds must match, so Integer 1, Real 1.0 and Boolean true are all unequal to each other.
  if (type() != o.type()) return false;
  switch (type()) {
    case Type::Null: return true;
    case Type::Boolean: return std::get<bool>(v_) == std::get<bool>(o.v_);
    case Type::Integer: return std::get<int64_t>(v_) == std::get<int64_t>(o.v_);
    // NaN is unequal to itself, so a tree holding a NaN real does not equal its own copy.
    case Type::Real: return std::get<double>(v_) == std::get<double>(o.v_);
    case Type::String: return std::get<std::string>(v_) == std::get<std::string>(o.v_);
    case Type::Data: return *asData() == *o.asData();
    case Type::Date: return *asDate() == *o.asDate();
    case Type::Array: return *asArray() == *o.asArray();
    case Type::Dictionary: return *asDictionary() == *o.asDictionary();
  }
  return false;
}

}  // namespace foundation
