/*
 * Implements the account module. Each request method checks its input, fills a request object and
 * sends it under one command, returning 0 or a negative code (-3 for bad input, -1 for a busy or
 * failed send, -4 when a view or URL is missing). Every reply goes through responseComplete_error:
 * it hides the busy indicator, turns the exchange into a result code and message in
 * accountOutcomeOf, then runs beforeExecuteCallback_isFailed, the game's callback and
 * afterExecuteCallback_isFailed in that order. The window comes from one process-wide maker, and
 * nearly every step checks whether it exists. Login state is spread over isLoginRequested_, the
 * internal name and digest fields, LumoUserMe and the process settings store.
 */
#include "wrapper/lumo/account/LumoUnifiedID.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/device/credential_store.h"
#include "platform/device/profile.h"
#include "platform/foundation/random.h"
#include "platform/foundation/runloop.h"
#include "wrapper/lumo/account/LumoUIDAutoLoginView.h"
#include "wrapper/lumo/account/LumoUIDLogin.h"
#include "wrapper/lumo/account/LumoUIDRequest.h"
#include "wrapper/lumo/account/LumoUIDResponse.h"
#include "wrapper/lumo/core/CountryManager.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/model/LumoAvatarConnection.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/lumo/main/LumoMainRequest.h"
#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"
#include "wrapper/utilities/aes_container.h"
#include "wrapper/utilities/application_setting.h"
#include "wrapper/utilities/country_information.h"
#include "wrapper/utilities/digests.h"
#include "wrapper/utilities/plain_helpers.h"

