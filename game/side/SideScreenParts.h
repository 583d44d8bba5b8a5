#pragma once
// Pieces the side screens (options, sound, tutorial, about, scores) share: the way a control leaves
// a screen, the back arrow, and the full-screen backgrounds.
#include <functional>
#include <memory>
#include <string>

#include "game/shell/Screens.h"
#include "platform/engine/types.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

namespace ui {
class ViewController;
}

namespace game {

class Menu;
class MenuItem;

// A control leaves the screen: the textures nothing shows any more are dropped, the menu sound
// plays and a new instance of `next` replaces the running screen under a 1.0-second fade (or at
// once when `fadeSeconds` is 0).
void leaveByControl(ScreenId next, float fadeSeconds = 1.0f);

// A background picture with its lower left corner at the screen's.
std::shared_ptr<engine::Sprite> backgroundSprite(const std::string& file);
// A sprite of the image file centred at `at`.
std::shared_ptr<engine::Sprite> spriteAt(const std::string& file, engine::Point at);

// The back arrow at 40,35: a one-item menu whose pictures are the image files
// "board_arrow_ani_1.png" (normal) and "board_arrow_ani_2.png" (pressed).
std::shared_ptr<Menu> backArrowMenu(std::function<void(MenuItem*)> action);

// The view toolkit's side of the root view controller, from which platform screens (the
// leaderboard) are presented over the game.
ui::ViewController& rootViewController();

// An action that calls `handler` on `screen` while the screen lives (menus outlive nothing, but the
// screen must not be kept alive by its own buttons).
template <typename S>
std::function<void(MenuItem*)> screenAction(S& screen, void (S::*handler)(MenuItem*)) {
  std::weak_ptr<S> weak = std::static_pointer_cast<S>(screen.shared_from_this());
  return [weak, handler](MenuItem* sender) {
    if (auto self = weak.lock()) ((*self).*handler)(sender);
  };
}

}  // namespace game
