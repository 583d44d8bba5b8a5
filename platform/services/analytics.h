#pragma once
// The analytics client: starts a session with the application key and records events. This
// stand-in keeps what it is told in memory and sends nothing anywhere; it never reports that a
// server was reached.
#include <map>
#include <string>
#include <vector>

namespace services {

class AnalyticsClient {
 public:
  struct Event {
    std::string name;
    std::map<std::string, std::string> parameters;
  };

  static AnalyticsClient& shared();

  // Starts (or restarts) the session under the application key. The key is kept, never logged.
  void startSession(const std::string& applicationKey);
  void logEvent(const std::string& name, const std::map<std::string, std::string>& parameters = {});

  bool sessionStarted() const { return sessionsStarted_ > 0; }
  int sessionsStarted() const { return sessionsStarted_; }
  const std::string& applicationKey() const { return applicationKey_; }
  const std::vector<Event>& events() const { return events_; }
  // Forgets everything (tests).
  void reset();

 private:
  std::string applicationKey_;
  int sessionsStarted_ = 0;
  std::vector<Event> events_;
};

}  // namespace services
