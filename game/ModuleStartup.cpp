/*
 * Gives every module hook an empty body; allowsRotation accepts every orientation, so no rotation
 * is ever refused.
 */
#include "game/ModuleStartup.h"

namespace game::modules {

void handOverLaunchOptions(const foundation::Dictionary&) {}
void startUp() {}
void handOverLocalNotification(const foundation::Dictionary&) {}
void noticeSuspend() {}
void noticeResume() {}
void noticeFinalize() {}
bool allowsRotation(int32_t) { return true; }

}  // namespace game::modules
