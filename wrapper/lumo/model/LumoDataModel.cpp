// The data model's answers to the core (core/LumoDataModel.h).
#include "wrapper/lumo/core/LumoDataModel.h"

#include "wrapper/lumo/model/LumoGame.h"
#include "wrapper/lumo/model/LumoPublicAvatars.h"
#include "wrapper/lumo/model/LumoUserMe.h"
#include "wrapper/lumo/model/LumoUsers.h"

namespace lumo {

// The logged-out user is an ordinary user record whose unique id is "0".
std::shared_ptr<LumoUserMe> makeLoggedOutUser() { return LumoUserMe::userWithUniqueId(std::string("0")); }
std::shared_ptr<LumoUsers> makeUserRegistry() { return LumoUsers::create(); }

// These answer from the record itself; the returned references live only as long as `me`.
bool isLoggedIn(const LumoUserMe& me) { return me.isLogin(); }
const std::optional<std::string>& usernameOf(const LumoUserMe& me) { return me.username(); }
const std::optional<std::string>& uniqueIdOf(const LumoUserMe& me) { return me.uniqueId(); }
const std::optional<std::string>& deviceIdOf(const LumoUserMe& me) { return me.deviceId(); }
const std::optional<std::string>& sessionKeyOf(const LumoUserMe& me) { return me.sessionKey(); }

// Each registry is emptied in place, so anyone holding the shared object keeps it, empty.
void emptyRegistry(LumoUsers& users) { users.removeAll(); }
void emptyRegistry(LumoGames& games) { games.removeAll(); }
void emptyRegistry(LumoPublicAvatars& avatars) { avatars.removeAll(); }
// The more-games lists have no removeAll; reset clears all six lists.
void emptyRegistry(LumoMoregames& lists) { lists.reset(); }

}  // namespace lumo
