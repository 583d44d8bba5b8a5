#pragma once
// The Facebook side of the social-network module: one per manager set up for provider type 0. It
// holds the session named after the module ("GAME", "LUMO"), sends the FQL and REST calls, opens
// the login, feed, permission and like dialogs, keeps the friend entries of the last list or
// profile reply and turns every result into a module event.
//
// One FQL reply kind is awaited at a time (fqlTag): the tag of the query started last decides how
// any FQL reply is read, so a caller keeps one query outstanding and waits for its event.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/social/facebook_request.h"
#include "platform/social/facebook_session.h"
#include "wrapper/sns/FacebookDialog.h"
#include "wrapper/sns/SNSManager.h"
#include "wrapper/sns/SnsProvider.h"

namespace sns {

class FBmodule : public SnsProvider,
                 public social::FacebookSessionDelegate,
                 public social::FacebookRequestDelegate,
                 public FacebookDialogDelegate {
 public:
  enum FqlTag : int32_t { kTagNone = 0, kTagLoginName = 1, kTagFriends = 2, kTagFanCheck = 3, kTagUser = 4 };

  // The factory of the Facebook provider, and its registration with the manager for type 0.
  static SNSManager::ProviderFactory factory();
  static void registerProvider();

  static std::shared_ptr<FBmodule> initWithSNSManager(SNSManager& manager);
  ~FBmodule() override;

  // SnsProvider
  bool initEngine(const char* apiKey, const char* apiSecret, const char* name) override;
  bool isConnected() override { return _session_ && _session_->isConnected(); }
  void logout() override;
  int32_t showLogin() override;
  int32_t showFriends() override;
  int32_t showAppUsers() override;
  int32_t showUser() override;
  int32_t publishFeed(int64_t target, const char* attachment, const char* actionLinks) override;
  int32_t SNSLikeFanPage_title_imgURL(int32_t type, const char* title, const char* imgURL) override;
  int32_t SNSLikeFanPage_title_imgURL_fanURL_appID(int32_t type, const char* title, const char* imgURL,
                                                   const char* fanURL, int64_t appID) {
    return SNSLikeFanPage_title_imgURL(type, title, imgURL);
  }
  // Every orientation; the one that matters is the manager's Facebook record's.
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) override { return true; }
  void viewDidLoad() override;

  int32_t isAlreadyFan(int64_t pageId);
  // Opens the permission dialog for "status_update".
  void askPermission();
  // No screen capture on this platform.
  void* captureScreen() { return nullptr; }
  int32_t uploadScreen() { return -1; }

  // The status-bar orientation (1-4) for a record orientation and the device's orientation.
  static int statusBarOrientationFor(int32_t recordOrientation, int deviceOrientation);
  // The fan page of the device's region: "KR", "JP", or any other (also none).
  struct FanPage {
    std::string url;
    int64_t pageId = 0;
  };
  static FanPage fanPageForCountry(const std::optional<std::string>& countryCode);
  // The module's like texts (shared by every provider).
  static std::string likeTitle();
  static std::string likeImgURL();
  static std::string likeFanURL();

  int32_t fqlTag() const { return fqlTag_; }
  void setFqlTag(int32_t tag) { fqlTag_ = tag; }
  const std::string& kApiKey() const { return apiKey_; }
  void setKApiKey(std::string key) { apiKey_ = std::move(key); }
  const std::string& kApiSecret() const { return apiSecret_; }
  void setKApiSecret(std::string secret) { apiSecret_ = std::move(secret); }
  const std::shared_ptr<social::FacebookSession>& _session() const { return _session_; }
  void set_session(std::shared_ptr<social::FacebookSession> session);

  // FacebookSessionDelegate
  void session_didLogin(social::FacebookSession& session, int64_t uid) override;
  void sessionDidNotLogin(social::FacebookSession& session) override;
  void sessionDidLogout(social::FacebookSession&) override {}
  // FacebookRequestDelegate
  void request_didLoad(social::FacebookRequest& request, const foundation::Value& result) override;
  void request_didFailWithError(social::FacebookRequest& request, const social::FacebookError& error) override;
  void requestWasCancelled(social::FacebookRequest& request) override;
  // FacebookDialogDelegate
  void dialogDidSucceed(FacebookDialog&) override {}
  void dialogDidCancel(FacebookDialog& dialog) override;
  void dialog_didFailWithError(FacebookDialog& dialog, const social::FacebookError& error) override;
  bool respondsToSetOrientation() const override { return true; }
  void setOrientation() override;
  bool respondsToRequestSNSCB() const override { return true; }
  void requestSNSCB(int32_t code) override { SnsProvider::requestSNSCB(code); }

 private:
  using SnsProvider::SnsProvider;
  // Starts an FQL query: false when the call object cannot be made.
  bool sendFql(const std::string& query);
  bool sendCall(const std::string& method, const social::FacebookParams& params);
  std::shared_ptr<FBmodule> selfModule() { return std::static_pointer_cast<FBmodule>(shared_from_this()); }
  void readFriendRows(const foundation::Value& rows);

  std::shared_ptr<social::FacebookSession> _session_;
  std::string apiKey_, apiSecret_;
  int32_t fqlTag_ = kTagNone;
};

}  // namespace sns
