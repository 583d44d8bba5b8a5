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

// Starts `state` for `length` seconds of wall clock, with its check every frame.
void startState(GameScene& scene, ItemState& state, float length, void (GameScene::*check)()) {
  state.begin(wallNow(), length);
  scene.unschedule(state.timerKey);
  scene.schedule(state.timerKey, [&scene, check](float) { (scene.*check)(); });
}

void endState(GameScene& scene, ItemState& state) {
  state.end();
  scene.unschedule(state.timerKey);
}

// A state's per-frame check: true (and the state ended) once it has outlasted its length.
bool endIfExpired(GameScene& scene, ItemState& state) {
  if (!state.expired(wallNow())) return false;
  endState(scene, state);
  return true;
}

}  // namespace

// ------------------------------------------------------------------------------------ spawning

namespace {

// Draws an item kind (index into kItemKinds), at most three of each; none when all nine are out.
std::optional<int> drawItemKind(GameScene& scene) {
  int32_t* counts[] = {&scene.items.bombNumber, &scene.items.shieldNumber, &scene.items.psycheNumber};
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
  scene.score.totalNoteNumber += 1;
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
  score.catchItem();
  displayCombo();
  if (!item) return;
  auto shared = std::static_pointer_cast<engine::Sprite>(item->shared_from_this());
  struct Slot {
    bool* full;
    SpritePtr* holder;
    engine::Point at;
  } slots[] = {
      {&items.upSlotFlag, &hud.upForSprite, engine::Point(40, 134)},
      {&items.middleSlotFlag, &hud.middleForSprite, engine::Point(40, 82)},
      {&items.downSlotFlag, &hud.downForSprite, engine::Point(40, 28)},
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
  score.totalScore += 100;
  displayScore();
  onRemoveItemBonus();
  hud.itemBonusSprite = engine::LabelBMFont::create("100", "ComboFont.fnt");
  if (!hud.itemBonusSprite) return;
  hud.itemBonusSprite->setPosition(iSize.width / 2, kMiddleLineY);
  addChild(hud.itemBonusSprite, 7);
  std::weak_ptr<engine::LabelBMFont> shown = hud.itemBonusSprite;
  runAction(engine::Sequence::create({engine::DelayTime::create(0.8f), engine::CallFunc::create([this, shown] {
                                        if (auto label = shown.lock(); label && label == hud.itemBonusSprite)
                                          onRemoveItemBonus();
                                      })}));
}

void GameScene::onRemoveItemBonus() {
  if (hud.itemBonusSprite) hud.itemBonusSprite->removeFromParent();
  hud.itemBonusSprite = nullptr;
}

// ------------------------------------------------------------------------------------ using an item

void GameScene::bombSuccess() {
  flyAway(*this, hud.bombForSprite.get());
  device::Vibration::vibrate();
  const engine::Point at(iSize.width / 2, kMiddleLineY);
  if (items.bombSuccess.on) {
    replaceParticle(*this, hud.bombSuccessParticleQuard, "bomb_fail_particle.plist", &at);
    items.bombSuccess.length += itemDurationTime;
  } else if (items.shieldFail.on) {
    endState(*this, items.shieldFail);
    removeParticle(hud.shieldFailQuard);
    replaceParticle(*this, hud.bombSuccessParticleQuard, "bomb_fail_particle.plist", &at);
    removeParticleLater(*this, hud.bombSuccessParticleQuard, &GameScene::onRemoveBombSuccess);
  } else {
    replaceParticle(*this, hud.bombSuccessParticleQuard, "bomb_fail_particle.plist", &at);
    startState(*this, items.bombSuccess, itemDurationTime, &GameScene::checkBombSuccess);
  }
  sound().playEffect("Item_Bomb.mp3");
}

void GameScene::shieldSuccess() {
  flyAway(*this, hud.shieldForSprite.get());
  device::Vibration::vibrate();
  const engine::Point left(kShieldLeftX, kShieldY), right(kShieldRightX, kShieldY);
  if (items.shieldSuccess.on) {
    items.shieldSuccess.length += itemDurationTime;
    return;
  }
  if (items.bombFail.on) {
    replaceParticle(*this, hud.shieldLeftSuccessParticleQuard, "shield_fail_particle.plist", &left);
    replaceParticle(*this, hud.shieldRightSuccessParticleQuard, "shield_fail_particle.plist", &right);
    removeParticleLater(*this, hud.shieldLeftSuccessParticleQuard, &GameScene::onRemoveShieldSuccess);
    removeParticleLater(*this, hud.shieldRightSuccessParticleQuard, &GameScene::onRemoveShieldSuccess);
    endState(*this, items.bombFail);
    removeParticle(hud.bombFailParticleQuard);
  } else {
    replaceParticle(*this, hud.shieldLeftSuccessParticleQuard, "shield_success_particle.plist", &left);
    replaceParticle(*this, hud.shieldRightSuccessParticleQuard, "shield_success_particle.plist", &right);
    startState(*this, items.shieldSuccess, itemDurationTime, &GameScene::checkShieldSuccess);
  }
  sound().playEffect("Item_Shield_Success.mp3");
}

void GameScene::psycheSuccess() {
  flyAway(*this, hud.psycheForSprite.get());
  device::Vibration::vibrate();
  if (items.psycheSuccess.on) {
    items.psycheSuccess.length += itemDurationTime;
  } else if (items.psycheFail.on) {
    endState(*this, items.psycheFail);
    removeParticle(hud.psycheFailParticleQuard);
  } else {
    // The psyche particles emit where their files say.
    replaceParticle(*this, hud.psycheSuccessParticleQuard, "psyche_particle_success.plist", nullptr);
    startState(*this, items.psycheSuccess, itemDurationTime, &GameScene::checkPsycheSuccess);
    sound().playEffect("Item_Light_Success.mp3");
  }
}

// ------------------------------------------------------------------------------------ missing an item

void GameScene::bombFail() {
  device::Vibration::vibrate();
  const engine::Point at(iSize.width / 2, kShieldY);
  replaceParticle(*this, hud.bombFailParticleQuard, "bomb_fail_particle.plist", &at);
  if (items.shieldSuccess.on) {
    // The shield takes the blow: both end.
    removeParticleLater(*this, hud.bombFailParticleQuard, &GameScene::onRemoveBombFail);
    endState(*this, items.shieldSuccess);
    removeParticle(hud.shieldLeftSuccessParticleQuard);
    removeParticle(hud.shieldRightSuccessParticleQuard);
  } else {
    startState(*this, items.bombFail, itemDurationTime, &GameScene::checkBombFail);
  }
  sound().playEffect("Item_Bomb.mp3");
}

void GameScene::shieldFail() {
  device::Vibration::vibrate();
  const engine::Point at(iSize.width / 2, kMiddleLineY);
  replaceParticle(*this, hud.shieldFailQuard, "shield_fail_particle.plist", &at);
  if (items.bombSuccess.on) {
    // The bomb clears the broken shield: both end.
    removeParticleLater(*this, hud.shieldFailQuard, &GameScene::onRemoveShieldFail);
    endState(*this, items.bombSuccess);
    removeParticle(hud.bombSuccessParticleQuard);
  } else {
    startState(*this, items.shieldFail, itemDurationTime, &GameScene::checkShieldFail);
  }
  sound().playEffect("Item_Shield_Fail.mp3");
}

void GameScene::psycheFail() {
  device::Vibration::vibrate();
  if (items.psycheSuccess.on) {
    endState(*this, items.psycheSuccess);
    removeParticle(hud.psycheSuccessParticleQuard);
    return;
  }
  replaceParticle(*this, hud.psycheFailParticleQuard, "psyche_particle_fail.plist", nullptr);
  startState(*this, items.psycheFail, itemDurationTime, &GameScene::checkPsycheFail);
  sound().playEffect("Item_Light_Fail.mp3");
}

// ------------------------------------------------------------------------------------ state checks

void GameScene::checkBombSuccess() {
  if (!endIfExpired(*this, items.bombSuccess)) return;
  removeParticle(hud.bombSuccessParticleQuard);
}

void GameScene::checkShieldSuccess() {
  if (!endIfExpired(*this, items.shieldSuccess)) return;
  if (hud.shieldLeftSuccessParticleQuard && hud.shieldRightSuccessParticleQuard) onRemoveShieldSuccess();
}

void GameScene::checkPsycheSuccess() {
  if (!endIfExpired(*this, items.psycheSuccess)) return;
  removeParticle(hud.psycheSuccessParticleQuard);
}

void GameScene::checkBombFail() {
  if (!endIfExpired(*this, items.bombFail)) return;
  removeParticle(hud.bombFailParticleQuard);
}

void GameScene::checkShieldFail() {
  if (!endIfExpired(*this, items.shieldFail)) return;
  removeParticle(hud.shieldFailQuard);
}

void GameScene::checkPsycheFail() {
  if (!endIfExpired(*this, items.psycheFail)) return;
  removeParticle(hud.psycheFailParticleQuard);
}

void GameScene::onRemoveBombSuccess() { removeParticle(hud.bombSuccessParticleQuard); }

void GameScene::onRemoveShieldSuccess() {
  removeParticle(hud.shieldLeftSuccessParticleQuard);
  removeParticle(hud.shieldRightSuccessParticleQuard);
}

void GameScene::onRemoveBombFail() { removeParticle(hud.bombFailParticleQuard); }

void GameScene::onRemoveShieldFail() { removeParticle(hud.shieldFailQuard); }

// ------------------------------------------------------------------------------------ touches

void GameScene::touchesBegan_withEvent(const engine::TouchSet& touches, const engine::TouchEvent*) {
  if (isCheckPause) return;
  struct Slot {
    bool* full;
    SpritePtr* item;
    float y;
  } slots[] = {
      {&items.upSlotFlag, &hud.upForSprite, 134},
      {&items.middleSlotFlag, &hud.middleForSprite, 82},
      {&items.downSlotFlag, &hud.downForSprite, 28},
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
          hud.bombForSprite = item;
          bombSuccess();
          break;
        case kTagShieldItem:
          hud.shieldForSprite = item;
          shieldSuccess();
          break;
        case kTagPsycheItem:
          hud.psycheForSprite = item;
          psycheSuccess();
          break;
        default:
          break;
      }
      return;
    }
    if (inSlot) continue;
    if (hud.spriteForCoffinImage) {
      engine::Size c = hud.spriteForCoffinImage->contentSize();
      bool onCoffin = p.x > 240 - c.width / 2 && p.x < 240 + c.width / 2 && p.y > 130 - c.height / 2 &&
                      p.y < 130 + c.height / 2;
      if (onCoffin && score.isCheckCoffinx8) coffinAnix8();
    }
  }
}

}  // namespace game
