/*
 * Keeps analytics in memory in one client for the whole process: startSession keeps the key and
 * counts sessions, logEvent appends events in call order, and reset clears all of it.
 */
#include "platform/services/analytics.h"

#include "platform/foundation/log.h"

namespace services {

AnalyticsClient& AnalyticsClient::shared() {
  static AnalyticsClient client;
  return client;
}

void AnalyticsClient::startSession(const std::string& applicationKey) {
  applicationKey_ = applicationKey;
  ++sessionsStarted_;
  FLOG("analytics session started (recorded locally, nothing is sent)");
}

void AnalyticsClient::logEvent(const std::string& name, const std::map<std::string, std::string>& parameters) {
  events_.push_back(Event{name, parameters});
}

void AnalyticsClient::reset() {
  applicationKey_.clear();
  sessionsStarted_ = 0;
  events_.clear();
}

}  // namespace services
