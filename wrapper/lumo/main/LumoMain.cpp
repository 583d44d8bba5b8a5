/*
 * Runs the main module: it builds the main window from a process-wide maker, sends typed requests
 * to the service, turns friend replies into relationship changes, and hands each finished exchange
 * to the host's callbacks. Each request method checks its inputs (most also check for a logged-in
 * user), builds a request, fills in the user's identity and calls send. send completes the
 * request, wraps it in a connection and registers it, with either the module or a release-only
 * delegate listening. When a heard exchange ends, beforeExecuteCallback_isFailed passes the reply
 * to the request's own handler and clears busy screens on error. executeCallback_isFailed_error
 * then builds a result record for the module's callback. setWindowMaker must be called before
 * initializeView can build a window.
 */
#include "wrapper/lumo/main/LumoMain.h"

#include <cstdlib>
#include <cstring>

#include "platform/device/profile.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/runloop.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/view_controller.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/LumoWidgets.h"
#include "wrapper/lumo/main/LumoMainRecords.h"
#include "wrapper/lumo/main/LumoMainRequest.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/main/LumoTabScreens.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/utilities/country_information.h"
#include "wrapper/utilities/plain_helpers.h"

namespace lumo {
namespace {

// A function-local static, so one maker exists before first use and is shared by every LumoMain in
// the process; setWindowMaker replaces it and initializeView calls it.
LumoMain::WindowMaker& windowMaker() {
  static LumoMain::WindowMaker maker;
  return maker;
}

// Treats an absent optional and an empty string alike as missing; every required-text check in the
// request methods goes through this.
bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

// A missing bundle key gives an empty string rather than no value.
std::string bundleIdentifier() { return utilities::bundleInfoString("CFBundleIdentifier").value_or(""); }

// Uses the module's own manager when one was given, else the shared one; the result can still be
// null, so every caller checks it.
LumoManager* managerOf(const LumoMain& m) { return m.manager() ? m.manager() : LumoManager::shared().get(); }

// With no manager at all the code is sent as "0".
std::string gameCodeText(const LumoMain& m) {
  LumoManager* manager = managerOf(m);
  return std::to_string(manager ? manager->gameCode() : 0);
}

// The identity of the logged-in user as the account-area requests carry it...
template <class R>
void fillAccountIdentity(R& request, const LumoMain& m) {
  // The account area names these fields game code and seq user/device id, while fillMainIdentity
  // below names them gameindex, uid and did. With no current user, only the game code is filled
  // in.
  request.setGameCode(gameCodeText(m));
  if (auto me = LumoUserMe::me()) {
    request.setSeqUserId(me->uniqueId());
    request.setSeqDeviceId(me->deviceId());
    request.setSessionKey(me->sessionKey());
  }
}

// ... and as the friend, game and update areas do.
template <class R>
void fillMainIdentity(R& request, const LumoMain& m) {
  request.setGameindex(gameCodeText(m));
  if (auto me = LumoUserMe::me()) {
    request.setUid(me->uniqueId());
    request.setDid(me->deviceId());
    request.setSessionKey(me->sessionKey());
  }
}

// Parses the id as decimal, e.g. "12345" gives 12345. An absent id gives 0, and so does text with
// no leading digits, because of strtoll.
int64_t idValue(const std::optional<std::string>& text) { return text ? std::strtoll(text->c_str(), nullptr, 10) : 0; }

// The user a request reply is about: the reply's friend, else the registered user of its opponent.
template <class R>
std::shared_ptr<LumoUser> userOfReply(const R& reply) {
  // Prefers the friend object carried by the reply. Otherwise it looks up opponentuid in the
  // shared user registry, and gives null when there is no registry or no match.
  if (reply.friendUser()) return reply.friendUser();
  auto users = LumoUsers::sharedUsers();
  return users ? users->findFromUniqueId(reply.opponentuid()) : nullptr;
}

// A null reply counts as a failure, so the result handlers need no separate null check.
bool succeeded(const std::shared_ptr<LumoMainResponse>& reply) { return reply && reply->isSucceeded(); }

}  // namespace

// ---------------------------------------------------------------- connection

std::shared_ptr<LumoMainConnection> LumoMainConnection::connectionWithRequest_param(
    std::shared_ptr<LumoRequest> request, void* param) {
  // The param is kept on the connection and comes back to the host through connection.param() in
  // executeCallback_isFailed_error.
  std::shared_ptr<LumoMainConnection> c(new LumoMainConnection(param));
  c->setRequest(std::move(request));
  return c;
}

// ---------------------------------------------------------------- module

void LumoMain::setWindowMaker(WindowMaker maker) { windowMaker() = std::move(maker); }

// Every module starts with its own fresh LumoInfo.
LumoMain::LumoMain(int32_t startOption) : startOption_(startOption) { setInfo(std::make_shared<LumoInfo>()); }

std::shared_ptr<LumoMain> LumoMain::create(LumoManager* manager, int32_t startOption) {
  // The manager may be null here; managerOf then falls back to the shared manager.
  std::shared_ptr<LumoMain> m(new LumoMain(startOption));
  m->setManager(manager);
  return m;
}

LumoMain::~LumoMain() {
  // Removes the keyboard observer and detaches the window's view before the module goes, so the
  // observer's captured this is never called on a dead module.
  uninitializeView();
  if (searchedUsers_) searchedUsers_->reset();
}

bool LumoMain::initializeView() {
  // Calling this again once a window exists returns at once, so the maker runs and the flag/date
  // preloading is posted only while no window is held.
  if (window_) return true;
  // Without a maker set through setWindowMaker, nothing is built and false is returned.
  if (!windowMaker()) return false;
  window_ = windowMaker()(*this);
  // Loaded off the main thread once the window is up (not beside the frame that builds it, whose
  // own memory it would contend for): the players' flags, shown on most pages, and the dates of
  // the sign-up's birthday.
  foundation::RunLoop::main().post([] {
    // Posted as soon as the maker has run, even when it returned no window.
    utilities::CountryInformation::prepareFlags();
    foundation::prepareDateFormatting();
  });
  // A new window starts hidden; only show() clears the flag.
  hidden_ = true;
  if (!window_) return false;
  // Only tablets listen for the keyboard hiding. The module is passed as owner, so
  // removeObserversFor(this) in uninitializeView drops this observer.
  if (device::DeviceProfile::current().isPad()) {
    foundation::NotificationCenter::defaultCenter().addObserver(
        ui::UIKeyboardDidHideNotification, [this](const foundation::Notification&) { notificationCallback(); }, this);
  }
  return true;
}

void LumoMain::uninitializeView() {
  // Observers are removed before the window check, so a module that holds no window still stops
  // listening.
  foundation::NotificationCenter::defaultCenter().removeObserversFor(this);
  if (!window_) return;
  // The view leaves its superview before the window is released.
  if (auto view = window_->windowView()) view->removeFromSuperview();
  window_.reset();
}

void LumoMain::setLumoMainView(std::shared_ptr<LumoMainWindow> window) {
  // Setting the window already held does nothing. Otherwise the old window's view is detached
  // first; the keyboard observer is not added here.
  if (window == window_) return;
  if (window_)
    if (auto view = window_->windowView()) view->removeFromSuperview();
  window_ = std::move(window);
}

void LumoMain::notificationCallback() {
  // The resize only matters on a tablet whose window view is showing.
  if (!device::DeviceProfile::current().isPad() || !window_) return;
  auto view = window_->windowView();
  if (!view || view->isHidden()) return;
  // A weak pointer, so a module destroyed during the delay skips the resize instead of being kept
  // alive by the pending block.
  std::weak_ptr<LumoCallbackImpl> weak = weak_from_this();
  // Waits kRefineDelaySeconds so the keyboard's hide finishes before the popover is resized back.
  foundation::RunLoop::main().performAfter(kRefineDelaySeconds, [weak] {
    if (auto self = std::static_pointer_cast<LumoMain>(weak.lock())) self->refinePopOverControllerSize();
  });
}

void LumoMain::refinePopOverControllerSize() {
  // Restores the popover content to 320 x 480, animated; nothing happens when no manager can be
  // found.
  if (LumoManager* manager = managerOf(*this))
    manager->lumoPopoverController()->setPopoverContentSize_animated(ui::Size(320, 480), true);
}

void LumoMain::showGamerInfo() {
  if (!window_) return;
  // Popping the home tab to its root first makes the front page the top screen; the cast skips
  // showGamerInfo when the top screen is of any other type.
  window_->popHomeTabToRoot();
  if (auto front = std::dynamic_pointer_cast<HomeFrontPageScreen>(window_->homeTopScreen())) front->showGamerInfo(false);
}

void LumoMain::changeTab(int32_t tab) {
  // Builds the window on demand; if that fails, the tab is left unchanged.
  if (!window_ && !initializeView()) return;
  window_->changeTab(tab);
}

void LumoMain::show() {
  // show and close do nothing without a window and leave hidden_ as it was.
  if (!window_) return;
  window_->show();
  hidden_ = false;
}

void LumoMain::close() {
  if (!window_) return;
  window_->close();
  hidden_ = true;
}

std::shared_ptr<ui::ViewController> LumoMain::homeTopViewController() const {
  return window_ ? std::dynamic_pointer_cast<ui::ViewController>(window_->homeTopScreen()) : nullptr;
}

void LumoMain::initDefaultInfo() {
  // The app id is set from the bundle identifier on login and cleared on logout; the window is
  // told of each.
  appId_ = bundleIdentifier();
  if (window_) window_->onLogin();
}

void LumoMain::resetDefaultInfo() {
  appId_.reset();
  if (window_) window_->onLogout();
}

void LumoMain::callLogin() {
  LumoManager* m = managerOf(*this);
  // The unified-id module must initialise; its account then gets the game code before it is shown.
  if (!m || !m->initializeUnifiedId()) return;
  if (LumoCallbackImpl* account = m->unifiedId()) account->setGameCode(gameCodeText(*this));
  m->showUnifiedId_type(true, 0);
}

void LumoMain::callLogout() {
  // Logout notifications are posted only for a logged-in user when a manager exists. This method
  // posts LogOut_Finish itself only when there is no account module or logout returns nonzero.
  auto me = LumoUserMe::me();
  LumoManager* m = managerOf(*this);
  if (me && me->isLogin() && m) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post("LogOut_Begin");
    auto* account = dynamic_cast<LumoAccountModule*>(m->unifiedId());
    if (!account || account->logout(nullptr) != 0) center.post("LogOut_Finish");
  }
  // Login is called in every case, so the login screen comes up even when no one was logged in.
  callLogin();
}

