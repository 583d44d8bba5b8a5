#pragma once
// What the account requests tell the peer about the device, from the device profile.
#include <optional>
#include <string>

namespace lumo {

struct LumoUIDDevice {
  std::string udid;      // the device's stable identifier
  std::string macaddr;   // MD5 hex of the hardware-address text ("aa:bb:cc:dd:ee:ff")
  std::string platform;  // system name and version joined by a space
  std::string device;    // the model

  // All four; none when the hardware address cannot be read.
  static std::optional<LumoUIDDevice> read();
  // The platform and model only (the identifier and address stay empty); never fails.
  static LumoUIDDevice describe();
};

}  // namespace lumo
