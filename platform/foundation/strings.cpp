/*
 * Looks up localized strings in tables kept in the bundle and its sub-bundles. A table file is
 * either a property list or the quoted-text "key" = "value"; format, which may be UTF-8 or UTF-16
 * with a byte-order mark. Text tables are converted to UTF-8 and parsed by StringsParser, and
 * every table read is cached by its path until resetLocalizedStrings(). A lookup tries, in order,
 * an optional top-level table, then the folders of the preferred language, "en" and "Base". The
 * first table found decides the result.
 */
#include "platform/foundation/strings.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"

namespace fs = std::filesystem;

namespace foundation {

// Encodes one code point in one to four bytes; code points past U+10FFFF and lone surrogates
// become U+FFFD. Example: U+00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

namespace {

// Strips a UTF-8 byte-order mark and converts UTF-16 (with its mark) to UTF-8.
std::string toUtf8(const std::string& bytes) {
  auto b = [&](size_t i) { return uint8_t(bytes[i]); };
  // A UTF-8 mark is only stripped; the rest is taken as UTF-8 already.
  if (bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) return bytes.substr(3);
  if (bytes.size() < 2) return bytes;
  bool le = b(0) == 0xFF && b(1) == 0xFE;
  bool be = b(0) == 0xFE && b(1) == 0xFF;
  // Without a UTF-16 mark the bytes pass through unchanged.
  if (!le && !be) return bytes;
  std::string out;
  auto unit = [&](size_t i) -> uint32_t { return le ? (b(i) | (b(i + 1) << 8)) : ((b(i) << 8) | b(i + 1)); };
  // Starts after the two-byte mark; an odd trailing byte is dropped.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    uint32_t u = unit(i);
    // A high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = U+1F600. Unpaired surrogates reach appendUtf8 and become U+FFFD.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    appendUtf8(out, u);
  }
  return out;
}

class StringsParser {
 public:
  explicit StringsParser(const std::string& text) : s_(text) {}

  // Reads entries of the form key [= value] ; until the end of the text; a later duplicate key
  // overwrites the earlier one.
  std::optional<StringsTable> parse(std::string* error) {
    StringsTable table;
    for (;;) {
      if (!skipSpace()) return fail(error);
      // Text holding only white space and comments gives an empty table.
      if (i_ >= s_.size()) return table;
      std::string key, value;
      if (!token(key)) return fail(error);
      if (!skipSpace()) return fail(error);
      if (i_ < s_.size() && s_[i_] == '=') {
        ++i_;
        if (!skipSpace() || !token(value) || !skipSpace()) return fail(error);
      } else {
        value = key;  // "key"; alone stands for "key" = "key";
      }
      if (i_ >= s_.size() || s_[i_] != ';') {
        if (error_.empty()) error_ = "expected ';'";
        return fail(error);
      }
      ++i_;
      table[key] = value;
    }
  }

 private:
  // The message is built here, with the line of the current position, so only a failure pays for
  // counting lines.
  std::nullopt_t fail(std::string* error) {
    if (error) *error = error_ + " at line " + std::to_string(line());
    return std::nullopt;
  }

  int line() const {
    int n = 1;
    for (size_t k = 0; k < i_ && k < s_.size(); ++k)
      if (s_[k] == '\n') ++n;
    return n;
  }

