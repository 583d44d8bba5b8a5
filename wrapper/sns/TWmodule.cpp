/*
 * Implements the Twitter provider on a Twitter engine that is made once in initEngine and reports
 * back through the engine-delegate methods here. Login presents the PIN login screen modally; the
 * screen reports its outcome through the login-delegate methods, while the login success event
 * itself comes when the engine asks to keep its access data. requestTag_ records which list
 * request was sent last and decides which event a user-info reply produces. Access data is kept in
 * the credential store under a key made from the module name, and data found in the user
 * preferences is moved there when read.
 */
#include "wrapper/sns/TWmodule.h"

#include "platform/device/credential_store.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "wrapper/sns/SNSManager.h"

namespace sns {

namespace {

// kTagNone is the starting value: a user-info reply while it is set still replaces the friend list
// but sends no event.
enum RequestTag : int32_t { kTagNone = 0, kTagFollowers = 1, kTagUser = 2 };

}  // namespace

SNSManager::ProviderFactory TWmodule::factory() {
  return [](SNSManager& manager) -> std::shared_ptr<SnsProvider> { return initWithSNSManager(manager); };
}

void TWmodule::registerProvider() { SNSManager::setProviderFactory(SNS_PROVIDER_TWITTER, factory()); }

std::shared_ptr<TWmodule> TWmodule::initWithSNSManager(SNSManager& manager) {
  // Made with make_shared so that show() can take shared_from_this(); the manager pointer stays
  // raw and is cleared by the manager on release.
  return std::make_shared<TWmodule>(&manager);
}

TWmodule::~TWmodule() {
  // The engine may outlive this provider for the length of a report; it reports nothing more.
  if (_twEngine_) _twEngine_->setDelegate(nullptr);
  if (auto screen = controller_.lock()) {
    screen->setDelegate({});
    if (screen->isViewLoaded()) screen->view()->removeFromSuperview();
  }
}

bool TWmodule::initEngine(const char* apiKey, const char* apiSecret, const char* name) {
  kApiKey_ = apiKey ? apiKey : "";
  kApiSecret_ = apiSecret ? apiSecret : "";
  // Only the first call makes the engine, gives it the key and secret, and keeps the module name;
  // later calls only overwrite the stored key and secret.
  if (!_twEngine_) {
    _twEngine_ = social::TwitterEngine::create(this);
    _twEngine_->setConsumerKey_secret(kApiKey_, kApiSecret_);
    _name = name ? name : "";
  }
  // false only when the engine could not be made.
  return _twEngine_ != nullptr;
}

void TWmodule::logout() {
  if (_twEngine_) _twEngine_->clearAccessToken();
}

int32_t TWmodule::showLogin() {
  show();
  return SNS_RESULT_OK;
}

void TWmodule::show() {
  // The login screen gets a weak delegate reference, so it does not keep this provider alive.
  auto self = std::static_pointer_cast<TWmodule>(shared_from_this());
  auto screen = TwitterLoginController::controllerToEnterCredentialsWithTwitterEngine_delegate_SNSManager(
      _twEngine_, std::weak_ptr<TwitterLoginControllerDelegate>(self), manager());
  // No screen is made when the engine is missing or already authorised; nothing is shown and no
  // event is sent.
  if (!screen) return;
  controller_ = screen;
  loginShown_ = true;
  presentModalViewController_animated(screen, true);
}

void TWmodule::viewDidAppear(bool) {
  // loginShown_ tells the return from the modal login screen apart from any other appearance; the
  // view that SNSManager::SNSLogin put into the window is taken out here.
  if (!loginShown_) return;
  // The login screen has just been dismissed.
  loginShown_ = false;
  controller_.reset();
  if (isViewLoaded()) view()->removeFromSuperview();
}

int32_t TWmodule::showFriends() {
  // The tag is set before the request and is shared by both list requests, so a reply is reported
  // as the kind of whichever request went last. Without an engine nothing is sent, yet the answer
  // is SNS_RESULT_OK.
  requestTag_ = kTagFollowers;
  if (_twEngine_) _twEngine_->getFollowersIncludingStatus(true);
  return SNS_RESULT_OK;
}

int32_t TWmodule::showUser() {
  requestTag_ = kTagUser;
  if (_twEngine_) _twEngine_->getUserInformationFor(_twEngine_->username());
  return SNS_RESULT_OK;
}

int32_t TWmodule::publishFeed(int64_t, const char* message, const char*) {
  // The target and tags are not used; an empty identifier from sendUpdate means the tweet did not
  // start.
  if (!_twEngine_ || _twEngine_->sendUpdate(message ? message : "").empty()) return SNS_RESULT_TWEET_NOT_STARTED;
  return SNS_RESULT_OK;
}

// The identifier is not checked, so any request the engine reports as succeeded gives the
// tweet-success event.
void TWmodule::requestSucceeded(const std::string&) { sendEvent(POST_SNS_TWITTER_SUCCESS_TWEET, 0, ""); }

void TWmodule::requestFailed_withError(const std::string&, const social::TwitterError& error) {
  sendEvent(POST_SNS_TWITTER_FAIL, error.code, error.localizedDescription().c_str());
}

void TWmodule::userInfoReceived_forRequest(const std::vector<social::TwitterUser>& users, const std::string&) {
  std::vector<std::shared_ptr<Friend>> list;
  list.reserve(users.size());
  for (const auto& user : users) {
    auto entry = std::make_shared<Friend>();
    entry->setFuid(user.id);
    entry->setName(user.name.value_or(""));
    entry->setImageSource(user.profileImageURL.value_or(""));
    entry->setSex("");
    entry->setScreenName(user.screenName.value_or(""));
    list.push_back(std::move(entry));
  }
  setFriends(std::move(list));
  setNumOfFriends(int32_t(users.size()));
  if (requestTag_ == kTagFollowers) sendEvent(POST_SNS_TWITTER_SUCCESS_FRIENDS, 0, "");
  else if (requestTag_ == kTagUser) sendEvent(POST_SNS_TWITTER_SUCCESS_USERINFO, 0, "");
}

void TWmodule::storeCachedTwitterOAuthData_forUsername(const std::string& data, const std::string&) {
  if (device::CredentialStore::set(kCredentialService, cacheKey(_name), data)) {
    // Storing empty data succeeds without an event; only non-empty data counts as a login.
    if (!data.empty()) sendEvent(POST_SNS_TWITTER_SUCCESS_LOGIN, 0, "");
    return;
  }
  FLOG("sns: the Twitter login of %s could not be kept", _name.c_str());
  // A login that is not kept is no login: the engine forgets the token, and the login screen,
  // finding no access token, reports the failure (event 10).
  if (!data.empty() && _twEngine_) _twEngine_->clearAccessToken();
}

std::optional<std::string> TWmodule::cachedTwitterOAuthDataForUsername(const std::string&) {
  std::string key = cacheKey(_name);
  // The username argument is ignored: the key depends only on the module name, so each kind of
  // manager has one cached login.
  if (auto kept = device::CredentialStore::get(kCredentialService, key)) return kept;
  // An earlier installation kept it in the user preferences, in clear: move it.
  auto& defaults = foundation::UserDefaults::standard();
  foundation::Value legacy = defaults.objectForKey(key);
  const std::string* text = legacy.asString();
  if (!text) return std::nullopt;
  std::string data = *text;
  // The preference entry is removed only once the credential store took the data; otherwise it
  // stays, the move is tried again on the next read, and the data is still returned.
  if (device::CredentialStore::set(kCredentialService, key, data)) {
    defaults.removeObjectForKey(key);
    FLOG("sns: the Twitter login of %s moved to the credential store", _name.c_str());
  }
  return data;
}

void TWmodule::twitterOAuthConnectionFailedWithData(const std::string& data) {
  sendEvent(POST_SNS_TWITTER_FAIL, 0, data.c_str());
}

// A failed and a cancelled login screen both send the cancel event.
void TWmodule::OAuthTwitterControllerFailed() { sendEvent(POST_SNS_TWITTER_CANCEL, 0, ""); }
void TWmodule::OAuthTwitterControllerCanceled() { sendEvent(POST_SNS_TWITTER_CANCEL, 0, ""); }

}  // namespace sns
