/*
 * Names the screen a scene shows: a fade counts as the screen it leads to, and no scene gives
 * empty text.
 */
#include "game/shell/Screens.h"
#include "platform/engine/transition.h"
#include "platform/host/host.h"

namespace game {

std::string screenNameOf(const engine::Scene* scene) {
  if (!scene) return "";
  if (auto* fade = dynamic_cast<const engine::TransitionScene*>(scene))
    return fade->inScene() ? host::screenName(*fade->inScene()) : "";
  return host::screenName(*scene);
}

}  // namespace game
