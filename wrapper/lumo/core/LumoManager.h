#pragma once
// The service's one entry object. The shared manager is made by LumoInitialize and lives for the
// rest of the process. It owns the service modules (made on demand by the makers the service's
// libraries register) and keeps the game's callback registrations for a module until the module
// exists, then hands them over.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/plist.h"
#include "platform/ui/window.h"
#include "wrapper/lumo/core/LumoAPI.h"
#include "wrapper/lumo/core/LumoModules.h"

namespace utilities {
class AdditionalInformation;
class CountryInformation;
class ImageButton;
}  // namespace utilities

namespace ui {
class ImageView;
class PopoverController;
}  // namespace ui

namespace lumo {
class LumoResponse;
class LumoTableScreen;
class LumoViewController;
class LumoPopoverController;
class LumoConnections;
class LumoGames;
class LumoMoregames;
class LumoPublicAvatars;
class LumoUser;
class LumoUserMe;
class LumoUsers;

class LumoManager {
 public:
  // Makes one module; the start option is the main module's (0 for the others). Null when it
  // cannot be made.
  using ModuleMaker = std::function<std::shared_ptr<LumoCallbackImpl>(LumoManager& manager, int32_t startOption)>;

  // `initWithOrientation:`; null when the manager cannot be made.
  static std::shared_ptr<LumoManager> initWithOrientation(int32_t orientation);
  // The shared manager (null before LumoInitialize).
  static std::shared_ptr<LumoManager> shared();
  static void setShared(std::shared_ptr<LumoManager> manager);
  // The process-wide maker of a kind of module (an empty function removes it). Without a maker
  // the module cannot be made.
  static void setModuleMaker(LumoModuleKind kind, ModuleMaker maker);
  static bool hasModuleMaker(LumoModuleKind kind);
  // Tests: makes initWithOrientation fail (as it does when the device's country and language
  // cannot be selected), so that callers' failure paths can be driven.
  static void refuseCreationForTests(bool refuse);

  ~LumoManager();
  LumoManager(const LumoManager&) = delete;
  LumoManager& operator=(const LumoManager&) = delete;

  int32_t gameCode() const { return gameCode_; }
  void setGameCode(int32_t code) { gameCode_ = code; }
  int32_t orientation() const { return orientation_; }
  void setOrientation(int32_t orientation) { orientation_ = orientation; }

  // ---- callback registration ----
  // Type codes below 2 are ignored; up to 0x1009 account, 0x201B main, 0x3004 promotion, 0x4000
  // push, 0x5004 backup; above, ignored. One callback serves all types of a module.
  void registerCallback_type_param(LumoCallback callback, int32_t type, void* param);
  // The manager's table of pending parameters (49 slots over the five modules' type ranges).
  void* getCallbackParam(int32_t type) const;
  void setCallbackParam_param(int32_t type, void* param);
  LumoCallback pendingCallback(LumoModuleKind kind) const { return pending_[static_cast<int>(kind)]; }
  // The same for the extended callback.
  void registerCallbackEx_type_param(LumoCallbackEx callback, int32_t type, void* param);
  LumoCallbackEx pendingCallbackEx(LumoModuleKind kind) const { return pendingEx_[static_cast<int>(kind)]; }
  // By the module object: 0; -3 without an object; -4 when it is none of the service's modules.
  // The current module of its kind gets the callback, otherwise it waits for the next one.
  int32_t registerCallback_byInstance(LumoCallback callback, LumoCallbackImpl* module);
  int32_t registerCallbackEx_byInstance(LumoCallbackEx callback, LumoCallbackImpl* module);
  // Event callbacks: codes 0-8 the account module's, 0x1000-0x100B the main module's, 0x2000-0x2001
  // the promotion module's (others are ignored); kept here until the module exists.
  void registerEventCallback_type_param(LumoEventCallback callback, int32_t event, void* param);
  void registerEventCallbackEx_type_param(LumoEventCallbackEx callback, int32_t event, void* param);
  // The manager's table of pending events (25 slots, 23 of them addressed); null for a code
  // without a slot, and stores to such a code are ignored.
  const LumoEvent* getLumoEvent(int32_t event) const;
  void setLumoEvent_callback_callbackEx_param(int32_t event, LumoEventCallback callback,
                                              LumoEventCallbackEx callbackEx, void* param);
  void setLumoEvent_callback_param(int32_t event, LumoEventCallback callback, void* param) {
    setLumoEvent_callback_callbackEx_param(event, callback, nullptr, param);
  }
  void setLumoEvent_callbackEx_param(int32_t event, LumoEventCallbackEx callbackEx, void* param) {
    setLumoEvent_callback_callbackEx_param(event, nullptr, callbackEx, param);
  }
  LumoEventCallback getLumoEventCallback(int32_t event) const;
  LumoEventCallbackEx getLumoEventCallbackEx(int32_t event) const;
  void* getLumoEventParam(int32_t event) const;

