#pragma once
// The service's main module: it sends every request of the main protocol for the screens of the
// main window's tabs and reports each reply twice, first to the screen that asked (a reply
// handler kept on the connection), then to the game's callbacks with a plain record
// (LumoMainRecords.h). It also owns the main window, relays login and logout to it and answers
// the friend screens' questions about request replies.
//
// The main window comes with the tabs' library: the module reaches it through LumoMainWindow,
// made by a window maker that is empty until then. Without a window the module cannot be made by
// the manager (the plain function that creates it then reports a creation failure).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wrapper/lumo/core/LumoModules.h"
#include "wrapper/lumo/model/LumoAvatarConnection.h"

namespace ui {
class Image;
class View;
}

namespace lumo {

class LumoResponse;
class LumoRequest;
class LumoScreen;
class LumoUser;
class LumoMainResponseFriendRequest;
class LumoMainResponseFriendRequestAction;
class LumoMainResponseFriendRequestList;
class LumoMainResponseUserProfile;
class LumoMainResponseFriendSearch;
class LumoMainResponse;

// What the screen that asked is told: the reply, or none (no reply, an error reply).
using LumoReplyHandler = std::function<void(const std::shared_ptr<LumoResponse>& reply)>;

// The main window as the module and the periodic updates see it.
class LumoMainWindow {
 public:
  virtual ~LumoMainWindow() = default;
  virtual void show() {}
  virtual void close() {}
  virtual bool hidden() const { return true; }
  virtual void changeTab(int32_t /*tab*/) {}
  virtual void onLogin() {}
  virtual void onLogout() {}
  virtual void blockTabChange() {}
  virtual void unblockTabChange() {}
  // Whether a tab's navigation view shows, and the screen on top of its stack (none without one).
  virtual bool isHomeTabVisible() const { return false; }
  virtual bool isFriendTabVisible() const { return false; }
  virtual std::shared_ptr<LumoScreen> homeTopScreen() const { return nullptr; }
  virtual std::shared_ptr<LumoScreen> friendTopScreen() const { return nullptr; }
  // The Friend tab's stack back to its root screen, without animation.
  virtual void popFriendTabToRoot() {}
  // The screen at the bottom of the Friend tab's stack (none without the tab).
  virtual std::shared_ptr<LumoScreen> friendRootScreen() const { return nullptr; }
  // The window as a view, for the presentation to put up.
  virtual std::shared_ptr<ui::View> windowView() { return nullptr; }
  // The tablet's popover went away: reset, hidden, the Home and Friend tabs closed.
  virtual void popoverDismissed() {}
  // New roots for the tabs (after a language change or a release of the tabs).
  virtual void reloadTabs() {}
  // The Home and Friend tabs let their screens go: each stack emptied, its root released.
  virtual void releaseTabs() {}
  // The Home tab's stack back to its root screen, without animation.
  virtual void popHomeTabToRoot() {}
};

// One main request in flight with the handler of the screen that asked.
class LumoMainConnection : public LumoAvatarConnection {
 public:
  static std::shared_ptr<LumoMainConnection> connectionWithRequest_param(std::shared_ptr<LumoRequest> request,
                                                                         void* param);
  const LumoReplyHandler& target() const { return target_; }
  void setTarget(LumoReplyHandler target) { target_ = std::move(target); }

 protected:
  explicit LumoMainConnection(void* param) : LumoAvatarConnection(param) {}

 private:
  LumoReplyHandler target_;
};

class LumoMain : public LumoMainModule {
 public:
  using WindowMaker = std::function<std::shared_ptr<LumoMainWindow>(LumoMain& module)>;
  // Process-wide; empty (no window) until the tabs exist.
  static void setWindowMaker(WindowMaker maker);

  // `initWithStartOption:` (1 Home, 2 Friend, 3 Game).
  static std::shared_ptr<LumoMain> create(LumoManager* manager, int32_t startOption);
  ~LumoMain() override;

