#include "platform/foundation/plist.h"

#include <plist/plist.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"

namespace foundation::plist {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the property lists' own epoch.
constexpr double kEpoch2001 = 978307200.0;

uint64_t bigEndian(const unsigned char* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// True when a string object of a binary property list holds a NUL character. The property-list
// library stops with an assertion on such a dictionary key, so the objects are looked at before
// it builds its tree. An object this scan cannot make sense of is left to the library to refuse.
bool binaryHasNulString(const unsigned char* data, size_t size) {
  constexpr size_t kHeader = 8, kTrailer = 32;
  if (size < kHeader + kTrailer) return false;
  const unsigned char* trailer = data + size - kTrailer;
  const size_t offsetSize = trailer[6];
  const uint64_t objects = bigEndian(trailer + 8, 8);
  const uint64_t tableAt = bigEndian(trailer + 24, 8);
  const size_t end = size - kTrailer;
  if (offsetSize < 1 || offsetSize > 8 || tableAt > end || objects > (end - tableAt) / offsetSize) return false;
  // Each object once, however often the table names it.
  std::vector<uint64_t> offsets;
  offsets.reserve(objects);
  for (uint64_t i = 0; i < objects; ++i) offsets.push_back(bigEndian(data + tableAt + i * offsetSize, offsetSize));
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  for (const uint64_t at : offsets) {
    if (at < kHeader || at >= end) continue;
    const unsigned char marker = data[at];
    const unsigned kind = marker >> 4;
    if (kind != 0x5 && kind != 0x6 && kind != 0x7) continue;  // ASCII, UTF-16 and UTF-8 strings
    uint64_t count = marker & 0x0F;
    uint64_t start = at + 1;
    if (count == 0x0F) {  // the length follows as an integer object
      if (start >= end || (data[start] >> 4) != 0x1) continue;
      const size_t bytes = size_t(1) << (data[start] & 0x0F);
      if (bytes > 16 || end - start - 1 < bytes) continue;
      // a 16-byte integer counts by its low 8 bytes, as the library reads it
      count = bigEndian(data + start + 1 + (bytes > 8 ? 8 : 0), bytes > 8 ? 8 : bytes);
      start += 1 + bytes;
    }
    const uint64_t unit = kind == 0x6 ? 2 : 1;
    const uint64_t n = std::min<uint64_t>(count, (end - start) / unit);
    if (unit == 1) {
      if (std::memchr(data + start, 0, n)) return true;
      continue;
    }
    for (uint64_t k = 0; k < n; ++k)
      if (data[start + 2 * k] == 0 && data[start + 2 * k + 1] == 0) return true;
  }
  return false;
}

// The count of nodes the property-list library builds for a binary property list, or more than
// `bound` when it would build more. The library parses an object again at every reference to it,
// so a few hundred bytes whose containers each name the level below twice expand to billions of
// nodes; the count follows the references the way the library does, with each object's subtree
// counted once and remembered, and stops at the bound. An object this walk cannot make sense of
// counts as one node: the library refuses it itself. A loop of references, which the library
// refuses too, counts as past the bound.
uint64_t binaryNodeCount(const unsigned char* data, size_t size, uint64_t bound) {
  constexpr size_t kHeader = 8, kTrailer = 32;
  if (size < kHeader + kTrailer) return 0;
  const unsigned char* trailer = data + size - kTrailer;
  const size_t offsetSize = trailer[6], refSize = trailer[7];
  const uint64_t objects = bigEndian(trailer + 8, 8);
  const uint64_t top = bigEndian(trailer + 16, 8);
  const uint64_t tableAt = bigEndian(trailer + 24, 8);
  const size_t end = size - kTrailer;
  if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || tableAt > end ||
      objects > (end - tableAt) / offsetSize || top >= objects)
    return 0;
  // The references of a container object (a dictionary's keys and values), or none for any
  // other object or one whose references do not fit in the file. The limits are the loosest the
  // library could read with, so that nothing it expands is missed.
  struct Refs {
    uint64_t at = 0, count = 0;
  };
  auto refsOf = [&](uint64_t index) -> Refs {
    const uint64_t at = bigEndian(data + tableAt + index * offsetSize, offsetSize);
    if (at >= size) return {};
    const unsigned kind = data[at] >> 4;
    if (kind != 0xA && kind != 0xC && kind != 0xD) return {};  // arrays, sets, dictionaries
    uint64_t count = data[at] & 0x0F;
    uint64_t start = at + 1;
    if (count == 0x0F) {  // the count follows as an integer object
      if (start >= size || (data[start] >> 4) != 0x1) return {};
      const size_t bytes = size_t(1) << (data[start] & 0x0F);
      if (bytes > 16 || size - start - 1 < bytes) return {};
      // a 16-byte integer counts by its low 8 bytes, as the library reads it
      count = bigEndian(data + start + 1 + (bytes > 8 ? 8 : 0), bytes > 8 ? 8 : bytes);
      start += 1 + bytes;
    }
    const uint64_t room = (size - start) / refSize;
    if (kind == 0xD) {
      if (count > room / 2) return {};
      count *= 2;
    } else if (count > room) {
      return {};
    }
    return {start, count};
  };

  // A subtree's count by the offset of its object: table entries naming the same bytes are one
  // object, so the walk stays linear in the file's size; only objects the walk reaches are kept,
  // and at most the bound of them.
  constexpr uint64_t kOpen = UINT64_MAX;
  std::unordered_map<uint64_t, uint64_t> nodes;
  auto offsetOf = [&](uint64_t index) { return bigEndian(data + tableAt + index * offsetSize, offsetSize); };
  struct Step {
    uint64_t offset;
    Refs refs;
    uint64_t next = 0;
    uint64_t sum = 1;  // the node itself
  };
  std::vector<Step> path{{offsetOf(top), refsOf(top)}};
  nodes[path.back().offset] = kOpen;
  while (!path.empty()) {
    Step& step = path.back();
    if (step.next < step.refs.count && step.sum <= bound) {
      const uint64_t ref = bigEndian(data + step.refs.at + step.next++ * refSize, refSize);
      if (ref >= objects) continue;  // the library refuses it
      const uint64_t offset = offsetOf(ref);
      const auto [known, added] = nodes.try_emplace(offset, kOpen);
      if (added) {
        // every object reached is at least one node of its own
        if (nodes.size() > bound) return bound + 1;
        path.push_back({offset, refsOf(ref)});
      } else if (known->second == kOpen) {
        return bound + 1;  // a loop
      } else {
        step.sum += known->second;
      }
      continue;
    }
    const uint64_t done = std::min(step.sum, bound + 1);
    nodes[step.offset] = done;
    path.pop_back();
    if (path.empty()) return done;
    path.back().sum += done;
  }
  return 0;
}

// Strings and keys with a NUL inside cannot be told from cut ones: the file is damaged.
struct Damaged {};

Value fromNode(plist_t node, int depth = 0) {
  if (!node || depth > 512) return Value();
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      // libplist keeps negative integers in the same node kind as two's complement
      return Value((long long)(int64_t)u);
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Value(d);
    }
    case PLIST_STRING: {
      // By pointer and length: the library's copying read aborts on a NUL inside.
      uint64_t length = 0;
      const char* s = plist_get_string_ptr(node, &length);
      if (!s) return Value(std::string());
      if (std::memchr(s, 0, length)) throw Damaged{};
      return Value(std::string(s, length));
    }
    case PLIST_DATA: {
      char* d = nullptr;
      uint64_t len = 0;
      plist_get_data_val(node, &d, &len);
      Data out(d, d + len);
      free(d);
      return Value(std::move(out));
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      return Value(Date{kEpoch2001 + sec + usec / 1e6});
    }
    case PLIST_ARRAY: {
      // By the library's iterator: its lookup by index walks the list from the start each time.
      Array a;
      a.reserve(plist_array_get_size(node));
      plist_array_iter it = nullptr;
      plist_array_new_iter(node, &it);
      for (plist_t item = nullptr; it;) {
        plist_array_next_item(node, it, &item);
        if (!item) break;
        a.push_back(fromNode(item, depth + 1));
      }
      free(it);
      return Value(std::move(a));
    }
    case PLIST_DICT: {
      Dictionary d;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      while (it) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (!key) break;
        d[key] = fromNode(item, depth + 1);
        free(key);
      }
      free(it);
      return Value(std::move(d));
    }
    default: return Value();
  }
}

