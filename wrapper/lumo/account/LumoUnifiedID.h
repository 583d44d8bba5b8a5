#pragma once
// The service's account module: login by name or address and password, login by session key,
// logout, session-key refresh, sign-up, the temporary device account, the suggested account name,
// the optional account information, name checks, the device's account and avatar downloads. It is
// the delegate of every exchange it starts and applies each reply to its window, the logged-in
// user, the user registry and the attribute store before the game's callback hears of it.
//
// The account window and its screens come with a later library: the module reaches them only
// through LumoUnifiedIDWindow and the two form sources, made by a window maker that is empty until
// then (the module then has no window, and every window step does nothing).
//
// Secrets: a password is never kept as typed. The module holds only the MD5 digest that the login
// request carries, in memory, and drops it after the login; the temporary account's password is a
// random 128-bit secret kept in the platform's credential store. Nothing here logs a request, a
// digest or a session key.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "wrapper/lumo/core/LumoModules.h"

namespace ui {
class View;
}

namespace lumo {

class LumoManager;

// What the sign-up screen holds when its form is sent.
struct SignUpForm {
  std::optional<std::string> nickname, email, password;
  int32_t ageIndex = 0;  // the age control's selected segment
};

// What the additional-information screen holds when its form is sent.
struct AdditionalInfoForm {
  std::optional<std::string> countryName;  // the caption of its country button
  // The chosen country's two-letter code; when present it is sent rather than a code looked up by
  // the name (the device-locale and the country-sheet tables spell some names differently).
  std::optional<std::string> countryCode;
  std::optional<std::string> phoneNumber;
  std::optional<foundation::Date> birthday;
  std::optional<std::string> gender, publicAvatarUrl;
};

class SignUpFormSource {
 public:
  virtual ~SignUpFormSource() = default;
  virtual SignUpForm signUpForm() const = 0;
};

class AdditionalInfoFormSource {
 public:
  virtual ~AdditionalInfoFormSource() = default;
  virtual AdditionalInfoForm additionalInfoForm() const = 0;
};

// What the module does to its window and screens while requests run and end. Every operation is
// optional; the base does nothing.
class LumoUnifiedIDWindow {
 public:
  // The busy indicators: the window's overlay over the current strip screen, the current join
  // page's overlay, the sign-up screen's own indicator.
  enum class Busy { Strip, Join, SignUpIndicator };
  virtual ~LumoUnifiedIDWindow() = default;

  virtual const SignUpFormSource* signUpFormSource() const { return nullptr; }
  virtual const AdditionalInfoFormSource* additionalInfoFormSource() const { return nullptr; }

  virtual void showBusy(Busy) {}
  virtual void hideBusy(Busy) {}
  // The current strip screen's error text.
  virtual void setErrorMessage(const std::string&) {}
  virtual void showAlert(const std::string& /*title*/, const std::string& /*message*/, const std::string& /*button*/) {}
  // The login screen: its password field emptied and focused; its account field's text.
  virtual void emptyAndFocusLoginPassword() {}
  virtual void setLoginIdentifier(const std::string&) {}
  virtual void resetAllControls() {}
  virtual void show(int32_t /*type*/) {}
  virtual void hide() {}
  // The flow's entry points.
  virtual void onPostNext() {}
  virtual void onPostLogin() {}
  virtual void onPostSave(bool /*failed*/) {}
  virtual void resultHandlerForPublicAvatarListInfo(const std::shared_ptr<LumoResponse>&) {}
  // The sign-up screen.
  virtual void setSignUpInteraction(bool) {}
  virtual bool isSignUpNicknameModified() const { return false; }
  virtual void setSignUpNicknamePlaceholder(const std::string&) {}
  // A refused sign-up: the texts of the two error labels (none leaves a label), and the field to
  // focus (0 none, 1 e-mail, 2 account name).
  virtual void showSignUpErrors(const std::optional<std::string>& /*email*/, const std::optional<std::string>& /*nickname*/,
                                int32_t /*focus*/) {}
  virtual void resetSignUp() {}
  virtual void resetAdditionalInfo() {}
  // The window as a view, which the presentation puts into its host view (none: nothing to show).
  virtual std::shared_ptr<ui::View> windowView() { return nullptr; }
  // The module lets the window go: it leaves its super view and forgets the module.
  virtual void detachFromModule() {}
  // The tablet's popover was dismissed while the window was in it.
  virtual void popoverDismissed() {}
};

class LumoUnifiedID : public LumoAccountModule {
 public:
  using WindowMaker = std::function<std::shared_ptr<LumoUnifiedIDWindow>(LumoUnifiedID& module)>;
  // Process-wide; empty (no window) until the account screens exist.
  static void setWindowMaker(WindowMaker maker);

  // `init` for the manager: 10 request types from 0x1000, 9 events from 0.
  static std::shared_ptr<LumoUnifiedID> create(LumoManager* manager);
  ~LumoUnifiedID() override;

