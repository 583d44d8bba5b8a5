/*
 * Builds the options board: a background, the board picture, a three-button column made from the
 * option sprite sheet, and a back arrow. Each button leaves for another screen through
 * leaveByControl. The sheet's frames must be in the shared frame cache before any item is made
 * from them.
 */
#include "game/side/OptionScene.h"

#include "game/shell/Menu.h"
#include "game/shell/Screens.h"
#include "game/side/SideScreenParts.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/texture.h"

namespace game {

namespace {

constexpr float kItemPadding = 23;

// Stacks the items top to bottom about the menu's origin with `padding` points between them.
void alignItemsVertically(Menu& menu, float padding) {
  // The height starts at minus one padding because n items have n-1 gaps. Item positions are
  // centres, since items anchor at their middle. With three items 40 tall at scale 1 and padding
  // 23, the height is -23 + 3 × 63 = 166. The first centre then sits at 83 - 20 = 63, the next at
  // 0 and the last at -63, centred on the menu's origin.
  float height = -padding;
  for (const auto& item : menu.items()) height += item->contentSize().height * item->scaleY() + padding;
  float y = height / 2;
  for (const auto& item : menu.items()) {
    float h = item->contentSize().height * item->scaleY();
    item->setPosition(0, y - h / 2);
    y -= h + padding;
  }
}

// Items made from named frames of the shared frame cache, with no disabled image.
std::shared_ptr<MenuItem> sheetItem(const char* normal, const char* pressed, std::function<void(MenuItem*)> action) {
  return MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName(normal),
                                engine::Sprite::createWithSpriteFrameName(pressed), nullptr, std::move(action));
}

}  // namespace

std::shared_ptr<OptionScene> OptionScene::create() { return initialized(std::make_shared<OptionScene>()); }

OptionScene::~OptionScene() { engine::TextureCache::shared().removeAllTextures(); }

bool OptionScene::init() {
  addChild(backgroundSprite("background_image.png"), 0);
  addChild(spriteAt("board_image.png", engine::Point(240, 160)), 1);
  makeButton();
  return true;
}

void OptionScene::makeButton() {
  // Loaded first, because sheetItem looks its frames up by name.
  engine::SpriteFrameCache::shared().addSpriteFramesWithFile("option_scene.plist");
  auto menu = Menu::create({
      sheetItem("board_button_setting_1.png", "board_button_setting_2.png", screenAction(*this, &OptionScene::onSetting)),
      sheetItem("board_button_tutorial_1.png", "board_button_tutorial_2.png",
                screenAction(*this, &OptionScene::onTutorial)),
      sheetItem("board_button_about_1.png", "board_button_about_2.png", screenAction(*this, &OptionScene::onAbout)),
  });
  alignItemsVertically(*menu, kItemPadding);
  menu->setPosition(240, 165);
  addChild(menu, 2);

  auto back = Menu::createWithItem(sheetItem("board_arrow_ani_1.png", "board_arrow_ani_2.png",
                                             screenAction(*this, &OptionScene::onBackLobyScene)),
                                   engine::Point(40, 35));
  addChild(back, 2);
}

void OptionScene::onSetting(MenuItem*) { leaveByControl(ScreenId::Sound); }
void OptionScene::onTutorial(MenuItem*) { leaveByControl(ScreenId::Tutorial); }
// The about screen comes in at once, without a fade.
void OptionScene::onAbout(MenuItem*) { leaveByControl(ScreenId::About, 0); }
void OptionScene::onBackLobyScene(MenuItem*) { leaveByControl(ScreenId::Lobby); }

}  // namespace game
