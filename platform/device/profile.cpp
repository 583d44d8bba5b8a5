#include "platform/device/profile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/random.h"

namespace fs = std::filesystem;
using namespace foundation;

namespace device {

namespace {

constexpr size_t kIdentifierBytes = 20;

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

bool isIdentifier(const std::string& s) {
  if (s.size() != kIdentifierBytes * 2) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string hex(const uint8_t* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

std::string readTrimmed(const fs::path& p) {
  auto bytes = files::read(p);
  return bytes ? trim(*bytes) : std::string();
}

DeviceProfile makeCurrent() {
  DeviceProfile p;
  const char* d = std::getenv("GRULKBAND_DEVICE");
  if (d && std::string(d) == "iPad") {
    p.model = "iPad";
    p.screenWidth = 768;
    p.screenHeight = 1024;
    p.scale = 1.0;
  } else if (d && *d) {
    // A misspelt profile would otherwise give the phone without a word.
    log::logf("GRULKBAND_DEVICE=\"%s\" is not a profile this build knows (iPad for the tablet; unset for the "
              "phone): the phone is used",
              d);
  }
  return p;
}

DeviceProfile& currentSlot() {
  static DeviceProfile profile = makeCurrent();
  return profile;
}

std::string newIdentifier() {
  uint8_t bytes[kIdentifierBytes];
  if (!Random::secureBytes(bytes, sizeof bytes)) {
    log::logf("secure random source failed; device identifier made from the system's entropy");
    std::random_device rd;
    for (auto& b : bytes) b = uint8_t(rd());
  }
  return hex(bytes, sizeof bytes);
}

// The identifier, and whether it is one of this run's own because its file could not be read.
std::pair<std::string, bool> identify() {
  const fs::path path = paths::dataDir() / "device_id";
  // An identifier that could not be kept stays the same for the rest of the run, so keys derived
  // from it hold until the end (one per data folder, as tests change folders).
  static std::map<fs::path, std::string> unkept;
  if (auto it = unkept.find(path); it != unkept.end()) return {it->second, false};
  const files::ReadResult read = files::readWhole(path);
  if (read.outcome == files::ReadOutcome::kFailed) {
    // Not the file's fault: it stays, and so does what was sealed under it. Until it reads again
    // the run goes on with an identifier of its own, the same one each time.
    static std::map<fs::path, std::string> unread;
    auto [it, made] = unread.try_emplace(path);
    if (made) {
      it->second = newIdentifier();
      log::logf("device identifier file %s cannot be read (%s); it is left as it is and this run uses an "
                "identifier of its own until it reads",
                path.string().c_str(), std::strerror(read.error));
    }
    return {it->second, true};
  }
  if (read.outcome != files::ReadOutcome::kMissing) {
    std::string kept = read.outcome == files::ReadOutcome::kRead ? trim(read.bytes) : std::string();
    if (isIdentifier(kept)) return {kept, false};
    log::logf("device identifier file %s is damaged; making a new identifier", path.string().c_str());
    // What was sealed under the old identifier opens only with it: the file is kept for a person.
    files::keepAside(path, "device identifier");
  }
  std::string id = newIdentifier();
  if (!files::writeAtomically(path, id + "\n")) {
    log::logf("device identifier could not be kept in %s; it will change on the next run", path.string().c_str());
    unkept[path] = id;
  }
  return {id, false};
}

}  // namespace

std::string DeviceProfile::identifier() const { return identify().first; }

std::optional<std::string> DeviceProfile::keptIdentifier() const {
  auto [id, forThisRunOnly] = identify();
  if (forThisRunOnly) return std::nullopt;
  return id;
}

std::optional<std::string> DeviceProfile::parseHardwareAddress(const std::string& text) {
  std::string t = trim(text);
  if (t.size() != 17) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < 6; ++i) {
    size_t at = i * 3;
    if (i > 0 && t[at - 1] != ':' && t[at - 1] != '-') return std::nullopt;
    if (!std::isxdigit(static_cast<unsigned char>(t[at])) || !std::isxdigit(static_cast<unsigned char>(t[at + 1])))
      return std::nullopt;
    out += char(std::stoi(t.substr(at, 2), nullptr, 16));
  }
  return out;
}

std::string DeviceProfile::formatHardwareAddress(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ':';
    out += hex(reinterpret_cast<const uint8_t*>(&bytes[i]), 1);
  }
  return out;
}

std::optional<std::string> DeviceProfile::scanHardwareAddress(const fs::path& sysNet) {
  struct Candidate {
    long index;
    std::string name, address;
  };
  std::vector<Candidate> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(sysNet, ec)) {
    const fs::path dir = entry.path();
    if (readTrimmed(dir / "type") != "1") continue;              // ARPHRD_ETHER
    if (readTrimmed(dir / "addr_assign_type") != "0") continue;  // permanent, not random or stolen
    auto address = parseHardwareAddress(readTrimmed(dir / "address"));
    if (!address) continue;
    const auto first = uint8_t((*address)[0]);
    if (first & 0x02) continue;  // locally administered
    if (first & 0x01) continue;  // a group address is no interface's own
    if (std::all_of(address->begin(), address->end(), [](char c) { return c == 0; })) continue;
    long index = std::strtol(readTrimmed(dir / "ifindex").c_str(), nullptr, 10);
    found.push_back({index, dir.filename().string(), *address});
  }
  if (found.empty()) return std::nullopt;
  auto best = std::min_element(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    return a.index != b.index ? a.index < b.index : a.name < b.name;
  });
  return best->address;
}

std::string DeviceProfile::fallbackHardwareAddress() { return std::string("\x02GRULK", 6); }

std::string DeviceProfile::hardwareAddressBytes() const {
  if (!pinnedHardwareAddress.empty()) {
    if (auto a = parseHardwareAddress(pinnedHardwareAddress)) return *a;
    log::logf("pinned hardware address \"%s\" is not of the form aa:bb:cc:dd:ee:ff; ignored",
              pinnedHardwareAddress.c_str());
  }
  if (const char* env = std::getenv("GRULKBAND_MAC"); env && *env) {
    if (auto a = parseHardwareAddress(env)) return *a;
    log::logf("GRULKBAND_MAC \"%s\" is not of the form aa:bb:cc:dd:ee:ff; ignored", env);
  }
  // The interfaces are read once a run: the address keys the settings store, so it must not change
  // while the game runs, and the store asks for it with every save.
  static const std::optional<std::string> scanned = scanHardwareAddress();
  if (scanned) return *scanned;
  return fallbackHardwareAddress();
}

DeviceProfile& DeviceProfile::current() { return currentSlot(); }

void DeviceProfile::setCurrent(const DeviceProfile& profile) { currentSlot() = profile; }

}  // namespace device
