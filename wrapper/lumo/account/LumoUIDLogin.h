#pragma once
// What a successful login (by name or by session key) makes of the logged-in user.
#include "wrapper/lumo/account/LumoUIDResponse.h"

namespace lumo {

// The logged-in user takes the reply's session, ids, contact details, avatars, comment, privacy
// setting and birthday; it is online and is "me"; its gender and blood codes come from the reply's
// texts ("M" 1, "F" 2; "A" 1, "B" 2, "O" 3, "AB" 4; anything else 0). The reply's cash, market and
// custom data are not kept. The user is then registered. Nothing happens without a manager.
void applyLoginToLoggedInUser(const LumoUIDResponseLogin& reply);

// Whether a login reply's user and device ids are what the service's ids are: decimal digits of a
// positive signed 64-bit number. A login with any other id is refused rather than kept with a
// value the id functions would clamp or wrap.
bool hasValidIds(const LumoUIDResponseLogin& reply);
bool isValidServiceId(const std::optional<std::string>& id);

}  // namespace lumo
