#include "platform/device/profile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/held_changes.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/random.h"
#include "platform/foundation/runloop.h"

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

// The identifier's file holds 40 hex digits and a line end; a person's editor may add a little.
// Anything larger is no identifier, and is refused without being read whole.
constexpr size_t kMaxIdentifierFileBytes = 256;

// The identifier this run goes on with while the file gives none: it could not be read now, or
// the one made could not be written (a full or read-only folder). By data folder, as tests change
// folders; the same until the file holds one, so that what is derived from it holds meanwhile, and
// the log tells each trouble once.
struct RunOwnIdentifier {
  std::string id;
  bool toldUnread = false, toldUnkept = false, toldDamaged = false;
};
std::map<fs::path, RunOwnIdentifier>& runOwnIdentifiers() {
  static std::map<fs::path, RunOwnIdentifier> identifiers;
  return identifiers;
}

struct Identity {
  std::string id;
  bool kept;  // the file holds it
};

// The data folders whose identifier was not kept at its last use. Once it is, what the stores held
// for want of it is written, on the next turn (not inside the use that found it kept: a store may be
// sealing under it).
std::set<fs::path>& unkept() {
  static std::set<fs::path> folders;
  return folders;
}
Identity told(const fs::path& path, Identity identity) {
  if (!identity.kept) {
    unkept().insert(path);
  } else if (unkept().erase(path) && held::anyHeld()) {
    RunLoop::main().post([] { held::writeAll(); });
  }
  return identity;
}

// Read at every use, with a bound of the file's size: a file that cannot be read now may read
// later, and one that could not be written is written as soon as the folder takes it, so that what
// waited for a kept identifier is sealed under the one on the disk.
Identity identifyIn(const fs::path& path) {
  auto& own = runOwnIdentifiers();
  auto ownFor = [&] {
    auto [it, made] = own.try_emplace(path);
    if (made) it->second.id = newIdentifier();
    return it;
  };
  const files::ReadResult read = files::readWhole(path, kMaxIdentifierFileBytes);
  if (read.outcome == files::ReadOutcome::kFailed) {
    // Not the file's fault: it stays, and so does what was sealed under it.
    auto it = ownFor();
    if (!it->second.toldUnread) {
      it->second.toldUnread = true;
      log::logf("device identifier file %s cannot be read (%s); it is left as it is and this run uses an "
                "identifier of its own until it reads",
                path.string().c_str(), std::strerror(read.error));
    }
    return {it->second.id, false};
  }
  if (read.outcome == files::ReadOutcome::kRead) {
    std::string kept = trim(read.bytes);
    if (isIdentifier(kept)) {
      if (auto it = own.find(path); it != own.end()) it->second.toldUnread = false;
      return {kept, true};
    }
  }
  auto it = ownFor();
  RunOwnIdentifier& made = it->second;
  if (read.outcome != files::ReadOutcome::kMissing) {
    // What was sealed under the old identifier opens only with it: the file is kept for a person.
    if (!made.toldDamaged) {
      made.toldDamaged = true;
      log::logf("device identifier file %s is damaged; making a new identifier", path.string().c_str());
      files::keepAside(path, "device identifier");
    } else {
      files::setAside(path);
    }
  }
  if (!files::writeAtomically(path, made.id + "\n")) {
    if (!made.toldUnkept) {
      made.toldUnkept = true;
      log::logf("device identifier could not be kept in %s; nothing is sealed under it until it is",
                path.string().c_str());
    }
    return {made.id, false};
  }
  // Kept: from now on it is the file's.
  const std::string id = made.id;
  own.erase(it);
  return {id, true};
}

Identity identify() {
  const fs::path path = paths::dataDir() / "device_id";
  return told(path, identifyIn(path));
}

}  // namespace

std::string DeviceProfile::identifier() const { return identify().id; }

std::optional<std::string> DeviceProfile::keptIdentifier() const {
  Identity identity = identify();
  if (!identity.kept) return std::nullopt;
  return std::move(identity.id);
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
