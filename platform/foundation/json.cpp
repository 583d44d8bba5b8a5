/*
 * Turns JSON text into the value tree and back. Parsing feeds the library's event parser into a
 * Builder that holds each open array or object on a stack, placing every finished value into the
 * container on top or, when the stack is empty, into the result. The builder stops the parse by
 * answering false: at a syntax error, at more than kMaxDepth open containers, or at the value past
 * kMaxValues, which alone sets tooMany so that parse can log it. Writing converts the tree to a
 * library document recursively and prints it.
 */
#include "platform/foundation/json.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/foundation/log.h"
#include "platform/foundation/text.h"

namespace foundation::json {

namespace {

// Checked in open against the stack's size, so the container that would be the 257th level open
// stops the parse; this path does not set tooMany and is not logged.
constexpr size_t kMaxDepth = 256;

// Builds the value tree straight from the parser's events (no intermediate JSON document).
class Builder : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Set when a value is placed with no container open: a top-level scalar at once, a top-level
  // container when it closes.
  std::optional<Value> result;

  size_t values = 0;  // every value built so far, containers included
  // Tells parse that the values bound, not the syntax, stopped the parser, since both answer
  // false.
  bool tooMany = false;

  bool null() override { return put(Value()); }
  bool boolean(bool v) override { return put(Value(v)); }
  bool number_integer(number_integer_t v) override { return put(Value(static_cast<long long>(v))); }
  bool number_unsigned(number_unsigned_t v) override {
    // The value tree's integers are signed 64-bit, so 18446744073709551615 becomes a real while
    // 9223372036854775807 stays an integer.
    if (v > uint64_t(std::numeric_limits<int64_t>::max())) return put(Value(double(v)));
    return put(Value(static_cast<long long>(v)));
  }
  bool number_float(number_float_t v, const string_t&) override { return put(Value(double(v))); }
  bool string(string_t& v) override { return put(Value(std::move(v))); }
  bool binary(binary_t& v) override { return put(Value(Data(v.begin(), v.end()))); }
  bool start_object(std::size_t) override { return open(Value(Dictionary{})); }
  bool key(string_t& k) override {
    // Held until the next value is placed or container opened, which takes it.
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value(Array{})); }
  bool end_array() override { return close(); }
  // Answering false makes sax_parse return false, so parse gives nothing.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  struct Frame {
    Value value;
    // Saved by open because the container's own keys overwrite key_; for {"a":{"b":1}}, "b"
    // replaces "a" and close restores "a" before placing the inner object.
    std::string key;  // the key this container goes under in its parent
  };
  std::vector<Frame> stack_;
  std::string key_;

  // Counts a value about to be built; past the bound the parse stops before building it.
  bool count() {
    // Incremented before the comparison, so the 500,001st value fails.
    if (++values <= kMaxValues) return true;
    tooMany = true;
    return false;
  }
  bool put(Value v) {
    if (!count()) return false;
    return place(std::move(v));
  }
  bool place(Value v) {
    if (stack_.empty()) {
      result = std::move(v);
    } else if (stack_.back().value.isArray()) {
      stack_.back().value.mutableArray().push_back(std::move(v));
    } else {
      stack_.back().value.mutableDictionary()[key_] = std::move(v);  // a repeated key: the last wins
    }
    return true;
  }
  bool open(Value container) {
    // Depth is tested first, so a container that is too deep is not counted.
    if (stack_.size() >= kMaxDepth || !count()) return false;
    stack_.push_back({std::move(container), key_});
    return true;
  }
  bool close() {
    // The parser pairs every end with a start, so the stack holds this container here.
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    key_ = std::move(f.key);
    return place(std::move(f.value));  // counted when it was opened
  }
};

std::string base64(const Data& d) {
  std::string out;
  appendBase64(out, d.data(), d.size());
  return out;
}

nlohmann::json toJson(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: return nullptr;
    case Value::Type::Boolean: return v.boolValue();
    case Value::Type::Integer: return v.longValue();
    case Value::Type::Real: {
      double d = v.doubleValue();
      // JSON has no NaN or infinity, so these are written as null.
      return std::isfinite(d) ? nlohmann::json(d) : nlohmann::json(nullptr);
    }
    case Value::Type::String: return *v.asString();
    case Value::Type::Data: return base64(*v.asData());
    case Value::Type::Date: return v.asDate()->seconds;
    case Value::Type::Array: {
      nlohmann::json a = nlohmann::json::array();
      for (const auto& e : *v.asArray()) a.push_back(toJson(e));
      return a;
    }
    case Value::Type::Dictionary: {
      nlohmann::json o = nlohmann::json::object();
      for (const auto& [k, e] : *v.asDictionary()) o[k] = toJson(e);
      return o;
    }
  }
  // Reached only by a type outside the cases above.
  return nullptr;
}

}  // namespace

std::optional<Value> parse(std::string_view text) {
  Builder builder;
  // Strict: text after the one value makes the parse fail; comments are refused.
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                      /*strict=*/true, /*ignore_comments=*/false);
  // Checked before ok, because the parse also failed when the bound stopped it.
  if (builder.tooMany) {
    log::logf("JSON text of %zu bytes refused: it holds more than %zu values", text.size(), kMaxValues);
    return std::nullopt;
  }
  if (!ok || !builder.result) return std::nullopt;
  return builder.result;
}

std::optional<Dictionary> parseObject(std::string_view text) {
  auto v = parse(text);
  if (!v || !v->isDictionary()) return std::nullopt;
  return *v->asDictionary();
}

std::string write(const Value& value, int indent) {
  return toJson(value).dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Unsigned, so bytes of 0x80 and above pass through unchanged instead of falling into the
    // control-character branch.
    auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace foundation::json
