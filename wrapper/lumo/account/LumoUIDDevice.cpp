#include "wrapper/lumo/account/LumoUIDDevice.h"

#include "platform/device/profile.h"
#include "wrapper/utilities/digests.h"
#include "wrapper/utilities/plain_helpers.h"

namespace lumo {

LumoUIDDevice LumoUIDDevice::describe() {
  const auto& profile = device::DeviceProfile::current();
  LumoUIDDevice d;
  d.platform = profile.systemName + " " + profile.systemVersion;
  d.device = profile.model;
  return d;
}

std::optional<LumoUIDDevice> LumoUIDDevice::read() {
  // The hardware-address text as the request key reads it: six hex pairs and colons fit in 20.
  char address[20] = {0};
  if (OV_utilGetMacAddress(address, sizeof address) < 0) return std::nullopt;
  LumoUIDDevice d = describe();
  d.udid = device::DeviceProfile::current().identifier();
  d.macaddr = utilities::getMD5(address);
  return d;
}

}  // namespace lumo
