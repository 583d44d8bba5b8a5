// Balloons, shake targets, the first-event hints and the x8 coffin.
//
// Balloons and shake targets travel on the middle line. A drum tap that reaches a balloon starts a
// balloon event: every frame with a tap counts once, the balloon grows at three counts and pops at
// the fourth, or it is lost when its time runs out. A shaking accelerometer sample that finds a
// shake target in reach starts a shake event: every later shaking sample counts, and the counts
// give life (below full life) or points (at full life) until the event's time is up. Both events
// time themselves on the wall clock, so a pause does not stop their time.
#include <cstdio>
#include <functional>

#include "game/play/GameScene.h"
#include "game/play/PlayRules.h"
#include "platform/audio/audio_engine.h"
#include "platform/device/vibration.h"
#include "platform/engine/actions.h"
#include "platform/engine/animation.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/foundation/clock.h"

namespace game {

namespace {

// Balloon start window and shake start window, in x on the middle line.
constexpr float kBalloonReachMinX = 50, kBalloonReachMaxX = 100;  // 50 < x <= 100
constexpr float kShakeReachMinX = 30, kShakeReachMaxX = 110;      // 30 < x <= 110
// A sample component above this (in g, signed) is a shake.
constexpr double kShakeThreshold = 1.0;
constexpr float kHintY = 170;
constexpr int kHintZ = 9, kHintTag = 9;
constexpr int kAniZ = 8, kAniTag = 8;

double wallNow() { return foundation::Clocks::wall().now(); }

audio::AudioEngine& sound() { return audio::AudioEngine::shared(); }

// The frames `pattern` for %d = from..to from the shared cache, shown `delay` seconds each.
std::shared_ptr<engine::Animation> frameAnimation(const char* pattern, int from, int to, float delay) {
  auto animation = engine::Animation::create({}, delay);
  auto& cache = engine::SpriteFrameCache::shared();
  for (int i = from; i <= to; ++i) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, i);
    if (auto frame = cache.spriteFrameByName(name)) animation->addSpriteFrame(frame);
  }
  return animation;
}

// Runs `call` on `scene` after `seconds` of engine time.
void after(GameScene& scene, float seconds, std::function<void()> call) {
  scene.runAction(engine::Sequence::create({engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(call))}));
}

void removeFromList(GameScene::SpriteList& list, const GameScene::SpritePtr& sprite) {
  std::erase(list, sprite);
}

}  // namespace

// ------------------------------------------------------------------------------------ spawning

void GameScene::makeBalloon() {
  isCheckNote = kTagBalloon;
  auto balloon = engine::Sprite::createWithSpriteFrameName("balloon_image_1.png");
  balloon->setScale(1.5f);
  balloon->setPosition(kSpawnX, kMiddleLineY);
  addChild(balloon, 4, kTagBalloon);
  events.balloonArr.push_back(balloon);
  float w = balloon->contentSize().width;
  balloon->runAction(engine::MoveTo::create(durationNote, engine::Point(-w / 2, kMiddleLineY)));
  if (events.isCheckFirstBalloon) balloonFirstAlertEffect();
}

void GameScene::makeShake() {
  isCheckNote = kTagShake;
  auto target = engine::Sprite::createWithSpriteFrameName("shake_grulk_image_ani_2.png");
  target->setPosition(kSpawnX, kMiddleLineY);
  float w = target->contentSize().width;
  target->runAction(engine::MoveTo::create(durationNote, engine::Point(-w / 2, kMiddleLineY)));
  // The wobble: ten steps, up first, then down and up in turn, while it comes.
  std::vector<std::shared_ptr<engine::FiniteTimeAction>> wobble;
  float step = durationNote / 10;
  for (int i = 0; i < 10; ++i) {
    float dy = i == 0 ? 25.0f : (i % 2 == 1 ? -50.0f : 50.0f);
    wobble.push_back(engine::MoveBy::create(step, engine::Point(-52, dy)));
  }
  target->runAction(engine::Sequence::create(wobble));
  events.shakeArr.push_back(target);
  addChild(target, 4, kTagShake);
  if (events.isCheckFirstShake) shakeFirstAlertEffect();
}

// ------------------------------------------------------------------------------------ balloons

bool GameScene::startBalloonInReach() {
  for (const auto& balloon : events.balloonArr) {
    float x = balloon->position().x;
    if (!(x > kBalloonReachMinX && x <= kBalloonReachMaxX)) continue;
    if (balloon->tag() != kTagBalloon || balloon == events.spriteForBalloon) continue;
    balloon->stopAllActions();
    onRemoveFirstAlertEffect();
    events.spriteForBalloon = balloon;
    events.shakeBalloonTime = wallNow();
    events.isCheckBalloonMode = true;
    schedule("onBalloon", [this](float) { onBalloon(); });
    sound().playEffect("balloon-upup-effect.mp3");
    return true;
  }
  return false;
}

