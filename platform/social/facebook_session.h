#pragma once
// A Facebook login for one application, named after the module that owns it ("GAME", "LUMO"), so
// that several logins of one application live side by side.
//
// The stored login of a name is four entries: the user id and the expiry in the user defaults,
// the session key and the session secret in the platform's secure credential storage. Sessions of
// different names never share an entry. The application secret and the session secret are never
// logged.
//
// Delegates are not owned; a delegate takes itself out (removeDelegate) before it goes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace social {

class FacebookSession;

class FacebookSessionDelegate {
 public:
  virtual ~FacebookSessionDelegate() = default;
  virtual void session_didLogin(FacebookSession& session, int64_t uid) {}
  virtual void sessionDidNotLogin(FacebookSession& session) {}
  virtual void sessionDidLogout(FacebookSession& session) {}
};

class FacebookSession : public std::enable_shared_from_this<FacebookSession> {
 public:
  // Prefixes of the stored entries; the session's name follows each.
  static constexpr const char* kUserIdKey = "FBSessionUserId.";
  static constexpr const char* kExpiresKey = "FBSessionExpires.";
  static constexpr const char* kCredentialService = "FacebookSession";
  static constexpr const char* kSessionKeyAccount = "FBSessionKey.";
  static constexpr const char* kSessionSecretAccount = "FBSessionSecret.";

  // A new session for the application's key and secret with `delegate` (may be null) in its
  // delegate list; nothing is restored yet (resume()).
  static std::shared_ptr<FacebookSession> sessionForApplication_secret_delegate_name(const std::string& key,
                                                                                     const std::string& secret,
                                                                                     FacebookSessionDelegate* delegate,
                                                                                     const std::string& name);
  FacebookSession(const FacebookSession&) = delete;
  FacebookSession& operator=(const FacebookSession&) = delete;

  void addDelegate(FacebookSessionDelegate* delegate);
  void removeDelegate(FacebookSessionDelegate* delegate);
  const std::vector<FacebookSessionDelegate*>& delegates() const { return delegates_; }

  const std::string& apiKey() const { return apiKey_; }
  const std::string& apiSecret() const { return apiSecret_; }
  const std::string& name() const { return name_; }
  int64_t uid() const { return uid_; }
  const std::string& sessionKey() const { return sessionKey_; }
  const std::string& sessionSecret() const { return sessionSecret_; }
  // Seconds since 1970; none: the login does not expire.
  std::optional<double> expirationDate() const { return expires_; }
  bool isConnected() const { return !sessionKey_.empty(); }

  // A completed login: takes the session's fields and stores them (no delegate is told; resume()
  // does that).
  void begin(int64_t uid, const std::string& sessionKey, const std::string& sessionSecret,
             std::optional<double> expires);
  // Restores the stored login of this name when it has a user id and has not expired, then tells
  // every delegate session_didLogin. Answers whether it was restored.
  bool resume();
  // The login was given up before it completed: when not connected, the delegates hear
  // sessionDidNotLogin.
  void cancelLogin();
  // Forgets the login and its stored entries; the delegates hear sessionDidLogout.
  void logout();
  // Writes the stored login of this name (an empty field removes its entry).
  void save();
  // Removes the four stored entries of this name.
  void unsave();

  // The addresses of the client, from the settings ("FacebookAPIBaseURL", "FacebookDialogBaseURL";
  // without them "https://127.0.0.1/" and "https://127.0.0.1/connect/").
  static std::string restURL();
  static std::string dialogURL(const std::string& page);

 private:
  FacebookSession(std::string key, std::string secret, std::string name);
  // Delegates in list order, for a call that may change the list.
  std::vector<FacebookSessionDelegate*> snapshot() const { return delegates_; }

  std::vector<FacebookSessionDelegate*> delegates_;
  std::string apiKey_, apiSecret_, name_;
  int64_t uid_ = 0;
  std::string sessionKey_, sessionSecret_;
  std::optional<double> expires_;
};

}  // namespace social
