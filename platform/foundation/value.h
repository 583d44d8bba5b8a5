#pragma once
// A property-list value tree: null, boolean, integer, real, string, data, date, array, dictionary.
// The readers are lenient the way the game's files need them: a number or a numeric string
// reads as a number, and a missing key or index reads as the null value.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace foundation {

class Value;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value>;
using Data = std::vector<uint8_t>;

// A point in time as seconds since 1970-01-01 00:00:00 UTC.
struct Date {
  double seconds = 0;
  bool operator==(const Date& o) const { return seconds == o.seconds; }
};

class Value {
 public:
  enum class Type { Null, Boolean, Integer, Real, String, Data, Date, Array, Dictionary };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(int64_t(i)) {}
  Value(long i) : v_(int64_t(i)) {}
  Value(long long i) : v_(int64_t(i)) {}
  Value(unsigned i) : v_(int64_t(i)) {}
  // size_t and uint64_t; values above the 64-bit signed range saturate
  Value(unsigned long i) : v_(i > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(i)) {}
  Value(unsigned long long i) : v_(i > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(i)) {}
  Value(double d) : v_(d) {}
  Value(float d) : v_(double(d)) {}
  Value(const char* s) : v_(std::string(s ? s : "")) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(Data d) : v_(std::make_shared<foundation::Data>(std::move(d))) {}
  Value(Date d) : v_(d) {}
  // An empty array or dictionary allocates nothing: every one shares a single empty container
  // until it is written to (the copy on write below), so a reply of `{},{},...` costs only the
  // values themselves.
  Value(Array a);
  Value(Dictionary d);

  Type type() const { return Type(v_.index()); }
  bool isNull() const { return type() == Type::Null; }
  bool isNumber() const { return type() == Type::Integer || type() == Type::Real || type() == Type::Boolean; }
  bool isString() const { return type() == Type::String; }
  bool isArray() const { return type() == Type::Array; }
  bool isDictionary() const { return type() == Type::Dictionary; }

  // Lenient numeric readers. A string is read from its start like the platform's text readers:
  // leading white space, an optional sign and digits; anything else stops the read ("12x" -> 12,
  // "" -> 0). intValue saturates at the 32-bit limits; longValue at the 64-bit ones.
  int32_t intValue() const;
  int64_t longValue() const;
  double doubleValue() const;
  float floatValue() const { return float(doubleValue()); }
  bool boolValue() const;
  // The text of a string; a number as decimal text (a real in the shortest form that reads back
  // to the same value); empty for anything else.
  std::string stringValue() const;

  // Typed access; null when the value is of another type.
  const std::string* asString() const { return std::get_if<std::string>(&v_); }
  const foundation::Data* asData() const;
  const foundation::Array* asArray() const;
  const foundation::Dictionary* asDictionary() const;
  std::optional<foundation::Date> asDate() const;
  // Mutable access; converts a null value into an empty container of that kind first.
  foundation::Array& mutableArray();
  foundation::Dictionary& mutableDictionary();

  // Lookup; a missing key, an index out of range or a value of another kind gives the null value.
  const Value& operator[](const std::string& key) const;
  const Value& operator[](const char* key) const { return (*this)[std::string(key)]; }
  const Value& at(size_t index) const;
  bool has(const std::string& key) const;
  size_t size() const;  // elements of an array or dictionary, else 0

  bool operator==(const Value& o) const;  // deep
  bool operator!=(const Value& o) const { return !(*this == o); }

  static const Value& null();

 private:
  // Containers are shared and copied on write so that copying a tree is cheap.
  std::variant<std::monostate, bool, int64_t, double, std::string, std::shared_ptr<foundation::Data>, foundation::Date,
               std::shared_ptr<foundation::Array>, std::shared_ptr<foundation::Dictionary>>
      v_;
};

// A number read from outside data, as an integer in [lo, hi]: out-of-range values are clamped
// (converting them would be undefined) and a value that is not a number gives `nan`.
int64_t clampedInteger(double value, int64_t lo, int64_t hi, int64_t nan = 0);

// The lenient text-to-number readers used by Value, for text that is not in a Value.
int32_t intValueOf(const std::string& text);
int64_t longValueOf(const std::string& text);
double doubleValueOf(const std::string& text);

}  // namespace foundation
