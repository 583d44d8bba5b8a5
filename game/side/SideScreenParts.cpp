/*
 * Shared helpers for the side screens: a leave that keeps the music playing, sprite placement, the
 * image-file back arrow, and one lazily made root view controller.
 */
#include "game/side/SideScreenParts.h"

#include "game/shell/Menu.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/sprite.h"
#include "platform/engine/texture.h"
#include "platform/ui/view_controller.h"

namespace game {

void leaveByControl(ScreenId next, float fadeSeconds) {
  // The music keeps playing; the click sound and the texture purge keep leaveScreen's defaults.
  leaveScreen(next, {.stopMusic = false, .fadeSeconds = fadeSeconds});
}

std::shared_ptr<engine::Sprite> backgroundSprite(const std::string& file) {
  auto sprite = engine::Sprite::create(file);
  sprite->setAnchorPoint(engine::Point(0, 0));
  sprite->setPosition(0, 0);
  return sprite;
}

std::shared_ptr<engine::Sprite> spriteAt(const std::string& file, engine::Point at) {
  auto sprite = engine::Sprite::create(file);
  sprite->setPosition(at);
  return sprite;
}

std::shared_ptr<Menu> backArrowMenu(std::function<void(MenuItem*)> action) {
  auto item = MenuItemSprite::create(engine::Sprite::create("board_arrow_ani_1.png"),
                                     engine::Sprite::create("board_arrow_ani_2.png"), nullptr, std::move(action));
  return Menu::createWithItem(item, engine::Point(40, 35));
}

ui::ViewController& rootViewController() {
  // Made on the first call and kept for the program's life, so every screen presents from and
  // checks against the same controller.
  static const std::shared_ptr<ui::ViewController> root = ui::ViewController::create();
  return *root;
}

}  // namespace game
