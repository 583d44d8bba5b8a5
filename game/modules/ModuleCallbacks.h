#pragma once
// The game's side of the publisher's modules: the callbacks the shell and the lobby hand to them,
// the game's social-network state, and the screen object that shows what the callbacks report.
// The modules rely on none of the callbacks' effects: they call them and go on.
#include <cstdint>

#include "wrapper/sns/OV_sns.h"

namespace game {

// The screen object that shows the notice button and the social-network alerts (the lobby).
class SnsHost {
 public:
  virtual ~SnsHost() = default;
  virtual void noticeBtnShow() = 0;
  virtual void alertPopup_char_message(const char* title, const char* message) = 0;
};

// The sample result screen: confirms the sample tweet.
class SnsTweetHost {
 public:
  virtual ~SnsTweetHost() = default;
  virtual void alertPopup_char_message(const char* title, const char* message) = 0;
};

// The sample settings screen: its connect buttons follow the login state.
class SnsConnectHost {
 public:
  virtual ~SnsConnectHost() = default;
  virtual void updateFBConnect() = 0;
  virtual void updateTWConnect() = 0;
};

// Not owned; empty at start. The lobby sets it to itself when it is made and empties it when it
// goes while it still refers to it. With no host the callbacks' messages do nothing.
extern SnsHost* snsHost;
// Not owned; empty at start. The sample screens set them to themselves and empty them when they go
// while still registered.
extern SnsTweetHost* snsTweetHost;
extern SnsConnectHost* snsConnectHost;
// The game's social-network record; the game writes only its orientation.
extern _SnsProperty snsProperty;
// Orientation code for the social-network dialogs (the shell sets 2 after a provider starts).
extern int32_t snsOrientation;
// The action snsCallback runs after the next completed login: 1 none, 3 post the sample feed,
// 10 ask for the Facebook friends, 14 like the fan page, 16 confirm the sample tweet, 20 ask for
// the Twitter followers. Only the sample screens set 3, 10, 16 and 20.
extern int32_t snsPendingAction;
// The pending actions.
inline constexpr int32_t kSnsActionNone = 1;
inline constexpr int32_t kSnsActionPostSampleFeed = 3;
inline constexpr int32_t kSnsActionFacebookFriends = 10;
inline constexpr int32_t kSnsActionLikeFanPage = 14;
inline constexpr int32_t kSnsActionConfirmSampleTweet = 16;
inline constexpr int32_t kSnsActionTwitterFollowers = 20;
// The friend list asked for: all friends.
inline constexpr int32_t kSnsFriendListAll = 0;
// The sample screens' tweet (a zero-terminated UTF-8 text).
extern char snsSampleTweet[140];

// The like title and picture (the picture's address is the setting "LikePictureURL").
inline constexpr const char* kLikeTitle = "Like Grulk Zodo";
const char* likePictureUrl();

extern "C" {
// Writes the code into snsProperty's orientation and hands the record to the provider (set type 2).
void SetSnsOrientation(int32_t provider, int32_t orientation);
// Stores the action to run after the next login.
void SetSnsState(int32_t action);
// Writes the sample feed (texts and addresses from the "Sample..." settings) into snsProperty's
// Facebook fields and hands the record to Facebook (set type 0).
void SetSampleFeed(void);
// Writes snsSampleTweet into snsProperty's message and hands the record to Twitter (set type 0).
void SetSampleTweet(void);
// The social-network module's event callback for both providers.
void snsCallback(int32_t event, int32_t error, const char* message);
// The notice module's callback: 0 ready and 2 reloaded show the lobby's notice button.
void NoticeCallback(int32_t event);
// The launch report's callback (logs only).
void DownloadCheckCallback(int32_t result);
// The rewarded-video module's callback (logs only; grants nothing).
void CpcvCallback(int32_t event, const char* text);
// The invitation utility's callback (logs only).
void MailSmsCallback(int32_t result);

// The service's callback: logs every report and keeps the account data the game needs in the
// attribute store ("uniqueUserId", "uniqueDeviceId", "sessionKey").
void LumoProc(void* handle, int32_t command, int32_t error, void* param);
// Its steps, exposed for the service's other hosts.
int32_t SaveSessionKey(void* accountHandle);
void SaveLumoValues(void* accountHandle);
int32_t CopyDeviceUniqueId(char* buffer, int32_t size);
void AfterCheckGameDataExist(void* backupHandle);
int32_t SaveGameData(void* backupHandle);
void UploadCompleteGameData(void* backupHandle);
void SaveCompleteGameData(void* backupHandle);
}

// The documents file the last restored game data goes to.
inline constexpr const char* kRestoredGameDataFile = "gamedata.decrypted";

}  // namespace game
