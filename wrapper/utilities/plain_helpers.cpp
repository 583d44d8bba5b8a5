/*
 * Formats log lines, starts the analytics session, renders the hardware address as text, encodes
 * spaces in place, and resolves relative paths under the data folder, its Documents folder or the
 * bundle. Both public resolvers go through resolve, which hands a relative path to the home,
 * Documents or localized-resource function for its base. Filesystem errors read as absence rather
 * than as exceptions.
 */
#include "wrapper/utilities/plain_helpers.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/device/profile.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/strings.h"
#include "platform/foundation/text.h"
#include "platform/services/analytics.h"

namespace fs = std::filesystem;

namespace {

bool existsAt(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

bool isFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Where `text` may be cut without splitting a UTF-8 sequence.
size_t utf8Boundary(const char* text, size_t length) {
  // Steps back over trailing continuation bytes to the lead byte, then keeps the full length only
  // if that sequence is complete. Example: length 4095 with a three-byte lead 0xE2 at index 4093:
  // cut stops at 4094, only 2 bytes follow from the lead, so 4093 is returned and the partial
  // character is dropped.
  size_t cut = length;
  while (cut > 0 && (static_cast<unsigned char>(text[cut - 1]) & 0xC0) == 0x80) --cut;
  if (cut == 0) return length;
  const unsigned char lead = static_cast<unsigned char>(text[cut - 1]);
  const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return length - (cut - 1) >= need ? length : cut - 1;
}

std::optional<std::string> joined(const fs::path& dir, const std::optional<std::string>& path, bool mustExist) {
  if (!path) return std::nullopt;
  // An empty path names the folder itself; a missing path stays missing before any existence
  // check.
  const fs::path full = path->empty() ? dir : dir / *path;
  if (mustExist && !existsAt(full)) return std::nullopt;
  return full.string();
}

// The bundle's localizations in the order of the user's preference: the preferred language when
// the bundle has it, else English, else the first one the bundle has.
std::vector<std::string> preferredLocalizations() {
  std::vector<std::string> available;
  std::error_code ec;
  // Each folder ending in .lproj names one localization by its stem; an iteration error ends the
  // scan with what was found so far.
  for (fs::directory_iterator it(foundation::paths::bundleDir(), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".lproj" && it->is_directory(ec)) available.push_back(it->path().stem().string());
  }
  std::sort(available.begin(), available.end());
  auto has = [&](const std::string& l) { return std::find(available.begin(), available.end(), l) != available.end(); };
  for (const std::string& l : {foundation::preferredLanguage(), std::string("en"), std::string("English")})
    if (has(l)) return {l};
  if (!available.empty()) return {available.front()};
  return {};
}

std::optional<std::string> resourceFor(const std::string& name, const std::string& localization) {
  const fs::path bundle = foundation::paths::bundleDir();
  // The bundle's top folder wins over any localization folder; an empty localization skips the
  // second look.
  if (isFile(bundle / name)) return (bundle / name).string();
  if (!localization.empty() && isFile(bundle / (localization + ".lproj") / name))
    return (bundle / (localization + ".lproj") / name).string();
  return std::nullopt;
}

std::optional<std::string> resolve(const std::optional<std::string>& path, int base, bool mustExist) {
  if (!path) return std::nullopt;
  // A path starting with '/' comes back as given, with no existence check even when mustExist is
  // set.
  if (!path->empty() && (*path)[0] == '/') return path;
  switch (base) {
    case kOVPathHome: return OV_utilHomePath(path, mustExist);
    // For the bundle, mustExist becomes the fallback flag, so only the existence-checking resolver
    // widens the search past the preferred localization.
    case kOVPathBundle: return OV_utilLocalizedResourcePath(path, mustExist);
    case kOVPathDocuments: return OV_utilDocumentsPath(path, mustExist);
    default: return std::nullopt;
  }
}

}  // namespace

uint32_t OV_utilGetVersion(void) { return 0x01000000; }

void OV_utilLogFormat(const char* format, ...) {
  if (!format) return;
  char buffer[4096];
  va_list args;
  va_start(args, format);
  // vsnprintf answers the length the full output would need, so n can exceed the buffer; a
  // negative n is a formatting error and nothing is logged.
  const int n = vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  size_t length = std::min(size_t(n), sizeof buffer - 1);
  // Only a cut text is trimmed: for n = 5000 the length starts at 4095, then backs off to the last
  // whole UTF-8 character.
  if (size_t(n) > length) length = utf8Boundary(buffer, length);
  foundation::log::write(std::string(buffer, length));
}

int32_t OV_utilAnalyticsStart(int32_t* handle, const char* applicationKey, int32_t kind) {
  // Any other kind fails before the session or handle is touched; a null key starts the session
  // with the empty key.
  if (kind != 1) return -16;
  services::AnalyticsClient::shared().startSession(applicationKey ? applicationKey : "");
  if (handle) *handle = 1;
  return 0;
}

int32_t OV_utilGetMacAddress(char* buffer, int32_t size) {
  if (!buffer) return -9;
  const std::string bytes = device::DeviceProfile::current().hardwareAddressBytes();
  std::string text;
  // Each byte becomes two lower-case hex digits joined by colons, so six bytes give 17 characters
  // and need a size of at least 18.
  for (unsigned char b : bytes) {
    char hex[4];
    snprintf(hex, sizeof hex, "%02x", b);
    if (!text.empty()) text += ':';
    text += hex;
  }
  if (size < 1 || !foundation::copyIfFits(text, buffer, size_t(size))) return -18;
  return 0;
}

void OV_utilEncodeSpaces(char* text) {
  if (!text || !*text) return;
  std::string out;
  // The result is built aside and its length checked after each character, so on overflow the
  // caller's text has not been touched.
  for (const char* p = text; *p; ++p) {
    if (*p == ' ') {
      out += "%20";
    } else {
      out += *p;
    }
    if (out.size() > 127) {
      foundation::log::logf("OV_utilEncodeSpaces: text too long, left unchanged");
      return;
    }
  }
  // Copies the terminating zero too: "a b" becomes "a%20b", six bytes written.
  std::memcpy(text, out.c_str(), out.size() + 1);
}

std::optional<std::string> OV_utilLocalizedResourcePath(const std::optional<std::string>& name, bool fallback) {
  if (!name || !foundation::files::isSafeFileName(*name)) return std::nullopt;
  const std::vector<std::string> preferred = preferredLocalizations();
  if (auto found = resourceFor(*name, preferred.empty() ? "" : preferred.front())) return found;
  if (!fallback) return std::nullopt;
  for (const std::string& l : {std::string("English"), std::string("en")})
    if (auto found = resourceFor(*name, l)) return found;
  for (size_t i = 1; i < preferred.size(); ++i)
    if (auto found = resourceFor(*name, preferred[i])) return found;
  return std::nullopt;
}

std::optional<std::string> OV_utilHomePath(const std::optional<std::string>& path, bool mustExist) {
  return joined(foundation::paths::dataDir(), path, mustExist);
}

std::optional<std::string> OV_utilDocumentsPath(const std::optional<std::string>& path, bool mustExist) {
  return joined(foundation::paths::documentsDir(), path, mustExist);
}

std::optional<std::string> OV_utilResolvePathIfExists(const std::optional<std::string>& path, int base) {
  return resolve(path, base, true);
}

std::optional<std::string> OV_utilResolvePath(const std::optional<std::string>& path, int base) {
  return resolve(path, base, false);
}

namespace utilities {

std::optional<std::string> bundleInfoString(const std::string& key) {
  const fs::path info = foundation::paths::bundleDir() / "Info.plist";
  // An unreadable Info.plist, a missing key or a value that is not text all give nullopt.
  std::optional<foundation::Dictionary> dict = foundation::plist::readDictionary(info, foundation::plist::kBundleListBounds);
  if (!dict) return std::nullopt;
  auto it = dict->find(key);
  if (it == dict->end() || !it->second.isString()) return std::nullopt;
  return *it->second.asString();
}

}  // namespace utilities