  // ---- modules ----
  // True when the module exists afterwards (made now or before).
  bool initializeUnifiedId() { return initializeModule(LumoModuleKind::UnifiedId, 0); }
  bool initializeMain(int32_t startOption) { return initializeModule(LumoModuleKind::Main, startOption); }
  bool initializePromotion() { return initializeModule(LumoModuleKind::Promotion, 0); }
  bool initializePushNotification() { return initializeModule(LumoModuleKind::PushNotification, 0); }
  bool initializeGameDataManager() { return initializeModule(LumoModuleKind::GameDataManager, 0); }
  // Releases the module (the account module fires event 1 and the main module event 0x1001 from
  // the manager's table first, with the module or none).
  void uninitializeModule(LumoModuleKind kind);
  void uninitializeUnifiedId() { uninitializeModule(LumoModuleKind::UnifiedId); }
  void uninitializeMain() { uninitializeModule(LumoModuleKind::Main); }
  void uninitializePromotion() { uninitializeModule(LumoModuleKind::Promotion); }
  void uninitializePushNotification() { uninitializeModule(LumoModuleKind::PushNotification); }
  void uninitializeGameDataManager() { uninitializeModule(LumoModuleKind::GameDataManager); }
  // For a host that tears the service down: stops the update timer, releases the account,
  // promotion, push and backup modules (with their events), the logged-in user and the
  // registries. The main module stays.
  void uninit();

  LumoCallbackImpl* module(LumoModuleKind kind) const { return modules_[static_cast<int>(kind)].get(); }
  LumoCallbackImpl* unifiedId() const { return module(LumoModuleKind::UnifiedId); }
  LumoMainModule* main() const;
  LumoPromotionModule* promotion() const;
  LumoCallbackImpl* pushNotification() const { return module(LumoModuleKind::PushNotification); }
  LumoGameDataModule* gameDataManager() const;

  // ---- the main window ----
  // 0; -5 without a main module; -6 when its window cannot be built. On a phone the host view
  // goes into the first window with the status bar turned to portrait; on a tablet the window
  // shows in the service's popover, anchored on the (hidden) floating icon.
  int32_t showMain(bool flag);
  bool isShowMain() const;
  // Builds the main window when missing and rebuilds its contents once after a language change
  // or a release of the tabs: 0, or -6 when it cannot be built.
  int32_t checkMainValidity();
  // The tabs were let go (memory); the next presentation rebuilds them.
  bool mainTabsReleased() const { return mainTabsReleased_; }
  void setMainTabsReleased(bool r) { mainTabsReleased_ = r; }
  // Lets the Home and Friend tabs' screens go to save memory: 0. Only the first call after a
  // presentation does anything; the next presentation of the main window rebuilds the tabs.
  int32_t releaseTabResources();
  // Asks the main module to let the Game tab go when its window closes.
  void setReleaseGameTabWhenMainClosed();

  // ---- the account window ----
  // 0; -5 without an account module; -3 a type above 1; -6 when its window cannot be built. Flag
  // NO closes the window. A phone shows it in the host view with the status bar turned to
  // portrait; a tablet in the service's popover (the main window's, when that is up).
  int32_t showUnifiedId_type(bool flag, int32_t type);
  // The account module exists and is not marked hidden.
  bool isShowLogin() const;

