#pragma once
// The points where the application shell hands over to the publisher's modules. Until the modules
// are wired in, every hook does nothing (and the rotation hook objects to nothing).
#include <cstdint>

#include "platform/foundation/value.h"

namespace game::modules {

// Launch: the push service's addresses, then the launch options (before the comeback notification
// is cancelled).
void handOverLaunchOptions(const foundation::Dictionary& launchOptions);
// The end of the launch: start the modules in their order.
void startUp();
// A local notification that reached the running application.
void handOverLocalNotification(const foundation::Dictionary& userInfo);
// Life cycle of the notice module.
void noticeSuspend();
void noticeResume();
void noticeFinalize();
// Rotation: tells the modules about the orientation; false refuses it.
bool allowsRotation(int32_t orientation);

}  // namespace game::modules
