// Item notes, the three item slots, the six timed item states and the layer's touch handler.
//
// An item caught by a tap rests in the first free slot (or, with all three full, flies away for a
// 100-point bonus); a touch on a full slot uses it and starts its success state. An item tapped late
// or let pass is missed and starts its fail state. Opposite states cancel each other. Each state
// lasts "item_time" seconds of wall clock from its start, so it runs on, and may end, during a pause.
#include <functional>
#include <optional>

#include "game/play/GameScene.h"
#include "game/play/PlayRules.h"
#include "platform/audio/audio_engine.h"
#include "platform/device/vibration.h"
#include "platform/engine/actions.h"
#include "platform/engine/label_bmfont.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/sprite.h"
#include "platform/engine/touch.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/random.h"

namespace game {

namespace {

using ParticlePtr = std::shared_ptr<engine::ParticleSystem>;

struct ItemKind {
  int tag;
  const char* image;
};
constexpr ItemKind kItemKinds[] = {
    {kTagBombItem, "item_image_bomb.png"},
    {kTagShieldItem, "item_image_Shield.png"},
    {kTagPsycheItem, "item_image_Psyche.png"},
};
constexpr int kMaxDrawsPerKind = 3;

constexpr int kParticleZ = 8;
constexpr float kCancelParticleSeconds = 2.0f;
constexpr float kShieldLeftX = 156, kShieldRightX = 329, kShieldY = 76;

double wallNow() { return foundation::Clocks::wall().now(); }

audio::AudioEngine& sound() { return audio::AudioEngine::shared(); }

// The fly-away: up to the top edge's middle while turning once, in 0.2 s. The lanes' passing
// check takes the sprite off the screen when it arrives.
void flyAway(GameScene& scene, engine::Sprite* sprite) {
  if (!sprite) return;
  float h = sprite->contentSize().height;
  sprite->stopAllActions();
  sprite->runAction(engine::Spawn::create(
      {engine::MoveTo::create(0.2f, engine::Point(scene.iSize.width / 2, scene.iSize.height + h / 2)),
       engine::RotateBy::create(0.2f, 360)}));
}

void removeParticle(ParticlePtr& particle) {
  if (particle) particle->removeFromParent();
  particle = nullptr;
}

// Puts a new particle of `file` in place of `particle` (at `at`, or where the file says).
void replaceParticle(GameScene& scene, ParticlePtr& particle, const char* file, const engine::Point* at) {
  removeParticle(particle);
  particle = engine::ParticleSystem::create(file);
  if (!particle) return;
  if (at) particle->setPosition(*at);
  scene.addChild(particle, kParticleZ);
}

// After 2.0 s of engine time, the particle shown for a cancelled state goes (`remove`), but only
// if the field still holds that particle: a state started meanwhile keeps its own.
void removeParticleLater(GameScene& scene, ParticlePtr& field, void (GameScene::*remove)()) {
  std::weak_ptr<engine::ParticleSystem> shown = field;
  ParticlePtr* slot = &field;
  scene.runAction(engine::Sequence::create(
      {engine::DelayTime::create(kCancelParticleSeconds), engine::CallFunc::create([&scene, shown, slot, remove] {
         auto particle = shown.lock();
         if (!particle) return;
         if (*slot == particle)
           (scene.*remove)();
         else
           particle->removeFromParent();
       })}));
}

// One timed state: its flag, length, start and per-frame check.
struct TimedState {
  bool& on;
  float& length;
  double& start;
  const char* check;
};

void startState(GameScene& scene, TimedState state, float length, void (GameScene::*check)()) {
  state.on = true;
  state.length = length;
  state.start = wallNow();
  scene.unschedule(state.check);
  scene.schedule(state.check, [&scene, check](float) { (scene.*check)(); });
}

void endState(GameScene& scene, TimedState state) {
  state.on = false;
  scene.unschedule(state.check);
}

// True when the state has outlasted its length (strictly) on the wall clock.
bool expired(const TimedState& state) { return wallNow() - state.start > double(state.length); }

}  // namespace

// ------------------------------------------------------------------------------------ spawning

namespace {

// Draws an item kind (index into kItemKinds), at most three of each; none when all nine are out.
std::optional<int> drawItemKind(GameScene& scene) {
  int32_t* counts[] = {&scene.bombNumber, &scene.shieldNumber, &scene.psycheNumber};
  bool anyLeft = false;
  for (int32_t* count : counts) anyLeft = anyLeft || *count < kMaxDrawsPerKind;
  if (!anyLeft) return std::nullopt;
  int kind = 0;
  // A kind drawn for the fourth time is counted and drawn anew.
  do {
    kind = int(foundation::Random::uniform().next() % 3);
    *counts[kind] += 1;
  } while (*counts[kind] > kMaxDrawsPerKind);
  return kind;
}

}  // namespace

static void spawnItem(GameScene& scene, float laneY, GameScene::SpriteList& lane, void (GameScene::*plainNote)()) {
  std::optional<int> kind = drawItemKind(scene);
  if (!kind) {
    // The draw has only nine items to hand out; a further item entry becomes a plain note.
    FLOG("more than nine item entries in chart %s: entry %d spawns a plain note", scene.musicData.c_str(),
         scene.indexForNote / 2);
    (scene.*plainNote)();
    return;
  }
  scene.totalNoteNumber += 1;
  const ItemKind& k = kItemKinds[*kind];
  scene.isCheckNote = k.tag;
  auto item = engine::Sprite::createWithSpriteFrameName(k.image);
  item->setPosition(kSpawnX, laneY);
  scene.addChild(item, 4, k.tag);
  lane.push_back(item);
  float w = item->contentSize().width;
  item->runAction(engine::MoveTo::create(scene.durationNote, engine::Point(-w / 2, laneY)));
}

void GameScene::makeUpItemNote() { spawnItem(*this, kUpperLaneY, upNoteArr, &GameScene::makeUpNote); }

void GameScene::makeDownItemNote() { spawnItem(*this, kLowerLaneY, downNoteArr, &GameScene::makeDownNote); }

// ------------------------------------------------------------------------------------ catch and miss

void GameScene::onPerfectItem(engine::Sprite* item) {
  comboStep(personCombo, totalCombo);
  displayCombo();
  if (!item) return;
  auto shared = std::static_pointer_cast<engine::Sprite>(item->shared_from_this());
  struct Slot {
    bool* full;
    SpritePtr* holder;
    engine::Point at;
  } slots[] = {
      {&upSlotFlag, &upForSprite, engine::Point(40, 134)},
      {&middleSlotFlag, &middleForSprite, engine::Point(40, 82)},
      {&downSlotFlag, &downForSprite, engine::Point(40, 28)},
  };
  for (auto& slot : slots) {
    if (*slot.full) continue;
    *slot.full = true;
    *slot.holder = shared;
    item->stopAllActions();
    item->runAction(engine::Spawn::create({engine::MoveTo::create(0.5f, slot.at), engine::RotateBy::create(0.5f, 360)}));
    return;
  }
  flyAway(*this, item);
  onItemBonus();
}

void GameScene::onMissItem(engine::Sprite* item) {
  withdrawMultiplier();
  displayCombo();
  if (!item) return;
  item->setVisible(false);
  flyAway(*this, item);
  switch (item->tag()) {
    case kTagBombItem: bombFail(); break;
    case kTagShieldItem: shieldFail(); break;
    case kTagPsycheItem: psycheFail(); break;
    default: break;
  }
}

void GameScene::onItemBonus() {
  totalScore += 100;
  displayScore();
  onRemoveItemBonus();
  itemBonusSprite = engine::LabelBMFont::create("100", "ComboFont.fnt");
  if (!itemBonusSprite) return;
  itemBonusSprite->setPosition(iSize.width / 2, kMiddleLineY);
  addChild(itemBonusSprite, 7);
  std::weak_ptr<engine::LabelBMFont> shown = itemBonusSprite;
  runAction(engine::Sequence::create({engine::DelayTime::create(0.8f), engine::CallFunc::create([this, shown] {
                                        if (auto label = shown.lock(); label && label == itemBonusSprite)
                                          onRemoveItemBonus();
                                      })}));
}

void GameScene::onRemoveItemBonus() {
  if (itemBonusSprite) itemBonusSprite->removeFromParent();
  itemBonusSprite = nullptr;
}

// ------------------------------------------------------------------------------------ using an item

void GameScene::bombSuccess() {
  flyAway(*this, bombForSprite.get());
  device::Vibration::vibrate();
  const engine::Point at(iSize.width / 2, kMiddleLineY);
  TimedState state{onBombSuccessFlag, timeSuccessBomb, timeSuccessBombDate, "checkBombSuccess"};
  if (onBombSuccessFlag) {
    replaceParticle(*this, bombSuccessParticleQuard, "bomb_fail_particle.plist", &at);
    timeSuccessBomb += itemDurationTime;
  } else if (onShieldFailFlag) {
    endState(*this, {onShieldFailFlag, timeFailShield, timeFailShieldDate, "checkShieldFail"});
    removeParticle(shieldFailQuard);
    replaceParticle(*this, bombSuccessParticleQuard, "bomb_fail_particle.plist", &at);
    removeParticleLater(*this, bombSuccessParticleQuard, &GameScene::onRemoveBombSuccess);
  } else {
    replaceParticle(*this, bombSuccessParticleQuard, "bomb_fail_particle.plist", &at);
    startState(*this, state, itemDurationTime, &GameScene::checkBombSuccess);
  }
  sound().playEffect("Item_Bomb.mp3");
}

void GameScene::shieldSuccess() {
  flyAway(*this, shieldForSprite.get());
  device::Vibration::vibrate();
  const engine::Point left(kShieldLeftX, kShieldY), right(kShieldRightX, kShieldY);
  if (onShieldSuccessFlag) {
    timeSuccessShield += itemDurationTime;
    return;
  }
  if (onBombFailFlag) {
    replaceParticle(*this, shieldLeftSuccessParticleQuard, "shield_fail_particle.plist", &left);
    replaceParticle(*this, shieldRightSuccessParticleQuard, "shield_fail_particle.plist", &right);
    removeParticleLater(*this, shieldLeftSuccessParticleQuard, &GameScene::onRemoveShieldSuccess);
    removeParticleLater(*this, shieldRightSuccessParticleQuard, &GameScene::onRemoveShieldSuccess);
    endState(*this, {onBombFailFlag, timeFailBomb, timeFailBombDate, "checkBombFail"});
    removeParticle(bombFailParticleQuard);
  } else {
    replaceParticle(*this, shieldLeftSuccessParticleQuard, "shield_success_particle.plist", &left);
    replaceParticle(*this, shieldRightSuccessParticleQuard, "shield_success_particle.plist", &right);
    startState(*this, {onShieldSuccessFlag, timeSuccessShield, timeSuccessShieldDate, "checkShieldSuccess"},
               itemDurationTime, &GameScene::checkShieldSuccess);
  }
  sound().playEffect("Item_Shield_Success.mp3");
}

void GameScene::psycheSuccess() {
  flyAway(*this, psycheForSprite.get());
  device::Vibration::vibrate();
  if (onPsycheSuccessFlag) {
    timeSuccessPsyche += itemDurationTime;
  } else if (onPsycheFailFlag) {
    endState(*this, {onPsycheFailFlag, timeFailPsyche, timeFailPsycheDate, "checkPsycheFail"});
    removeParticle(psycheFailParticleQuard);
  } else {
    // The psyche particles emit where their files say.
    replaceParticle(*this, psycheSuccessParticleQuard, "psyche_particle_success.plist", nullptr);
    startState(*this, {onPsycheSuccessFlag, timeSuccessPsyche, timeSuccessPsycheDate, "checkPsycheSuccess"},
               itemDurationTime, &GameScene::checkPsycheSuccess);
    sound().playEffect("Item_Light_Success.mp3");
  }
}

// ------------------------------------------------------------------------------------ missing an item

void GameScene::bombFail() {
  device::Vibration::vibrate();
  const engine::Point at(iSize.width / 2, kShieldY);
  replaceParticle(*this, bombFailParticleQuard, "bomb_fail_particle.plist", &at);
  if (onShieldSuccessFlag) {
    // The shield takes the blow: both end.
    removeParticleLater(*this, bombFailParticleQuard, &GameScene::onRemoveBombFail);
    endState(*this, {onShieldSuccessFlag, timeSuccessShield, timeSuccessShieldDate, "checkShieldSuccess"});
    removeParticle(shieldLeftSuccessParticleQuard);
    removeParticle(shieldRightSuccessParticleQuard);
  } else {
    startState(*this, {onBombFailFlag, timeFailBomb, timeFailBombDate, "checkBombFail"}, itemDurationTime,
               &GameScene::checkBombFail);
  }
  sound().playEffect("Item_Bomb.mp3");
}

void GameScene::shieldFail() {
  device::Vibration::vibrate();
  const engine::Point at(iSize.width / 2, kMiddleLineY);
  replaceParticle(*this, shieldFailQuard, "shield_fail_particle.plist", &at);
  if (onBombSuccessFlag) {
    // The bomb clears the broken shield: both end.
    removeParticleLater(*this, shieldFailQuard, &GameScene::onRemoveShieldFail);
    endState(*this, {onBombSuccessFlag, timeSuccessBomb, timeSuccessBombDate, "checkBombSuccess"});
    removeParticle(bombSuccessParticleQuard);
  } else {
    startState(*this, {onShieldFailFlag, timeFailShield, timeFailShieldDate, "checkShieldFail"}, itemDurationTime,
               &GameScene::checkShieldFail);
  }
  sound().playEffect("Item_Shield_Fail.mp3");
}

void GameScene::psycheFail() {
  device::Vibration::vibrate();
  if (onPsycheSuccessFlag) {
    endState(*this, {onPsycheSuccessFlag, timeSuccessPsyche, timeSuccessPsycheDate, "checkPsycheSuccess"});
    removeParticle(psycheSuccessParticleQuard);
    return;
  }
  replaceParticle(*this, psycheFailParticleQuard, "psyche_particle_fail.plist", nullptr);
  startState(*this, {onPsycheFailFlag, timeFailPsyche, timeFailPsycheDate, "checkPsycheFail"}, itemDurationTime,
             &GameScene::checkPsycheFail);
  sound().playEffect("Item_Light_Fail.mp3");
}

// ------------------------------------------------------------------------------------ state checks

void GameScene::checkBombSuccess() {
  TimedState state{onBombSuccessFlag, timeSuccessBomb, timeSuccessBombDate, "checkBombSuccess"};
  if (!expired(state)) return;
  endState(*this, state);
  removeParticle(bombSuccessParticleQuard);
}

void GameScene::checkShieldSuccess() {
  TimedState state{onShieldSuccessFlag, timeSuccessShield, timeSuccessShieldDate, "checkShieldSuccess"};
  if (!expired(state)) return;
  endState(*this, state);
  if (shieldLeftSuccessParticleQuard && shieldRightSuccessParticleQuard) onRemoveShieldSuccess();
}

void GameScene::checkPsycheSuccess() {
  TimedState state{onPsycheSuccessFlag, timeSuccessPsyche, timeSuccessPsycheDate, "checkPsycheSuccess"};
  if (!expired(state)) return;
  endState(*this, state);
  removeParticle(psycheSuccessParticleQuard);
}

void GameScene::checkBombFail() {
  TimedState state{onBombFailFlag, timeFailBomb, timeFailBombDate, "checkBombFail"};
  if (!expired(state)) return;
  endState(*this, state);
  removeParticle(bombFailParticleQuard);
}

void GameScene::checkShieldFail() {
  TimedState state{onShieldFailFlag, timeFailShield, timeFailShieldDate, "checkShieldFail"};
  if (!expired(state)) return;
  endState(*this, state);
  removeParticle(shieldFailQuard);
}

void GameScene::checkPsycheFail() {
  TimedState state{onPsycheFailFlag, timeFailPsyche, timeFailPsycheDate, "checkPsycheFail"};
  if (!expired(state)) return;
  endState(*this, state);
  removeParticle(psycheFailParticleQuard);
}

void GameScene::onRemoveBombSuccess() { removeParticle(bombSuccessParticleQuard); }

void GameScene::onRemoveShieldSuccess() {
  removeParticle(shieldLeftSuccessParticleQuard);
  removeParticle(shieldRightSuccessParticleQuard);
}

void GameScene::onRemoveBombFail() { removeParticle(bombFailParticleQuard); }

void GameScene::onRemoveShieldFail() { removeParticle(shieldFailQuard); }

// ------------------------------------------------------------------------------------ touches

void GameScene::touchesBegan_withEvent(const engine::TouchSet& touches, const engine::TouchEvent*) {
  if (isCheckPause) return;
  struct Slot {
    bool* full;
    SpritePtr* item;
    float y;
  } slots[] = {
      {&upSlotFlag, &upForSprite, 134},
      {&middleSlotFlag, &middleForSprite, 82},
      {&downSlotFlag, &downForSprite, 28},
  };
  for (const auto& touch : touches) {
    if (!touch) continue;
    engine::Point p = touch->location();
    bool inSlot = false;
    for (auto& slot : slots) {
      // The slot's item size, not scaled (none: an empty zone). Its width counts on each side.
      engine::Size size = *slot.item ? (*slot.item)->contentSize() : engine::Size();
      if (!(p.x > 40 - size.width && p.x < 40 + size.width && p.y > slot.y - size.height / 2 &&
            p.y < slot.y + size.height / 2))
        continue;
      inSlot = true;
      if (!*slot.full) break;  // a free slot takes the touch and does nothing
      SpritePtr item = *slot.item;
      *slot.full = false;
      switch (item->tag()) {
        case kTagBombItem:
          bombForSprite = item;
          bombSuccess();
          break;
        case kTagShieldItem:
          shieldForSprite = item;
          shieldSuccess();
          break;
        case kTagPsycheItem:
          psycheForSprite = item;
          psycheSuccess();
          break;
        default:
          break;
      }
      return;
    }
    if (inSlot) continue;
    if (spriteForCoffinImage) {
      engine::Size c = spriteForCoffinImage->contentSize();
      bool onCoffin = p.x > 240 - c.width / 2 && p.x < 240 + c.width / 2 && p.y > 130 - c.height / 2 &&
                      p.y < 130 + c.height / 2;
      if (onCoffin && isCheckCoffinx8) coffinAnix8();
    }
  }
}

}  // namespace game
