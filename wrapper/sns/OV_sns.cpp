// The plain functions: each global form is its manager form on the process-wide manager.
#include "wrapper/sns/OV_sns.h"

#include "platform/foundation/log.h"
#include "wrapper/sns/SNSManager.h"
#include "wrapper/sns/sns_text.h"

namespace sns {

namespace {

constexpr int32_t kVersion = 0x02020001;
// Handed to SNSInitialize as the module name: every global form that sets a provider up uses the
// first, every WithManager form the second.
constexpr const char* kGlobalModuleName = "GAME";
constexpr const char* kManagerModuleName = "LUMO";

// Main thread only, like every call of the module.
std::shared_ptr<SNSManager>& globalManager() {
  // Empty until the first OV_snsInitialize makes the manager, and empty again after
  // OV_snsUninitialize.
  static std::shared_ptr<SNSManager> manager;
  return manager;
}

// Holds the manager for the length of one call: an event delivered inside it may give the
// manager up.
std::shared_ptr<SNSManager> hold(SNSManager* manager) {
  // weak_from_this gives an empty reference when no shared_ptr owns the manager, so a pointer to a
  // manager not made by SNSManager::create() or already released counts as no manager here.
  return manager ? manager->weak_from_this().lock() : nullptr;
}

bool isKnownType(int32_t type) { return type == SNS_PROVIDER_FACEBOOK || type == SNS_PROVIDER_TWITTER; }

// The answer with no manager: nothing is done; 0 for the networks, `otherTypes` for any other type.
int32_t noManager(int32_t type, const char* operation, int32_t otherTypes = SNS_RESULT_OK) {
  // For example noManager(1, "login") answers 0, while noManager(7, "publish", SNS_RESULT_REFUSED)
  // answers -1.
  FLOG("sns: %s for provider %d: the module is not set up", operation, type);
  return isKnownType(type) ? SNS_RESULT_OK : otherTypes;
}

}  // namespace

extern "C" {

int32_t OV_snsGetVersion(void) { return kVersion; }

int32_t OV_snsInitialize(int32_t type, SnsEventCallback callback, const char* apiKey, const char* apiSecret) {
  auto& global = globalManager();
  // Made only once: initialising Twitter after Facebook sets both up on the same global manager.
  if (!global) global = SNSManager::create();
  // The copy keeps the manager alive even if an event delivered during set-up empties the global
  // reference.
  auto keep = global;
  return keep->SNSInitialize_callback_apiKey_apiSecret_name(type, callback, apiKey, apiSecret, kGlobalModuleName);
}

int32_t OV_snsInitializeWithManager(int32_t type, SnsEventCallback callback, const char* apiKey,
                                    const char* apiSecret, SNSManager* manager) {
  // Unlike the other manager forms, a missing manager here answers -17 for every type, known or
  // not.
  auto keep = hold(manager);
  if (!keep) {
    FLOG("sns: initialize provider %d: no manager given", type);
    return SNS_RESULT_NOT_MADE;
  }
  return keep->SNSInitialize_callback_apiKey_apiSecret_name(type, callback, apiKey, apiSecret, kManagerModuleName);
}

void OV_snsUninitialize(int32_t type) {
  // The global reference goes first, so nothing reaches the manager while it is taken down.
  std::shared_ptr<SNSManager> keep = std::move(globalManager());
  globalManager() = nullptr;
  if (!keep) {
    FLOG("sns: uninitialize provider %d: the module is not set up", type);
    return;
  }
  // The global manager is given up whatever the type, so later global calls find no manager until
  // OV_snsInitialize makes a new one.
  keep->SNSUninitialize(type);
}

void OV_snsUninitializeWithManager(int32_t type, SNSManager* manager) {
  // No manager: nothing happens and nothing is logged.
  if (auto keep = hold(manager)) keep->SNSUninitialize(type);
}

// The global forms pass the raw pointer on; hold turns it back into an owning reference for the
// length of the call.
int32_t OV_snsLogin(int32_t type) { return OV_snsLoginWithManager(type, globalManager().get()); }
int32_t OV_snsLoginWithManager(int32_t type, SNSManager* manager) {
  auto keep = hold(manager);
  return keep ? keep->SNSLogin(type) : noManager(type, "login");
}

void OV_snsLogout(int32_t type) { OV_snsLogoutWithManager(type, globalManager().get()); }
void OV_snsLogoutWithManager(int32_t type, SNSManager* manager) {
  if (auto keep = hold(manager))
    keep->SNSLogout(type);
  else
    noManager(type, "logout");
}

int32_t OV_snsIsConnected(int32_t type) { return OV_snsIsConnectedWithManager(type, globalManager().get()); }
int32_t OV_snsIsConnectedWithManager(int32_t type, SNSManager* manager) {
  auto keep = hold(manager);
  // Without a manager every type reads as not connected.
  return keep ? keep->SNSIsConnected(type) : 0;
}

void OV_snsSetProperty(int32_t type, int32_t setType, _SnsProperty property) {
  OV_snsSetPropertyWithManager(type, setType, property, globalManager().get());
}
void OV_snsSetPropertyWithManager(int32_t type, int32_t setType, _SnsProperty property, SNSManager* manager) {
  if (auto keep = hold(manager))
    keep->SNSSetProperty_setType_param(type, setType, property);
  else
    noManager(type, "set property");
}

int32_t OV_snsRequestFriendList(int32_t type, int32_t kind) {
  return OV_snsRequestFriendListWithManager(type, kind, globalManager().get());
}
int32_t OV_snsRequestFriendListWithManager(int32_t type, int32_t kind, SNSManager* manager) {
  auto keep = hold(manager);
  // An unknown type with no manager is refused, matching what SNSRequestFriendList answers for it.
  return keep ? keep->SNSRequestFriendList(type, kind) : noManager(type, "friend list", SNS_RESULT_REFUSED);
}

int32_t OV_snsGetNumOfFriends(int32_t type) { return OV_snsGetNumOfFriendsWithManager(type, globalManager().get()); }
int32_t OV_snsGetNumOfFriendsWithManager(int32_t type, SNSManager* manager) {
  auto keep = hold(manager);
  return keep ? keep->SNSGetNumOfFriends(type) : 0;
}

void OV_snsGetFriend(int32_t type, int32_t index, SnsFriendInfo* info) {
  OV_snsGetFriendWithManager(type, index, info, globalManager().get());
}
void OV_snsGetFriendWithManager(int32_t type, int32_t index, SnsFriendInfo* info, SNSManager* manager) {
  if (!info) {
    FLOG("sns: get friend %d for provider %d: no record to fill", index, type);
    return;
  }
  if (auto keep = hold(manager))
    keep->SNSGetFriend(type, index, *info);
  else
    snsFillFriendInfo(*info, {}, index);
}

// Only a manager form exists for the user's own profile.
int32_t OV_snsRequestUserInfoWithManager(int32_t type, SNSManager* manager) {
  auto keep = hold(manager);
  return keep ? keep->SNSRequestUserInfo(type) : noManager(type, "user info", SNS_RESULT_REFUSED);
}

int32_t OV_snsPublishFeed(int32_t type) { return OV_snsPublishFeedWithManager(type, globalManager().get()); }
int32_t OV_snsPublishFeedWithManager(int32_t type, SNSManager* manager) {
  auto keep = hold(manager);
  return keep ? keep->SNSPublishFeed(type) : noManager(type, "publish", SNS_RESULT_REFUSED);
}

int32_t OV_snsPublishFeedToFriendWithManager(int32_t type, int64_t friendId, SNSManager* manager) {
  // Checked before the manager is looked up, so any type but Facebook is refused even with no
  // manager, and noManager only ever sees type 0 here.
  if (type != SNS_PROVIDER_FACEBOOK) return SNS_RESULT_REFUSED;
  auto keep = hold(manager);
  return keep ? keep->SNSPublishFeedToFriend(type, friendId) : noManager(type, "publish to a friend");
}

int32_t OV_snsLikeFanPage(int32_t type, const char* title, const char* pictureUrl) {
  // Only a global form exists; the copy holds the global manager for the call.
  auto keep = globalManager();
  return keep ? keep->SNSLikeFanPage(type, title, pictureUrl) : noManager(type, "like fan page");
}
}

}  // namespace sns
