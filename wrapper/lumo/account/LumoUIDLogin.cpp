/*
 * Copies a successful login reply onto the shared logged-in user and registers that user. It also
 * checks that the reply's user and device ids are positive decimal numbers that fit a signed
 * 64-bit value. hasValidIds applies that check to both ids.
 */
#include "wrapper/lumo/account/LumoUIDLogin.h"

#include <cstdint>
#include <limits>

#include "wrapper/lumo/main/LumoMainResponse.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"

namespace lumo {

void applyLoginToLoggedInUser(const LumoUIDResponseLogin& reply) {
  auto me = LumoUserMe::me();
  if (!me) return;
  me->setLogin(true);
  me->setSessionKey(reply.sessionKey());
  me->setUniqueId(reply.seqUserId());
  me->setDeviceId(reply.seqDeviceId());
  me->setEmail(reply.email());
  me->setUsername(reply.nickname());
  me->setPhonenumber(reply.phoneNumber());
  me->setCountry(reply.country());
  me->setPrivAvatarUrl(reply.privAvatarUrl());
  me->setPubAvatarUrl(reply.pubAvatarUrl());
  me->setOnline(kOnlineOn);
  me->setRelationship(kRelationshipMe);
  me->setComment(reply.comment());
  me->setAuth(reply.auth());
  me->setBirthday(reply.birthday());
  me->setGender(genderCodeOf(reply.gender()));
  me->setBlood(bloodCodeOf(reply.bloodtype()));
  if (auto users = LumoUsers::sharedUsers()) users->add(me);
}

bool isValidServiceId(const std::optional<std::string>& id) {
  if (!id || id->empty()) return false;
  uint64_t value = 0;
  for (char c : *id) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + uint64_t(c - '0');
    // The running value is tested after every digit, so "9223372036854775808" is refused at its
    // last digit.
    if (value > uint64_t(std::numeric_limits<int64_t>::max())) return false;
  }
  // Zero is refused, including "000". Other leading zeros pass, so "007" counts as 7.
  return value > 0;
}

bool hasValidIds(const LumoUIDResponseLogin& reply) {
  return isValidServiceId(reply.seqUserId()) && isValidServiceId(reply.seqDeviceId());
}

}  // namespace lumo
