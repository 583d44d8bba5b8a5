/*
 * Runs the first screen. On a first run it shows an agreement page that a touch in the agree zone
 * accepts; on later runs it shows the intro art with a pulsing loading bar at once. After that, a
 * touch with a positive coordinate goes through checkFirstEXE, which picks the lobby if the game
 * has run before or the tutorial (recording the first run) if not, and fades to it in one second.
 * agreementFlag and mainLoby carry this state between touches.
 */
#include "game/front/IntroScene.h"

#include "game/front/LobbyRules.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "game/shell/Screens.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/actions.h"
#include "platform/engine/director.h"
#include "platform/engine/sprite.h"
#include "platform/engine/texture.h"
#include "platform/engine/transition.h"
#include "platform/services/leaderboard.h"

namespace game {

namespace {
constexpr const char* kMenuEffect = "menu-select-effect.mp3";
}

std::shared_ptr<IntroScene> IntroScene::create() { return initialized(std::make_shared<IntroScene>()); }

// Leaving the intro drops every cached texture.
IntroScene::~IntroScene() { engine::TextureCache::shared().removeAllTextures(); }

bool IntroScene::init() {
  iSize = engine::Director::shared().winSize();
  app = GrulkBandAppDelegate::shared();
  setTouchEnabled(true);
  // Game Center sign-in starts only when the delegate exists and currentVersion is set.
  if (app && app->currentVersion) connectGameCenter();
  // The flag is cleared before checkFirstEXE, which reads it to choose its first branch.
  agreementFlag = false;
  checkFirstEXE();
  return true;
}

void IntroScene::onEnter() {
  engine::Layer::onEnter();
  audio::AudioEngine::shared().playBackgroundMusic("lobby-bg.mp3", true);
}

// Called twice: from init with the flag clear, it shows the agreement or the loading art; from a
// later touch with the flag set, it makes the next scene and fades to it.
void IntroScene::checkFirstEXE() {
  const bool ranBefore = hasRunBefore();
  if (!agreementFlag) {
    if (ranBefore) {
      onLoading();
      agreementFlag = true;
    } else {
      onAgreement();
    }
    return;
  }
  if (ranBefore) {
    mainLoby = makeScene(ScreenId::Lobby);
  } else {
    mainLoby = makeScene(ScreenId::Tutorial);
    // Reached only after the agreement has been accepted and a further touch has come.
    markFirstRun();
  }
  goMainMenu();
}

void IntroScene::onAgreement() {
  auto page = engine::Sprite::create("agreement_image_2.png");
  page->setPosition(iSize.width / 2, iSize.height / 2);
  addChild(page, 0);
}

void IntroScene::onLoading() {
  // The intro's art is drawn for the low-resolution screen.
  engine::Director::shared().setContentScaleFactor(1.0f);
  auto intro = engine::Sprite::create("intro.png");
  intro->setPosition(iSize.width / 2, iSize.height / 2);
  addChild(intro, 0);
  auto bar = engine::Sprite::create("loadingBar.png");
  // A fixed point in screen units, not derived from iSize.
  bar->setPosition(307, 67);
  addChild(bar, 1);
  bar->runAction(engine::RepeatForever::create(engine::Sequence::create({
      engine::ScaleTo::create(0.5f, 1.1f),
      engine::ScaleTo::create(0.5f, 0.9f),
  })));
}

void IntroScene::touchesBegan_withEvent(const engine::TouchSet& touches, const engine::TouchEvent*) {
  if (touches.empty() || !touches.front()) return;
  const engine::Point p = touches.front()->location();
  if (!agreementFlag) {
    if (!inAgreeZone(p)) return;
    audio::AudioEngine::shared().playEffect(kMenuEffect);
    onLoading();
    agreementFlag = true;
    return;
  }
  // mainLoby is set only by checkFirstEXE's second branch, so later touches cannot build a second
  // scene.
  if (mainLoby) return;  // the next screen is already on its way
  if (p.x > 0 || p.y > 0) {
    audio::AudioEngine::shared().playEffect(kMenuEffect);
    checkFirstEXE();
  }
}

void IntroScene::goMainMenu() {
  engine::TextureCache::shared().removeUnusedTextures();
  // A null scene leaves the intro running.
  if (mainLoby) engine::Director::shared().replaceScene(engine::TransitionFade::create(1.0f, mainLoby));
}

void IntroScene::connectGameCenter() {
  services::LocalPlayer::localPlayer().authenticate(
      [](bool) { (void)services::LocalPlayer::localPlayer().isAuthenticated(); });
}

}  // namespace game