  // ---- requests: 0 sent; -1 not sent; -3 a missing argument
  int32_t login_password_customData_param(const std::optional<std::string>& identifier,
                                          const std::optional<std::string>& password,
                                          const std::optional<std::string>& customData, void* param);
  // The password as the caller's bytes: exactly `length` of them are read (a zero among them ends
  // the text); with `encrypted` they are a sealed container under the device's identifier.
  int32_t login_password_passwordLen_isPasswordEncrypted_customData_param(const std::optional<std::string>& identifier,
                                                                          const void* password, int32_t length,
                                                                          bool encrypted,
                                                                          const std::optional<std::string>& customData,
                                                                          void* param);
  int32_t loginWithUniqueUserId_uniqueDeviceId_sessionKey_customData_param(
      const std::optional<std::string>& userId, const std::optional<std::string>& deviceId,
      const std::optional<std::string>& sessionKey, const std::optional<std::string>& customData, void* param);
  int32_t logout(void* param) override;
  int32_t refreshSessionKey(void* param);
  int32_t checkUserinfoWithUDID(void* param);
  int32_t checkRegisteredName_isEmail_param(const std::optional<std::string>& name, bool isEmail, void* param);
  int32_t registerUser(void* param);
  int32_t registerTempUser(void* param);
  // Reports the temporary account that exists already: type 0x1002, result 0, an empty message.
  void alreadyHasTempUser_param(void* param);
  int32_t requestTempUsername(void* param);
  // Logs the temporary account of this device in again (after a logout) with its stored name and
  // the secret kept in the credential store: a password login, reported as type 0x1005. 0 sent;
  // -3 no temporary account or no secret for it; -1 a login in flight or the send refused.
  int32_t loginTempUser(void* param);
  int32_t modifyOptionInfo(void* param);
  // What hears the reply besides the game's callback: the reply, or none for an error reply.
  using ReplyTarget = std::function<void(const std::shared_ptr<LumoResponse>& reply)>;
  // The public avatar list; the target (may be empty) hears the reply before the game does.
  int32_t requestPublicAvatarList(ReplyTarget target, void* param);
  // Type 1 the private avatar, any other type the public avatar's address. The picture is kept as
  // the public one only for type 0; other types keep it (and report it) as the private one.
  // -3 no such registered user; -4 no address for that avatar; -1 not sent.
  int32_t downloadAvatar_type_param(const std::optional<std::string>& uniqueUserId, int32_t type, void* param) {
    return downloadAvatar_type_size_param(uniqueUserId, type, 0, param);
  }
  int32_t downloadAvatar_type_size_param(const std::optional<std::string>& uniqueUserId, int32_t type, int32_t size,
                                         void* param);

  // ---- window
  bool initializeView() override;
  void reInitializeView() override;
  void uninitializeView();
  // 0 shown; -4 no window; -3 a type above 1.
  int32_t show(int32_t type) override;
  const std::shared_ptr<LumoUnifiedIDWindow>& view() const { return view_; }
  bool hasView() const override { return view_ != nullptr; }
  std::shared_ptr<ui::View> windowView() const override { return view_ ? view_->windowView() : nullptr; }
  void hideWindow() override;
  void popoverDismissed() override {
    if (view_) view_->popoverDismissed();
  }
  bool hidden() const override { return hidden_; }
  void setHidden(bool h) override { hidden_ = h; }

  // ---- what a login or sign-up under way keeps
  const std::optional<std::string>& internalUsername() const { return internalUsername_; }
  const std::optional<std::string>& internalEmailAddress() const { return internalEmailAddress_; }
  // The MD5 digest of the password, never the password.
  const std::optional<std::string>& internalPasswordDigest() const { return internalPasswordDigest_; }
  void setInternalUsername(const std::optional<std::string>& v) { internalUsername_ = v; }
  void setInternalEmailAddress(const std::optional<std::string>& v) { internalEmailAddress_ = v; }
  // Keeps the digest of the password, not the password.
  void setInternalPassword(const std::optional<std::string>& password);
  bool isLoginRequested() const { return isLoginRequested_; }

  // ---- the connection's delegate side
  void requestSending_error(LumoConnection& connection, const std::optional<LumoError>& error) override;
  void responseComplete_error(LumoConnection& connection, const std::optional<LumoError>& error) override;
  void beforeExecuteCallback_isFailed(LumoConnection& connection, bool failed) override;
  void afterExecuteCallback_isFailed(LumoConnection& connection, bool failed) override;

  // The outcome of an ended account exchange (result code, failed flag), with the connection's
  // message set to the text the player sees.
  Outcome accountOutcomeOf(LumoConnection& connection, const std::optional<LumoError>& error);

  // Where the temporary account's secret is kept in the credential store.
  static constexpr const char* kCredentialService = "lumo";
  static constexpr const char* kTempSecretAccount = "temporary-account";
  // How long the welcome banner of an automatic login stays.
  static constexpr double kWelcomeBannerSeconds = 3.0;

 private:
  LumoUnifiedID();
  int32_t send(const std::shared_ptr<LumoRequest>& request, const char* version, void* param);
  void showText(LumoConnection& connection, const std::string& text);
  void applyLogin(LumoConnection& connection);
  void applyLogout();
  std::string gameCodeText() const;

  std::shared_ptr<LumoUnifiedIDWindow> view_;
  std::optional<std::string> internalUsername_, internalEmailAddress_, internalPasswordDigest_;
  bool isLoginRequested_ = false;
  bool hidden_ = true;
};

// Registers the service's module makers (account, main, push, backup) with the manager, where
// none is registered yet, and their reply types with the reply parser. The game calls it before it
// starts the service.
void registerServiceModules();

}  // namespace lumo
