/*
 * Holds the program-wide pasteboard, made on first use; every setString, even with the same text,
 * bumps the change count and posts the notification.
 */
#include "platform/ui/pasteboard.h"

#include "platform/foundation/notifications.h"

namespace ui {

Pasteboard& Pasteboard::generalPasteboard() {
  static Pasteboard board;
  return board;
}

void Pasteboard::setString(const std::string& text) {
  text_ = text;
  ++changes_;
  foundation::NotificationCenter::defaultCenter().post(UIPasteboardChangedNotification, this);
}

}  // namespace ui