int32_t LumoMain::setUserInteractionType_interaction_size(uint32_t slot, const void* bytes, uint32_t size) {
  // Only slots 0 and 1 exist; any other slot gives -3 and changes nothing.
  if (slot > 1) return -3;
  // Null bytes clear the slot. Non-null bytes with size 0 store an empty vector, which
  // getUserInteraction still returns as a non-null pointer.
  if (!bytes) {
    userInteractions_[slot].reset();
    return 0;
  }
  const auto* first = static_cast<const uint8_t*>(bytes);
  // The bytes are copied, so the caller's buffer need not outlive this call.
  userInteractions_[slot] = std::vector<uint8_t>(first, first + size);
  return 0;
}

// Returns a pointer into the module's own storage, valid until that slot is set again.
const std::vector<uint8_t>* LumoMain::getUserInteraction(uint32_t slot) const {
  if (slot > 1 || !userInteractions_[slot]) return nullptr;
  return &*userInteractions_[slot];
}

// ---------------------------------------------------------------- sending

bool LumoMain::loggedInGuard() const {
  // Passes only with a manager whose game code is nonzero and a current user whose unique id,
  // device id and session key are all non-empty. Featured info, avatar list, RSS, news, update and
  // status change skip this check.
  LumoManager* m = managerOf(*this);
  if (!m || m->gameCode() == 0) return false;
  auto me = LumoUserMe::me();
  return me && present(me->uniqueId()) && present(me->deviceId()) && present(me->sessionKey());
}

