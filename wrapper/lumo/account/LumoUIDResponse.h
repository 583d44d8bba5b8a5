#pragma once
// The account protocol's responses: the reply parser makes the one the reply's root type names and
// fills it; the account module reads it. Every response carries the code of its request.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wrapper/lumo/account/LumoUIDRequest.h"
#include "wrapper/lumo/core/LumoMessage.h"
#include "wrapper/lumo/core/LumoProperty.h"

namespace lumo {

class LumoUIDResponse : public LumoResponse {
 protected:
  explicit LumoUIDResponse(int32_t type) : LumoResponse(type) {}
};

// One refused field of a sign-up.
class LumoUIDErrorInfo {
 public:
  // "EMAIL_DUP" (the address is taken) or "NICKNAME_DUP" (the account name is taken).
  LUMO_PROPERTY(Text, errorLocate, setErrorLocate)
  // The error element's "code" attribute.
  LUMO_PROPERTY(int32_t, errorCode, setErrorCode)
  LUMO_PROPERTY(Text, errorMessage, setErrorMessage)
};

class LumoUIDResponseCheckRegister : public LumoUIDResponse {
 public:
  LumoUIDResponseCheckRegister() : LumoUIDResponse(kUIDCheckRegister) {}
};

class LumoUIDResponseRegister : public LumoUIDResponse {
 public:
  using ErrorList = std::vector<std::shared_ptr<LumoUIDErrorInfo>>;
  LumoUIDResponseRegister() : LumoUIDResponse(kUIDRegister) {}
  // One entry per refused field; none until the reply names its errors.
  LUMO_PROPERTY(std::shared_ptr<ErrorList>, registerErrors, setRegisterErrors)
  // The error being read (the reply parser's working slot).
  LUMO_PROPERTY(std::shared_ptr<LumoUIDErrorInfo>, uidError, setUidError)
};

class LumoUIDResponseTempRegister : public LumoUIDResponse {
 public:
  LumoUIDResponseTempRegister() : LumoUIDResponse(kUIDTempRegister) {}
  LUMO_PROPERTY(Text, uid, setUid)
  LUMO_PROPERTY(Text, nickname, setNickname)
};

class LumoUIDResponseTempUsername : public LumoUIDResponse {
 public:
  LumoUIDResponseTempUsername() : LumoUIDResponse(kUIDTempUsername) {}
  // The account name the service suggests.
  LUMO_PROPERTY(Text, tempid, setTempid)
};

class LumoUIDResponseModifyOptionInfo : public LumoUIDResponse {
 public:
  LumoUIDResponseModifyOptionInfo() : LumoUIDResponse(kUIDModifyOptionInfo) {}
};

class LumoUIDResponseLogin : public LumoUIDResponse {
 public:
  LumoUIDResponseLogin() : LumoUIDResponse(kUIDLogin) {}
  LUMO_PROPERTY(Text, sessionKey, setSessionKey)
  // Decimal texts of 64-bit numbers.
  LUMO_PROPERTY(Text, seqUserId, setSeqUserId)
  LUMO_PROPERTY(Text, seqDeviceId, setSeqDeviceId)
  LUMO_PROPERTY(Text, email, setEmail)
  LUMO_PROPERTY(Text, nickname, setNickname)
  LUMO_PROPERTY(Text, phoneNumber, setPhoneNumber)
  LUMO_PROPERTY(Text, country, setCountry)
  LUMO_PROPERTY(Text, privAvatarUrl, setPrivAvatarUrl)
  LUMO_PROPERTY(Text, pubAvatarUrl, setPubAvatarUrl)
  LUMO_PROPERTY(Text, cash, setCash)
  LUMO_PROPERTY(Text, comment, setComment)
  // The privacy setting.
  LUMO_PROPERTY(Text, auth, setAuth)
  LUMO_PROPERTY(Text, market, setMarket)
  // The login's custom data, echoed back.
  LUMO_PROPERTY(Text, customData, setCustomData)
  LUMO_PROPERTY(Text, birthday, setBirthday)
  // "M" or "F".
  LUMO_PROPERTY(Text, gender, setGender)
  // "A", "B", "O" or "AB".
  LUMO_PROPERTY(Text, bloodtype, setBloodtype)

 protected:
  explicit LumoUIDResponseLogin(int32_t type) : LumoUIDResponse(type) {}
};

// The session key is kept only from a reply whose result is 100.
class LumoUIDResponseLoginWithSessionKey : public LumoUIDResponseLogin {
 public:
  LumoUIDResponseLoginWithSessionKey() : LumoUIDResponseLogin(kUIDLoginWithSessionKey) {}
};

class LumoUIDResponseLogout : public LumoUIDResponse {
 public:
  LumoUIDResponseLogout() : LumoUIDResponse(kUIDLogout) {}
};

class LumoUIDResponseRefreshSessionKey : public LumoUIDResponse {
 public:
  LumoUIDResponseRefreshSessionKey() : LumoUIDResponse(kUIDRefreshSessionKey) {}
  LUMO_PROPERTY(Text, sessionKey, setSessionKey)
};

class LumoUIDResponseCheckUserinfoWithUDID : public LumoUIDResponse {
 public:
  LumoUIDResponseCheckUserinfoWithUDID() : LumoUIDResponse(kUIDCheckUserinfoWithUDID) {}
  LUMO_PROPERTY(Text, email, setEmail)
  LUMO_PROPERTY(Text, nickname, setNickname)
};

// Registers the ten account reply types with the reply parser.
void registerUIDReplyTypes();

}  // namespace lumo