  // ---- presentation (LumoPresentation.cpp)
  // The host view controller; its 320 x 480 view holds whichever service window is up.
  const std::shared_ptr<lumo::LumoViewController>& lumoViewController();
  // The tablet's popover (made on first use, its root the host view controller).
  const std::shared_ptr<lumo::LumoPopoverController>& lumoPopoverController();
  bool isiPad() const;
  // The popover went away: the main window reset and closed, the host view emptied and removed,
  // "openLoginButton" posted.
  void popoverControllerDidDismissPopover(ui::PopoverController& popover);
  // Removes the host view from the window (the phone's close path ends here).
  void removeHostView();
  // A new orientation code: icon and badge turned and placed again; a tablet's popover closes.
  void changeOrientation(int32_t code);
  // Status-bar orientation of an orientation code: 0 portrait, 1 landscape right, 2 upside down,
  // anything else landscape left.
  static ui::InterfaceOrientation statusBarOrientationOf(int32_t code);
  // Where a tablet's account popover points (a 10 x 10 rectangle in the first window of size
  // w x h) for an orientation code, on a system from 5.0 on or an earlier one.
  static ui::Rect accountPopoverAnchor(int32_t code, bool newSystem, float w, float h);
  // Opening the main window at a screen; each answers 0 and leaves the showing to showMain
  // (defined with the main client, as the periodic updates below).
  int32_t showFriendRequests(double delaySeconds);
  // The Friend tab, back at its root screen, with the Find Friends menu opened.
  int32_t showFindFriends();
  int32_t showMoreGames();
  // `showUserProfile:`: the Friend tab, popped to its root screen, which opens the user's profile
  // from its friends overview.
  int32_t showUserProfile(const std::shared_ptr<lumo::LumoUser>& user);
  // The logged-in user's own page: the Home tab, back at its front page, with the page pushed
  // without animation. The avatar forms also open the choice of that avatar's source once the
  // window has slid in.
  int32_t showPrivateProfile();
  int32_t showPrivateProfileAndChangePublicAvatar();
  int32_t showPrivateProfileAndChangePrivateAvatar();

  // ---- floating icon (LumoIcon.cpp)
  utilities::ImageButton* getLumoIcon();
  ui::ImageView* getLumoIconNew();
  bool showIcon(int32_t type);
  bool hideIcon();
  bool isShowIcon() const;
  void showIconNew();
  void hideIconNew();
  void new_icon_animate_alpha_1_to_0();
  void new_icon_animate_alpha_0_to_1();
  void adjustLumoIconPosition(int32_t type);
  void onLumoIcon();
  int32_t iconPositionType() const { return iconPositionType_; }
  bool isIconAnimating() const { return iconAnimating_; }
  // The screen corner (0 top left .. 3 bottom right) that shows position `type` to a player
  // holding the device in orientation `code`.
  static int32_t iconCornerFor(int32_t code, int32_t type);

  // ---- logins and the periodic updates (with the three openings above, they are the main
  // client's: they send its requests, read its replies and refresh its screens, so they are
  // defined with it, in main/LumoManagerUpdates.cpp)
  // After a login: the main module made and told, the new-request count cleared and, unless the
  // temporary account logged in, the update timer started and the friend list, the game list and
  // the stored address book asked for.
  void onLogin();
  // After a logout: the main module told, no more updates.
  void onLogout();
  void onRefreshSessionKey() {}
  // A repeating 30 s timer on the main run loop (a running one is replaced).
  void initializeTimerForUpdate();
  void uninitializeTimerForUpdate();
  bool isUpdateTimerRunning() const { return updateTimer_ != 0; }
  // Every tick: an update request, or the status "on" while updates are not wanted.
  void updateTimerCallbackFunction();
  bool shouldRequestUpdate() const { return shouldRequestUpdate_; }
  void setShouldRequestUpdate(bool flag) { shouldRequestUpdate_ = flag; }
  bool isPausedUpdate() const { return isPausedUpdate_; }
  void setIsPausedUpdate(bool flag) { isPausedUpdate_ = flag; }
  // The replies of those requests (none after a failed send: nothing happens).
  void resultHandlerForUpdateInfo(const std::shared_ptr<lumo::LumoResponse>& reply);
  void resultHandlerForStatusChangeInfo(const std::shared_ptr<lumo::LumoResponse>& reply);
  void ReceiveResultOfAllFriendListInfo(const std::shared_ptr<lumo::LumoResponse>& reply);
  void ReceiveResultOfUserGameListInfo(const std::shared_ptr<lumo::LumoResponse>& reply);
  void ReceiveResultOfDownloadDataResponse(const std::shared_ptr<lumo::LumoResponse>& reply);
  // Reloads one section of a table, or the whole table on a system before 4.0.
  static void reloadDataWithController_section(lumo::LumoTableScreen& screen, int32_t section);

