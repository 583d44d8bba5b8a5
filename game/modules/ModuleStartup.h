#pragma once
// Where the application shell hands over to the publisher's modules: the push service's addresses
// and the launch options, the notice module's life cycle and orientation, and the rotation rule of
// the service's main window. The delegate's own module operations (start-up, push registration,
// notifications, social-network start and the fan-page like) are GrulkBandAppDelegate members,
// defined in ModuleStartup.cpp.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/foundation/value.h"

namespace game::modules {

// Launch: the push service's three addresses (settings "PushRegisterURL", "PushConfirmURL",
// "PushLocalConfirmURL"), then the launch options, so that a notification that started the
// application is confirmed (before the comeback notifications are cancelled).
void handOverLaunchOptions(const foundation::Dictionary& launchOptions);
// Life cycle of the notice module.
void noticeSuspend();
void noticeResume();
void noticeFinalize();
// Rotation: tells the notice module about a landscape orientation (platform 4 as 4, platform 3 as
// 1), then refuses every orientation while the service's main window is on screen.
bool allowsRotation(int32_t orientation);

// Has the modules' settings store tell the player, once a run like the game's own files do, when
// it cannot be saved (a full or read-only data folder).
void reportSettingsSaveFailures();

// A device token as the push module wants it: its bytes in order, two lower-case hex digits each.
std::string deviceTokenText(const foundation::Data& token);
// "<name> lib v<major>.<minor>.<patch>" for a module's packed version word.
std::string versionLine(const char* name, uint32_t word);

// The modules' start-up, shared by the game and the module samples: launch report, notice module
// preparation, push registration (`startPush`), rewarded video, analytics (the key in the setting
// `analyticsKeySetting`), invitation utility, then the social networks (`startSocialNetworks`),
// each step logging its module's version line.
void startModules(const char* analyticsKeySetting, const std::function<void()>& startPush,
                  const std::function<void()>& startSocialNetworks);
// Starts Facebook, then Twitter (only when Facebook started) with their keys from the settings,
// each followed by the orientation `orientation` (kept in snsOrientation); when both started the
// pending action becomes idle. False at the first network that does not start.
bool startSocialNetworks(int32_t orientation);

}  // namespace game::modules
