#include "platform/foundation/plist.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"

namespace foundation::plist {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the property lists' own epoch.
constexpr double kEpoch2001 = 978307200.0;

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
      char* s = nullptr;
      plist_get_string_val(node, &s);
      std::string out = s ? s : "";
      free(s);
      return Value(std::move(out));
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
      Array a;
      uint32_t n = plist_array_get_size(node);
      a.reserve(n);
      for (uint32_t i = 0; i < n; ++i) a.push_back(fromNode(plist_array_get_item(node, i), depth + 1));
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
      double s = v.asDate()->seconds - kEpoch2001;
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
  plist_t root = nullptr;
  if (plist_is_binary(bytes.data(), uint32_t(bytes.size()))) {
    plist_from_bin(bytes.data(), uint32_t(bytes.size()), &root);
  } else {
    plist_from_xml(bytes.data(), uint32_t(bytes.size()), &root);
  }
  if (!root) return std::nullopt;
  Value v = fromNode(root);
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