namespace lumo {
namespace {

// Every request here, the public avatar list included, goes under this one command.
constexpr const char* kCommand = "auth.func";
constexpr const char* kTempUsernameKey = LumoManager::kTempUserUsernameKey;
constexpr const char* kTempUniqueIdKey = LumoManager::kTempUserUniqueIdKey;
constexpr const char* kAlertTitle = "[ Orvane Lumo ]";
constexpr const char* kServerError = "Server connection error";
constexpr const char* kCannotConnect = "Cannot connect to Orvane Lumo network. Please try again later.";

// A function-local static, shared by every module in the process; setWindowMaker replaces it for
// all of them.
LumoUnifiedID::WindowMaker& windowMaker() {
  static LumoUnifiedID::WindowMaker maker;
  return maker;
}

// An absent text and an empty one count the same.
bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

std::shared_ptr<utilities::ApplicationSetting> store() { return utilities::ApplicationSetting::processStore(); }

// With no store, the result is none, the same as for a missing key.
std::optional<std::string> attribute(const char* key) {
  auto s = store();
  return s ? s->getAttribute(key) : std::nullopt;
}

void setAttribute(const char* key, const std::optional<std::string>& value) {
  if (auto s = store()) s->setAttribute_value(key, value);
}

std::string bundleIdentifier() { return utilities::bundleInfoString("CFBundleIdentifier").value_or(""); }

// A fresh 128-bit secret as 32 lower-case hex digits; none when the system gives no random bytes.
std::optional<std::string> freshSecret() {
  uint8_t bytes[16];
  if (!foundation::Random::secureBytes(bytes, sizeof bytes)) return std::nullopt;
  std::string hex;
  char two[3];
  for (uint8_t b : bytes) {
    // Two hex digits per byte, plus the terminator in the three-byte buffer: 0x0a becomes "0a".
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

// The social-network flags and the last login's id, kept across logins (login step 1).
void updateSocialFlags(const std::optional<std::string>& seqUserId) {
  // Both flags are read before any write, so the checks below see the values as they were on
  // entry.
  const auto facebook = attribute("____needTobeLogoutFacebook");
  const auto twitter = attribute("____needTobeLogoutTwitter");
  if (!facebook) {
    setAttribute("____needTobeLogoutFacebook", "NO");
    setAttribute("____needToRegisterFacebookAccount", "YES");
  }
  if (!twitter) {
    setAttribute("____needTobeLogoutTwitter", "NO");
    setAttribute("____needToRegisterTwitterAccount", "YES");
  }
  // An absent flag never equals "YES", so first-time defaults set just above do not count as "YES"
  // here.
  const bool bothYes = facebook == std::optional<std::string>("YES") && twitter == std::optional<std::string>("YES");
  if (!bothYes) {
    const auto last = attribute("____sequid");
    // Only a different user changes anything: a stored "17" and a new "23" set all four flags to
    // "YES". An absent new id compares as "".
    if (last && *last != seqUserId.value_or("")) {
      for (const char* key : {"____needTobeLogoutFacebook", "____needTobeLogoutTwitter",
                              "____needToRegisterFacebookAccount", "____needToRegisterTwitterAccount"})
        setAttribute(key, "YES");
    }
  }
  // An absent id leaves the stored id as it was.
  if (seqUserId) setAttribute("____sequid", seqUserId);
}

LumoUnifiedIDWindow::Busy busyOf(int32_t type) {
  switch (type) {
    case kUIDRegister:
    case kUIDModifyOptionInfo: return LumoUnifiedIDWindow::Busy::Join;
    case kUIDTempUsername: return LumoUnifiedIDWindow::Busy::SignUpIndicator;
    // Every other request, login included, uses the login strip's indicator.
    default: return LumoUnifiedIDWindow::Busy::Strip;
  }
}

}  // namespace

void LumoUnifiedID::setWindowMaker(WindowMaker maker) { windowMaker() = std::move(maker); }

LumoUnifiedID::LumoUnifiedID() { setInfo(std::make_shared<LumoInfo>()); }

std::shared_ptr<LumoUnifiedID> LumoUnifiedID::create(LumoManager* manager) {
  std::shared_ptr<LumoUnifiedID> module(new LumoUnifiedID());
  // The manager may be null; each lookup below then falls back to LumoManager::shared().
  module->setManager(manager);
  return module;
}

// Destruction logs out only locally, sending no request: it clears the info, the current user, the
// manager's login and the user list, then detaches the window.
LumoUnifiedID::~LumoUnifiedID() {
  if (info()) info()->reset();
  LumoManager* m = manager() ? manager() : LumoManager::shared().get();
  if (m) {
    if (m->me()) m->me()->reset();
    m->onLogout();
    if (m->users()) m->users()->removeAll();
  }
  uninitializeView();
}

std::string LumoUnifiedID::gameCodeText() const {
  LumoManager* m = manager() ? manager() : LumoManager::shared().get();
  // With no manager at all, the game code is "0".
  return std::to_string(m ? m->gameCode() : 0);
}

void LumoUnifiedID::setInternalPassword(const std::optional<std::string>& password) {
  // Only the digest is kept; none clears it.
  internalPasswordDigest_ =
      password ? std::optional<std::string>(utilities::getMD5(std::string_view(*password))) : std::nullopt;
}

int32_t LumoUnifiedID::send(const std::shared_ptr<LumoRequest>& request, const char* version, void* param) {
  // The account requests differ only in the request and its version; the command and the last
  // argument are always the same.
  return sendRequest(request, kCommand, version, param, 30);
}

// ---------------------------------------------------------------- requests

int32_t LumoUnifiedID::login_password_customData_param(const std::optional<std::string>& identifier,
                                                       const std::optional<std::string>& password,
                                                       const std::optional<std::string>& customData, void* param) {
  // Bad input is checked before the busy flag, so an empty password gets -3 even while a login is
  // pending.
  if (!present(identifier) || !present(password)) return -3;
  // One password login at a time: the flag is cleared here when the send fails, and after every
  // reply in responseComplete_error.
  if (isLoginRequested_) return -1;
  auto request = std::make_shared<LumoUIDRequestLogin>();
  request->setIdentifier(identifier);
  // Only the digest the request carries is kept, here and in the request.
  const std::string digest = utilities::getMD5(std::string_view(*password));
  request->setPasswordDigest(digest);
  request->setGameCode(gameCodeText());
  request->setAppId(bundleIdentifier());
  request->setCustomData(customData);
  // Kept for the whole exchange; a successful login reply clears them in
  // afterExecuteCallback_isFailed.
  internalUsername_ = identifier;
  internalPasswordDigest_ = digest;
  isLoginRequested_ = true;
  // Any nonzero send result becomes -1.
  if (send(request, "1.0.1", param) != 0) {
    isLoginRequested_ = false;
    return -1;
  }
  return 0;
}

int32_t LumoUnifiedID::login_password_passwordLen_isPasswordEncrypted_customData_param(
    const std::optional<std::string>& identifier, const void* password, int32_t length, bool encrypted,
    const std::optional<std::string>& customData, void* param) {
  // A zero or negative count is refused before the bytes are read.
  if (!present(identifier) || !password || length <= 0) return -3;
  // Exactly the caller's bytes: never read past the count, whatever they hold.
  const std::string_view bytes(static_cast<const char*>(password), static_cast<size_t>(length));
  std::string text;
  if (encrypted) {
    // The passphrase is the current device's identifier.
    const std::string passphrase = device::DeviceProfile::current().identifier();
    auto opened = utilities::AESDecryptWithPassphrase(bytes, passphrase);
    if (!opened) return -3;
    text.assign(opened->c_str());  // read as text: up to its first zero
  } else {
    // Stops at the first zero or at the count: 7 bytes "abc\0xyz" give "abc".
    text.assign(bytes.data(), strnlen(bytes.data(), bytes.size()));
  }
  // A password that comes out empty is bad input, whether it was encrypted or plain.
  if (text.empty()) return -3;
  return login_password_customData_param(identifier, text, customData, param);
}

int32_t LumoUnifiedID::loginWithUniqueUserId_uniqueDeviceId_sessionKey_customData_param(
    const std::optional<std::string>& userId, const std::optional<std::string>& deviceId,
    const std::optional<std::string>& sessionKey, const std::optional<std::string>& customData, void* param) {
  if (!present(userId) || !present(deviceId) || !present(sessionKey)) return -3;
  // Refused while a password login is pending, but this login does not set the flag; send's result
  // is returned as it is.
  if (isLoginRequested_) return -1;
  auto request = std::make_shared<LumoUIDRequestLoginWithSessionKey>();
  request->setGameCode(gameCodeText());
  request->setSeqUserId(userId);
  request->setSeqDeviceId(deviceId);
  request->setSessionKey(sessionKey);
  request->setAppId(bundleIdentifier());
  request->setCustomData(customData);
  return send(request, "1.0.1", param);
}

namespace {
template <class Request>
std::shared_ptr<Request> sessionRequest(const std::string& gameCode) {
  auto request = std::make_shared<Request>();
  request->setGameCode(gameCode);
  if (auto me = LumoUserMe::me()) {
    request->setSeqUserId(me->uniqueId());
    request->setSeqDeviceId(me->deviceId());
    request->setSessionKey(me->sessionKey());
  }
  return request;
}
}  // namespace

int32_t LumoUnifiedID::logout(void* param) {
  // Local state is not reset here; that happens in applyLogout once a successful reply arrives.
  const int32_t sent = send(sessionRequest<LumoUIDRequestLogout>(gameCodeText()), "1.0.0", param);
  // The login screen offers the last account next time, unless that was the temporary account.
  if (auto me = LumoUserMe::me()) {
    if (me->username() != attribute(kTempUsernameKey)) {
      me->setLastLoginUsername(me->username());
      me->setLastLoginEmail(me->email());
    }
  }
  return sent;
}

int32_t LumoUnifiedID::refreshSessionKey(void* param) {
  return send(sessionRequest<LumoUIDRequestRefreshSessionKey>(gameCodeText()), "1.0.0", param);
}

int32_t LumoUnifiedID::checkUserinfoWithUDID(void* param) {
  return send(std::make_shared<LumoUIDRequestCheckUserinfoWithUDID>(), "1.0.0", param);
}

int32_t LumoUnifiedID::checkRegisteredName_isEmail_param(const std::optional<std::string>& name, bool isEmail,
                                                         void* param) {
  if (!present(name)) return -3;
  auto request = std::make_shared<LumoUIDRequestCheckRegister>();
  request->setEmail(isEmail);
  request->setIdentifier(name);
  return send(request, "1.0.0", param);
}

int32_t LumoUnifiedID::registerUser(void* param) {
  auto request = std::make_shared<LumoUIDRequestRegister>();
  request->setGameCode(gameCodeText());
  request->setAppid(bundleIdentifier());
  // With no window or form, the request goes out with only the game code and app id.
  if (const SignUpFormSource* form = view_ ? view_->signUpFormSource() : nullptr) {
    const SignUpForm f = form->signUpForm();
    request->setNickname(f.nickname);
    request->setEmail(f.email);
    request->setPassword(f.password);
    // The age goes as the chosen index in decimal: index 2 is sent as "2".
    request->setAge(std::to_string(f.ageIndex));
  }
  return send(request, "2.0.0", param);
}

int32_t LumoUnifiedID::registerTempUser(void* param) {
  LumoManager* m = manager() ? manager() : LumoManager::shared().get();
  // An existing temporary account is not registered again. Success is reported 0.1 s later on the
  // main loop, so the caller has its 0 before the callback runs, and a module that is gone by then
  // reports nothing.
  if (m && m->hasTempUser()) {
    auto weak = std::weak_ptr<LumoCallbackImpl>(shared_from_this());
    foundation::RunLoop::main().performAfter(0.1, [weak, param] {
      if (auto self = std::static_pointer_cast<LumoUnifiedID>(weak.lock())) self->alreadyHasTempUser_param(param);
    });
    return 0;
  }
  // The account's password is a fresh random secret, kept where the platform keeps secrets; it
  // is not derived from anything an onlooker could read off the device.
  auto secret = freshSecret();
  // The secret is stored before the request is sent; if no secret is made or it cannot be stored,
  // the result is -1 and nothing is sent.
  if (!secret || !device::CredentialStore::set(kCredentialService, kTempSecretAccount, *secret)) return -1;
  auto request = std::make_shared<LumoUIDRequestTempRegister>();
  request->setGameCode(gameCodeText());
  request->setAppid(bundleIdentifier());
  request->setPassword(*secret);
  if (m && m->countryInformation()) request->setCountry(m->countryInformation()->getCountryCode(0));
  return send(request, "1.0.0", param);
}

void LumoUnifiedID::alreadyHasTempUser_param(void* param) {
  if (callbackEx()) {
    const char* empty = "";
    // callbackEx takes priority and receives one empty string with result 0; the plain callback is
    // used only when callbackEx is not set.
    callbackEx()(handle(), kUIDTempRegister, 0, &empty, param);
  } else if (callback()) {
    callback()(handle(), kUIDTempRegister, 0, param);
  }
}

int32_t LumoUnifiedID::requestTempUsername(void* param) {
  auto request = std::make_shared<LumoUIDRequestTempUsername>();
  request->setAppid(bundleIdentifier());
  return send(request, "1.0.0", param);
}

int32_t LumoUnifiedID::modifyOptionInfo(void* param) {
  auto request = std::make_shared<LumoUIDRequestModifyOptionInfo>();
  request->setAppid(bundleIdentifier());
  if (const SignUpFormSource* form = view_ ? view_->signUpFormSource() : nullptr) {
    const SignUpForm f = form->signUpForm();
    request->setNickname(f.nickname);
    request->setPassword(f.password);
  }
  if (const AdditionalInfoFormSource* form = view_ ? view_->additionalInfoFormSource() : nullptr) {
    const AdditionalInfoForm f = form->additionalInfoForm();
    // A non-empty code wins; otherwise the code is looked up from the name, and either way it is
    // upper-cased, so "kr" goes as "KR".
    if (f.countryCode || f.countryName) {
      std::string code = f.countryCode && !f.countryCode->empty()
                             ? *f.countryCode
                             : CountryManager::getCountryCodeFromCountryName(f.countryName);
      for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      request->setCountry(code);
    }
    // These go out as they stand, absent values included.
    request->setPhoneNumber(f.phoneNumber);
    request->setBirthday(f.birthday);
    request->setGender(f.gender);
    request->setPublicAvatarUrl(f.publicAvatarUrl);
  }
  return send(request, "2.0.0", param);
}

int32_t LumoUnifiedID::loginTempUser(void* param) {
  const auto name = attribute(kTempUsernameKey);
  const auto secret = device::CredentialStore::get(kCredentialService, kTempSecretAccount);
  // The stored unique id, name and secret must all be present; otherwise -3 and no request. The
  // password login then computes the digest as usual.
  if (!present(attribute(kTempUniqueIdKey)) || !present(name) || !present(secret)) return -3;
  return login_password_customData_param(name, secret, std::nullopt, param);
}

int32_t LumoUnifiedID::requestPublicAvatarList(ReplyTarget target, void* param) {
  auto request = std::make_shared<LumoMainRequestPublicAvatarList>();
  request->setAppId(bundleIdentifier());
  auto connection = LumoMainConnection::connectionWithRequest_param(request, param);
  connection->setTarget(std::move(target));
  // The target is called from beforeExecuteCallback_isFailed when the reply comes.
  return sendRequestOver(connection, kCommand, "1.0.0", 30);
}

int32_t LumoUnifiedID::downloadAvatar_type_size_param(const std::optional<std::string>& uniqueUserId, int32_t type,
                                                      int32_t size, void* param) {
  auto users = LumoUsers::sharedUsers();
  auto user = users ? users->findFromUniqueId(uniqueUserId) : nullptr;
  if (!user) return -3;
  // Type 1 means private and any other type means public; a nonzero size picks the thumbnail. For
  // example, type 0 with size 1 uses pubAvatarThumbUrl, and -4 is returned when that URL is
  // missing.
  const bool fromPublic = type != 1;
  const auto& url = fromPublic ? (size ? user->pubAvatarThumbUrl() : user->pubAvatarUrl())
                               : (size ? user->privAvatarThumbUrl() : user->privAvatarUrl());
  if (!present(url)) return -4;
  return LumoAvatarConnection::downloadAvatar(user, fromPublic, size, param, type == 0) ? 0 : -1;
}

// ---------------------------------------------------------------- window

bool LumoUnifiedID::initializeView() {
  // Calling it again does nothing. It fails with no maker set, and also when the maker returns
  // null.
  if (view_) return true;
  if (!windowMaker()) return false;
  utilities::CountryInformation::prepareFlags();  // the sign-up's country flag
  view_ = windowMaker()(*this);
  return view_ != nullptr;
}

// Only an existing window is rebuilt. It is detached first, so the old window no longer refers to
// this module.
void LumoUnifiedID::reInitializeView() {
  if (!view_) return;
  uninitializeView();
  initializeView();
}

void LumoUnifiedID::uninitializeView() {
  if (view_) view_->detachFromModule();
  view_.reset();
}

void LumoUnifiedID::hideWindow() {
  if (view_) view_->hide();
}

int32_t LumoUnifiedID::show(int32_t type) {
  if (!view_) return -4;
  // The missing-view check comes first, so it wins with -4; types above 1 get -3.
  if (type > 1) return -3;
  view_->resetAllControls();
  // The login field is prefilled with the last login's email when there is one.
  if (auto me = LumoUserMe::me(); me && present(me->lastLoginEmail())) view_->setLoginIdentifier(*me->lastLoginEmail());
  view_->show(type);
  return 0;
}

// ---------------------------------------------------------------- replies

void LumoUnifiedID::requestSending_error(LumoConnection& connection, const std::optional<LumoError>& error) {
  // The indicator is shown only when sending started without error, and never for the public
  // avatar list.
  if (error || !view_ || !connection.request()) return;
  const int32_t type = connection.request()->type();
  if (type == kMainPublicAvatarList) return;
  view_->showBusy(busyOf(type));
}

void LumoUnifiedID::showText(LumoConnection& connection, const std::string& text) {
  // The join pages show their failures in an alert, whether or not the exchange brought a reply
  // object: the login strip, where other texts go, is hidden behind them.
  const int32_t type = connection.request() ? connection.request()->type() : 0;
  // Without a request the type counts as 0, which takes the strip path.
  if (type == kUIDRegister || type == kUIDModifyOptionInfo) {
    if (text.empty() || !view_) return;
    LumoManager* m = manager() ? manager() : LumoManager::shared().get();
    // The button's text is "Confirm" in the current language.
    view_->showAlert(kAlertTitle, text, m ? m->stringWithCurrentLanguageForKey("Confirm") : "Confirm");
    return;
  }
  if (view_) view_->setErrorMessage(text);
}

LumoCallbackImpl::Outcome LumoUnifiedID::accountOutcomeOf(LumoConnection& connection,
                                                          const std::optional<LumoError>& error) {
  LumoManager* m = manager() ? manager() : LumoManager::shared().get();
  auto lookup = [m](const char* key) { return m ? m->stringWithCurrentLanguageForKey(key) : std::string(key); };
  if (error) {
    // -65 with the generic text covers non-Posix errors and unlisted codes. Only kNotConnected
    // also changes the text: -14 with kCannotConnect.
    int32_t result = -65;
    const char* key = kServerError;
    if (error->domain == LumoError::Domain::Posix) {
      switch (error->code) {
        case LumoError::kClientStatus: result = -12; break;
        case LumoError::kAccessRefused: result = -24; break;
        case LumoError::kServerStatus: result = -16; break;
        case LumoError::kNotConnected:
          result = -14;
          key = kCannotConnect;
          break;
        case LumoError::kTimedOut: result = -20; break;
        default: break;
      }
    }
    const std::string text = lookup(key);
    connection.setMessage(text);
    showText(connection, text);
    return {result, true};
  }
  const auto& response = connection.response();
  if (!response) {
    // Whatever arrived was not a reply the module can read (a web page, another content type): that
    // is a failure, never a success, and the player is told, as for a reply that does not parse.
    const std::string text = lookup(kServerError);
    connection.setMessage(text);
    showText(connection, text);
    return {-1, true};
  }
  // The service's error reply gives -9, and its own message is shown unchanged.
  if (dynamic_cast<const LumoResponseError*>(response.get())) {
    connection.setMessage(response->message());
    showText(connection, response->message().value_or(""));
    return {-9, true};
  }
  const auto* login = dynamic_cast<const LumoUIDResponseLogin*>(response.get());
  if (login && response->isSucceeded() && !hasValidIds(*login)) {
    // A login whose user or device id is no id of the service is refused: nothing is kept of it.
    const std::string text = lookup(kServerError);
    connection.setMessage(text);
    showText(connection, text);
    return {-1, true};
  }
  if (response->isSucceeded()) {
    // A success whose message is "NOT" does not set the connection's message.
    if (response->message() != std::optional<std::string>("NOT")) connection.setMessage(response->message());
    if (response->type() == kUIDRegister && view_) view_->onPostNext();
    return {0, false};
  }
  connection.setMessage(response->message());
  showText(connection, response->message().value_or(""));
  int32_t result = -1;
  // For a failed login, codes 200 and 210 give -36, 220 gives -66 and any other code gives -1; the
  // password field is emptied in every case.
  if (response->type() == kUIDLogin) {
    if (response->code() == 200 || response->code() == 210) result = -36;
    else if (response->code() == 220) result = -66;
    if (view_) view_->emptyAndFocusLoginPassword();
  }
  return {result, true};
}

void LumoUnifiedID::responseComplete_error(LumoConnection& connection, const std::optional<LumoError>& error) {
  auto keep = weak_from_this().lock();  // the game's callback may release the module
  // The connection is held too, so it outlives the callbacks that may drop it elsewhere.
  auto keepConnection = connection.shared_from_this();
  if (view_ && connection.request()) {
    const int32_t type = connection.request()->type();
    // The temporary account's start shows the strip's overlay; its end hides it too, so nothing
    // stays busy once the exchange is over.
    if (type != kMainPublicAvatarList) view_->hideBusy(busyOf(type));
  }
  const Outcome outcome = accountOutcomeOf(connection, error);
  // Module and window state is updated before the game's callback, so the game already sees, for
  // example, the logged-in user; the after-step does work only on success.
  beforeExecuteCallback_isFailed(connection, outcome.failed);
  executeCallback_isFailed_error(connection, outcome.failed, outcome.result);
  afterExecuteCallback_isFailed(connection, outcome.failed);
  // Cleared after every reply, failures and session-key logins included.
  isLoginRequested_ = false;
  // The registry drops the connection only when removeDelegate returns 0 for this module.
  if (connection.removeDelegate(this) == 0) {
    if (auto registry = LumoConnections::connectionManager()) registry->remove(&connection);
  }
}

// The complete local logout, also used when a refused login finds a user still logged in.
void LumoUnifiedID::applyLogout() {
  if (info()) info()->reset();
  LumoManager* m = manager() ? manager() : LumoManager::shared().get();
  if (auto me = LumoUserMe::me()) me->reset();
  if (m) m->onLogout();
  if (auto users = LumoUsers::sharedUsers()) users->removeAll();
}

void LumoUnifiedID::applyLogin(LumoConnection& connection) {
  const auto* reply = dynamic_cast<const LumoUIDResponseLogin*>(connection.response().get());
  if (!reply) return;
  // The social flags are updated against the new id before the login is applied.
  updateSocialFlags(reply->seqUserId());
  applyLoginToLoggedInUser(*reply);
  auto me = LumoUserMe::me();
  std::shared_ptr<LumoAvatarConnection> privateAvatar;
  if (me) {
    // The avatars come in the background; a refused start leaves the login as it is.
    privateAvatar = LumoAvatarConnection::downloadAvatar(me, false, 0, nullptr);
    LumoAvatarConnection::downloadAvatar(me, true, 0, nullptr);
  }
  // The custom data "1" marks an automatic login; anything else, absent included, is a manual one.
  const bool automatic = reply->customData() == std::optional<std::string>("1");
  LumoManager* m = manager() ? manager() : LumoManager::shared().get();
  if (automatic && me) {
    // An automatic login greets the player with the welcome banner, which shows the private avatar
    // once it has come; the window and the banner's timer keep it until it has slid out.
    if (auto banner = LumoUIDAutoLoginView::initWithImage(nullptr, me->username(), m ? m->orientation() : 0)) {
      if (privateAvatar) privateAvatar->addDelegate(banner);
      banner->show(kWelcomeBannerSeconds);
    }
  }
  // onPostLogin runs only for a manual password login, never for a session-key login.
  if (!automatic && reply->type() == kUIDLogin && view_) view_->onPostLogin();
  if (m) m->onLogin();
}

void LumoUnifiedID::beforeExecuteCallback_isFailed(LumoConnection& connection, bool failed) {
  const auto& response = connection.response();
  // The one who asked for the public avatar list hears first: the reply, or none on a failure.
  if (auto* listing = dynamic_cast<LumoMainConnection*>(&connection); listing && listing->target())
    listing->target()(response && !dynamic_cast<const LumoResponseError*>(response.get()) ? response : nullptr);
  if (!response || dynamic_cast<const LumoResponseError*>(response.get())) {
    // An exchange that failed on the way has no reply object, and the service's error reply is not
    // the page's own; the pages waiting for its end still hear of it, or the sign-up page would
    // stay without touches and the additional page would not learn that its save failed.
    const int32_t type = connection.request() ? connection.request()->type() : 0;
    if (view_ && type == kUIDRegister) view_->setSignUpInteraction(true);
    if (view_ && type == kUIDModifyOptionInfo) view_->onPostSave(true);
    return;
  }
  // Main-service replies other than the avatar list are ignored here.
  if (dynamic_cast<const LumoMainResponse*>(response.get())) {
    if (response->type() == kMainPublicAvatarList && !failed && view_)
      view_->resultHandlerForPublicAvatarListInfo(response);
    return;
  }
  switch (response->type()) {
    case kUIDRegister: {
      if (view_) view_->setSignUpInteraction(true);
      // The static casts in this switch rely on the reply's type matching its class.
      const auto* reply = static_cast<const LumoUIDResponseRegister*>(response.get());
      if (!failed) {
        const SignUpFormSource* form = view_ ? view_->signUpFormSource() : nullptr;
        const auto email = form ? form->signUpForm().email : std::nullopt;
        if (auto me = LumoUserMe::me()) me->setLastLoginEmail(email);
        if (view_) view_->setLoginIdentifier(email.value_or(""));
        return;
      }
      if (!view_) return;
      const auto& errors = reply->registerErrors();
      if (!errors || errors->empty()) {
        // With no itemised errors, both fields show the same generic text and no field gets focus
        // (0).
        view_->showSignUpErrors("Internal server error.", "Internal server error.", 0);
        return;
      }
      std::optional<std::string> emailText, nicknameText;
      for (const auto& e : *errors) {
        if (!e) continue;
        char text[512];
        std::snprintf(text, sizeof text, "[%d] %s", e->errorCode(), e->errorMessage().value_or("").c_str());
        // The last matching error wins for each field; other locations are ignored, and each text
        // is cut to 511 characters.
        if (e->errorLocate() == std::optional<std::string>("EMAIL_DUP")) emailText = text;
        else if (e->errorLocate() == std::optional<std::string>("NICKNAME_DUP")) nicknameText = text;
      }
      // Focus goes to the email field (1) if it has an error, else to the nickname field (2), else
      // to neither (0).
      view_->showSignUpErrors(emailText, nicknameText, emailText ? 1 : nicknameText ? 2 : 0);
      return;
    }
    case kUIDTempRegister: {
      if (failed) return;
      const auto* reply = static_cast<const LumoUIDResponseTempRegister*>(response.get());
      // These stored values are what loginTempUser later checks for and uses.
      setAttribute(kTempUniqueIdKey, reply->uid());
      setAttribute(kTempUsernameKey, reply->nickname());
      return;
    }
    case kUIDTempUsername: {
      const auto* reply = static_cast<const LumoUIDResponseTempUsername*>(response.get());
      if (view_) {
        // The suggested nickname is applied only if the player has not edited the field; the
        // indicator is hidden whether the reply failed or not.
        if (!failed && !view_->isSignUpNicknameModified()) view_->setSignUpNicknamePlaceholder(reply->tempid().value_or(""));
        view_->hideBusy(LumoUnifiedIDWindow::Busy::SignUpIndicator);
      }
      return;
    }
    case kUIDModifyOptionInfo:
      if (view_) view_->onPostSave(failed);
      return;
    case kUIDLogin:
    case kUIDLoginWithSessionKey: {
      if (!failed) {
        applyLogin(connection);
        return;
      }
      // A refused login ends whatever login there was: with a user still logged in, the whole
      // logout runs, so the periodic updates stop instead of going on with an empty identity.
      auto me = LumoUserMe::me();
      if (me && me->isLogin()) {
        applyLogout();
      } else {
        if (info()) info()->reset();
        if (me) me->reset();
      }
      return;
    }
    case kUIDLogout:
      if (!failed) applyLogout();
      return;
    case kUIDRefreshSessionKey: {
      if (failed) return;
      const auto* reply = static_cast<const LumoUIDResponseRefreshSessionKey*>(response.get());
      // The session key is replaced before the manager is told about the refresh.
      if (auto me = LumoUserMe::me()) me->setSessionKey(reply->sessionKey());
      if (LumoManager* m = manager() ? manager() : LumoManager::shared().get()) m->onRefreshSessionKey();
      return;
    }
    case kUIDCheckUserinfoWithUDID: {
      if (failed) return;
      const auto* reply = static_cast<const LumoUIDResponseCheckUserinfoWithUDID*>(response.get());
      if (auto me = LumoUserMe::me()) {
        me->setLastLoginUsername(reply->nickname());
        me->setLastLoginEmail(reply->email());
      }
      return;
    }
    default: return;
  }
}

void LumoUnifiedID::afterExecuteCallback_isFailed(LumoConnection& connection, bool failed) {
  // Runs only after a successful reply.
  if (failed) return;
  const auto& response = connection.response();
  if (!response) return;
  if (dynamic_cast<const LumoUIDResponseLogin*>(response.get())) {
    const SignUpFormSource* form = view_ ? view_->signUpFormSource() : nullptr;
    // The email is read before the resets below clear the sign-up form.
    const auto email = form ? form->signUpForm().email : std::nullopt;
    if (view_) {
      view_->resetSignUp();
      view_->resetAllControls();
    }
    internalUsername_.reset();
    internalEmailAddress_.reset();
    internalPasswordDigest_.reset();
    // The login field ends up holding the sign-up's email, or empty when there is none.
    if (view_) view_->setLoginIdentifier(email.value_or(""));
    return;
  }
  if (response->type() == kUIDModifyOptionInfo && view_) view_->resetAdditionalInfo();
}

}  // namespace lumo
