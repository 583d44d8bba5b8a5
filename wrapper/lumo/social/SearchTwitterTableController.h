#pragma once
// The Twitter followers search of the Friend tab: logs the player in to Twitter through the
// social-network module on a manager of its own (module name "LUMO"), reads the player's own
// profile and, half a second later, the followers, registers the player's own Twitter id with the
// service when the account subsystem's flag asks for it, asks the service which followers are
// members, and lists below a "Tweet invitation to all" row the members above the followers who
// can be invited. TWEET and INVITE open the tweet composer; its Send posts the text as a status
// update of the player's account. The provider is set up for one step (login and lists, logout,
// one tweet), taken down half a second after it, and never set up twice: a step that finds it
// still up stops.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "wrapper/lumo/social/SocialSearchTableController.h"
#include "wrapper/lumo/social/TwitterMessageView.h"
#include "wrapper/sns/OV_sns.h"

namespace sns {
class SNSManager;
}

namespace lumo {

class SearchTwitterTableController : public SocialSearchTableController {
 public:
  static constexpr const char* kNeedLogoutFlag = "____needTobeLogoutTwitter";
  static constexpr const char* kNeedRegisterFlag = "____needToRegisterTwitterAccount";

  static std::shared_ptr<SearchTwitterTableController> create(std::shared_ptr<FriendScreenService> service,
                                                              std::weak_ptr<ui::ViewController> root);
  SearchTwitterTableController(std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root);
  ~SearchTwitterTableController() override;

  // The screen whose view loaded last (none once it is gone).
  static std::shared_ptr<SearchTwitterTableController> activeScreen();

  void viewDidLoad() override;
  void viewDidUnload() override;
  void initUI_SearchTwitterTableController();
  void uninitUI_SearchTwitterTableController();

  void checkNeedTobeLogoutTwitter();
  void shouldbeLogout();
  void goTwitterLoginCheck();
  void twitterLoginCheck();
  void goTwitterMakeUserInfo();
  void goTwitterMakeFriendList();
  void onTwitterLoginButtonReleased();
  void goTwitterLogin();
  void onTwitterLogoutButtonReleased();
  void goTwitterLogout();
  // Spinner, provider and orientation; false (spinner hidden, busy ended) when the provider cannot
  // be set up or is still up from an earlier step: the caller stops.
  bool initializeTwitterModule(SnsEventCallback callback);
  // 0, -1 when the provider is still up, else the module's result.
  int32_t twitter_Initialize(SnsEventCallback callback);
  void twitter_Uninitialize();
  void SetTwitterOrientation(int32_t orientation);
  void SetTwitterMentionMessage();

  // The composer.
  void goTweetToAll(ui::Control& sender);
  void goInvite_tableCell(int index, LumoFriendMultiPurposeCell& cell) override;
  std::optional<std::string> getPreparedMessage(bool toAll) const;
  void onReleasedCancelButton();
  void onReleasedSendButton();
  void goTwitterPostMsg();
  const std::shared_ptr<TwitterMessageView>& twitterMsgView() const { return twitterMsgView_; }

  // The module's callbacks (event code, error code, message).
  static void twitterFriendListCallback(int32_t event, int32_t error, const char* message);
  static void twitterSendCallback(int32_t event, int32_t error, const char* message);
  static void twitterEventFallback(int32_t event, int32_t error, const char* message);

  bool twLoggedin() const { return twLoggedin_; }
  bool IsSNSInited() const { return IsSNSInited_; }
  const std::shared_ptr<sns::SNSManager>& SNSmgr() const { return SNSmgr_; }
  const std::shared_ptr<LumoUser>& mytwitter() const { return mytwitter_; }

 protected:
  bool isLoggedIn() const override { return twLoggedin_; }
  bool hasTweetRow() const override { return true; }
  std::shared_ptr<ui::TableViewCell> tweetRow() override;
  void loginButtonPressed() override { onTwitterLoginButtonReleased(); }
  void logoutButtonPressed() override { onTwitterLogoutButtonReleased(); }
  bool profilesOpen() const override { return !(twitterMsgView_ && twitterMsgView_->isShowing()); }

 private:
  void harvest();
  void ownProfile();
  // Ends a step that cannot go on: provider down, spinner hidden, not busy, table reloaded.
  void endStep();
  // Takes the provider down half a second from now, unless a later step has set it up again.
  void uninitializeLater();

  bool twLoggedin_ = false;
  bool IsSNSInited_ = false;
  unsigned providerGeneration_ = 0;
  std::shared_ptr<sns::SNSManager> SNSmgr_;
  std::shared_ptr<LumoUser> mytwitter_;
  std::shared_ptr<TwitterMessageView> twitterMsgView_;
  bool inviting_ = false;  // the composer was opened by a follower's INVITE (not by TWEET)
};

}  // namespace lumo