void GameScene::onBalloon() {
  if (wallNow() - events.shakeBalloonTime > timeBalloon) {
    // Lost: it shrinks away; nothing is scored or lost.
    unschedule("onBalloon");
    events.isCheckBalloonMode = false;
    sound().playEffect("balloon-failure-effect.mp3");
    if (events.spriteForBalloon)
      events.spriteForBalloon->runAction(engine::Sequence::create(
          {engine::ScaleTo::create(0.2f, 0.0f), engine::CallFunc::create([this] { outofShakeBalloon(); })}));
    events.isCheckPercussionNumber = 0;
    events.isCheckLeftPerccusion = events.isCheckRightPerccusion = false;
    return;
  }
  if (!events.isCheckLeftPerccusion && !events.isCheckRightPerccusion) return;
  // One count a frame, however many taps came.
  events.isCheckPercussionNumber += 1;
  events.isCheckLeftPerccusion = events.isCheckRightPerccusion = false;
  const int32_t n = events.isCheckPercussionNumber;
  if (n == balloonFirst || n == balloonSecond || n == balloonThird) {
    if (events.spriteForBalloon) events.spriteForBalloon->runAction(engine::ScaleBy::create(0.5f, 1.4f));
  } else if (n == balloonFourth) {
    unschedule("onBalloon");
    events.isCheckBalloonMode = false;
    outofShakeBalloon();
    sound().playEffect("balloon-blowup-effect.wav");
    sampleBalloonAni();
    score.totalScore += 300;
    displayScore();
    events.isCheckPercussionNumber = 0;
  }
}

void GameScene::sampleBalloonAni() {
  device::Vibration::vibrate();
  if (hud.spriteForBalloonAni) hud.spriteForBalloonAni->removeFromParent();
  hud.spriteForBalloonAni = engine::Sprite::createWithSpriteFrameName(numberedName("balloon_image_ani_%d.png", 1));
  hud.spriteForBalloonAni->setPosition(kDecisionX, kMiddleLineY);
  addChild(hud.spriteForBalloonAni, kAniZ, kAniTag);
  hud.spriteForBalloonAni->runAction(engine::Animate::create(frameAnimation("balloon_image_ani_%d.png", 1, 5, 0.1f)));
  balloonEffectFunc();
  after(*this, 0.5f, [this] { onRemoveBalloonAni(); });
}

void GameScene::balloonEffectFunc() {
  if (hud.balloonEffect) hud.balloonEffect->removeFromParent();
  hud.balloonEffect = engine::ParticleSystem::create("balloon-exp.plist");
  if (!hud.balloonEffect) return;
  hud.balloonEffect->setPosition(kDecisionX, kMiddleLineY);
  addChild(hud.balloonEffect, kAniZ, kAniTag);
}

void GameScene::onRemoveBalloonAni() {
  if (hud.spriteForBalloonAni) hud.spriteForBalloonAni->removeFromParent();
}

// ------------------------------------------------------------------------------------ shakes

void GameScene::accelerometer_didAccelerate(engine::Accelerometer*, const engine::Acceleration& acceleration) {
  if (isCheckPause) return;
  // Signed: only a push past 1 g in the positive direction of an axis counts.
  bool shaking = acceleration.x > kShakeThreshold || acceleration.y > kShakeThreshold ||
                 acceleration.z > kShakeThreshold;
  if (!shaking) return;
  if (events.isCheckShakeMode) {
    sound().playEffect("Shake_Loop.mp3");
    events.isCheckPercussionNumber += 1;
    return;
  }
  for (const auto& target : events.shakeArr) {
    if (target == events.spriteForShake) continue;
    engine::Point p = target->position();
    if (!(p.x > kShakeReachMinX && p.x <= kShakeReachMaxX)) continue;
    if (target->opacity() == 0 || target->tag() != kTagShake) continue;
    // The sample that starts the event is not counted.
    target->stopAllActions();
    events.spriteForShake = target;
    events.shakeAxisX = p.x;
    events.shakeAxisY = p.y;
    target->runAction(engine::ScaleTo::create(timeShake, 3.0f));
    events.shakeBalloonTime = wallNow();
    schedule("onShake", [this](float) { onShake(); });
    events.isCheckShakeMode = true;
    onRemoveFirstAlertEffect();
    return;
  }
}

void GameScene::onShake() {
  if (wallNow() - events.shakeBalloonTime >= timeShake) {
    events.isCheckShakeMode = false;
    outofShakeBalloon();
    sound().playEffect("Shake_Pop.wav");
    sampleShakeAni();
    unschedule("onShake");
    events.isCheckPercussionNumber = 0;
    events.isCheckPercussionNumberShakeScore = 0;
    events.isCheckPercussionNumberShakelife = 0;
    return;
  }
  const int32_t n = events.isCheckPercussionNumber;
  if (!score.fullLife()) {
    // Every second shake gives a life point.
    if (n == events.isCheckPercussionNumberShakelife + 2) {
      score.lifeScore += 1;
      checkLife();
      events.isCheckPercussionNumberShakelife = n;
    }
  } else if (n == events.isCheckPercussionNumberShakeScore + 1) {
    // At full life a frame with exactly one new shake scores.
    score.totalScore += 50;
    displayScore();
  }
  events.isCheckPercussionNumberShakeScore = n;
}

