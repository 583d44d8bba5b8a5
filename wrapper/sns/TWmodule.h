#pragma once
// The Twitter side of the social-network module (provider type 1): the PIN login, the cached
// OAuth access data in the secure credential storage (service "sns", account "authData" + the
// module name), the followers and the own profile as friend entries, status updates, and the
// module's Twitter events.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/social/twitter_engine.h"
#include "wrapper/sns/SNSManager.h"
#include "wrapper/sns/SnsProvider.h"
#include "wrapper/sns/TwitterLoginController.h"

namespace sns {

class TWmodule : public SnsProvider, public social::TwitterEngineDelegate, public TwitterLoginControllerDelegate {
 public:
  // The credential storage service of the cached access data.
  static constexpr const char* kCredentialService = "sns";

  // The factory of the Twitter provider: the manager's built-in one for type 1.
  static SNSManager::ProviderFactory factory();
  // Makes the Twitter provider for the managers from now on (after a test replaced the factory).
  static void registerProvider();
  static std::shared_ptr<TWmodule> initWithSNSManager(SNSManager& manager);
  explicit TWmodule(SNSManager* manager) : SnsProvider(manager) {}
  ~TWmodule() override;

  // "authData" followed by the module name.
  static std::string cacheKey(const std::string& moduleName) { return "authData" + moduleName; }

  bool initEngine(const char* apiKey, const char* apiSecret, const char* name) override;
  bool isConnected() override { return _twEngine_ && _twEngine_->isAuthorized(); }
  void logout() override;
  int32_t showLogin() override;
  void show();
  int32_t showFriends() override;
  int32_t showUser() override;
  int32_t publishFeed(int64_t target, const char* message, const char* tags) override;

  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) override { return true; }
  void viewDidAppear(bool animated) override;

  const std::shared_ptr<social::TwitterEngine>& _twEngine() const { return _twEngine_; }
  const std::string& kApiKey() const { return kApiKey_; }
  const std::string& kApiSecret() const { return kApiSecret_; }
  int32_t requestTag() const { return requestTag_; }
  void setRequestTag(int32_t tag) { requestTag_ = tag; }
  // The login screen while it is presented.
  std::shared_ptr<TwitterLoginController> controller() const { return controller_.lock(); }

  // social::TwitterEngineDelegate
  void requestSucceeded(const std::string& identifier) override;
  void requestFailed_withError(const std::string& identifier, const social::TwitterError& error) override;
  void userInfoReceived_forRequest(const std::vector<social::TwitterUser>& users,
                                   const std::string& identifier) override;
  void storeCachedTwitterOAuthData_forUsername(const std::string& data, const std::string& username) override;
  std::optional<std::string> cachedTwitterOAuthDataForUsername(const std::string& username) override;
  void twitterOAuthConnectionFailedWithData(const std::string& data) override;

  // TwitterLoginControllerDelegate
  void OAuthTwitterController_authenticatedWithUsername(const std::string& username) override {}
  void OAuthTwitterControllerFailed() override;
  void OAuthTwitterControllerCanceled() override;
  void requestSNSCB(int32_t code) override { SnsProvider::requestSNSCB(code); }

 private:
  std::shared_ptr<social::TwitterEngine> _twEngine_;
  std::weak_ptr<TwitterLoginController> controller_;
  bool loginShown_ = false;
  std::string kApiKey_, kApiSecret_;
  int32_t requestTag_ = 0;
  std::string _name;
};

}  // namespace sns
