#pragma once
// The account protocol's ten requests. Each renders its document inside the shared envelope: the
// declaration, the account header (type, ver, lang, reqkey), its body lines in order and the
// closing root element. A request whose required fields are unset, or that needs the hardware
// address when it cannot be read, renders nothing; it is then posted empty and the peer refuses it.
//
// Passwords are held as typed and leave only as the unsalted MD5 of their UTF-8 bytes: that is
// the protocol. Neither a rendered document nor a digest is ever logged.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "wrapper/lumo/core/LumoCodes.h"
#include "wrapper/lumo/core/LumoMessage.h"
#include "wrapper/lumo/core/LumoProperty.h"

namespace lumo {

// The account type codes; the responses carry the same codes. Those the game's callback hears are
// the plain-function face's (LumoCodes.h).
enum LumoUIDType : int32_t {
  kUIDCheckRegister = LUMO_TYPE_CHECK_REGISTERED,
  kUIDRegister = LUMO_TYPE_REGISTER,
  kUIDTempRegister = 0x1002,
  kUIDTempUsername = 0x1003,
  kUIDModifyOptionInfo = 0x1004,
  kUIDLogin = LUMO_TYPE_LOGIN,
  kUIDLoginWithSessionKey = LUMO_TYPE_SESSION_KEY_LOGIN,
  kUIDLogout = LUMO_TYPE_LOGOUT,
  kUIDRefreshSessionKey = LUMO_TYPE_SESSION_KEY_REFRESH,
  kUIDCheckUserinfoWithUDID = 0x1009,
};

class LumoUIDRequest : public LumoRequest {
 public:
  // The wire type of an account type code ("join_check_info" ... "userinfo"); none outside
  // 0x1000-0x1009.
  static std::optional<std::string> typeStringFor(int32_t type);
  // The account header: type, ver, lang and a fresh reqkey; none for a type without a wire type.
  std::optional<std::string> getRequestHeaderString() const override;

 protected:
  explicit LumoUIDRequest(int32_t type) : LumoRequest(type) {}
};

class LumoUIDRequestCheckRegister : public LumoUIDRequest {
 public:
  LumoUIDRequestCheckRegister() : LumoUIDRequest(kUIDCheckRegister) {}
  // YES: the identifier is an e-mail address; NO: an account name.
  bool isEmail() const { return email_; }
  void setEmail(bool flag) { email_ = flag; }
  LUMO_PROPERTY(Text, identifier, setIdentifier)
  std::string getRequestString() const override;

 private:
  bool email_ = false;
};

class LumoUIDRequestRegister : public LumoUIDRequest {
 public:
  LumoUIDRequestRegister() : LumoUIDRequest(kUIDRegister) {}
  LUMO_PROPERTY(Text, email, setEmail)
  LUMO_PROPERTY(Text, password, setPassword)
  LUMO_PROPERTY(Text, nickname, setNickname)
  LUMO_PROPERTY(Text, gameCode, setGameCode)
  LUMO_PROPERTY(Text, appid, setAppid)
  LUMO_PROPERTY(Text, age, setAge)
  std::string getRequestString() const override;
};

class LumoUIDRequestTempRegister : public LumoUIDRequest {
 public:
  LumoUIDRequestTempRegister() : LumoUIDRequest(kUIDTempRegister) {}
  LUMO_PROPERTY(Text, password, setPassword)
  LUMO_PROPERTY(Text, gameCode, setGameCode)
  LUMO_PROPERTY(Text, country, setCountry)
  LUMO_PROPERTY(Text, appid, setAppid)
  std::string getRequestString() const override;
};

class LumoUIDRequestTempUsername : public LumoUIDRequest {
 public:
  LumoUIDRequestTempUsername() : LumoUIDRequest(kUIDTempUsername) {}
  LUMO_PROPERTY(Text, appid, setAppid)
  std::string getRequestString() const override;
};

class LumoUIDRequestModifyOptionInfo : public LumoUIDRequest {
 public:
  LumoUIDRequestModifyOptionInfo() : LumoUIDRequest(kUIDModifyOptionInfo) {}
  LUMO_PROPERTY(Text, appid, setAppid)
  LUMO_PROPERTY(Text, nickname, setNickname)
  LUMO_PROPERTY(Text, password, setPassword)
  LUMO_PROPERTY(std::optional<foundation::Date>, birthday, setBirthday)
  LUMO_PROPERTY(Text, gender, setGender)
  LUMO_PROPERTY(Text, phoneNumber, setPhoneNumber)
  LUMO_PROPERTY(Text, country, setCountry)
  LUMO_PROPERTY(Text, publicAvatarUrl, setPublicAvatarUrl)
  std::string getRequestString() const override;
};

class LumoUIDRequestLogin : public LumoUIDRequest {
 public:
  LumoUIDRequestLogin() : LumoUIDRequest(kUIDLogin) {}
  // An account name or an e-mail address.
  LUMO_PROPERTY(Text, identifier, setIdentifier)
  LUMO_PROPERTY(Text, password, setPassword)
  // The password's MD5 hex, for a sender that keeps only the digest; it wins over `password`.
  LUMO_PROPERTY(Text, passwordDigest, setPasswordDigest)
  LUMO_PROPERTY(Text, gameCode, setGameCode)
  LUMO_PROPERTY(Text, appId, setAppId)
  // Echoed back in the reply ("1" marks an automatic login).
  LUMO_PROPERTY(Text, customData, setCustomData)
  std::string getRequestString() const override;
};

class LumoUIDRequestLoginWithSessionKey : public LumoUIDRequest {
 public:
  LumoUIDRequestLoginWithSessionKey() : LumoUIDRequest(kUIDLoginWithSessionKey) {}
  LUMO_PROPERTY(Text, gameCode, setGameCode)
  LUMO_PROPERTY(Text, seqUserId, setSeqUserId)
  LUMO_PROPERTY(Text, seqDeviceId, setSeqDeviceId)
  LUMO_PROPERTY(Text, sessionKey, setSessionKey)
  LUMO_PROPERTY(Text, appId, setAppId)
  LUMO_PROPERTY(Text, customData, setCustomData)
  std::string getRequestString() const override;
};

// Logout and session-key refresh carry the same four identity fields and render even without a
// login (the peer then refuses them).
class LumoUIDRequestSession : public LumoUIDRequest {
 public:
  LUMO_PROPERTY(Text, gameCode, setGameCode)
  LUMO_PROPERTY(Text, seqUserId, setSeqUserId)
  LUMO_PROPERTY(Text, seqDeviceId, setSeqDeviceId)
  LUMO_PROPERTY(Text, sessionKey, setSessionKey)
  std::string getRequestString() const override;

 protected:
  using LumoUIDRequest::LumoUIDRequest;
};

class LumoUIDRequestLogout : public LumoUIDRequestSession {
 public:
  LumoUIDRequestLogout() : LumoUIDRequestSession(kUIDLogout) {}
};

class LumoUIDRequestRefreshSessionKey : public LumoUIDRequestSession {
 public:
  LumoUIDRequestRefreshSessionKey() : LumoUIDRequestSession(kUIDRefreshSessionKey) {}
};

class LumoUIDRequestCheckUserinfoWithUDID : public LumoUIDRequest {
 public:
  LumoUIDRequestCheckUserinfoWithUDID() : LumoUIDRequest(kUIDCheckUserinfoWithUDID) {}
  std::string getRequestString() const override;
};

}  // namespace lumo
