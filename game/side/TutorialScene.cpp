/*
 * Shows the tutorial one full-screen picture at a time. init shows the first page, and each touch
 * is sorted into a zone. A touch either turns the page through turnedPage and makePage or leaves
 * for the lobby or the options.
 */
#include "game/side/TutorialScene.h"

#include <string>

#include "game/shell/Screens.h"
#include "game/side/SideRules.h"
#include "game/side/SideScreenParts.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/director.h"
#include "platform/engine/sprite.h"
#include "platform/engine/texture.h"

namespace game {

std::shared_ptr<TutorialScene> TutorialScene::create() { return initialized(std::make_shared<TutorialScene>()); }

// Empties the whole shared texture cache, not only this screen's pages.
TutorialScene::~TutorialScene() { engine::TextureCache::shared().removeAllTextures(); }

bool TutorialScene::init() {
  iSize = engine::Director::shared().winSize();
  setTouchEnabled(true);
  pageNum = kTutorialFirstPage;
  makePage(pageNum);
  return true;
}

void TutorialScene::touchesBegan_withEvent(const engine::TouchSet& touches, const engine::TouchEvent*) {
  if (touches.empty()) return;
  TutorialZone zone = tutorialZoneAt(touches.front()->location());
  switch (zone) {
    case TutorialZone::Previous:
    case TutorialZone::Next: {
      int32_t page = turnedPage(pageNum, zone);
      if (page == pageNum) return;  // at the first or last page: nothing changes, nothing sounds
      pageNum = page;
      makePage(pageNum);
      return;
    }
    case TutorialZone::Lobby: onLoby(); return;
    case TutorialZone::Options: onOption(); return;
    case TutorialZone::None: return;
  }
}

void TutorialScene::makePage(int32_t page) {
  // Each page replaces the sprite before it, and the select sound plays for every page shown,
  // including the first one in init.
  if (pageForSprite) removeChild(pageForSprite, true);
  audio::AudioEngine::shared().playEffect("menu-select-effect.mp3");
  // Page 3 loads "tuto_ko_3.png", centred in the window.
  pageForSprite = spriteAt("tuto_ko_" + std::to_string(page) + ".png", engine::Point(iSize.width / 2, iSize.height / 2));
  addChild(pageForSprite);
}

void TutorialScene::onOption() { leaveByControl(ScreenId::Option); }
void TutorialScene::onLoby() { leaveByControl(ScreenId::Lobby); }

}  // namespace game