plist_t toNode(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: return plist_new_string("");
    case Value::Type::Boolean: return plist_new_bool(v.boolValue() ? 1 : 0);
    case Value::Type::Integer: return plist_new_uint(uint64_t(v.longValue()));
    case Value::Type::Real: return plist_new_real(v.doubleValue());
    case Value::Type::String: return plist_new_string(v.asString()->c_str());
    case Value::Type::Data: {
      const Data* d = v.asData();
      return plist_new_data(reinterpret_cast<const char*>(d->data()), d->size());
    }
    case Value::Type::Date: {
      // The library keeps whole seconds in 32 bits: a date outside 1933-2069 is written as the
      // nearest one it can hold, and a date that is not a number as the epoch.
      double s = v.asDate()->seconds - kEpoch2001;
      if (std::isnan(s)) s = 0;
      s = std::clamp(s, double(INT32_MIN), double(INT32_MAX));
      double whole = std::floor(s);
      return plist_new_date(int32_t(whole), int32_t((s - whole) * 1e6 + 0.5));
    }
    case Value::Type::Array: {
      plist_t a = plist_new_array();
      for (const auto& item : *v.asArray()) plist_array_append_item(a, toNode(item));
      return a;
    }
    case Value::Type::Dictionary: {
      plist_t d = plist_new_dict();
      for (const auto& [key, item] : *v.asDictionary()) plist_dict_set_item(d, key.c_str(), toNode(item));
      return d;
    }
  }
  return plist_new_string("");
}

}  // namespace

