/*
 * Plays three logos in a chain: each showLogo replaces the previous sprite, holds the new one for
 * kShowSeconds, fades it over kFadeSeconds and then calls the next step, the last of which drops
 * unused textures and replaces the scene with the intro.
 */
#include "game/front/LogoScene1.h"

#include "game/front/IntroScene.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "game/shell/Screens.h"
#include "platform/engine/actions.h"
#include "platform/engine/director.h"
#include "platform/engine/sprite.h"
#include "platform/engine/texture.h"

namespace game {

std::shared_ptr<LogoScene1> LogoScene1::create() { return initialized(std::make_shared<LogoScene1>()); }

LogoScene1::~LogoScene1() { engine::TextureCache::shared().removeAllTextures(); }

bool LogoScene1::init() {
  iSize = engine::Director::shared().winSize();
  app = GrulkBandAppDelegate::shared();
  setTouchEnabled(true);
  // The later logos are decoded in the background while the first one shows: each appears in
  // the frame that asks for it.
  for (const char* later : {"pellam_Logo.png", "varnet_logo.png"}) engine::TextureCache::shared().addImage(later);
  onLogoOrvane();
  return true;
}

void LogoScene1::showLogo(const char* image, void (LogoScene1::*next)()) {
  // The faded-out previous logo is removed before its successor is added.
  if (logoSprite) removeChild(logoSprite, true);
  logoSprite = engine::Sprite::create(image);
  logoSprite->setPosition(iSize.width / 2, iSize.height / 2);
  addChild(logoSprite, 0);
  // The sequence's callback holds the layer weakly: if the scene is gone by then, the chain stops.
  std::weak_ptr<LogoScene1> weak = std::static_pointer_cast<LogoScene1>(shared_from_this());
  logoSprite->runAction(engine::Sequence::create({
      engine::DelayTime::create(kShowSeconds),
      engine::FadeOut::create(kFadeSeconds),
      engine::CallFunc::create([weak, next] {
        if (auto self = weak.lock()) ((*self).*next)();
      }),
  }));
}

void LogoScene1::onLogoOrvane() { showLogo("orvane_Logo.png", &LogoScene1::onLogoPellam); }
void LogoScene1::onLogoPellam() { showLogo("pellam_Logo.png", &LogoScene1::onLogoVarnet); }
void LogoScene1::onLogoVarnet() { showLogo("varnet_logo.png", &LogoScene1::onLoading); }

void LogoScene1::onLoading() {
  // Textures no longer in use are dropped before the intro loads its own.
  engine::TextureCache::shared().removeUnusedTextures();
  // If the intro cannot be made, the logo screen stays with its last logo faded out.
  if (auto intro = IntroScene::create()) engine::Director::shared().replaceScene(engine::sceneWith(intro));
}

}  // namespace game
