/*
 * Drives the Facebook friend-search screen through the SNS provider calls, one step at a time.
 * Each step starts a provider manager with one of three static callbacks, issues a login, logout,
 * friend-list or wall-post request, and tears the manager down when it ends. The callbacks reach
 * the screen only through the weak gActiveScreen set in viewDidLoad, so events after the screen is
 * gone are dropped. On first load a stored session is logged out when the need-logout flag is set,
 * then the login is checked. A successful login requests the friend list, which harvest turns into
 * rows, then registration or a search.
 */
#include "wrapper/lumo/social/SearchFacebookTableController.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/foundation/settings.h"
#include "platform/foundation/text.h"
#include "wrapper/lumo/model/LumoUser.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/sns/FBmodule.h"
#include "wrapper/lumo/social/SocialTexts.h"
#include "wrapper/sns/SNSManager.h"

namespace lumo {

namespace {
constexpr int32_t kFacebook = SNS_PROVIDER_FACEBOOK;
constexpr int32_t kWallTextsEvent = 0x1004;

// The callbacks' process-wide state.
std::weak_ptr<SearchFacebookTableController> gActiveScreen;
bool gErrorPending = false;   // a failure or cancel: the next disappearing dialog takes the provider down
bool gLogoutByUser = false;   // the running logout came from the Logout button

}  // namespace

std::shared_ptr<SearchFacebookTableController> SearchFacebookTableController::create(
    std::shared_ptr<FriendScreenService> service, std::weak_ptr<ui::ViewController> root) {
  return std::make_shared<SearchFacebookTableController>(std::move(service), std::move(root));
}

SearchFacebookTableController::SearchFacebookTableController(std::shared_ptr<FriendScreenService> service,
                                                             std::weak_ptr<ui::ViewController> root)
    : SocialSearchTableController(std::move(service), std::move(root), "facebook", "friend_facebookIcon.png") {}

SearchFacebookTableController::~SearchFacebookTableController() {
  uninitUI_SearchFacebookTableController();
  // A step still running when the screen goes takes its provider with it.
  if (SNSmgr_) facebook_Uninitialize();
}

// Null once the screen is destroyed or before its first viewDidLoad; every callback checks this
// first.
std::shared_ptr<SearchFacebookTableController> SearchFacebookTableController::activeScreen() { return gActiveScreen.lock(); }

// ---------------------------------------------------------------- view life

void SearchFacebookTableController::initUI_SearchFacebookTableController() { initFinderUI(text("Facebook Friends")); }

void SearchFacebookTableController::uninitUI_SearchFacebookTableController() { uninitFinderUI(); }

void SearchFacebookTableController::viewDidLoad() {
  SocialSearchTableController::viewDidLoad();
  initUI_SearchFacebookTableController();
  // Set only after the base class and the finder UI are set up, so callbacks reaching the screen
  // find its table built.
  gActiveScreen = std::static_pointer_cast<SearchFacebookTableController>(shared_from_this());
  // isNotFirstLoad_ makes the logout-and-login sequence run once per screen object, not again when
  // the view reloads after viewDidUnload.
  if (!isNotFirstLoad_) {
    isNotFirstLoad_ = true;
    setWorking(true);
    checkNeedTobeLogoutFacebook();
  }
}

void SearchFacebookTableController::viewDidUnload() {
  SocialSearchTableController::viewDidUnload();
  uninitUI_SearchFacebookTableController();
}

// ---------------------------------------------------------------- provider

int32_t SearchFacebookTableController::facebook_Initialize(SnsEventCallback callback) {
  // A manager is made only when none is held. IsSNSInited_ turns true only on result 0, and any
  // non-zero result is handed back as it is.
  if (!SNSmgr_) SNSmgr_ = sns::SNSManager::create();
  const auto& settings = foundation::Settings::shared();
  const int32_t result =
      OV_snsInitializeWithManager(kFacebook, callback, settings.string("FacebookAppKey").c_str(),
                                  settings.string("FacebookAppSecret").c_str(), SNSmgr_.get());
  if (result == 0) IsSNSInited_ = true;
  return result;
}

void SearchFacebookTableController::facebook_Uninitialize() {
  // The member and IsSNSInited_ are cleared before the provider call, while the local keeps the
  // manager alive until OV_snsUninitializeWithManager returns. With no manager, only the fields
  // are cleared.
  auto manager = std::move(SNSmgr_);
  SNSmgr_.reset();
  IsSNSInited_ = false;
  if (manager) OV_snsUninitializeWithManager(kFacebook, manager.get());
}

bool SearchFacebookTableController::initializeFacebookModule(SnsEventCallback callback) {
  // An error of an earlier step must not take this step's dialog down when it disappears.
  gErrorPending = false;
  showProgress();
  // On failure the screen leaves its busy state and redraws, and every caller stops there. The
  // orientation is set only once a manager is up.
  if (facebook_Initialize(callback) != 0) {
    hideProgress();
    setWorking(false);
    reloadTable();
    return false;
  }
  SetFacebookOrientation(dialogOrientation());
  return true;
}

void SearchFacebookTableController::SetFacebookOrientation(int32_t orientation) {
  // A zero-filled record with only orientation set; SetFacebookWallMessage uses the same
  // _SnsProperty type for the wall texts.
  _SnsProperty record{};
  record.orientation = orientation;
  OV_snsSetPropertyWithManager(kFacebook, SNS_SET_ORIENTATION, record, SNSmgr_.get());
}

_SnsProperty SearchFacebookTableController::defaultWallRecord() {
  const auto& settings = foundation::Settings::shared();
  // This is SetFacebookWallMessage's fallback when the game supplies no record for
  // kWallTextsEvent. Every link field gets the LumoMakerSiteURL setting, and the image source gets
  // LumoLogoImageURL.
  const std::string site = settings.string("LumoMakerSiteURL");
  _SnsProperty record{};
  foundation::copyIntoField(record.fbName, "I`m hangin` out at Orvane Lumo.");
  foundation::copyIntoField(record.fbLink, site);
  foundation::copyIntoField(record.fbDescription, "Wanna be a Lumo friend and play exciting games?");
  foundation::copyIntoField(record.fbImageSrc, settings.string("LumoLogoImageURL"));
  foundation::copyIntoField(record.fbImageLink, site);
  foundation::copyIntoField(record.fbInfoText, "@Orvane Lumo");
  foundation::copyIntoField(record.fbInfoLink, site);
  foundation::copyIntoField(record.fbActionlinksText, "go to Orvane Lumo");
  foundation::copyIntoField(record.fbActionlinksUrl, site);
  return record;
}

void SearchFacebookTableController::SetFacebookWallMessage() {
  const _SnsProperty record = gameSnsRecord(kWallTextsEvent).value_or(defaultWallRecord());
  OV_snsSetPropertyWithManager(kFacebook, SNS_SET_TEXTS, record, SNSmgr_.get());
}

// The common end of a step after a finished or failed request: the manager is torn down, progress
// hidden, the busy state turned off and the table redrawn.
void SearchFacebookTableController::endStep() {
  facebook_Uninitialize();
  hideProgress();
  setWorking(false);
  reloadTable();
}

// ---------------------------------------------------------------- first load, login, logout

void SearchFacebookTableController::checkNeedTobeLogoutFacebook() {
  showProgress();
  // Without the need-logout flag, the first load goes straight to the login check.
  if (!flagIsYes(kNeedLogoutFlag)) {
    goFacebookLoginCheck();
    return;
  }
  // The flag is cleared once the stored session is known to be logged out, not before.
  if (facebook_Initialize(&SearchFacebookTableController::facebookLogoutCallback) != 0) {
    // A provider that cannot start skips the logout but leaves the flag set, so the logout is
    // tried again at the next first load.
    goFacebookLoginCheck();
    return;
  }
  fbLoggedin_ = OV_snsIsConnectedWithManager(kFacebook, SNSmgr_.get()) == 1;
  // A connected session is logged out at once. Since gLogoutByUser is false, logOutNow then
  // continues with a fresh login check.
  if (fbLoggedin_) {
    logOutNow();
    return;
  }
  setFlag(kNeedLogoutFlag, false);  // nothing stored to log out
  facebook_Uninitialize();
  // The next initialize comes 0.5 seconds later, not within this call.
  after(0.5, &SearchFacebookTableController::goFacebookLoginCheck);
}

void SearchFacebookTableController::goFacebookLoginCheck() {
  // Hides the progress shown by checkNeedTobeLogoutFacebook; initializeFacebookModule shows its
  // own.
  hideProgress();
  facebookLoginCheck();
}

void SearchFacebookTableController::facebookLoginCheck() {
  if (!initializeFacebookModule(&SearchFacebookTableController::facebookFriendListCallback)) return;
  fbLoggedin_ = OV_snsIsConnectedWithManager(kFacebook, SNSmgr_.get()) == 1;
  if (fbLoggedin_) return;  // the resumed session's event 0 reads the list
  // kNeedRegisterFlag is set only when an explicit login is started, so harvest registers the
  // account after a new login but only searches after a resumed session.
  setFlag(kNeedRegisterFlag, true);
  // A login request that fails to start ends the step; otherwise the friend-list callback carries
  // it on.
  if (OV_snsLoginWithManager(kFacebook, SNSmgr_.get()) != 0) endStep();
}

void SearchFacebookTableController::goFacebookLogin() {
  // Unlike facebookLoginCheck, this skips the connected check and always asks for a login.
  setWorking(true);
  if (!initializeFacebookModule(&SearchFacebookTableController::facebookFriendListCallback)) return;
  setFlag(kNeedRegisterFlag, true);
  if (OV_snsLoginWithManager(kFacebook, SNSmgr_.get()) != 0) endStep();
}

void SearchFacebookTableController::goFacebookLogout() {
  // Set before the initialize, so a logout reached from here returns in logOutNow instead of
  // starting a new login check.
  gLogoutByUser = true;
  const bool ready = initializeFacebookModule(&SearchFacebookTableController::facebookLogoutCallback);
  // Pending image loads and both lists are dropped whether or not the provider started.
  cancelLoadImageForAllCells();
  searchedUsers_->reset();
  allUsers_->reset();
  if (!ready) {
    // No provider to log out of: the lists are gone all the same and the Login button heads the
    // screen again; the stored session is logged out at the screen's next first load.
    setFlag(kNeedLogoutFlag, true);
    gLogoutByUser = false;
    fbLoggedin_ = false;
    reloadTable();
    return;
  }
  // The logout does not wait for a login event that an expired session never sends.
  if (OV_snsIsConnectedWithManager(kFacebook, SNSmgr_.get()) == 1) {
    fbLoggedin_ = true;
    logOutNow();
    return;
  }
  // An unconnected session has nothing to log out; the step just ends.
  gLogoutByUser = false;
  fbLoggedin_ = false;
  endStep();
}

void SearchFacebookTableController::logOutNow() {
  // The flag is cleared whatever the logout call returns.
  OV_snsLogoutWithManager(kFacebook, SNSmgr_.get());
  setFlag(kNeedLogoutFlag, false);
  facebook_Uninitialize();
  hideProgress();
  fbLoggedin_ = false;
  reloadTable();
  if (gLogoutByUser) {
    gLogoutByUser = false;
    return;
  }
  facebookLoginCheck();  // the logout of the first load: log in afresh
}

// ---------------------------------------------------------------- friend list

void SearchFacebookTableController::harvest() {
  hideProgress();
  // The player's own row is the one with the session's id, wherever the list puts it.
  int64_t ownId = 0;
  // ownId stays 0 when the manager, its FBmodule view controller or the session is missing. Then
  // no row is skipped and registration gets no id.
  if (auto module = std::dynamic_pointer_cast<sns::FBmodule>(SNSmgr_ ? SNSmgr_->FBmoduleViewController() : nullptr))
    if (module->_session()) ownId = module->_session()->uid();
  const int32_t count = OV_snsGetNumOfFriendsWithManager(kFacebook, SNSmgr_.get());
  // A negative count gives an empty vector, and the loop does not run.
  std::vector<SnsFriendInfo> records(size_t(std::max(0, count)));
  for (int32_t i = 0; i < count; ++i) OV_snsGetFriendWithManager(kFacebook, i, &records[size_t(i)], SNSmgr_.get());

  allUsers_->reset();
  std::optional<std::string> keyword;
  for (const SnsFriendInfo& info : records) {
    if (ownId != 0 && info.fuid == ownId) continue;
    const std::string key = std::to_string(info.fuid);
    // Ids are joined in provider order with "|", so ids 11 and 22 give "11|22". The own id is left
    // out, and an empty list leaves keyword_ without a value.
    keyword = keyword ? *keyword + "|" + key : key;
    // Each friend gets the id "0", which the registry treats as a non-member and never registers.
    // The Facebook id survives only as the row's keyword.
    auto user = LumoUser::userWithUniqueId(std::string("0"));
    user->setUsername(recordText(info.name, sizeof info.name));
    user->setPubAvatarUrl(recordText(info.imageSource, sizeof info.imageSource));
    allUsers_->add_user(key, user);
  }
  // Sorting moves keywords with users, so postToWall still finds a row's Facebook id at the same
  // index.
  allUsers_->sortByUsername();
  keyword_ = keyword;
  // The list is already copied, so the manager goes before the registration or search step.
  facebook_Uninitialize();
  if (flagIsYes(kNeedRegisterFlag)) {
    setFlag(kNeedRegisterFlag, false);
    goRegisterAccount(ownId != 0 ? std::optional<std::string>(std::to_string(ownId)) : std::nullopt);
  } else {
    goSearch(keyword_);
  }
}

// ---------------------------------------------------------------- invitation

void SearchFacebookTableController::goInvite_tableCell(int index, LumoFriendMultiPurposeCell& cell) {
  rememberRow(index, cell);
  setWorking(true);
  if (!initializeFacebookModule(&SearchFacebookTableController::facebookFeedInviteCallback)) return;
  // The resumed session's event 0 starts the post; without a session that event never comes, so
  // the step ends here.
  fbLoggedin_ = OV_snsIsConnectedWithManager(kFacebook, SNSmgr_.get()) == 1;
  if (!fbLoggedin_) endStep();
}

void SearchFacebookTableController::postToWall() {
  SetFacebookWallMessage();
  const auto keys = allUsers_->keywords();
  // A row index outside the keyword list ends the step without posting.
  if (selectedCellIdx() < 0 || size_t(selectedCellIdx()) >= keys.size()) {
    endStep();
    return;
  }
  // The keyword is the Facebook id in decimal, as harvest wrote it; strtoll turns it back into the
  // number.
  const int64_t friendId = std::strtoll(keys[size_t(selectedCellIdx())].c_str(), nullptr, 10);
  // A post that fails to start ends the step here. Otherwise the feed event or the fallback ends
  // it.
  if (OV_snsPublishFeedToFriendWithManager(kFacebook, friendId, SNSmgr_.get()) != 0) endStep();
}

// ---------------------------------------------------------------- callbacks

void SearchFacebookTableController::facebookFriendListCallback(int32_t event, int32_t error, const char* message) {
  auto screen = activeScreen();
  if (!screen) return;
  switch (event) {
    // The login event asks for every friend; a request that fails to start ends the step.
    case POST_SNS_FACEBOOK_SUCCESS_LOGIN:
      screen->fbLoggedin_ = true;
      if (OV_snsRequestFriendListWithManager(kFacebook, SNS_FRIENDS_ALL, screen->SNSmgr_.get()) != 0) screen->endStep();
      return;
    case POST_SNS_FACEBOOK_SUCCESS_FRIENDS: screen->harvest(); return;
    default: facebookEventFallback(event, error, message);
  }
}

void SearchFacebookTableController::facebookLogoutCallback(int32_t event, int32_t error, const char* message) {
  auto screen = activeScreen();
  if (!screen) return;
  if (event == POST_SNS_FACEBOOK_SUCCESS_LOGIN) {
    // Acts only while a manager is started and the screen believes the session is connected, so a
    // login event after teardown does nothing.
    if (screen->IsSNSInited_ && screen->fbLoggedin_) screen->logOutNow();
    return;
  }
  facebookEventFallback(event, error, message);
}

void SearchFacebookTableController::facebookFeedInviteCallback(int32_t event, int32_t error, const char* message) {
  auto screen = activeScreen();
  if (!screen) return;
  switch (event) {
    case POST_SNS_FACEBOOK_SUCCESS_LOGIN:
      // The same guard as the logout callback: the post starts only with a started manager and a
      // connected session.
      if (screen->IsSNSInited_ && screen->fbLoggedin_) screen->postToWall();
      return;
    case POST_SNS_FACEBOOK_SUCCESS_FEED:
      // The friend's row keeps its INVITE button.
      screen->endStep();
      return;
    default: facebookEventFallback(event, error, message);
  }
}

void SearchFacebookTableController::facebookEventFallback(int32_t event, int32_t, const char*) {
  auto screen = activeScreen();
  if (!screen) return;
  switch (event) {
    // These events release the screen's busy state at once. Whether the manager goes now or later
    // depends on whether a provider dialog is showing.
    case POST_SNS_FACEBOOK_FAIL:
    case -3:
    case POST_SNS_FACEBOOK_CANCEL:
      screen->hideProgress();
      screen->setWorking(false);
      screen->reloadTable();
      // With a dialog up, the provider goes when the dialog has gone; a failure without one ends
      // the step now.
      if (screen->SNSmgr_ && screen->SNSmgr_->isSNSPopup()) gErrorPending = true;
      else screen->facebook_Uninitialize();
      return;
    case POST_SNS_FACEBOOK_DIALOG_DISAPPEAR:
      // Only a pending error tears down on disappearance; a dialog that closes after success
      // leaves the manager to its step.
      if (gErrorPending) {
        gErrorPending = false;
        screen->facebook_Uninitialize();
      }
      return;
    // Every other event is ignored here.
    default: return;
  }
}

}  // namespace lumo
