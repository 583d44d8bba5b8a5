#include "platform/device/application.h"

#include <functional>
#include <map>
#include <vector>

#include "platform/foundation/held_changes.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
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
// it reads again they are written with it, and no list the run could not read is written as if it
// were empty.
std::map<std::filesystem::path, std::vector<StateChange>>& heldChanges() {
  static std::map<std::filesystem::path, std::vector<StateChange>> changes;
  return changes;
}

// The state file as the run has it: what it holds (nothing known while it cannot be read) with the
// held changes laid over. A held change after which the state could no longer be written (each was
// taken within what was known then) is left out, logged, so that it stops no save.
foundation::Dictionary readState() {
  auto state = foundation::stored::readDictionary(statePath(), foundation::stored::kApplicationState).value_or(foundation::Dictionary{});
  if (auto it = heldChanges().find(statePath()); it != heldChanges().end()) {
    for (auto change = it->second.begin(); change != it->second.end();) {
      foundation::Dictionary with = state;
      (*change)(with);
      if (foundation::plist::xml(foundation::Value(with), nullptr, foundation::stored::kApplicationState.bounds)) {
        state = std::move(with);
        ++change;
      } else {
        FLOG("a change of the application state kept for this run does not fit beside what %s holds; it is left out",
             kStateFile);
        change = it->second.erase(change);
      }
    }
  }
  return state;
}

// Writes `state` when the run holds changes for the file and it reads again. True once none are held.
bool writeHeld(const foundation::Dictionary& state) {
  const auto path = statePath();
  const auto held = heldChanges().find(path);
  if (held == heldChanges().end()) return true;
  if (foundation::stored::isWriteBlocked(path)) return false;
  if (!foundation::stored::writeDictionary(path, state, foundation::stored::kApplicationState)) {
    FLOG("could not record the application state in %s", kStateFile);
    return false;
  }
  heldChanges().erase(held);
  foundation::held::release(&heldChanges());
  return true;
}

// The state for a reader: once the file reads, what the run held for it is written first.
foundation::Dictionary currentState() {
  foundation::Dictionary state = readState();
  writeHeld(state);
  return state;
}

void changeState(StateChange change) {
  const auto path = statePath();
  auto state = readState();
  auto changed = state;
  const bool changes = change(changed);
  // A change the file could not hold (past its bounds, or what XML cannot carry) is refused at
  // once, held or not, and the state stays as it was.
  if (changes && !foundation::stored::xml(changed, path, foundation::stored::kApplicationState)) {
    FLOG("a change of the application state was refused: %s could not hold it", kStateFile);
    writeHeld(state);
    return;
  }
  // Held even when it changes nothing the run knows of: a cancel may meet what the file holds.
  if (foundation::stored::isWriteBlocked(path)) {
    if (!heldChanges().count(path)) FLOG("the application state is kept for this run until %s reads", kStateFile);
    heldChanges()[path].push_back(std::move(change));
    foundation::held::hold(&heldChanges(), "application state", [] {
      currentState();
      return !heldChanges().count(statePath());
    });
    return;
  }
  if (!changes) {
    writeHeld(state);
    return;
  }
  const auto written = foundation::stored::writeDictionary(path, changed, foundation::stored::kApplicationState);
  if (written) {
    if (heldChanges().erase(path)) foundation::held::release(&heldChanges());
  } else {
    FLOG("could not record the application state in %s", kStateFile);
  }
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
  return foundation::Value(currentState())["badge"].intValue();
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

std::vector<LocalNotification> Application::scheduledLocalNotifications() const { return notificationsOf(currentState()); }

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
