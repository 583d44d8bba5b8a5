#pragma once
// The Facebook friends search of the Friend tab: logs the player in to Facebook through the
// social-network module on a manager of its own (module name "LUMO"), reads the friend list,
// registers the player's own Facebook id with the service when the account subsystem's flag asks
// for it, asks the service which friends are members, and lists the members above the friends who
// can be invited with a post on their wall. The Facebook provider is set up only for one step
// (login and list, logout, one wall post) and taken down at its end.
//
// The module's plain callbacks reach the screen that loaded last (activeScreen()).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "wrapper/lumo/social/SocialSearchTableController.h"
#include "wrapper/sns/OV_sns.h"

namespace sns {
class SNSManager;
}

namespace lumo {

class SearchFacebookTableController : public SocialSearchTableController {
 public:
  static constexpr const char* kNeedLogoutFlag = "____needTobeLogoutFacebook";
  static constexpr const char* kNeedRegisterFlag = "____needToRegisterFacebookAccount";

  static std::shared_ptr<SearchFacebookTableController> create(std::shared_ptr<FriendScreenService> service,
                                                               std::weak_ptr<ui::ViewController> root);
  SearchFacebookTableController(std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root);
  ~SearchFacebookTableController() override;

  // The screen whose view loaded last (none once it is gone).
  static std::shared_ptr<SearchFacebookTableController> activeScreen();

  void viewDidLoad() override;
  void viewDidUnload() override;
  void initUI_SearchFacebookTableController();
  void uninitUI_SearchFacebookTableController();

  void checkNeedTobeLogoutFacebook();
  void goFacebookLoginCheck();
  void facebookLoginCheck();
  void goFacebookLogin();
  void goFacebookLogout();
  // Spinner, provider and orientation; false (spinner hidden, busy ended) when the provider
  // cannot be set up.
  bool initializeFacebookModule(SnsEventCallback callback);
  int32_t facebook_Initialize(SnsEventCallback callback);
  void facebook_Uninitialize();
  void SetFacebookOrientation(int32_t orientation);
  void SetFacebookWallMessage();
  void goInvite_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;

  // The module's callbacks (event code, error code, message).
  static void facebookFriendListCallback(int32_t event, int32_t error, const char* message);
  static void facebookLogoutCallback(int32_t event, int32_t error, const char* message);
  static void facebookFeedInviteCallback(int32_t event, int32_t error, const char* message);
  static void facebookEventFallback(int32_t event, int32_t error, const char* message);

  // The wall post's texts when the game gives none.
  static _SnsProperty defaultWallRecord();

  bool fbLoggedin() const { return fbLoggedin_; }
  bool IsSNSInited() const { return IsSNSInited_; }
  const std::shared_ptr<sns::SNSManager>& SNSmgr() const { return SNSmgr_; }

 protected:
  bool isLoggedIn() const override { return fbLoggedin_; }
  void loginButtonPressed() override { goFacebookLogin(); }
  void logoutButtonPressed() override { goFacebookLogout(); }

 private:
  void harvest();
  // Logs the stored session out, takes the provider down and shows the Login button; after a
  // logout of the first load the login check follows.
  void logOutNow();
  // Ends a step that cannot go on: provider down, spinner hidden, not busy, table reloaded.
  void endStep();
  void postToWall();

  bool fbLoggedin_ = false;
  bool IsSNSInited_ = false;
  std::shared_ptr<sns::SNSManager> SNSmgr_;
};

}  // namespace lumo
