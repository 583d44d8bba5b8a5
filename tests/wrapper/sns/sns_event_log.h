#pragma once
// What the providers' tests share: the events their module callback received, in order, and JSON
// replies for the loopback servers (support/social_servers.h holds the servers themselves).
#include <cstdint>
#include <string>
#include <vector>

#include "support/social_servers.h"

namespace sns_test_support {

struct Event {
  int32_t code, error;
  std::string message;
};
inline std::vector<Event> gEvents;
// The module callback of the tests.
inline void record(int32_t code, int32_t error, const char* message) { gEvents.push_back({code, error, message}); }
// The event codes received so far.
inline std::vector<int32_t> codes() {
  std::vector<int32_t> out;
  for (const Event& e : gEvents) out.push_back(e.code);
  return out;
}
inline testing_support::ScriptedReply json(const std::string& body, int status = 200) {
  return testing_support::jsonReply(body, status);
}

}  // namespace sns_test_support