  // The cached game lists in Documents/MoreGames: 0, or -1 when a list file cannot be read. A
  // folder named more than once in a list is read once.
  int32_t loadCachedGames();
  void unloadCachedGames();
  // The bounds the cache is read with, with room to spare over the largest cache there is: a list
  // names one publisher's catalogue (a few dozen games, a short code each), a game's record holds a
  // dozen short texts (about 2 KB; a record is read on the frame that opens the service, so its
  // bound is twice that, not more) and its pictures are a small icon and banner (no longer a side
  // than ui::kSmallPictureSide). A list past its bytes or entries is damaged and reads as a list
  // that cannot be read; a record or picture past its bound is skipped as an unreadable one. The
  // service reads the lists and records on the frame it opens.
  static constexpr size_t kMaxCachedListBytes = size_t(16) << 10;
  static constexpr size_t kMaxCachedListEntries = 100;
  static constexpr size_t kMaxCachedRecordBytes = size_t(4) << 10;
  // A list file as a property list: an array of as many names as a list holds (an entry that is
  // itself an array or a dictionary counts what it holds), no more text than the file's bytes.
  static constexpr foundation::plist::Bounds kCachedListBounds{kMaxCachedListBytes, kMaxCachedListEntries + 1,
                                                               kMaxCachedListBytes, 2};
  // A record as a keyed archive: the largest the service writes is a game's, its class and twelve
  // keys (27 objects) with texts at their longest (five addresses of 256 bytes, a name, publisher
  // and tags of a few hundred, its keys: about 2 KB); twice that, and a level to spare.
  static constexpr foundation::plist::Bounds kCachedRecordBounds{kMaxCachedRecordBytes, 64, size_t(4) << 10, 2};
  static constexpr size_t kMaxCachedPictureBytes = size_t(64) << 10;

  // ---- text, properties, the temporary user ----
  // The current country and language (selected from the device at the manager's start).
  std::shared_ptr<utilities::CountryInformation> countryInformation() const { return countryInformation_; }
  // The text a screen shows for its English key: the key itself in English or an unsupported
  // language, else the key's entry in the service bundle's table "textsForUI-<language>" (the
  // key when the table lacks it).
  std::string stringWithCurrentLanguageForKey(const std::string& key) const;
  // Property types: 0 the default language, 1 the address of the account-information page.
  // Results: 0 (or a length), -1 unknown language or country, -3 bad type, no text or no
  // buffer, -7 buffer too small, -8 the address cannot be set.
  int32_t setPropertyWithType_buf_len(int32_t type, const void* buf, int32_t len);
  int32_t getPropertyWithType_buf_len(int32_t type, void* buf, int32_t len);
  // Reads at most `len` bytes of `buf` (the text ends at its first zero, or at `len`).
  int32_t setPropertyDefaultLanguage_len(const char* buf, int32_t len);
  int32_t getPropertyDefaultLanguage_len(char* buf, int32_t len) const;
  // The member site's password page in the current language (setting "LumoMemberSiteURL").
  std::string forgotPasswordURL() const;
  int32_t getPropertyForgotURL_len(char* buf, int32_t len) const;
  // The windows must be rebuilt for a new language (cleared by the presentation).
  bool mainLanguageChanged() const { return mainLanguageChanged_; }
  void setMainLanguageChanged(bool c) { mainLanguageChanged_ = c; }
  bool loginLanguageChanged() const { return loginLanguageChanged_; }
  void setLoginLanguageChanged(bool c) { loginLanguageChanged_ = c; }

  // The temporary device account, kept in the application's attribute store under these keys.
  static constexpr const char* kTempUserUniqueIdKey = "____lumoTempUserUniqueId";
  static constexpr const char* kTempUserUsernameKey = "____lumoTempUserUsername";
  bool hasTempUser() const;
  bool isTempUserLoggedin() const;
  void removeTempUser();
  void setLockedTempUser(bool locked);
  bool isLockedTempUser() const;
  // "yyyy-MM-dd HH:mm:ss" in GMT; set to now on the first read.
  std::string getLastUpdateDate();
  void setLastUpdateDateWithCurrentDate();

