#include "platform/foundation/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace foundation {

namespace {

std::optional<Reachability::Status>& overrideStatus() {
  static std::optional<Reachability::Status> status;
  return status;
}

std::string readFile(const char* path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool isMobileInterface(const std::string& name) {
  for (const char* prefix : {"wwan", "ppp", "rmnet"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

Reachability::Status Reachability::statusFrom(const std::string& ipv4Routes, const std::string& ipv6Routes,
                                              const std::string& upInterfacesWithAddress) {
  std::set<std::string> up;
  {
    std::istringstream in(upInterfacesWithAddress);
    std::string name;
    while (in >> name) up.insert(name);
  }
  // interfaces that carry a default route
  std::set<std::string> gateways;
  {
    // "Iface Destination Gateway Flags ..." with hexadecimal fields; a default route has
    // destination 00000000 and mask 00000000, and the RTF_UP flag (1)
    std::istringstream in(ipv4Routes);
    std::string line;
    std::getline(in, line);  // column titles
    while (std::getline(in, line)) {
      std::istringstream f(line);
      std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
      if (!(f >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
      unsigned long fl = strtoul(flags.c_str(), nullptr, 16);
      if (dest == "00000000" && mask == "00000000" && (fl & 1)) gateways.insert(iface);
    }
  }
  {
    // "dest destlen src srclen nexthop metric refcnt use flags iface"; default: ::/0 via a gateway
    std::istringstream in(ipv6Routes);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream f(line);
      std::string dest, destLen, src, srcLen, nextHop, metric, refcnt, use, flags, iface;
      if (!(f >> dest >> destLen >> src >> srcLen >> nextHop >> metric >> refcnt >> use >> flags >> iface)) continue;
      if (iface == "lo" || destLen != "00" || dest != std::string(32, '0')) continue;
      if (nextHop == std::string(32, '0')) continue;  // the kernel's unreachable placeholder
      gateways.insert(iface);
    }
  }
  bool viaGateway = false, viaMobile = false;
  for (const auto& g : gateways) {
    if (!up.count(g)) continue;
    if (isMobileInterface(g)) viaMobile = true;
    else viaGateway = true;
  }
  if (viaGateway) return Status::ReachableViaGateway;
  if (viaMobile) return Status::ReachableViaWWAN;
  if (!up.empty()) return Status::ReachableDirect;
  return Status::NotReachable;
}

Reachability::Status Reachability::currentStatus() {
  if (overrideStatus()) return *overrideStatus();
  // Every request asks; the interfaces and routes are read again when the last reading is more
  // than a second old (real time), not once a request: reading them takes system calls and files.
  using Steady = std::chrono::steady_clock;
  static std::optional<std::pair<Steady::time_point, Status>> last;
  const Steady::time_point now = Steady::now();
  if (last && now - last->first < std::chrono::seconds(1)) return last->second;
  std::string up;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (ifaddrs* a = list; a; a = a->ifa_next) {
      if (!a->ifa_addr || !a->ifa_name) continue;
      if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING) || (a->ifa_flags & IFF_LOOPBACK)) continue;
      if (a->ifa_addr->sa_family != AF_INET && a->ifa_addr->sa_family != AF_INET6) continue;
      up += std::string(a->ifa_name) + " ";
    }
    freeifaddrs(list);
  }
  const Status status = statusFrom(readFile("/proc/net/route"), readFile("/proc/net/ipv6_route"), up);
  last = std::make_pair(now, status);
  return status;
}

void Reachability::setOverrideForTests(std::optional<Status> status) { overrideStatus() = status; }

}  // namespace foundation
