#include "platform/device/application.h"

#include <functional>
#include <map>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/stored_dictionary.h"

namespace device {

namespace {

constexpr const char* kStateFile = "application_state.plist";

std::filesystem::path statePath() { return foundation::paths::dataDir() / kStateFile; }

// A change of the state; true when it changed anything.
using StateChange = std::function<bool(foundation::Dictionary&)>;

// The changes made while the state file could not be read, in order, by path (tests change data
// folders): the file is left as it is, and every read lays them over what it holds, so that once
// it reads again the next write writes them with it, and no list the run could not read is written
// as if it were empty.
std::map<std::filesystem::path, std::vector<StateChange>>& heldChanges() {
  static std::map<std::filesystem::path, std::vector<StateChange>> changes;
  return changes;
}

foundation::Dictionary readState() {
  auto state = foundation::stored::readDictionary(statePath(), foundation::stored::kApplicationState).value_or(foundation::Dictionary{});
  if (auto it = heldChanges().find(statePath()); it != heldChanges().end())
    for (const StateChange& change : it->second) change(state);
  return state;
}

void changeState(StateChange change) {
  const auto path = statePath();
  auto state = readState();
  const bool changed = change(state);
  const auto held = heldChanges().find(path);
  if (foundation::stored::isWriteBlocked(path)) {
    if (held == heldChanges().end()) FLOG("the application state is kept for this run until %s reads", kStateFile);
    heldChanges()[path].push_back(std::move(change));
    return;
  }
  if (!changed && held == heldChanges().end()) return;
  const auto written = foundation::stored::writeDictionary(path, state, foundation::stored::kApplicationState);
  if (written) heldChanges().erase(path);
  else FLOG("could not record the application state in %s", kStateFile);
}

std::vector<LocalNotification> notificationsOf(const foundation::Dictionary& state) {
  std::vector<LocalNotification> list;
  foundation::Value v(state);
  if (auto array = v["localNotifications"].asArray())
    for (const auto& item : *array)
      if (auto d = item.asDictionary()) list.push_back(LocalNotification::fromDictionary(*d));
  return list;
}

}  // namespace

foundation::Dictionary LocalNotification::toDictionary() const {
  return {
      {"fireDate", fireDate},  // a real: XML dates keep whole seconds only
      {"timeZone", timeZone},
      {"alertBody", alertBody},
      {"alertAction", alertAction},
      {"soundName", soundName},
      {"applicationIconBadgeNumber", applicationIconBadgeNumber},
      {"userInfo", userInfo},
  };
}

LocalNotification LocalNotification::fromDictionary(const foundation::Dictionary& d) {
  foundation::Value v(d);
  LocalNotification n;
  n.fireDate = v["fireDate"].doubleValue();
  n.timeZone = v["timeZone"].stringValue();
  n.alertBody = v["alertBody"].stringValue();
  n.alertAction = v["alertAction"].stringValue();
  n.soundName = v["soundName"].stringValue();
  n.applicationIconBadgeNumber = v["applicationIconBadgeNumber"].intValue();
  if (auto info = v["userInfo"].asDictionary()) n.userInfo = *info;
  return n;
}

Application& Application::shared() {
  static Application application;
  return application;
}

int32_t Application::applicationIconBadgeNumber() const {
  return foundation::Value(readState())["badge"].intValue();
}

void Application::setApplicationIconBadgeNumber(int32_t number) {
  changeState([number](foundation::Dictionary& state) {
    state["badge"] = number;
    return true;
  });
}

bool Application::supportsLocalNotifications() const {
  return foundation::Settings::shared().integer("LocalNotificationsAvailable", 1) != 0;
}

std::vector<LocalNotification> Application::scheduledLocalNotifications() const { return notificationsOf(readState()); }

void Application::scheduleLocalNotification(const LocalNotification& notification) {
  changeNotifications([notification](std::vector<LocalNotification>& list) {
    list.push_back(notification);
    return true;
  });
}

void Application::changeNotifications(std::function<bool(std::vector<LocalNotification>&)> change) {
  changeState([change = std::move(change)](foundation::Dictionary& state) {
    auto list = notificationsOf(state);
    if (!change(list)) return false;
    foundation::Array array;
    for (const auto& n : list) array.push_back(n.toDictionary());
    state["localNotifications"] = array;
    return true;
  });
}

}  // namespace device
