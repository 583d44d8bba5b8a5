// The play screen's face: layout, drum flash, judgment image, labels, lane particles, the multiplier
// announcement and the pause and interruption menus.
#include <initializer_list>

#include "game/play/GameScene.h"
#include "game/play/PlayRules.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "game/shell/Menu.h"
#include "game/shell/Screens.h"
#include "platform/audio/audio_engine.h"
#include "platform/device/vibration.h"
#include "platform/engine/actions.h"
#include "platform/engine/animation.h"
#include "platform/engine/director.h"
#include "platform/engine/label_bmfont.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/sprite.h"
#include "platform/engine/texture.h"
#include "platform/engine/transition.h"
#include "platform/foundation/clock.h"

namespace game {

namespace {

std::shared_ptr<engine::Sprite> frameSprite(const std::string& name, float x, float y) {
  auto sprite = engine::Sprite::createWithSpriteFrameName(name);
  sprite->setPosition(x, y);
  return sprite;
}

std::shared_ptr<Menu> buttonMenu(const std::string& normal, const std::string& selected, MenuItem::Action action,
                                 engine::Point at) {
  return Menu::createWithItem(MenuItemImage::create(normal, selected, std::move(action)), at);
}

constexpr int kButtonTag = 1;

}  // namespace

void GameScene::initImages() {
  const int stage = changeImageNum;
  const float W = iSize.width, H = iSize.height;

  // Background: three full-screen images shown in turn.
  std::vector<std::shared_ptr<engine::SpriteFrame>> frames;
  for (int i = 1; i <= 3; ++i) {
    auto texture = engine::TextureCache::shared().addImage(stageImageName("stage_%d_bg_1_%d.png", stage, i));
    frames.push_back(engine::SpriteFrame::create(texture, engine::Rect(0, 0, W, H)));
  }
  auto background = engine::Sprite::create(stageImageName("stage_%d_bg_1_%d.png", stage, 1));
  background->setPosition(W / 2, H / 2);
  addChild(background, 0);
  background->runAction(
      engine::RepeatForever::create(engine::Animate::create(engine::Animation::create(frames, 0.1f))));

  hud.spriteForCoffinImage = frameSprite(stageImageName("stage_%d_coffin_image.png", stage), 240, 130);
  hud.spriteForCoffinImage->setVisible(false);
  addChild(hud.spriteForCoffinImage, 2, 2);

  addChild(buttonMenu(stageImageName("stage_%d_pause_image_button_1.png", stage),
                      stageImageName("stage_%d_pause_image_button_2.png", stage),
                      [this](MenuItem* sender) { onPause(sender); }, engine::Point(26, 301)),
           1, 1);

  hud.decisionCircleUp = frameSprite(stageImageName("stage_%d_knot_image_1.png", stage), 70, 250);
  addChild(hud.decisionCircleUp, 2, 2);
  hud.decisionCircleDown = frameSprite(stageImageName("stage_%d_knot_image_3.png", stage), 70, 192);
  addChild(hud.decisionCircleDown, 2, 2);

  hud.spriteForLifeBar = engine::Sprite::createWithSpriteFrameName("stage_1_gaugebar_image.png");
  hud.spriteForLifeBar->setAnchorPoint(engine::Point(0, 0));
  hud.spriteForLifeBar->setPosition(61, 287);
  addChild(hud.spriteForLifeBar, 2, 2);

  makeMissGrulk();

  addChild(buttonMenu(stageImageName("stage_%d_percussion_image.png", stage),
                      stageImageName("stage_%d_percussion_image_3.png", stage),
                      [this](MenuItem*) { actPercussionLeft(); }, engine::Point(146, 76)),
           1, kButtonTag);
  addChild(buttonMenu(stageImageName("stage_%d_percussion_image_1.png", stage),
                      stageImageName("stage_%d_percussion_image_4.png", stage),
                      [this](MenuItem*) { actPercussionRight(); }, engine::Point(339, 76)),
           1, kButtonTag);
}

void GameScene::makeMissGrulk() {
  if (hud.spriteForEat) hud.spriteForEat->removeFromParent();
  auto& cache = engine::SpriteFrameCache::shared();
  std::vector<std::shared_ptr<engine::SpriteFrame>> frames;
  for (const char* name : {"grulk_image_ani_3.png", "grulk_image_ani_4.png"})
    if (auto frame = cache.spriteFrameByName(name)) frames.push_back(frame);
  hud.animationEat = engine::Animation::create(frames, 0.2f);
  hud.spriteForEat = frameSprite("grulk_image_ani_3.png", 160, 303);
  addChild(hud.spriteForEat, 6, 6);
  hud.spriteForEat->runAction(engine::RepeatForever::create(engine::Animate::create(hud.animationEat)));
}

namespace {

// Puts a new decision circle in place of `circle` (the drum flash and its end).
void replaceCircle(GameScene& scene, std::shared_ptr<engine::Sprite>& circle, const char* format, float y, int tag) {
  if (circle) circle->removeFromParent();
  circle = frameSprite(stageImageName(format, scene.changeImageNum), kDecisionX, y);
  scene.addChild(circle, 2, tag);
}

}  // namespace

void GameScene::flashDecisionCircleUp() {
  replaceCircle(*this, hud.decisionCircleUp, "stage_%d_knot_image_2.png", kUpperLaneY, engine::Node::kInvalidTag);
  runAction(engine::Sequence::create(
      {engine::DelayTime::create(0.1f), engine::CallFunc::create([this] { reactPercussionLeft(); })}));
}

void GameScene::flashDecisionCircleDown() {
  replaceCircle(*this, hud.decisionCircleDown, "stage_%d_knot_image_4.png", kLowerLaneY, engine::Node::kInvalidTag);
  runAction(engine::Sequence::create(
      {engine::DelayTime::create(0.1f), engine::CallFunc::create([this] { reactPercussionRight(); })}));
}

void GameScene::reactPercussionLeft() {
  replaceCircle(*this, hud.decisionCircleUp, "stage_%d_knot_image_1.png", kUpperLaneY, 2);
}

void GameScene::reactPercussionRight() {
  replaceCircle(*this, hud.decisionCircleDown, "stage_%d_knot_image_3.png", kLowerLaneY, 2);
}

void GameScene::onJudgmentStr(const std::string& frameName) {
  if (hud.judgment) hud.judgment->removeFromParent();
  hud.judgment = frameSprite(frameName, 200, 222);
  addChild(hud.judgment, 7, 7);
  onJudgmentAniScale();
}

void GameScene::onJudgmentAniScale() {
  if (!hud.judgment) return;
  hud.judgment->setScale(0.7f);
  hud.judgment->runAction(engine::Sequence::create({engine::ScaleBy::create(0.1f, 1.8f),
                                                    engine::DelayTime::create(0.2f),
                                                    engine::CallFunc::create([this] { onRemoveJudgment(); })}));
}

void GameScene::onRemoveJudgment() {
  if (hud.judgment) hud.judgment->removeFromParent();
}

namespace {

// A new lane particle in place of `effect`, at the lane's decision circle.
void replaceLaneParticle(GameScene& scene, std::shared_ptr<engine::ParticleSystem>& effect, float laneY) {
  if (effect) effect->removeFromParent();
  effect = engine::ParticleSystem::create("pg_effect.plist");
  if (!effect) return;
  effect->setPosition(kDecisionX, laneY);
  scene.addChild(effect, 3, 3);
}

}  // namespace

void GameScene::judgmentUpEffectYellow() { replaceLaneParticle(*this, hud.pgEffectP, kUpperLaneY); }

void GameScene::judgmentDownEffectYellow() { replaceLaneParticle(*this, hud.pgEffectQ, kLowerLaneY); }

namespace {

// A bitmap-font label in place of `label`, its glyphs drawn without smoothing, at z 2.
void replaceLabel(GameScene& scene, std::shared_ptr<engine::LabelBMFont>& label, const std::string& text,
                  const char* font, engine::Point at) {
  if (label) label->removeFromParent();
  label = engine::LabelBMFont::create(text, font);
  if (!label) return;
  if (label->texture()) label->texture()->setAliasTexParameters();
  label->setPosition(at);
  scene.addChild(label, 2);
}

}  // namespace

void GameScene::displayScore() {
  replaceLabel(*this, hud.limitTimeLabel1, std::to_string(score.totalScore), "ScoreFont.fnt", engine::Point(370, 300));
}

void GameScene::displayCombo() {
  if (score.personCombo == 0) {
    if (hud.limitTimeLabel2) hud.limitTimeLabel2->removeFromParent();
    hud.limitTimeLabel2 = nullptr;
    return;
  }
  replaceLabel(*this, hud.limitTimeLabel2, std::to_string(score.personCombo) + " Combo", "ComboFont.fnt",
               engine::Point(380, 220));
  if (!hud.limitTimeLabel2) return;
  hud.limitTimeLabel2->setScale(1.0f);
  hud.limitTimeLabel2->runAction(
      engine::Sequence::create({engine::ScaleTo::create(0.1f, 1.2f), engine::ScaleTo::create(0.1f, 1.0f)}));
}

void GameScene::setMultiplierImages(const std::string& image) {
  // An announcement still growing gives way to the new one.
  if (hud.spriteForComboAlert) hud.spriteForComboAlert->removeFromParent();
  hud.spriteForComboAlert = engine::Sprite::createWithSpriteFrameName(image);
  if (hud.spriteForCombo) hud.spriteForCombo->removeFromParent();
  hud.spriteForCombo = frameSprite(image, 235, 300);
  addChild(hud.spriteForCombo, 2, 0);
}

void GameScene::showComboAlert() {
  if (!hud.spriteForComboAlert) return;
  hud.spriteForComboAlert->setScale(0.5f);
  hud.spriteForComboAlert->setPosition(iSize.width / 2, 170);
  addChild(hud.spriteForComboAlert, 7);
  hud.spriteForComboAlert->runAction(engine::ScaleTo::create(0.3f, 1.8f));
  // The removal rides on the announcement itself, so that an earlier announcement's removal can
  // never take a later one away before its second is up.
  hud.spriteForComboAlert->runAction(engine::Sequence::create(
      {engine::DelayTime::create(1.0f), engine::CallFunc::create([this] { onRemoveCoffinBonus(); })}));
}

void GameScene::coffinAni() {
  device::Vibration::vibrate();
  audio::AudioEngine::shared().playEffect("Super_combo.wav");
  showComboAlert();
}

void GameScene::onRemoveCoffinBonus() {
  if (hud.spriteForComboAlert) hud.spriteForComboAlert->removeFromParent();
}

// ------------------------------------------------------------------------------------ menus

void GameScene::onPause(MenuItem*) {
  // Once the screen is on its way out a paused engine would freeze the fade for good.
  if (isMakeLocalMenuFlag || isCheckPause || isScreenChangeDone) return;
  pauseTime = foundation::Clocks::wall().now();
  audio::AudioEngine::shared().pauseBackgroundMusic();
  audio::AudioEngine::shared().playEffect("menu-select-effect.mp3");
  engine::Director::shared().pause();
  isCheckPause = true;
  makePauseMenu();
}

void GameScene::makePauseMenu() {
  onRemoveDelegateSprite();
  const float W = iSize.width, H = iSize.height;
  hud.bgPauseSprite = frameSprite("stone_image_1.png", W / 2, H / 2);
  addChild(hud.bgPauseSprite, 8);
  hud.resumeMenu = buttonMenu("resume_button_ani_1.png", "resume_button_ani_2.png", [this](MenuItem*) { onResume(); },
                          engine::Point(W / 2, 215));
  hud.restartMenu = buttonMenu("restart_button_ani_1.png", "restart_button_ani_2.png",
                           [this](MenuItem*) { onRestart(); }, engine::Point(W / 2, H / 2));
  hud.backMenu = buttonMenu("back_button_ani_1.png", "back_button_ani_2.png", [this](MenuItem*) { onBack(); },
                        engine::Point(W / 2, 105));
  addChild(hud.resumeMenu, 9);
  addChild(hud.restartMenu, 9);
  addChild(hud.backMenu, 9);
}

void GameScene::onResume() {
  isCheckPause = false;
  audio::AudioEngine::shared().playEffect("menu-select-effect.mp3");
  onRemoveDelegateSprite();
  shiftNoteTimeForResume(foundation::Clocks::wall().now());
  audio::AudioEngine::shared().resumeBackgroundMusic();
  engine::Director::shared().resume();
}

namespace {

// What restart and back share before they leave the play: the engine runs again and nothing of
// the play goes on during the fade: no timer (spawner, passing checks, events, items, and the
// ending's or failure's screen change, which would otherwise still fire during the fade), no
// pending delayed call (the music start of the lead-in), no music.
void leavePlay(GameScene& scene) {
  scene.isScreenChangeDone = true;
  engine::TextureCache::shared().removeUnusedTextures();
  scene.isMakeLocalMenuFlag = false;
  audio::AudioEngine::shared().playEffect("menu-select-effect.mp3");
  engine::Director::shared().resume();
  scene.unschedule("makeNote");
  scene.unschedule("outofLeftNote");
  scene.unschedule("outofRightNote");
  scene.unscheduleAllTimers();
  scene.stopAllActions();
  audio::AudioEngine::shared().stopBackgroundMusic();
}

}  // namespace

void GameScene::onRestart() {
  if (isScreenChangeDone) return;  // the screen is already on its way out
  leavePlay(*this);
  setAccelerometerEnabled(false);
  replaceScreen(ScreenId::Play, 1.0f);
}

void GameScene::onBack() {
  if (isScreenChangeDone) return;
  if (app && app->activeItemStage == this) app->activeItemStage = nullptr;
  leavePlay(*this);
  setAccelerometerEnabled(false);
  replaceScreen(ScreenId::Select, 1.0f);
}

void GameScene::onRemoveDelegateSprite() {
  for (engine::Node* node : std::initializer_list<engine::Node*>{hud.bgPauseSprite.get(), hud.resumeMenu.get(),
                                                                 hud.restartMenu.get(), hud.backMenu.get()})
    if (node) node->removeFromParent();
  hud.bgPauseSprite = nullptr;
  hud.resumeMenu = hud.restartMenu = hud.backMenu = nullptr;
}

namespace {

// The screen has taken over from the one before it: no transition leads to it any more and no
// other screen is waiting to take its place.
bool isSettled(const GameScene& scene) {
  const auto& director = engine::Director::shared();
  return !director.nextScene() && scene.isRunning() && director.runningScene().get() == scene.parent();
}

}  // namespace

void GameScene::makeLocalPushMenu() {
  isCheckPause = true;
  isMakeLocalMenuFlag = true;
  onRemoveDelegateSprite();
  audio::AudioEngine::shared().stopBackgroundMusic();
  // A paused engine would freeze a fade that is still leading to this screen, and a fade keeps the
  // menu's touches away: the menu could never be reached. The engine then pauses when the fade is over.
  if (isSettled(*this)) engine::Director::shared().pause();
  const float W = iSize.width, H = iSize.height;
  hud.bgPauseSprite = frameSprite("stone_image.png", W / 2, H / 2);
  addChild(hud.bgPauseSprite, 8);
  hud.restartMenu = buttonMenu("restart_button_ani_1.png", "restart_button_ani_2.png",
                           [this](MenuItem*) { onRestart(); }, engine::Point(W / 2, 190));
  hud.backMenu = buttonMenu("back_button_ani_1.png", "back_button_ani_2.png", [this](MenuItem*) { onBack(); },
                        engine::Point(W / 2, 135));
  addChild(hud.restartMenu, 9);
  addChild(hud.backMenu, 9);
}

void GameScene::onEnter() { engine::Layer::onEnter(); }

void GameScene::onExit() { engine::Layer::onExit(); }

void GameScene::onEnterTransitionDidFinish() {
  engine::Layer::onEnterTransitionDidFinish();
  if (isMakeLocalMenuFlag) engine::Director::shared().pause();
}

}  // namespace game