int32_t LumoMain::send(const std::shared_ptr<LumoRequest>& request, Handler target, uint32_t seconds, void* param,
                       bool heard) {
  const auto type = request->type();
  // The request type picks the command and version; an unknown type gives -1 before anything is
  // registered or sent.
  const auto cv = LumoMainRequest::commandAndVersionFor(type);
  if (!cv) return -1;
  request->setHost(server());
  request->setPath(std::string(kServicePath));
  request->setCommand(cv->first);
  request->setVersion(cv->second);
  LumoManager* m = managerOf(*this);
  // The language is set only when the manager has country information; otherwise the request
  // carries none.
  if (m && m->countryInformation()) request->setLanguage(m->countryInformation()->getLanguageCode(1));
  auto connection = LumoMainConnection::connectionWithRequest_param(request, param);
  auto registry = LumoConnections::connectionManager();
  std::shared_ptr<LumoConnectionDelegate> self;
  // A heard request gets the module as delegate, so both callback methods below run, and its
  // target is stored on the connection, where beforeExecuteCallback_isFailed reads it back.
  if (heard) {
    self = std::static_pointer_cast<LumoMain>(shared_from_this());
    connection->addDelegate(self);
    connection->setTarget(std::move(target));
  }
  // A connection is registered whoever hears it, so it stays alive until it ends; one that no
  // delegate hears leaves the registry on its own when it ends (see below).
  if (registry) registry->add(connection);
  if (!heard) {
    // Nobody waits for this reply, but its connection must not outlive the exchange in the
    // registry: a completion that only lets it go.
    class Release : public LumoConnectionDelegate {
     public:
      // keep holds the connection alive while it is removed from the registry inside its own
      // callback. The registry entry is dropped only when removing this delegate reports 0.
      void responseComplete_error(LumoConnection& c, const std::optional<LumoError>&) override {
        auto keep = c.shared_from_this();
        if (c.removeDelegate(this) == 0)
          if (auto r = LumoConnections::connectionManager()) r->remove(&c);
      }
    };
    connection->addDelegate(std::make_shared<Release>());
  }
  // A started send gives 0. A failed one undoes the registration: a heard connection is
  // unregistered only when removing the module leaves a count of 0, and an unheard one is
  // unregistered at once.
  if (connection->sendRequest(seconds)) return 0;
  if (heard) {
    if (connection->removeDelegate(self.get()) == 0 && registry) registry->remove(connection.get());
  } else if (registry) {
    registry->remove(connection.get());
  }
  return -1;
}

