#pragma once
// What the social-network manager asks of a network's provider (the Facebook and the Twitter
// wrapper). A provider is a view controller only so that it can present its dialogs; its own view
// is a hidden placeholder that the manager sizes, parks and hides. It keeps the friend entries of
// its last list reply and reports through the event callback the manager gave it.
//
// A provider is made by the factory registered for its type (SNSManager::setProviderFactory) and
// owned by the manager that made it; it reaches that manager through manager() (the stored
// property copies, the pop-up flag), which is null once the manager has let it go.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/view_controller.h"
#include "wrapper/sns/Friend.h"
#include "wrapper/sns/OV_sns.h"

namespace sns {

class SnsProvider : public ui::ViewController {
 public:
  explicit SnsProvider(SNSManager* manager) : _SNSmgr(manager) {}

  // Starts the network client with the application's key and secret; the module name ("GAME",
  // "LUMO") keeps the stored logins of the kinds of manager apart. false: it did not start.
  virtual bool initEngine(const char* apiKey, const char* apiSecret, const char* name) = 0;
  // Facebook: the session is connected; Twitter: the engine holds an access token.
  virtual bool isConnected() = 0;
  // Forgets the login (no event).
  virtual void logout() = 0;
  // Shows the login dialog or screen (the manager has checked the pop-up flag and the login):
  // 0, or -17 when it cannot be made.
  virtual int32_t showLogin() = 0;
  // Asks for the whole friend list (Facebook friends, Twitter followers): 0, -1 not connected, -17.
  virtual int32_t showFriends() = 0;
  // Asks for the friends who use the application (Facebook only).
  virtual int32_t showAppUsers() { return SNS_RESULT_REFUSED; }
  // Asks for the user's own profile, which arrives as the list's only entry.
  virtual int32_t showUser() = 0;
  // Posts the texts (target 0: the user's own wall): 0, -9 or -17.
  virtual int32_t publishFeed(int64_t target, const char* message, const char* tags) = 0;
  // The fan-page like flow (Facebook only). Always 0.
  virtual int32_t SNSLikeFanPage_title_imgURL(int32_t type, const char* title, const char* imgURL) { return 0; }

  // The callback the manager registered after the engine started (null before).
  SnsEventCallback _snsCB() const { return snsCB_; }
  void set_snsCB(SnsEventCallback callback) { snsCB_ = callback; }
  // Calls the callback with (code, 0, "").
  void requestSNSCB(int32_t code) { sendEvent(code, 0, ""); }
  // Calls the callback (a null message goes as ""). The provider and its manager stay alive until
  // the callback returns, even when the caller tears them down from inside it.
  void sendEvent(int32_t code, int32_t error, const char* message);

  // Entries of the last list reply, in reply order; a new reply replaces the whole list.
  const std::vector<std::shared_ptr<Friend>>& Friends() const { return friends_; }
  void setFriends(std::vector<std::shared_ptr<Friend>> friends) { friends_ = std::move(friends); }
  int32_t numOfFriends() const { return numOfFriends_; }
  void setNumOfFriends(int32_t count) { numOfFriends_ = count; }

  SNSManager* manager() const { return _SNSmgr; }
  // Called by the manager when it lets the provider go.
  void detachFromManager() { _SNSmgr = nullptr; }

 private:
  SNSManager* _SNSmgr;
  SnsEventCallback snsCB_ = nullptr;
  std::vector<std::shared_ptr<Friend>> friends_;
  int32_t numOfFriends_ = 0;
};

}  // namespace sns
