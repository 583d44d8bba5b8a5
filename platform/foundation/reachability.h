#pragma once
// Whether the network can be reached, read from the machine's state each time it is asked.
//   - a default route (IPv4 or IPv6) on an interface that is up: reachable through a gateway,
//     or over the cellular network when that interface is a mobile-broadband one (wwan, ppp, rmnet);
//   - no default route, but a non-loopback interface that is up and has an address: reachable
//     directly (a local network without a gateway);
//   - otherwise: not reachable.
// Tests (and the headless host) replace the answer with setOverrideForTests.
#include <optional>
#include <string>

namespace foundation {

class Reachability {
 public:
  enum class Status { NotReachable, ReachableViaWWAN, ReachableDirect, ReachableViaGateway };

  static Status currentStatus();
  static bool isReachable() { return currentStatus() != Status::NotReachable; }
  // nullopt goes back to the machine's state.
  static void setOverrideForTests(std::optional<Status> status);

  // The decision above from the text of /proc/net/route and /proc/net/ipv6_route and the list of
  // interfaces that are up with an address (loopback excluded); exposed for tests.
  static Status statusFrom(const std::string& ipv4Routes, const std::string& ipv6Routes,
                           const std::string& upInterfacesWithAddress);
};

}  // namespace foundation
