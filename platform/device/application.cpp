#include "platform/device/application.h"

#include <map>

#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/stored_dictionary.h"

namespace device {

namespace {

constexpr const char* kStateFile = "application_state.plist";

std::filesystem::path statePath() { return foundation::paths::dataDir() / kStateFile; }

// The state changed while its file could not be read: kept here for the rest of the run (by path,
// as tests change data folders), and the file is left as it is.
std::map<std::filesystem::path, foundation::Dictionary>& heldStates() {
  static std::map<std::filesystem::path, foundation::Dictionary> states;
  return states;
}

foundation::Dictionary readState() {
  if (auto it = heldStates().find(statePath()); it != heldStates().end()) return it->second;
  return foundation::stored::readDictionary(statePath(), foundation::stored::kApplicationState).value_or(foundation::Dictionary{});
}

void writeState(const foundation::Dictionary& state) {
  const auto written = foundation::stored::writeDictionary(statePath(), state, foundation::stored::kApplicationState);
  if (written.outcome == foundation::stored::WriteResult::kBlocked) heldStates()[statePath()] = state;
  else if (!written) FLOG("could not record the application state in %s", kStateFile);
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
  auto state = readState();
  state["badge"] = number;
  writeState(state);
}

bool Application::supportsLocalNotifications() const {
  return foundation::Settings::shared().integer("LocalNotificationsAvailable", 1) != 0;
}

std::vector<LocalNotification> Application::scheduledLocalNotifications() const {
  std::vector<LocalNotification> list;
  foundation::Value state(readState());
  if (auto array = state["localNotifications"].asArray())
    for (const auto& item : *array)
      if (auto d = item.asDictionary()) list.push_back(LocalNotification::fromDictionary(*d));
  return list;
}

void Application::scheduleLocalNotification(const LocalNotification& notification) {
  auto list = scheduledLocalNotifications();
  list.push_back(notification);
  storeNotifications(list);
}

void Application::storeNotifications(const std::vector<LocalNotification>& list) {
  foundation::Array array;
  for (const auto& n : list) array.push_back(n.toDictionary());
  auto state = readState();
  state["localNotifications"] = array;
  writeState(state);
}

}  // namespace device
