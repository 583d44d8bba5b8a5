#include "platform/foundation/notifications.h"

#include <algorithm>

namespace foundation {

NotificationCenter& NotificationCenter::defaultCenter() {
  // Never destroyed: objects that go at exit, after the statics made before them (the service's
  // manager and its windows), still take their observers out.
  static auto* center = new NotificationCenter;
  return *center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const std::string& name,
                                                               std::function<void(const Notification&)> handler,
                                                               const void* owner) {
  ObserverId id = next_++;
  entries_.push_back(Entry{id, name, owner, std::move(handler)});
  return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; }),
                 entries_.end());
}

void NotificationCenter::removeObserversFor(const void* owner) {
  if (!owner) return;
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [owner](const Entry& e) { return e.owner == owner; }),
      entries_.end());
}

void NotificationCenter::post(const std::string& name, const void* sender, Dictionary userInfo) {
  const Notification note{name, sender, std::move(userInfo)};
  // Observers are taken as they stand when the post begins; one removed by an earlier handler
  // is skipped, one added during delivery waits for the next post.
  std::vector<ObserverId> ids;
  for (const auto& e : entries_)
    if (e.name == name) ids.push_back(e.id);
  for (ObserverId id : ids) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) continue;
    auto handler = it->handler;  // the handler may remove its own entry
    if (handler) handler(note);
  }
}

void NotificationCenter::reset() { entries_.clear(); }

}  // namespace foundation
