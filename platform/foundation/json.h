#pragma once
// JSON reading and writing over the value tree. Objects read as dictionaries, arrays as arrays,
// whole numbers as integers (beyond 64 bits: reals), other numbers as reals, true/false as
// booleans and null as the null value. Malformed text, nesting deeper than 256 levels, or text
// holding more than kMaxValues values (with a log line saying so) reads as nothing. Code that
// wants the JSON library itself includes <nlohmann/json.hpp> directly.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace foundation::json {

// The most values (containers included) one parse builds. An ordinary reply at the transfer
// limit of 4 MiB holds a few hundred thousand; a flood of tiny values (`{},{},...`) stops here,
// before it costs many times the text's own size in memory.
inline constexpr size_t kMaxValues = 500'000;

// The most memory the value tree of a text of `bytes` bytes can take: nested empty arrays take
// about 48 bytes of tree for each byte of text, and no tree holds more than kMaxValues values of
// about 96 bytes each.
inline constexpr size_t treeBytesAtMost(size_t bytes) {
  return bytes < kMaxValues * 2 ? bytes * 48 : kMaxValues * 96;
}

std::optional<Value> parse(std::string_view text);
// The text as a JSON object, or nothing when it is not one.
std::optional<Dictionary> parseObject(std::string_view text);

// Writes a value tree. Data is written as base64 text, a date as its seconds since 1970, a
// number that is not finite as null; invalid UTF-8 in text is replaced by U+FFFD.
// indent < 0: compact ({"a":1}); otherwise pretty-printed with that many spaces.
std::string write(const Value& value, int indent = -1);

// The contents of a JSON string for `text` (without the quotes), for callers that fill templates
// by hand: quotes, backslashes and control characters escaped, every other byte as it stands.
std::string escaped(std::string_view text);

}  // namespace foundation::json