  // Skips white space and comments; false on an unterminated comment.
  bool skipSpace() {
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        ++i_;
      } else if (s_.compare(i_, 2, "//") == 0) {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
      } else if (s_.compare(i_, 2, "/*") == 0) {
        // A block comment without its closing mark makes the whole table fail.
        size_t end = s_.find("*/", i_ + 2);
        if (end == std::string::npos) {
          error_ = "unterminated comment";
          return false;
        }
        i_ = end + 2;
      } else {
        break;
      }
    }
    return true;
  }

  // Characters allowed in an unquoted key or value.
  static bool isBareChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
  }

  bool token(std::string& out) {
    if (i_ >= s_.size()) {
      error_ = "unexpected end of text";
      return false;
    }
    if (s_[i_] == '"') return quoted(out);
    size_t start = i_;
    while (i_ < s_.size() && isBareChar(s_[i_])) ++i_;
    if (i_ == start) {
      // i_ is in range here because of the end check above, so the offending character can be
      // named.
      error_ = std::string("unexpected character '") + s_[i_] + "'";
      return false;
    }
    out = s_.substr(start, i_ - start);
    return true;
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Reads up to four hex digits of a \U escape.
  uint32_t hex4() {
    uint32_t v = 0;
    // Stops at the first non-hex character, so "\U41x" reads 0x41 and leaves "x".
    for (int n = 0; n < 4 && i_ < s_.size() && hexDigit(s_[i_]) >= 0; ++n) v = v * 16 + uint32_t(hexDigit(s_[i_++]));
    return v;
  }

  bool quoted(std::string& out) {
    ++i_;  // opening quote
    out.clear();
    while (i_ < s_.size()) {
      char c = s_[i_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) break;
      char e = s_[i_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        case 'U':
        case 'u': {
          uint32_t cp = hex4();
          // A high surrogate followed by another \U escape tries to pair with it. If the second is
          // not a low surrogate, the position is restored so it is read as its own escape, and the
          // lone high half becomes U+FFFD.
          if (cp >= 0xD800 && cp <= 0xDBFF && (s_.compare(i_, 2, "\\U") == 0 || s_.compare(i_, 2, "\\u") == 0)) {
            size_t save = i_;
            i_ += 2;
            uint32_t low = hex4();
            if (low >= 0xDC00 && low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              i_ = save;
            }
          }
          appendUtf8(out, cp);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            // up to three octal digits give one byte
            uint32_t v = uint32_t(e - '0');
            for (int n = 1; n < 3 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7'; ++n) v = v * 8 + uint32_t(s_[i_++] - '0');
            // Up to three octal digits, kept to one byte: "\101" gives 'A', and "\777" (511) gives
            // 0xFF.
            out += char(v & 0xFF);
          } else {
            out += e;  // \" \\ \' and any other character stand for themselves
          }
      }
    }
    // Reached when the text ends inside the string, including right after a backslash.
    error_ = "unterminated string";
    return false;
  }

  // A reference only: the text must outlive the parser, as it does in parseStringsTable.
  const std::string& s_;
  size_t i_ = 0;
  std::string error_;
};

// Keyed by path string; entries stay until resetLocalizedStrings().
std::map<std::string, StringsTable>& cache() {
  static std::map<std::string, StringsTable> tables;
  return tables;
}

// The table at `path`, read once; a missing or malformed file is an empty table.
const StringsTable* loadTable(const fs::path& path) {
  auto& tables = cache();
  auto it = tables.find(path.string());
  if (it != tables.end()) return &it->second;
  StringsTable table;
  std::error_code ec;
  // A stat error counts as no file, without throwing.
  bool present = fs::is_regular_file(path, ec);
  if (present) {
    auto bytes = files::read(path);
    if (!bytes) {
      log::logf("strings table %s cannot be read", path.string().c_str());
    } else if (bytes->compare(0, 6, "bplist") == 0 || bytes->compare(0, 5, "<?xml") == 0) {
      auto v = plist::parse(*bytes, plist::kBundleListBounds);
      if (v && v->isDictionary()) {
        for (const auto& [k, item] : *v->asDictionary()) table[k] = item.stringValue();
      } else {
        log::logf("strings table %s is not a dictionary property list", path.string().c_str());
      }
    } else {
      std::string error;
      if (auto parsed = parseStringsTable(*bytes, &error)) {
        table = std::move(*parsed);
      } else {
        log::logf("strings table %s is malformed: %s", path.string().c_str(), error.c_str());
      }
    }
  }
  // The result is cached even when the file was unreadable or malformed, as an empty table, so
  // each file is read and logged once.
  auto [pos, _] = tables.emplace(path.string(), std::move(table));
  return present ? &pos->second : nullptr;
}

}  // namespace

std::optional<StringsTable> parseStringsTable(const std::string& bytes, std::string* error) {
  std::string text = toUtf8(bytes);
  return StringsParser(text).parse(error);
}

std::string preferredLanguage() {
  // The language names a folder, so only a value isSafeFileName accepts is used; anything else, or
  // no variable, gives "en".
  if (const char* l = std::getenv("GRULKBAND_LANGUAGE"); l && *l && files::isSafeFileName(l)) return l;
  return "en";
}

namespace {

// The folder of a sub-bundle of the bundle; nullopt for a name that would leave it.
std::optional<fs::path> subBundleRoot(const std::string& bundleSubdir) {
  fs::path root = paths::bundleDir();
  if (!bundleSubdir.empty()) {
    // Each component of the sub-bundle path is checked on its own; if isSafeFileName refuses any
    // one part, the whole sub-bundle is refused.
    for (const auto& part : fs::path(bundleSubdir)) {
      if (!files::isSafeFileName(part.string())) return std::nullopt;
      root /= part;
    }
  }
  return root;
}

// The first table found of the places, then the key in it; nullopt when no table or no key.
std::optional<std::string> lookUp(const std::string& key, const std::string& table, const fs::path& root,
                                  bool topFirst) {
  // Order: the sub-bundle's top-level table (only when topFirst), then the preferred language,
  // "en" and "Base".
  std::vector<fs::path> places;
  if (topFirst) places.push_back(root / (table + ".strings"));
  for (const std::string& lang : {preferredLanguage(), std::string("en"), std::string("Base")})
    places.push_back(root / (lang + ".lproj") / (table + ".strings"));
  for (const auto& place : places) {
    const StringsTable* t = loadTable(place);
    if (!t) continue;  // no such table here
    auto it = t->find(key);
    // A key missing from the first table found is not sought in the later places.
    if (it == t->end()) return std::nullopt;
    return it->second;
  }
  return std::nullopt;
}

}  // namespace

std::string localizedStringInBundle(const std::string& key, const std::string& table,
                                    const std::string& bundleSubdir) {
  // The table name becomes a file name, so a name isSafeFileName refuses returns the key
  // untranslated.
  if (!files::isSafeFileName(table + ".strings")) return key;
  auto root = subBundleRoot(bundleSubdir);
  if (!root) return key;
  return lookUp(key, table, *root, false).value_or(key);
}

std::string stringInBundleTable(const std::string& key, const std::string& table, const std::string& bundleSubdir,
                                const std::string& missingValue) {
  if (!files::isSafeFileName(table + ".strings")) return missingValue;
  auto root = subBundleRoot(bundleSubdir);
  if (!root) return missingValue;
  // Unlike localizedStringInBundle, this also tries the table at the sub-bundle's top and returns
  // missingValue, not the key, when nothing is found.
  return lookUp(key, table, *root, true).value_or(missingValue);
}

std::string localizedString(const std::string& key, const std::string& table) {
  return localizedStringInBundle(key, table, "");
}

// The next lookups read their files again.
void resetLocalizedStrings() { cache().clear(); }

}  // namespace foundation
