/*
 * Keeps one named login and tells its delegates about it. begin() and logout() change the fields
 * and write them with save() or unsave(); resume() reads them back, checks the expiry and
 * announces the login. User id and expiry go to the user defaults, and the session key and secret
 * go to the credential store, each under its prefix plus the session's name. Notifications walk a
 * copy of the delegate list and skip any delegate removed meanwhile.
 */
#include "platform/social/facebook_session.h"

#include <algorithm>

#include "platform/device/credential_store.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/user_defaults.h"

namespace social {

namespace {

using foundation::UserDefaults;
using foundation::Value;

// Calls `call` for each delegate in list order, skipping one that has left the list meanwhile.
template <class Call>
void tellDelegates(const std::vector<FacebookSessionDelegate*>& snapshot,
                   const std::vector<FacebookSessionDelegate*>& current, Call call) {
  // Delegates added during the loop are not told this time; removed ones are checked against the
  // current list and skipped.
  for (FacebookSessionDelegate* d : snapshot)
    if (std::find(current.begin(), current.end(), d) != current.end()) call(*d);
}

// Without their settings the client's addresses stay on this machine, as the settings file has them.
constexpr const char* kLoopback = "https://127.0.0.1/";

std::string joinURL(std::string base, const std::string& page) {
  if (!base.empty() && base.back() != '/') base += '/';
  return base + page;
}

}  // namespace

FacebookSession::FacebookSession(std::string key, std::string secret, std::string name)
    : apiKey_(std::move(key)), apiSecret_(std::move(secret)), name_(std::move(name)) {}

std::shared_ptr<FacebookSession> FacebookSession::sessionForApplication_secret_delegate_name(
    const std::string& key, const std::string& secret, FacebookSessionDelegate* delegate, const std::string& name) {
  std::shared_ptr<FacebookSession> session(new FacebookSession(key, secret, name));
  session->addDelegate(delegate);
  return session;
}

void FacebookSession::addDelegate(FacebookSessionDelegate* delegate) {
  // Null and duplicates are ignored, so a delegate hears each event once.
  if (delegate && std::find(delegates_.begin(), delegates_.end(), delegate) == delegates_.end())
    delegates_.push_back(delegate);
}

void FacebookSession::removeDelegate(FacebookSessionDelegate* delegate) {
  delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), delegate), delegates_.end());
}

void FacebookSession::begin(int64_t uid, const std::string& sessionKey, const std::string& sessionSecret,
                            std::optional<double> expires) {
  // Nothing is checked: a uid of 0 makes save() remove the user id entry, so resume() would
  // restore nothing.
  uid_ = uid;
  sessionKey_ = sessionKey;
  sessionSecret_ = sessionSecret;
  expires_ = expires;
  save();
}

void FacebookSession::save() {
  UserDefaults& defaults = UserDefaults::standard();
  if (uid_ != 0) defaults.setObject(kUserIdKey + name_, Value(uid_));
  else defaults.removeObjectForKey(kUserIdKey + name_);
  if (expires_) defaults.setObject(kExpiresKey + name_, Value(foundation::Date{*expires_}));
  else defaults.removeObjectForKey(kExpiresKey + name_);
  // A failed store is logged by session name only, never with the value.
  auto keep = [&](const char* account, const std::string& value) {
    if (!value.empty()) {
      if (!device::CredentialStore::set(kCredentialService, account + name_, value))
        FLOG("facebook: the login of session \"%s\" could not be stored", name_.c_str());
    } else {
      device::CredentialStore::remove(kCredentialService, account + name_);
    }
  };
  keep(kSessionKeyAccount, sessionKey_);
  keep(kSessionSecretAccount, sessionSecret_);
  defaults.synchronize();
}

void FacebookSession::unsave() {
  UserDefaults& defaults = UserDefaults::standard();
  defaults.removeObjectForKey(kUserIdKey + name_);
  defaults.removeObjectForKey(kExpiresKey + name_);
  device::CredentialStore::remove(kCredentialService, kSessionKeyAccount + name_);
  device::CredentialStore::remove(kCredentialService, kSessionSecretAccount + name_);
  defaults.synchronize();
}

bool FacebookSession::resume() {
  UserDefaults& defaults = UserDefaults::standard();
  Value storedUid = defaults.objectForKey(kUserIdKey + name_);
  // A stored value that is not a number counts as no login.
  int64_t uid = storedUid.isNumber() ? storedUid.longValue() : 0;
  if (uid == 0) return false;
  Value storedExpiry = defaults.objectForKey(kExpiresKey + name_);
  std::optional<double> expires;
  if (!storedExpiry.isNull()) {
    std::optional<foundation::Date> date = storedExpiry.asDate();
    // Nothing stored means no expiry. An unreadable or past expiry fails before any field changes;
    // an expiry equal to now counts as past.
    if (!date || date->seconds <= foundation::Clocks::wall().now()) return false;
    expires = date->seconds;
  }
  uid_ = uid;
  // A missing entry leaves the key empty, so the uid is restored while isConnected() is false.
  sessionKey_ = device::CredentialStore::get(kCredentialService, kSessionKeyAccount + name_).value_or("");
  sessionSecret_ = device::CredentialStore::get(kCredentialService, kSessionSecretAccount + name_).value_or("");
  expires_ = expires;
  // Keeps the session alive in case a delegate releases it during the calls.
  auto self = shared_from_this();
  tellDelegates(snapshot(), delegates_, [&](FacebookSessionDelegate& d) { d.session_didLogin(*this, uid); });
  return true;
}

void FacebookSession::cancelLogin() {
  // A connected session sends nothing.
  if (isConnected()) return;
  auto self = shared_from_this();
  tellDelegates(snapshot(), delegates_, [&](FacebookSessionDelegate& d) { d.sessionDidNotLogin(*this); });
}

void FacebookSession::logout() {
  // Fields are cleared before the delegates hear, so isConnected() is already false in
  // sessionDidLogout.
  uid_ = 0;
  sessionKey_.clear();
  sessionSecret_.clear();
  expires_.reset();
  unsave();
  auto self = shared_from_this();
  tellDelegates(snapshot(), delegates_, [&](FacebookSessionDelegate& d) { d.sessionDidLogout(*this); });
}

std::string FacebookSession::restURL() {
  // The setting is read on every call, so a changed address applies from the next request.
  return joinURL(foundation::Settings::shared().string("FacebookAPIBaseURL", kLoopback), "restserver.php");
}

std::string FacebookSession::dialogURL(const std::string& page) {
  return joinURL(foundation::Settings::shared().string("FacebookDialogBaseURL", std::string(kLoopback) + "connect/"),
                 page);
}

}  // namespace social
