#pragma once
// The social-network module's plain-function interface and the fixed records it exchanges with
// its callers. Provider types: 0 Facebook, 1 Twitter.
//
// Every operation comes in two forms: the global form works on one process-wide manager (made by
// the first OV_snsInitialize, given up by OV_snsUninitialize; its stored logins carry the module
// name "GAME"); the form ending in WithManager works on a manager the caller made with
// SNSManager::create() (module name "LUMO"). With no manager, or with the provider not set up on
// it, a call for type 0 or 1 does nothing and answers 0.
//
// Results: 0 done or started (the outcome arrives as events), -1 refused, -9 Twitter status update
// not started, -17 the provider, its dialog or its call object could not be made.
#include <cstddef>
#include <cstdint>

namespace sns {
class SNSManager;
}

extern "C" {

// The fixed 3,344-byte record of options and post texts, handed by value to OV_snsSetProperty.
// Texts are zero-terminated UTF-8 inside their field.
typedef struct _SnsProperty {
  char hidden;          // non-zero: the provider's placeholder view is hidden
  int32_t orientation;  // SnsOrientation
  int32_t ButtonX;
  int32_t ButtonY;
  char fbName[256];
  char fbLink[128];
  char fbCaption[128];
  char fbDescription[512];
  char fbImageSrc[128];
  char fbImageLink[128];
  char fbInfoText[64];
  char fbInfoLink[64];
  char fbActionlinksText[128];
  char fbActionlinksUrl[128];
  char snsMessage[1408];  // from a caller: the tweet; in the stored Facebook copy: the attachment text
  char snsTag[256];       // in the stored Facebook copy: the action-links text
} _SnsProperty;

// One friend, follower or the user's own profile, as the friend getter copies it out (272 bytes).
typedef struct SnsFriendInfo {
  int64_t fuid;
  char name[64];
  char imageSource[128];
  char sex[8];
  char screenName[64];
} SnsFriendInfo;

// The module's event callback: event code (SnsEvent), error code, message (never null).
typedef void (*SnsEventCallback)(int32_t event, int32_t error, const char* message);

enum SnsProviderType { SNS_PROVIDER_FACEBOOK = 0, SNS_PROVIDER_TWITTER = 1 };

enum SnsResult {
  SNS_RESULT_OK = 0,
  SNS_RESULT_REFUSED = -1,
  SNS_RESULT_TWEET_NOT_STARTED = -9,
  SNS_RESULT_NOT_MADE = -17,
};

// What OV_snsSetProperty copies from the record.
enum SnsSetType {
  SNS_SET_ALL = 0,
  SNS_SET_HIDDEN = 1,
  SNS_SET_ORIENTATION = 2,
  SNS_SET_TEXTS = 3,
  SNS_SET_BUTTONS = 4,
};

// Orientation of the providers' dialogs (field `orientation`).
enum SnsOrientation {
  SNS_ORIENTATION_PORTRAIT = 0,
  SNS_ORIENTATION_PORTRAIT_UPSIDE_DOWN = 1,
  SNS_ORIENTATION_LANDSCAPE = 2,
  SNS_ORIENTATION_LANDSCAPE_OTHER = 3,
};

// Friend-list kinds (Facebook; Twitter ignores the kind and reads the followers).
enum SnsFriendListKind { SNS_FRIENDS_ALL = 0, SNS_FRIENDS_APP_USERS = 1 };

enum SnsEvent {
  POST_SNS_TWITTER_FAIL = -2,
  POST_SNS_FACEBOOK_FAIL = -1,
  POST_SNS_FACEBOOK_SUCCESS_LOGIN = 0,
  POST_SNS_FACEBOOK_SUCCESS_FEED = 1,
  POST_SNS_FACEBOOK_SUCCESS_PHOTO = 2,
  POST_SNS_FACEBOOK_SUCCESS_FRIENDS = 3,
  POST_SNS_FACEBOOK_SUCCESS_USERINFO = 4,
  POST_SNS_TWITTER_SUCCESS_LOGIN = 5,
  POST_SNS_TWITTER_SUCCESS_TWEET = 6,
  POST_SNS_TWITTER_SUCCESS_FRIENDS = 7,
  POST_SNS_TWITTER_SUCCESS_USERINFO = 8,
  POST_SNS_FACEBOOK_CANCEL = 9,
  POST_SNS_TWITTER_CANCEL = 10,
  POST_SNS_FACEBOOK_DIALOG_APPEAR = 11,
  POST_SNS_FACEBOOK_DIALOG_DISAPPEAR = 12,
  POST_SNS_TWITTER_DIALOG_APPEAR = 13,
  POST_SNS_TWITTER_DIALOG_DISAPPEAR = 14,
  POST_SNS_FACEBOOK_SUCCESS_LIKE = 15,
  POST_SNS_FACEBOOK_SUCCESS_AREADY_LIKE = 16,
};

// 0x02020001: major in the top 8 bits, minor in the next 8, build in the low 16 (2.2.1).
int32_t OV_snsGetVersion(void);

// Sets the provider up (a new one replaces an earlier one of that type): 0, or -17 when it cannot
// be made or started. Any type other than 0 and 1: 0, nothing else.
int32_t OV_snsInitialize(int32_t type, SnsEventCallback callback, const char* apiKey, const char* apiSecret);
int32_t OV_snsInitializeWithManager(int32_t type, SnsEventCallback callback, const char* apiKey,
                                    const char* apiSecret, sns::SNSManager* manager);
// Tears the provider down. The global form then gives the global manager up; after the manager
// form the caller drops its hold on the manager.
void OV_snsUninitialize(int32_t type);
void OV_snsUninitializeWithManager(int32_t type, sns::SNSManager* manager);

// Shows the login (events 0 / 5 when it ends). 0, or -17 when the login dialog cannot be made;
// 0 with nothing shown while a provider dialog is up or the provider is already logged in.
int32_t OV_snsLogin(int32_t type);
int32_t OV_snsLoginWithManager(int32_t type, sns::SNSManager* manager);
void OV_snsLogout(int32_t type);
void OV_snsLogoutWithManager(int32_t type, sns::SNSManager* manager);
// 1 when logged in, else 0.
int32_t OV_snsIsConnected(int32_t type);
int32_t OV_snsIsConnectedWithManager(int32_t type, sns::SNSManager* manager);

// Copies parts of the record into the manager's stored copy for the type (SnsSetType).
void OV_snsSetProperty(int32_t type, int32_t setType, _SnsProperty property);
void OV_snsSetPropertyWithManager(int32_t type, int32_t setType, _SnsProperty property, sns::SNSManager* manager);

// Asks for the friend list (SnsFriendListKind); events 3 / 7 when it is ready. -1 for an unknown
// type or kind, or Facebook not logged in; -17 when the call cannot be made.
int32_t OV_snsRequestFriendList(int32_t type, int32_t kind);
int32_t OV_snsRequestFriendListWithManager(int32_t type, int32_t kind, sns::SNSManager* manager);
// Entries of the last list reply.
int32_t OV_snsGetNumOfFriends(int32_t type);
int32_t OV_snsGetNumOfFriendsWithManager(int32_t type, sns::SNSManager* manager);
// Fills *info with entry `index` ("NO FRIEND" / "INVALID INDEX" records when there is none).
void OV_snsGetFriend(int32_t type, int32_t index, SnsFriendInfo* info);
void OV_snsGetFriendWithManager(int32_t type, int32_t index, SnsFriendInfo* info, sns::SNSManager* manager);
// Asks for the user's own profile (entry 0 of the list, events 4 / 8).
int32_t OV_snsRequestUserInfoWithManager(int32_t type, sns::SNSManager* manager);

// Posts the stored texts: -1 while a provider dialog is up or for an unknown type.
int32_t OV_snsPublishFeed(int32_t type);
int32_t OV_snsPublishFeedWithManager(int32_t type, sns::SNSManager* manager);
// Facebook only: the feed dialog aimed at a friend's wall.
int32_t OV_snsPublishFeedToFriendWithManager(int32_t type, int64_t friendId, sns::SNSManager* manager);

// Likes the publisher's fan page (type 0 only); the outcome arrives as events 15 and 16. Always 0.
int32_t OV_snsLikeFanPage(int32_t type, const char* title, const char* pictureUrl);
}

static_assert(sizeof(_SnsProperty) == 3344, "the record's layout is fixed");
static_assert(offsetof(_SnsProperty, orientation) == 4, "the record's layout is fixed");
static_assert(offsetof(_SnsProperty, ButtonY) == 12, "the record's layout is fixed");
static_assert(offsetof(_SnsProperty, fbName) == 16, "the record's layout is fixed");
static_assert(offsetof(_SnsProperty, fbActionlinksUrl) == 1552, "the record's layout is fixed");
static_assert(offsetof(_SnsProperty, snsMessage) == 1680, "the record's layout is fixed");
static_assert(offsetof(_SnsProperty, snsTag) == 3088, "the record's layout is fixed");
static_assert(sizeof(SnsFriendInfo) == 272, "the record's layout is fixed");
static_assert(offsetof(SnsFriendInfo, name) == 8, "the record's layout is fixed");
static_assert(offsetof(SnsFriendInfo, imageSource) == 72, "the record's layout is fixed");
static_assert(offsetof(SnsFriendInfo, sex) == 200, "the record's layout is fixed");
static_assert(offsetof(SnsFriendInfo, screenName) == 208, "the record's layout is fixed");