void GameScene::sampleShakeAni() {
  device::Vibration::vibrate();
  if (hud.spriteForShakeAni) hud.spriteForShakeAni->removeFromParent();
  hud.spriteForShakeAni = engine::Sprite::createWithSpriteFrameName(numberedName("shake_grulk_image_ani_7_%d.png", 1));
  hud.spriteForShakeAni->setPosition(events.shakeAxisX, events.shakeAxisY);
  addChild(hud.spriteForShakeAni, kAniZ, kAniTag);
  hud.spriteForShakeAni->runAction(
      engine::Animate::create(frameAnimation("shake_grulk_image_ani_7_%d.png", 1, 12, 0.05f)));
  after(*this, 0.6f, [this] { onRemoveShakeAni(); });
}

void GameScene::onRemoveShakeAni() {
  if (hud.spriteForShakeAni) hud.spriteForShakeAni->removeFromParent();
}

// The end of either event takes both current targets away; the fields keep their sprites, so a
// finished target is never started again.
void GameScene::outofShakeBalloon() {
  if (events.spriteForBalloon) {
    removeFromList(events.balloonArr, events.spriteForBalloon);
    events.spriteForBalloon->removeFromParent();
  }
  if (events.spriteForShake) {
    removeFromList(events.shakeArr, events.spriteForShake);
    events.spriteForShake->removeFromParent();
  }
}

// ------------------------------------------------------------------------------------ hints

void GameScene::balloonFirstAlertEffect() {
  onRemoveFirstAlertEffect();
  hud.spriteForTutorial = engine::Sprite::createWithSpriteFrameName("ballon_finger_image.png");
  hud.spriteForTutorial->setPosition(iSize.width / 2, kHintY);
  hud.spriteForTutorial->setScale(1.4f);
  addChild(hud.spriteForTutorial, kHintZ, kHintTag);
  hud.spriteForTutorial->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::ScaleTo::create(0.1f, 1.8f), engine::ScaleTo::create(0.1f, 1.4f)})));
}

void GameScene::shakeFirstAlertEffect() {
  onRemoveFirstAlertEffect();
  hud.spriteForTutorial = engine::Sprite::createWithSpriteFrameName("iphone_shake_image.png");
  hud.spriteForTutorial->setScale(1.8f);
  hud.spriteForTutorial->setPosition(iSize.width / 2, kHintY);
  addChild(hud.spriteForTutorial, kHintZ, kHintTag);
  hud.spriteForTutorial->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::RotateTo::create(0.1f, -30.0f), engine::RotateTo::create(0.1f, 30.0f)})));
}

void GameScene::onRemoveFirstAlertEffect() {
  if (hud.spriteForTutorial) hud.spriteForTutorial->removeFromParent();
  hud.spriteForTutorial = nullptr;
}

void GameScene::checkFirstAlertEffect() {
  if (!hud.spriteForTutorial) return;
  auto passing = [](const SpriteList& list) {
    for (const auto& sprite : list) {
      float x = sprite->position().x;
      if (x > 0 && x < kPassedX) return true;
    }
    return false;
  };
  if (passing(events.balloonArr) || passing(events.shakeArr)) onRemoveFirstAlertEffect();
}

// ------------------------------------------------------------------------------------ the x8 coffin

void GameScene::coffinAnix8() {
  if (hud.spriteForCoffinImage) {
    hud.spriteForCoffinImage->stopAllActions();
    hud.spriteForCoffinImage->setScale(1.0f);
    hud.spriteForCoffinImage->setVisible(false);
  }
  score.isCheckCoffinx8 = false;
  device::Vibration::vibrate();
  sound().playEffect("Basic_combo.wav");
  score.comboBonus = 8;

  // The announcement and the multiplier image; the x8 step has its own sound, so not coffinAni.
  setMultiplierImages("combo_number_image_x8.png");
  showComboAlert();
  nozzleAnix8();
}

void GameScene::nozzleAnix8() {
  if (hud.spriteForNozzle) hud.spriteForNozzle->removeFromParent();
  hud.spriteForNozzle = engine::Sprite::createWithSpriteFrameName(numberedName("combox10_image_%d.png", 1));
  hud.spriteForNozzle->setPosition(iSize.width / 2, kMiddleLineY);
  addChild(hud.spriteForNozzle, 1, 1);
  hud.spriteForNozzle->runAction(
      engine::RepeatForever::create(engine::Animate::create(frameAnimation("combox10_image_%d.png", 1, 2, 0.2f))));
}

}  // namespace game
