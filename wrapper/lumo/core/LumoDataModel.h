#pragma once
// What the core asks of the shared data model. The model (the users and their registry, the
// logged-in user, the games, the public avatars) stands above the core, in wrapper/lumo/model/,
// which defines these: the manager owns the logged-in user and the registries but reaches into
// them only through here, so that no include runs from the core up to the model.
#include <memory>
#include <optional>
#include <string>

namespace lumo {

class LumoGames;
class LumoMoregames;
class LumoPublicAvatars;
class LumoUserMe;
class LumoUsers;

// The logged-in user the manager starts with: the unique id "0", not logged in.
std::shared_ptr<LumoUserMe> makeLoggedOutUser();
std::shared_ptr<LumoUsers> makeUserRegistry();

bool isLoggedIn(const LumoUserMe& me);
const std::optional<std::string>& usernameOf(const LumoUserMe& me);
const std::optional<std::string>& uniqueIdOf(const LumoUserMe& me);
const std::optional<std::string>& deviceIdOf(const LumoUserMe& me);
const std::optional<std::string>& sessionKeyOf(const LumoUserMe& me);

// Each registry let go of all it holds (at the manager's uninit).
void emptyRegistry(LumoUsers& users);
void emptyRegistry(LumoGames& games);
void emptyRegistry(LumoPublicAvatars& avatars);
void emptyRegistry(LumoMoregames& lists);

}  // namespace lumo
