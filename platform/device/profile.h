#pragma once
// The stand-in device: model, system, screen, a stable identifier and the hardware address, so that
// keys derived from them do not change between runs.
#include <filesystem>
#include <optional>
#include <string>

namespace device {

struct DeviceProfile {
  std::string model = "iPhone";          // "iPhone" or "iPad"
  std::string systemName = "iPhone OS";
  std::string systemVersion = "4.3";
  double screenWidth = 320, screenHeight = 480;  // points, portrait
  double scale = 2.0;
  // A pinned hardware address ("aa:bb:cc:dd:ee:ff"); empty: GRULKBAND_MAC, then the machine's.
  std::string pinnedHardwareAddress;
  bool isPad() const { return model == "iPad"; }

  // A stable identifier: 40 lowercase hex digits, made once from the secure random source and
  // kept in the data folder ("device_id"); the same on every later run. A damaged file (one that
  // holds no identifier, or is larger than an identifier's file, or is no regular file) is kept
  // aside and replaced by a new identifier, with a log line. When the folder cannot keep it (full
  // or read-only), the identifier made is the same for the rest of the run, and each later use
  // tries to write it again. A file that cannot be read now (no descriptors left, an I/O error) is
  // left as it is: until it reads again, the identifier is one of the run's own, the same each time.
  std::string identifier() const;
  // The identifier as its file keeps it; nullopt while the file cannot be read, or while the one
  // made cannot be written (identifier() then gives the run's own). What is sealed under the
  // identifier is opened and written with this one only, so that a failed read neither loses nor
  // replaces it, and nothing is sealed under one the next run will not have.
  std::optional<std::string> keptIdentifier() const;
  // Six bytes of the first Ethernet interface with a permanent, universally administered address;
  // the profile's pinned value when set (or GRULKBAND_MAC, "aa:bb:cc:dd:ee:ff"), else a fixed
  // locally administered stand-in when the machine has none.
  std::string hardwareAddressBytes() const;  // 6 raw bytes

  static DeviceProfile& current();  // GRULKBAND_DEVICE=iPad chooses the tablet profile
  static void setCurrent(const DeviceProfile& profile);  // tests

  // The six bytes of "aa:bb:cc:dd:ee:ff" (also '-' separated); nullopt for anything else.
  static std::optional<std::string> parseHardwareAddress(const std::string& text);
  // "aa:bb:cc:dd:ee:ff" for six bytes.
  static std::string formatHardwareAddress(const std::string& bytes);
  // The first (lowest interface index) Ethernet interface under `sysNet` (a /sys/class/net
  // layout) whose address is permanent, universally administered and not all zero.
  static std::optional<std::string> scanHardwareAddress(const std::filesystem::path& sysNet = "/sys/class/net");
  // The fixed locally administered stand-in used when nothing else gives an address.
  static std::string fallbackHardwareAddress();
};

}  // namespace device
