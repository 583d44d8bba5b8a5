#pragma once
// The responses of the cross-promotion and push-registration replies, and the readers of their
// elements. The modules that send these requests register the reply types when they start
// (registerPromotionReplyTypes, registerPushReplyTypes).
#include <cstdint>

#include "wrapper/lumo/core/LumoCodes.h"
#include "wrapper/lumo/core/LumoMessage.h"
#include "wrapper/lumo/core/LumoProperty.h"

namespace lumo {

// The promotion type codes: the plain-function face's (LumoCodes.h).
enum LumoPromotionType : int32_t {
  kPromotionList = LUMO_TYPE_PROMOTION_LIST,
  kPromotionJoin = LUMO_TYPE_PROMOTION_JOIN,
  kPromotionCheckReward = LUMO_TYPE_PROMOTION_CHECK_REWARD,
  kPromotionReward = LUMO_TYPE_PROMOTION_REWARD_RECEIVED,
  kPromotionAppLaunch = LUMO_TYPE_PROMOTION_APP_LAUNCH,
};

class LumoPromotionResponse : public LumoResponse {
 protected:
  explicit LumoPromotionResponse(int32_t type) : LumoResponse(type) {}
};

class LumoPromotionResponseList : public LumoPromotionResponse {
 public:
  LumoPromotionResponseList() : LumoPromotionResponse(kPromotionList) {}
  // A promotion runs ("EXIST").
  bool isExist() const { return exist_; }
  void setExist(bool flag) { exist_ = flag; }
  LUMO_PROPERTY(Text, gameCode, setGameCode)
  LUMO_PROPERTY(Text, promotionCode, setPromotionCode)
  // 1 a message ("MSG"), 2 an address ("URL"), 0 anything else.
  LUMO_PROPERTY(int32_t, promotionType, setPromotionType)
  LUMO_PROPERTY(Text, info, setInfo)
  LUMO_PROPERTY(Text, downloadURL, setDownloadURL)

 private:
  bool exist_ = false;
};

class LumoPromotionResponseJoin : public LumoPromotionResponse {
 public:
  LumoPromotionResponseJoin() : LumoPromotionResponse(kPromotionJoin) {}
};

class LumoPromotionResponseCheckReward : public LumoPromotionResponse {
 public:
  LumoPromotionResponseCheckReward() : LumoPromotionResponse(kPromotionCheckReward) {}
  LUMO_PROPERTY(Text, reward, setReward)
  LUMO_PROPERTY(Text, joinCode, setJoinCode)
};

class LumoPromotionResponseReward : public LumoPromotionResponse {
 public:
  LumoPromotionResponseReward() : LumoPromotionResponse(kPromotionReward) {}
};

class LumoPromotionResponseAppLaunch : public LumoPromotionResponse {
 public:
  LumoPromotionResponseAppLaunch() : LumoPromotionResponse(kPromotionAppLaunch) {}
};

inline constexpr int32_t kPushRegisterToken = LUMO_TYPE_PUSH_REGISTER_TOKEN;

class LumoPushNotificationResponse : public LumoResponse {
 protected:
  explicit LumoPushNotificationResponse(int32_t type) : LumoResponse(type) {}
};

class LumoPushNotificationResponseRegisterToken : public LumoPushNotificationResponse {
 public:
  LumoPushNotificationResponseRegisterToken() : LumoPushNotificationResponse(kPushRegisterToken) {}
};

// The five promotion reply types.
void registerPromotionReplyTypes();
// "apns_token_register": the push registration's reply, so that an accepted registration reads
// as the success it is.
void registerPushReplyTypes();

}  // namespace lumo