  // Fires an event of the account module with its plain record: the slot's extended callback
  // gets the record, else its plain callback is called. Nothing without the module.
  void fireAccountEvent_record_param(int32_t event, void* record, void* param);

  // The count of new friend requests (the reply parser sets it).
  int32_t numberOfNewRequests() const { return numberOfNewRequests_; }
  void setNumberOfNewRequests(int32_t n) { numberOfNewRequests_ = n; }
  // Open the public / private avatar choice once the main window is up.
  bool willShowChangePublicAvatarActionSheet() const { return willShowChangePublicAvatarActionSheet_; }
  void setWillShowChangePublicAvatarActionSheet(bool w) { willShowChangePublicAvatarActionSheet_ = w; }
  bool willShowChangePrivateAvatarActionSheet() const { return willShowChangePrivateAvatarActionSheet_; }
  void setWillShowChangePrivateAvatarActionSheet(bool w) { willShowChangePrivateAvatarActionSheet_ = w; }
  // The contacts cache, on its own file "contactsfriendcache.conf" in Documents.
  const std::shared_ptr<utilities::AdditionalInformation>& contactsFriendCache() const { return contactsFriendCache_; }

  // The logged-in user (made with the unique id "0", not logged in) and the user registry.
  const std::shared_ptr<lumo::LumoUserMe>& me() const { return me_; }
  const std::shared_ptr<lumo::LumoUsers>& users() const { return users_; }

  // ---- shared registries ----
  // The in-flight connections; made with the manager, emptied when it goes.
  const std::shared_ptr<lumo::LumoConnections>& connections() const { return connections_; }
  // The catalogues live in the main client's library, which makes them on first use
  // (LumoGames::sharedGames and the like); the manager only keeps them for its lifetime.
  std::shared_ptr<lumo::LumoGames> games;
  std::shared_ptr<lumo::LumoMoregames> moregames;
  std::shared_ptr<lumo::LumoPublicAvatars> publicAvatars;

 private:
  LumoManager() = default;
  bool initializeModule(LumoModuleKind kind, int32_t startOption);

  int32_t gameCode_ = 0;
  int32_t orientation_ = 0;
  std::array<LumoCallback, kLumoModuleKinds> pending_{};
  std::array<LumoCallbackEx, kLumoModuleKinds> pendingEx_{};
  std::array<LumoEvent, 25> events_{};
  std::array<void*, 49> params_{};
  std::array<std::shared_ptr<LumoCallbackImpl>, kLumoModuleKinds> modules_{};
  std::shared_ptr<lumo::LumoUserMe> me_;
  std::shared_ptr<lumo::LumoUsers> users_;
  std::shared_ptr<utilities::CountryInformation> countryInformation_;
  std::shared_ptr<utilities::AdditionalInformation> contactsFriendCache_;
  int32_t numberOfNewRequests_ = 0;
  bool willShowChangePublicAvatarActionSheet_ = false, willShowChangePrivateAvatarActionSheet_ = false;
  bool mainLanguageChanged_ = false, loginLanguageChanged_ = false;
  std::optional<std::string> lastUpdateDate_;
  std::shared_ptr<lumo::LumoConnections> connections_;
  uint64_t updateTimer_ = 0;
  bool shouldRequestUpdate_ = false, isPausedUpdate_ = false;
  // presentation and floating icon
  void placeIcons();
  void blinkIconNew(float from, float to, const char* name, double delay, void (LumoManager::*next)());
  std::shared_ptr<lumo::LumoViewController> lumoViewController_;
  std::shared_ptr<lumo::LumoPopoverController> lumoPopoverController_;
  std::shared_ptr<utilities::ImageButton> icon_;
  std::shared_ptr<ui::ImageView> iconNew_;
  int32_t iconPositionType_ = 1;
  bool iconAnimating_ = false;
  bool mainTabsReleased_ = false;
  // Hears the popover's dismissal for the manager (the popover holds its delegate weakly).
  std::shared_ptr<void> popoverDelegate_;
};

}  // namespace lumo
