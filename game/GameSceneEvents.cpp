// Balloons, shake targets, the first-event hints and the x8 coffin. For now the targets only travel
// along the middle line: no event starts on them, and the coffin is offered but cannot be taken.
#include "game/GameScene.h"
#include "game/PlayRules.h"
#include "platform/engine/actions.h"
#include "platform/engine/sprite.h"

namespace game {

namespace {

void sendAlongMiddleLine(GameScene& scene, const std::shared_ptr<engine::Sprite>& target, int tag,
                         GameScene::SpriteList& list) {
  target->setPosition(kSpawnX, kMiddleLineY);
  scene.addChild(target, 4, tag);
  list.push_back(target);
  float w = target->contentSize().width;
  target->runAction(engine::MoveTo::create(scene.durationNote, engine::Point(-w / 2, kMiddleLineY)));
}

}  // namespace

void GameScene::makeBalloon() {
  isCheckNote = kTagBalloon;
  auto balloon = engine::Sprite::createWithSpriteFrameName("balloon_image_1.png");
  balloon->setScale(1.5f);
  sendAlongMiddleLine(*this, balloon, kTagBalloon, balloonArr);
  if (isCheckFirstBalloon) balloonFirstAlertEffect();
}

void GameScene::makeShake() {
  isCheckNote = kTagShake;
  auto target = engine::Sprite::createWithSpriteFrameName("shake_grulk_image_ani_2.png");
  sendAlongMiddleLine(*this, target, kTagShake, shakeArr);
  if (isCheckFirstShake) shakeFirstAlertEffect();
}

bool GameScene::startBalloonInReach() { return false; }
void GameScene::onBalloon() {}
void GameScene::sampleBalloonAni() {}
void GameScene::balloonEffectFunc() {}
void GameScene::onRemoveBalloonAni() {}
void GameScene::accelerometer_didAccelerate(engine::Accelerometer*, const engine::Acceleration&) {}
void GameScene::onShake() {}
void GameScene::sampleShakeAni() {}
void GameScene::onRemoveShakeAni() {}
void GameScene::outofShakeBalloon() {}
void GameScene::balloonFirstAlertEffect() {}
void GameScene::shakeFirstAlertEffect() {}
void GameScene::onRemoveFirstAlertEffect() {}
void GameScene::checkFirstAlertEffect() {}
void GameScene::coffinAnix8() {}
void GameScene::nozzleAnix8() {}

}  // namespace game