std::optional<Value> parse(const std::string& bytes) {
  if (bytes.empty()) return std::nullopt;
  if (bytes.size() > UINT32_MAX) return std::nullopt;
  plist_t root = nullptr;
  if (plist_is_binary(bytes.data(), uint32_t(bytes.size()))) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (binaryHasNulString(data, bytes.size())) return std::nullopt;
    if (binaryNodeCount(data, bytes.size(), kMaxBinaryNodes) > kMaxBinaryNodes) {
      log::logf("binary property list of %zu bytes refused: it expands to more than %zu objects", bytes.size(),
                kMaxBinaryNodes);
      return std::nullopt;
    }
    plist_from_bin(bytes.data(), uint32_t(bytes.size()), &root);
  } else {
    // XML has no NUL character (the library refuses "&#0;"), so a NUL byte inside the document is
    // damage; NULs after its end are padding the library has always ignored.
    const size_t length = bytes.find_last_not_of('\0') + 1;
    if (length == 0 || std::memchr(bytes.data(), 0, length)) return std::nullopt;
    plist_from_xml(bytes.data(), uint32_t(length), &root);
  }
  if (!root) return std::nullopt;
  std::optional<Value> v;
  try {
    v = fromNode(root);
  } catch (const Damaged&) {
    v.reset();
  }
  plist_free(root);
  return v;
}

std::string toXml(const Value& value) {
  plist_t node = toNode(value);
  char* xml = nullptr;
  uint32_t len = 0;
  plist_to_xml(node, &xml, &len);
  std::string out = xml ? std::string(xml, len) : std::string();
  free(xml);
  plist_free(node);
  return out;
}

std::optional<Value> readFile(const std::filesystem::path& path, bool logMissing) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    if (logMissing) log::logf("property list %s is missing", path.string().c_str());
    return std::nullopt;
  }
  auto bytes = files::read(path);
  if (!bytes) {
    log::logf("property list %s cannot be read", path.string().c_str());
    return std::nullopt;
  }
  auto v = parse(*bytes);
  if (!v) log::logf("property list %s is malformed", path.string().c_str());
  return v;
}

std::optional<Dictionary> readDictionary(const std::filesystem::path& path, bool logMissing) {
  auto v = readFile(path, logMissing);
  if (!v) return std::nullopt;
  if (!v->isDictionary()) {
    log::logf("property list %s has no dictionary at its root", path.string().c_str());
    return std::nullopt;
  }
  return *v->asDictionary();
}

bool writeFile(const std::filesystem::path& path, const Value& value) {
  return files::writeAtomically(path, toXml(value));
}

}  // namespace foundation::plist
