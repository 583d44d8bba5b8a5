#pragma once
// The stand-in device: model, system, screen, a stable identifier and the hardware address, so that
// keys derived from them do not change between runs.
#include <string>

namespace device {

struct DeviceProfile {
  std::string model = "iPhone";          // "iPhone" or "iPad"
  std::string systemName = "iPhone OS";
  std::string systemVersion = "4.3";
  double screenWidth = 320, screenHeight = 480;  // points, portrait
  double scale = 2.0;
  bool isPad() const { return model == "iPad"; }

  // A stable identifier: 40 lowercase hex digits, made once from the secure random source and
  // kept in the data folder ("device_id"); the same on every later run.
  std::string identifier() const;
  // Six bytes of the first Ethernet interface with a permanent, universally administered address;
  // the profile's pinned value when set (GRULKBAND_MAC, "aa:bb:cc:dd:ee:ff"), else a fixed
  // locally administered stand-in when the machine has none.
  std::string hardwareAddressBytes() const;  // 6 raw bytes

  static DeviceProfile& current();  // GRULKBAND_DEVICE=iPad chooses the tablet profile
  static void setCurrent(const DeviceProfile& profile);  // tests
};

}  // namespace device