int32_t LumoMain::requestAccountInfo(Handler target, void* param) {
  // Not logged in gives -3 before any request is built.
  if (!loggedInGuard()) return -3;
  auto r = std::make_shared<LumoMainRequestAccountInfo>();
  fillAccountIdentity(*r, *this);
  r->setAppId(bundleIdentifier());
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::modifyPublicAvatar(Handler target, const std::optional<std::string>& url, void* param) {
  // The url must be present and non-empty.
  if (!loggedInGuard() || !present(url)) return -3;
  auto r = std::make_shared<LumoMainRequestModifyPublicAvatar>();
  fillAccountIdentity(*r, *this);
  r->setUrl(url);
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::modifyPrivateAvatar(Handler target, bool binaryData, bool privateAvatar,
                                      const std::shared_ptr<ui::Image>& image, const std::optional<std::string>& url,
                                      void* param) {
  if (!loggedInGuard()) return -3;
  // binaryData chooses what is required: the image when true, the url when false. With binaryData
  // true and a null image, -3 is returned even if a url is given. Both are still set on the
  // request, and the timeout is 60 seconds rather than 30.
  if (binaryData ? !image : !present(url)) return -3;
  auto r = std::make_shared<LumoMainRequestModifyPrivateAvatar>();
  fillAccountIdentity(*r, *this);
  r->setBinaryData(binaryData);
  r->setPrivateAvatar(privateAvatar);
  r->setImage(image);
  r->setUrl(url);
  return send(r, std::move(target), 60, param);
}

int32_t LumoMain::modifyAccountInfo(Handler target, const std::optional<std::string>& modifytype,
                                    const std::array<std::optional<std::string>, 5>& values, void* param) {
  // The first value must be present. It may be empty only when modifytype is exactly "8"; for
  // example, type "3" with "" gives -3. Values 2 to 5 may be absent.
  if (!loggedInGuard() || !present(modifytype) || !values[0]) return -3;
  if (values[0]->empty() && *modifytype != "8") return -3;
  auto r = std::make_shared<LumoMainRequestAccountInfoModify>();
  fillAccountIdentity(*r, *this);
  r->setModifyType(modifytype);
  r->setModifyValue1(values[0]);
  r->setModifyValue2(values[1]);
  r->setModifyValue3(values[2]);
  r->setModifyValue4(values[3]);
  r->setModifyValue5(values[4]);
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestFeaturedInfo(Handler target, const std::optional<std::string>& date, void* param) {
  // Featured info needs no login and carries no user identity, only the date and app id.
  if (!present(date)) return -3;
  auto r = std::make_shared<LumoMainRequestFeaturedInfo>();
  r->setLastupdatedate(date);
  r->setAppId(bundleIdentifier());
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestFeaturedInfoGameList(Handler target, const std::optional<std::string>& gameitem,
                                              void* param) {
  if (!present(gameitem)) return -3;
  auto r = std::make_shared<LumoMainRequestFeaturedInfoGameList>();
  r->setGameItem(gameitem);
  r->setAppId(bundleIdentifier());
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestPublicAvatarList(Handler target, void* param) {
  // The avatar list, RSS and news requests have no checks and carry only the app id.
  auto r = std::make_shared<LumoMainRequestPublicAvatarList>();
  r->setAppId(bundleIdentifier());
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestPortalRSS(Handler target, void* param) {
  auto r = std::make_shared<LumoMainRequestPortalRSS>();
  r->setAppId(bundleIdentifier());
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestLumoNews(Handler target, void* param) {
  auto r = std::make_shared<LumoMainRequestLumoNews>();
  r->setAppId(bundleIdentifier());
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestUpdate(Handler target, void* param) {
  auto r = std::make_shared<LumoMainRequestUpdate>();
  // No login check: the identity is filled in only when a current user exists, and the last update
  // date only when a manager exists.
  fillMainIdentity(*r, *this);
  if (LumoManager* m = managerOf(*this)) r->setLastupdatedate(m->getLastUpdateDate());
  r->setAppId(bundleIdentifier());
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestStatusChange(Handler target, const std::optional<std::string>& status, void* param) {
  auto r = std::make_shared<LumoMainRequestStatusChange>();
  fillMainIdentity(*r, *this);
  r->setStatus(status);
  // Only the exact text "on" is heard, with the target and 30 seconds. Any other status, or none,
  // drops the target and uses a 2-second timeout with the release-only delegate, so no callback
  // reaches the host.
  const bool on = status == std::optional<std::string>("on");
  return send(r, on ? std::move(target) : Handler(), on ? 30 : 2, param, on);
}

int32_t LumoMain::requestFriendRequest(Handler target, const std::optional<std::string>& opponentuid,
                                       const std::optional<std::string>& requestfrom, void* param) {
  if (!loggedInGuard() || !present(opponentuid) || !present(requestfrom)) return -3;
  auto r = std::make_shared<LumoMainRequestFriendRequest>();
  fillMainIdentity(*r, *this);
  r->setOpponentuid(opponentuid);
  r->setRequestfrom(requestfrom);
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestFriendRequestAction(Handler target, const std::optional<std::string>& opponentuid,
                                             int32_t action, void* param) {
  // Maps action 1 to 4 onto these words, e.g. 2 gives "deny"; actionCodeOf below maps them back.
  static const char* const kActions[] = {"accept", "deny", "cancel", "remove"};
  if (!loggedInGuard() || !present(opponentuid) || action < 1 || action > 4) return -3;
  auto r = std::make_shared<LumoMainRequestFriendRequestAction>();
  fillMainIdentity(*r, *this);
  r->setOpponentuid(opponentuid);
  r->setAction(std::string(kActions[action - 1]));
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestFriendRequestInvite(Handler target, const std::optional<std::string>& email, void* param) {
  if (!loggedInGuard() || !present(email)) return -3;
  auto r = std::make_shared<LumoMainRequestFriendRequestInvite>();
  fillMainIdentity(*r, *this);
  r->setEmail(email);
  r->setAppId(bundleIdentifier());
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestFriendRequestList(Handler target, void* param) {
  if (!loggedInGuard()) return -3;
  auto r = std::make_shared<LumoMainRequestFriendRequestList>();
  fillMainIdentity(*r, *this);
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestFriendSearch(Handler target, const std::optional<std::string>& requestfrom,
                                      const std::optional<std::string>& keyword, void* param) {
  if (!loggedInGuard() || !present(requestfrom) || !present(keyword)) return -3;
  auto r = std::make_shared<LumoMainRequestFriendSearch>();
  fillMainIdentity(*r, *this);
  r->setRequestfrom(requestfrom);
  r->setKeyword(keyword);
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestFriendRegisterAccount(Handler target, const std::optional<std::string>& requestfrom,
                                               const std::optional<std::string>& account, void* param) {
  if (!loggedInGuard() || !present(requestfrom) || !present(account)) return -3;
  auto r = std::make_shared<LumoMainRequestFriendRegisterAccount>();
  fillMainIdentity(*r, *this);
  r->setRequestfrom(requestfrom);
  r->setAccount(account);
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestUserProfile(Handler target, const std::optional<std::string>& opponentuid,
                                     int32_t gamescount, int32_t friendscount, void* param) {
  if (!loggedInGuard() || !present(opponentuid)) return -3;
  auto r = std::make_shared<LumoMainRequestUserProfile>();
  fillMainIdentity(*r, *this);
  r->setOpponentuid(opponentuid);
  // The counts are passed on unchecked.
  r->setGamescount(gamescount);
  r->setFriendscount(friendscount);
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestFriendList(Handler target, const std::optional<std::string>& opponentuid, int32_t count,
                                    int32_t offset, const std::optional<std::string>& friendtype, void* param) {
  // Unlike the other list requests, this one also needs a non-empty friend type.
  if (!loggedInGuard() || !present(opponentuid) || !present(friendtype)) return -3;
  auto r = std::make_shared<LumoMainRequestFriendList>();
  fillMainIdentity(*r, *this);
  r->setOpponentuid(opponentuid);
  r->setCount(count);
  r->setOffset(offset);
  r->setFriendType(friendtype);
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestUserGameList(Handler target, const std::optional<std::string>& opponentuid, int32_t count,
                                      int32_t offset, void* param) {
  if (!loggedInGuard() || !present(opponentuid)) return -3;
  auto r = std::make_shared<LumoMainRequestUserGameList>();
  fillMainIdentity(*r, *this);
  r->setOpponentuid(opponentuid);
  r->setCount(count);
  r->setOffset(offset);
  r->setAppId(bundleIdentifier());
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestGameFriendList(Handler target, const std::optional<std::string>& gameitem, int32_t count,
                                        int32_t offset, void* param) {
  if (!loggedInGuard() || !present(gameitem)) return -3;
  auto r = std::make_shared<LumoMainRequestGameFriendList>();
  fillMainIdentity(*r, *this);
  r->setGameitem(gameitem);
  r->setCount(count);
  r->setOffset(offset);
  return send(r, std::move(target), 30, param);
}

namespace {
template <class R>
void fillStoreIdentity(R& request) {
  // The data-store requests carry the app id and user identity but no game code.
  request.setAppId(bundleIdentifier());
  if (auto me = LumoUserMe::me()) {
    request.setUid(me->uniqueId());
    request.setDid(me->deviceId());
    request.setSessionKey(me->sessionKey());
  }
}
}  // namespace

int32_t LumoMain::requestUploadData(Handler target, const std::optional<std::string>& dataId,
                                    const std::optional<std::string>& data, void* param) {
  // The data must be present but may be empty; only the id must be non-empty.
  if (!loggedInGuard() || !present(dataId) || !data) return -3;
  auto r = std::make_shared<LumoMainRequestUploadData>();
  fillStoreIdentity(*r);
  r->setDataId(dataId);
  r->setData(data);
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestDownloadData(Handler target, const std::optional<std::string>& dataId, void* param) {
  if (!loggedInGuard() || !present(dataId)) return -3;
  auto r = std::make_shared<LumoMainRequestDownloadData>();
  fillStoreIdentity(*r);
  r->setDataId(dataId);
  return send(r, std::move(target), 30, param);
}

int32_t LumoMain::requestGameList(Handler target, const std::optional<std::string>& gameitems, void* param) {
  if (!loggedInGuard() || !present(gameitems)) return -3;
  auto r = std::make_shared<LumoMainRequestGameList>();
  fillMainIdentity(*r, *this);
  r->setGameitems(gameitems);
  r->setAppId(bundleIdentifier());
  return send(r, std::move(target), 30, param);
}

// ---------------------------------------------------------------- replies for the friend screens

int32_t LumoMain::relationshipAfterRequest(int32_t code) { return code == 300 ? kRelationshipFriends : kRelationshipRequest; }

// The reverse of the action list: "accept" gives 1 and "remove" gives 4; absent or unknown text
// gives 0.
int32_t LumoMain::actionCodeOf(const std::optional<std::string>& action) {
  static const char* const kActions[] = {"accept", "deny", "cancel", "remove"};
  for (int32_t i = 0; i < 4; ++i)
    if (action == std::optional<std::string>(kActions[i])) return i + 1;
  return 0;
}

int32_t LumoMain::relationshipAfterAction(int32_t action, int32_t code) {
  // Rows: accept, deny, cancel, remove; columns: codes 100, 300, 310, 320, any other.
  static const int32_t kTable[4][5] = {{5, 0, 1, 0, 0}, {1, 0, 0, 0, 0}, {1, 5, 0, 4, 0}, {1, 0, 0, 0, 0}};
  // An action outside 1 to 4 gives kRelationshipNone.
  if (action < 1 || action > 4) return kRelationshipNone;
  // Any code other than the four falls into the last column, which is 0 in every row. For example,
  // cancel (3) with code 320 reads column 3 and gives 4.
  const int column = code == 100 ? 0 : code == 300 ? 1 : code == 310 ? 2 : code == 320 ? 3 : 4;
  return kTable[action - 1][column];
}

bool LumoMain::friendRequestResult_user(const std::shared_ptr<LumoMainResponse>& reply,
                                        const std::shared_ptr<LumoUser>& user) {
  // Only codes 100 and 310 return true. Code 300 still updates the user, and other codes leave the
  // user unchanged.
  if (!succeeded(reply) || !user) return false;
  switch (reply->code()) {
    case 100:
    case 310: user->setRelationship(kRelationshipRequest); return true;
    case 300: user->setRelationship(kRelationshipFriends); return false;
    default: return false;
  }
}

bool LumoMain::friendRequestActionAcceptResult_user(const std::shared_ptr<LumoMainResponse>& reply,
                                                    const std::shared_ptr<LumoUser>& user) {
  if (!succeeded(reply) || !user) return false;
  // Code 100 makes the user a friend and returns true; 310 clears the relationship and returns
  // false; any other code changes nothing.
  if (reply->code() == 100) {
    user->setRelationship(kRelationshipFriends);
    return true;
  }
  if (reply->code() == 310) user->setRelationship(kRelationshipNone);
  return false;
}

bool LumoMain::friendRequestActionDenyResult_user(const std::shared_ptr<LumoMainResponse>& reply,
                                                  const std::shared_ptr<LumoUser>& user) {
  if (!succeeded(reply) || !user) return false;
  // Deny ignores the reply code: any succeeded reply clears the relationship.
  user->setRelationship(kRelationshipNone);
  return true;
}

bool LumoMain::friendRequestActionCancelResult_user(const std::shared_ptr<LumoMainResponse>& reply,
                                                    const std::shared_ptr<LumoUser>& user) {
  if (!succeeded(reply) || !user) return false;
  // Only code 100 returns true. 300 and 320 still set the user's relationship but return false.
  switch (reply->code()) {
    case 100: user->setRelationship(kRelationshipNone); return true;
    case 300: user->setRelationship(kRelationshipFriends); return false;
    case 320: user->setRelationship(kRelationshipRequested); return false;
    default: return false;
  }
}

bool LumoMain::friendRequestActionRemoveResult_user(const std::shared_ptr<LumoMainResponse>& reply,
                                                    const std::shared_ptr<LumoUser>& user) {
  if (!succeeded(reply) || !user) return false;
  user->setRelationship(kRelationshipNone);
  // Remove also takes the user out of the current user's friend list.
  if (auto me = LumoUserMe::me()) me->removeFriend(user.get());
  return true;
}

bool LumoMain::friendRequestwithResponse(const std::shared_ptr<LumoMainResponseFriendRequest>& reply) {
  if (!reply) return false;
  // When no user can be found for the reply, false is returned and nothing changes.
  auto user = userOfReply(*reply);
  return user && friendRequestResult_user(reply, user);
}

bool LumoMain::friendRequestActionwithResponse(const std::shared_ptr<LumoMainResponseFriendRequestAction>& reply) {
  if (!reply) return false;
  auto user = userOfReply(*reply);
  if (!user) return false;
  // Chooses the handler by the action text echoed in the reply; unknown text gives false.
  switch (actionCodeOf(reply->action())) {
    case 1: return friendRequestActionAcceptResult_user(reply, user);
    case 2: return friendRequestActionDenyResult_user(reply, user);
    case 3: return friendRequestActionCancelResult_user(reply, user);
    case 4: return friendRequestActionRemoveResult_user(reply, user);
    default: return false;
  }
}

bool LumoMain::friendRequestListwithResponse(const std::shared_ptr<LumoMainResponseFriendRequestList>& reply) {
  if (!reply || !reply->isSucceeded()) return false;
  auto me = LumoUserMe::me();
  if (!me) return false;
  const auto& requests = reply->requests();
  // Both lists are replaced together; a reply without a requests block clears both to no value.
  me->setFriendRequest(requests ? std::optional<LumoUserMe::UserList>(requests->request()) : std::nullopt);
  me->setFriendRequested(requests ? std::optional<LumoUserMe::UserList>(requests->requested()) : std::nullopt);
  return true;
}

bool LumoMain::userProfilewithResponse(const std::shared_ptr<LumoMainResponseUserProfile>& reply) {
  return reply && reply->isSucceeded();
}

bool LumoMain::searchUserwithResponse(const std::shared_ptr<LumoMainResponseFriendSearch>& reply) {
  if (!reply || !reply->isSucceeded()) return false;
  // The result set is created on first use and reset each time, so it holds only the latest
  // search, sorted by username.
  if (!searchedUsers_) searchedUsers_ = LumoSearchUsers::create();
  searchedUsers_->reset();
  if (const auto& found = reply->registeredUsers())
    for (const auto& [keyword, user] : *found) searchedUsers_->add_user(keyword, user);
  searchedUsers_->sortByUsername();
  return true;
}

// ---------------------------------------------------------------- the end of an exchange

void LumoMain::beforeExecuteCallback_isFailed(LumoConnection& connection, bool) {
  auto* mainConnection = dynamic_cast<LumoMainConnection*>(&connection);
  // Only a LumoMainConnection carries a target; any other connection gets an empty one.
  const LumoReplyHandler target = mainConnection ? mainConnection->target() : LumoReplyHandler();
  const auto& response = connection.response();
  // A non-error reply, including a null one, goes to the target as it is; an error reply reaches
  // the target as null.
  if (!dynamic_cast<const LumoResponseError*>(response.get())) {
    if (target) target(response);
    return;
  }
  if (target) target(nullptr);
  // An error reply ends the busy state of the screen that was waiting, with the reply's message.
  if (!window_) return;
  // An absent message becomes empty text. The home and friend top screens are each checked on
  // their own, and only screens of these base types are reset.
  const std::string message = response->message().value_or("");
  if (auto change = std::dynamic_pointer_cast<ChangeBaseScreen>(window_->homeTopScreen())) {
    change->setIsWorking(false);
    change->hideProgress();
    change->setErrorText(message);
    change->resetTextFields();
  }
  if (auto friends = std::dynamic_pointer_cast<FriendBaseScreen>(window_->friendTopScreen())) {
    friends->setIsWorking(false);
    friends->hideProgress();
    friends->setErrorText(message);
  }
}

namespace {

// Fires a friend-list event with the whole list in one record that lives for the call.
void fireListEvent(LumoMain& main, int32_t event, const std::shared_ptr<LumoUserUpdateList>& list,
                   const char* message) {
  // A null or empty list fires nothing, which also keeps count - 1 below from wrapping.
  if (!list || list->empty()) return;
  LumoEvent* slot = main.getLumoEventCallback(event);
  if (!slot) return;
  // Without an extended callback the event still fires, but with no record.
  if (!slot->callbackEx) {
    main.fireEvent(event, nullptr);
    return;
  }
  const size_t count = list->size();
  // The record's trailing array already holds one entry, so count - 1 more are added; for example,
  // 3 users means room for the header plus 2 extra entries, all zero-filled.
  std::vector<unsigned char> storage(sizeof(LumoUserListEventData) + (count - 1) * sizeof(LumoUserIdEntry), 0);
  auto* record = reinterpret_cast<LumoUserListEventData*>(storage.data());
  record->message = message;
  record->count = static_cast<int32_t>(count);
  for (size_t i = 0; i < count; ++i) {
    record->users[i].reserved = 0;
    // A null user in the list is reported with id 0.
    record->users[i].uniqueUserId = (*list)[i] ? (*list)[i]->uniqueIdValue() : 0;
  }
  // storage is freed on return, so the record is valid only during fireEvent.
  main.fireEvent(event, record);
}

}  // namespace

int32_t LumoMain::executeCallback_isFailed_error(LumoConnection& connection, bool, int32_t result) {
  auto me = LumoUserMe::me();
  // Without a logged-in user nothing is reported and 0 is returned.
  if (!me || !me->isLogin()) return 0;
  const auto& response = connection.response();
  // With no response the type reported is 0.
  int32_t type = response ? response->type() : 0;
  const std::optional<std::string> message = connection.message();
  const char* text = message ? message->c_str() : nullptr;

  // The message-only record is the default. The reply types below choose richer records, all
  // locals that live only for the callback.
  LumoMessageResultData messageRecord{text};
  LumoUserResultData userRecord{text, 0};
  LumoFriendRequestResultData requestRecord{};
  LumoFriendActionResultData actionRecord{};
  void* record = &messageRecord;
  if (auto* list = dynamic_cast<const LumoMainResponseFriendList*>(response.get())) {
    userRecord.uniqueUserId = list->user() ? list->user()->uniqueIdValue() : 0;
    record = &userRecord;
  } else if (auto* profile = dynamic_cast<const LumoMainResponseUserProfile*>(response.get())) {
    userRecord.uniqueUserId = profile->user() ? profile->user()->uniqueIdValue() : 0;
    record = &userRecord;
  } else if (auto* request = dynamic_cast<const LumoMainResponseFriendRequest*>(response.get())) {
    // The request record holds the count 1, one entry of reserved 0 and the opponent's id, and the
    // relationship from the code: 300 gives friends and any other code gives request.
    requestRecord = {text, 1, {0, idValue(request->opponentuid())}, relationshipAfterRequest(request->code())};
    record = &requestRecord;
  } else if (auto* action = dynamic_cast<const LumoMainResponseFriendRequestAction*>(response.get())) {
    const int32_t code = actionCodeOf(action->action());
    // The action code and relationship come from the echoed action text and the table above, e.g.
    // accept with 100 gives 5.
    actionRecord = {text, 1, {0, idValue(action->opponentuid())}, code, relationshipAfterAction(code, action->code())};
    record = &actionRecord;
  } else if (auto update = std::dynamic_pointer_cast<LumoMainResponseUpdate>(response)) {
    // An update reply fires its three list events itself and passes no record to the module
    // callback.
    fireListEvent(*this, 0x1007, update->addedfriends(), text);
    fireListEvent(*this, 0x1008, update->removedfriends(), text);
    fireListEvent(*this, 0x1009, update->requestedfriends(), text);
    record = nullptr;
  } else if (auto* avatar = dynamic_cast<const LumoMainResponseModifyPrivateAvatar*>(response.get())) {
    // A private-avatar reply whose avatar type is "public" is reported as the public-avatar type.
    if (avatar->avatarType() == std::optional<std::string>("public")) type = kMainModifyPublicAvatar;
  }
  if (callbackEx()) {
    // The extended callback of this module receives the record where the message would go.
    return callbackEx()(handle(), type, result, reinterpret_cast<const char**>(record), connection.param());
  }
  // The plain callback gets no record, and 0 is returned whether or not a callback is set.
  if (callback()) callback()(handle(), type, result, connection.param());
  return 0;
}

}  // namespace lumo
