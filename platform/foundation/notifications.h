#pragma once
// The notification centre: named notifications with a sender and user info, delivered
// synchronously to the observers of that name in the order they were added.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/foundation/value.h"

namespace foundation {

struct Notification {
  std::string name;
  const void* sender = nullptr;
  Dictionary userInfo;
};

class NotificationCenter {
 public:
  using ObserverId = uint64_t;
  static NotificationCenter& defaultCenter();

  // `owner` groups observers so that removeObserversFor(owner) drops all of an object's.
  // An observer may remove itself (or others) while a notification is delivered.
  ObserverId addObserver(const std::string& name, std::function<void(const Notification&)> handler,
                         const void* owner = nullptr);
  void removeObserver(ObserverId id);
  void removeObserversFor(const void* owner);
  void post(const std::string& name, const void* sender = nullptr, Dictionary userInfo = {});
  void reset();  // tests

 private:
  struct Entry {
    ObserverId id;
    std::string name;
    const void* owner;
    std::function<void(const Notification&)> handler;
  };
  std::vector<Entry> entries_;
  ObserverId next_ = 1;
};

}  // namespace foundation