  // ---- window
  bool hasMainView() const override { return window_ != nullptr; }
  // On a tablet the module also hears the keyboard going away, to fit the popover again.
  bool initializeView() override;
  // Takes the window off the screen and lets it go.
  void uninitializeView();
  // The window the module drives from now on (a window a host made for the module registers
  // itself here); a window it had before is taken off the screen and let go.
  void setLumoMainView(std::shared_ptr<LumoMainWindow> window);
  void changeTab(int32_t tab) override;
  void show() override;
  void close() override;
  bool hidden() const override { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  std::shared_ptr<ui::View> mainView() const override { return window_ ? window_->windowView() : nullptr; }
  void reInitializeView() override {
    if (window_) window_->reloadTabs();
  }
  void popoverDismissed() override {
    if (window_) window_->popoverDismissed();
  }
  void showGamerInfo() override;
  void releaseViewControllers() override {
    if (window_) window_->releaseTabs();
  }
  // A flag kept for the host; nothing in the module acts on it.
  void setWillReleaseGameTab(bool release) override { willReleaseGameTab_ = release; }
  bool willReleaseGameTab() const { return willReleaseGameTab_; }
  // The keyboard went away: on a tablet, with the window up, the popover is fitted to the window
  // again a moment later (refinePopOverControllerSize).
  void notificationCallback();
  void refinePopOverControllerSize();
  static constexpr double kRefineDelaySeconds = 0.05;
  // The Home tab's top screen, which the logged-in user's record hands a downloaded avatar to.
  std::shared_ptr<ui::ViewController> homeTopViewController() const override;
  const std::shared_ptr<LumoMainWindow>& window() const { return window_; }
  // Stop / allow switching the window's tabs (one flag, not counted; the window's reset lifts it).
  void blockTabChange() {
    if (window_) window_->blockTabChange();
  }
  void unblockTabChange() {
    if (window_) window_->unblockTabChange();
  }
  int32_t startOption() const { return startOption_; }

  // ---- login state
  void initDefaultInfo() override;
  void resetDefaultInfo();
  const std::optional<std::string>& appId() const { return appId_; }
  // Opens the account window's login strip (through the manager).
  void callLogin();
  // Logs out when somebody is logged in ("LogOut_Begin" first), then opens the login strip.
  void callLogout();

  // ---- user-interaction slots 0 and 1: exactly `size` of the caller's bytes are copied.
  // 0; -3 a slot above 1.
  int32_t setUserInteractionType_interaction_size(uint32_t slot, const void* bytes, uint32_t size);
  // The slot's copy; none for another slot or an empty one.
  const std::vector<uint8_t>* getUserInteraction(uint32_t slot) const override;

  // ---- client operations: 0 sent; -3 a guard failed (nothing sent); -1 not started
  using Handler = LumoReplyHandler;
  int32_t requestAccountInfo(Handler target, void* param);
  int32_t modifyPublicAvatar(Handler target, const std::optional<std::string>& url, void* param);
  int32_t modifyPrivateAvatar(Handler target, bool binaryData, bool privateAvatar,
                              const std::shared_ptr<ui::Image>& image, const std::optional<std::string>& url,
                              void* param);
  int32_t modifyAccountInfo(Handler target, const std::optional<std::string>& modifytype,
                            const std::array<std::optional<std::string>, 5>& values, void* param);
  int32_t requestFeaturedInfo(Handler target, const std::optional<std::string>& date, void* param);
  int32_t requestFeaturedInfoGameList(Handler target, const std::optional<std::string>& gameitem, void* param);
  int32_t requestPublicAvatarList(Handler target, void* param);
  int32_t requestPortalRSS(Handler target, void* param);
  int32_t requestLumoNews(Handler target, void* param);
  int32_t requestUpdate(Handler target, void* param);
  // Only the status "on" is answered (30 s); any other is sent with 2 s and heard by nobody.
  int32_t requestStatusChange(Handler target, const std::optional<std::string>& status, void* param);
  int32_t requestFriendRequest(Handler target, const std::optional<std::string>& opponentuid,
                               const std::optional<std::string>& requestfrom, void* param);
  // action 1 accept, 2 deny, 3 cancel, 4 remove.
  int32_t requestFriendRequestAction(Handler target, const std::optional<std::string>& opponentuid, int32_t action,
                                     void* param);
  int32_t requestFriendRequestInvite(Handler target, const std::optional<std::string>& email, void* param);
  int32_t requestFriendRequestList(Handler target, void* param);
  int32_t requestFriendSearch(Handler target, const std::optional<std::string>& requestfrom,
                              const std::optional<std::string>& keyword, void* param);
  int32_t requestFriendRegisterAccount(Handler target, const std::optional<std::string>& requestfrom,
                                       const std::optional<std::string>& account, void* param);
  int32_t requestUserProfile(Handler target, const std::optional<std::string>& opponentuid, int32_t gamescount,
                             int32_t friendscount, void* param);
  int32_t requestFriendList(Handler target, const std::optional<std::string>& opponentuid, int32_t count,
                            int32_t offset, const std::optional<std::string>& friendtype, void* param);
  int32_t requestUserGameList(Handler target, const std::optional<std::string>& opponentuid, int32_t count,
                              int32_t offset, void* param);
  int32_t requestGameFriendList(Handler target, const std::optional<std::string>& gameitem, int32_t count,
                                int32_t offset, void* param);
  int32_t requestUploadData(Handler target, const std::optional<std::string>& dataId,
                            const std::optional<std::string>& data, void* param);
  int32_t requestDownloadData(Handler target, const std::optional<std::string>& dataId, void* param);
  int32_t requestGameList(Handler target, const std::optional<std::string>& gameitems, void* param);

  // ---- replies for the friend screens (YES/NO)
  bool friendRequestwithResponse(const std::shared_ptr<LumoMainResponseFriendRequest>& reply);
  bool friendRequestActionwithResponse(const std::shared_ptr<LumoMainResponseFriendRequestAction>& reply);
  bool friendRequestListwithResponse(const std::shared_ptr<LumoMainResponseFriendRequestList>& reply);
  bool userProfilewithResponse(const std::shared_ptr<LumoMainResponseUserProfile>& reply);
  bool searchUserwithResponse(const std::shared_ptr<LumoMainResponseFriendSearch>& reply);
  bool friendRequestResult_user(const std::shared_ptr<LumoMainResponse>& reply, const std::shared_ptr<LumoUser>& user);
  bool friendRequestActionAcceptResult_user(const std::shared_ptr<LumoMainResponse>& reply,
                                            const std::shared_ptr<LumoUser>& user);
  bool friendRequestActionDenyResult_user(const std::shared_ptr<LumoMainResponse>& reply,
                                          const std::shared_ptr<LumoUser>& user);
  bool friendRequestActionCancelResult_user(const std::shared_ptr<LumoMainResponse>& reply,
                                            const std::shared_ptr<LumoUser>& user);
  bool friendRequestActionRemoveResult_user(const std::shared_ptr<LumoMainResponse>& reply,
                                            const std::shared_ptr<LumoUser>& user);
  std::shared_ptr<LumoSearchUsers> searchedUsers() const override { return searchedUsers_; }

  // ---- the connection's delegate side
  void beforeExecuteCallback_isFailed(LumoConnection& connection, bool failed) override;
  int32_t executeCallback_isFailed_error(LumoConnection& connection, bool failed, int32_t result) override;

  // The relationship a friend_request reply leaves (5 for code 300, else 3) and the one a
  // friend_request_action reply leaves by its action (1-4, else 0) and code.
  static int32_t relationshipAfterRequest(int32_t code);
  static int32_t relationshipAfterAction(int32_t action, int32_t code);
  static int32_t actionCodeOf(const std::optional<std::string>& action);

 private:
  LumoMain(int32_t startOption);
  // The common guard of the operations that need a login.
  bool loggedInGuard() const;
  int32_t send(const std::shared_ptr<LumoRequest>& request, Handler target, uint32_t seconds, void* param,
               bool heard = true);

  int32_t startOption_;
  bool hidden_ = true;
  bool willReleaseGameTab_ = false;
  std::shared_ptr<LumoMainWindow> window_;
  std::optional<std::string> appId_;
  std::array<std::optional<std::vector<uint8_t>>, 2> userInteractions_;
  std::shared_ptr<LumoSearchUsers> searchedUsers_;
};

}  // namespace lumo
