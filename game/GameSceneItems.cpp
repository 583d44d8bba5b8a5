// Item notes. For now an item is spawned, caught into a slot (or flown away with the full-slot
// bonus) and missed with the multiplier reset; using a slot and the six timed states come later.
#include "game/GameScene.h"
#include "game/PlayRules.h"
#include "platform/engine/actions.h"
#include "platform/engine/sprite.h"
#include "platform/foundation/log.h"
#include "platform/foundation/random.h"

namespace game {

namespace {

// One kind of item note: the tag set on the sprite and the scene, and its sprite frame name.
struct ItemKind {
  int tag;
  const char* image;
};
// Index order matches the counters array in spawnItem: 0 is bomb, 1 shield, 2 psyche.
constexpr ItemKind kItemKinds[] = {
    {kTagBombItem, "item_image_bomb.png"},
    {kTagShieldItem, "item_image_Shield.png"},
    {kTagPsycheItem, "item_image_Psyche.png"},
};
// With three kinds, nine draws fill every cap.
constexpr int kMaxDrawsPerKind = 3;

// Sends the sprite to mid-width just above the top edge, turning once in 0.2 s; it is not removed
// here.
void flyAway(GameScene& scene, engine::Sprite* sprite) {
  float h = sprite->contentSize().height;
  sprite->runAction(engine::Spawn::create(
      {engine::MoveTo::create(0.2f, engine::Point(scene.iSize.width / 2, scene.iSize.height + h / 2)),
       engine::RotateBy::create(0.2f, 360)}));
}

}  // namespace

// Shared by both lanes: counts the note, picks a kind under the cap, makes it the scene's current
// note, and moves its sprite from kSpawnX to x = -w/2 at the lane's height over durationNote.
static void spawnItem(GameScene& scene, float laneY, GameScene::SpriteList& lane) {
  scene.totalNoteNumber += 1;
  int32_t* counts[] = {&scene.bombNumber, &scene.shieldNumber, &scene.psycheNumber};
  int kind = 0;
  bool anyLeft = false;
  // anyLeft holds while some kind is below the cap, which is what lets the loop below end.
  for (int32_t* count : counts) anyLeft = anyLeft || *count < kMaxDrawsPerKind;
  if (anyLeft) {
    // Each kind is drawn at most three times: a kind drawn again is counted and drawn anew.
    do {
      // A draw over the cap keeps its increment: a bomb at 3 drawn again goes to 4 and stays over
      // the cap, so every later bomb draw is redrawn.
      kind = int(foundation::Random::uniform().next() % 3);
      *counts[kind] += 1;
    } while (*counts[kind] > kMaxDrawsPerKind);
  } else {
    // A tenth item entry: the draw could never finish, so it takes one draw without the cap.
    FLOG("more than nine item entries in the chart: the extra item is drawn without the cap");
    kind = int(foundation::Random::uniform().next() % 3);
    *counts[kind] += 1;
  }
  scene.isCheckNote = kItemKinds[kind].tag;
  auto item = engine::Sprite::createWithSpriteFrameName(kItemKinds[kind].image);
  item->setPosition(kSpawnX, laneY);
  scene.addChild(item, 4, kItemKinds[kind].tag);
  lane.push_back(item);
  float w = item->contentSize().width;
  item->runAction(engine::MoveTo::create(scene.durationNote, engine::Point(-w / 2, laneY)));
}

void GameScene::makeUpItemNote() { spawnItem(*this, kUpperLaneY, upNoteArr); }

void GameScene::makeDownItemNote() { spawnItem(*this, kLowerLaneY, downNoteArr); }

// A caught item always counts toward the combo; with a sprite, it takes the first free slot from
// the top, or flies away for the 100-point bonus when all three slots are full.
void GameScene::onPerfectItem(engine::Sprite* item) {
  comboStep(personCombo, totalCombo);
  displayCombo();
  if (!item) return;
  // The slot holder gets a shared pointer to the same sprite through shared_from_this.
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
    // The lane move is stopped first so that it does not run together with the move into the slot.
    item->stopAllActions();
    item->runAction(engine::Spawn::create({engine::MoveTo::create(0.5f, slot.at), engine::RotateBy::create(0.5f, 360)}));
    return;
  }
  item->stopAllActions();
  flyAway(*this, item);
  onItemBonus();
}

// A miss breaks the combo even with no sprite: the x8 coffin is hidden and unscaled, the nozzle
// and combo sprites leave the scene, the bonus goes back to 1 and the personal combo to 0.
void GameScene::onMissItem(engine::Sprite* item) {
  if (isCheckCoffinx8 && spriteForCoffinImage) {
    spriteForCoffinImage->stopAllActions();
    spriteForCoffinImage->setScale(1.0f);
    spriteForCoffinImage->setVisible(false);
  }
  isCheckCoffinx8 = false;
  if (spriteForNozzle) spriteForNozzle->removeFromParent();
  if (spriteForCombo) spriteForCombo->removeFromParent();
  comboBonus = 1;
  personCombo = 0;
  displayCombo();
  if (!item) return;
  // Hidden before it flies away, so the flight itself is not seen.
  item->setVisible(false);
  flyAway(*this, item);
  // Tags other than the three item tags reach no fail handler.
  switch (item->tag()) {
    case kTagBombItem: bombFail(); break;
    case kTagShieldItem: shieldFail(); break;
    case kTagPsycheItem: psycheFail(); break;
    default: break;
  }
}

// The full-slot bonus: a flat 100 points, shown at once.
void GameScene::onItemBonus() {
  totalScore += 100;
  displayScore();
}

// These handlers have empty bodies, so a catch or a miss that reaches them changes nothing more.
void GameScene::onRemoveItemBonus() {}
void GameScene::bombSuccess() {}
void GameScene::shieldSuccess() {}
void GameScene::psycheSuccess() {}
void GameScene::bombFail() {}
void GameScene::shieldFail() {}
void GameScene::psycheFail() {}
void GameScene::checkBombSuccess() {}
void GameScene::checkShieldSuccess() {}
void GameScene::checkPsycheSuccess() {}
void GameScene::checkBombFail() {}
void GameScene::checkShieldFail() {}
void GameScene::checkPsycheFail() {}
void GameScene::onRemoveBombSuccess() {}
void GameScene::onRemoveShieldSuccess() {}
void GameScene::onRemoveBombFail() {}
void GameScene::onRemoveShieldFail() {}
void GameScene::touchesBegan_withEvent(const engine::TouchSet&, const engine::TouchEvent*) {}

}  // namespace game
