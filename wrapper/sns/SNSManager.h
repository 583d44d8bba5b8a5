#pragma once
// The social-network module's entry object: one provider per network set up on it, the two stored
// property records and the pop-up flag (set while a provider dialog is on screen; it blocks login
// and posting on both networks of this manager).
//
// Providers are made by the factory registered for their type (Twitter's, TWmodule::factory(), is
// there from the start). With no factory registered, or when the factory makes nothing, the
// provider cannot be made: initialise answers -17.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "wrapper/sns/OV_sns.h"

namespace sns {

class SnsProvider;

class SNSManager : public std::enable_shared_from_this<SNSManager> {
 public:
  using ProviderFactory = std::function<std::shared_ptr<SnsProvider>(SNSManager& manager)>;
  // Registers (or, with an empty function, removes) the factory of a provider type (0 or 1).
  static void setProviderFactory(int32_t type, ProviderFactory factory);

  // Every field zero, no provider.
  static std::shared_ptr<SNSManager> create();
  // Lets go of the providers still set up (the Twitter view leaves its window).
  ~SNSManager();
  SNSManager(const SNSManager&) = delete;
  SNSManager& operator=(const SNSManager&) = delete;

  // 0, or -17 when the provider cannot be made or its engine does not start.
  int32_t SNSInitialize_callback_apiKey_apiSecret_name(int32_t type, SnsEventCallback callback, const char* apiKey,
                                                       const char* apiSecret, const char* name);
  int32_t SNSLogin(int32_t type);
  int32_t SNSIsConnected(int32_t type);
  void SNSUninitialize(int32_t type);
  void SNSSetProperty_setType_param(int32_t type, int32_t setType, const _SnsProperty& param);

  // The operations behind the plain functions that go to a provider.
  void SNSLogout(int32_t type);
  int32_t SNSRequestFriendList(int32_t type, int32_t kind);
  int32_t SNSGetNumOfFriends(int32_t type);
  void SNSGetFriend(int32_t type, int32_t index, SnsFriendInfo& info);
  int32_t SNSRequestUserInfo(int32_t type);
  int32_t SNSPublishFeed(int32_t type);
  int32_t SNSPublishFeedToFriend(int32_t type, int64_t friendId);
  int32_t SNSLikeFanPage(int32_t type, const char* title, const char* imgURL);

  _SnsProperty FBPropertyValue() const { return fbProperty_; }
  void setFBPropertyValue(const _SnsProperty& value) { fbProperty_ = value; }
  _SnsProperty TWPropertyValue() const { return twProperty_; }
  void setTWPropertyValue(const _SnsProperty& value) { twProperty_ = value; }
  bool isSNSPopup() const { return isSNSPopup_; }
  void setIsSNSPopup(bool popup) { isSNSPopup_ = popup; }

  const std::shared_ptr<SnsProvider>& FBmoduleViewController() const { return fbModule_; }
  void setFBmoduleViewController(std::shared_ptr<SnsProvider> module);
  const std::shared_ptr<SnsProvider>& TWmoduleViewController() const { return twModule_; }
  void setTWmoduleViewController(std::shared_ptr<SnsProvider> module);

 private:
  SNSManager();
  // The slot of a type 0 or 1; null for any other type.
  std::shared_ptr<SnsProvider>* slot(int32_t type);
  // The provider set up for a type 0 or 1 (held for the caller's operation), or null with a log line.
  std::shared_ptr<SnsProvider> provider(int32_t type, const char* operation);
  // Takes a provider out of its slot and lets it go.
  static void release(std::shared_ptr<SnsProvider>& slot);

  std::shared_ptr<SnsProvider> fbModule_;
  std::shared_ptr<SnsProvider> twModule_;
  bool isSNSPopup_ = false;
  _SnsProperty fbProperty_{};
  _SnsProperty twProperty_{};
};

// The texts the Facebook provider posts, built from a record's Facebook post fields: the
// attachment (stored in snsMessage) and the action links (stored in snsTag). Each fits its field
// with its ending zero: the longer fields are shortened first (the description, then the title,
// then the others) so that the text stays well formed.
struct SnsFacebookTexts {
  std::string attachment;
  std::string actionLinks;
};
SnsFacebookTexts snsBuildFacebookTexts(const _SnsProperty& record);

}  // namespace sns
