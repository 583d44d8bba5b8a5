// Item notes, slots and the timed item states of the play screen.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "PlayTestFixture.h"
#include "platform/engine/label_bmfont.h"
#include "platform/engine/particle_system.h"
#include "platform/foundation/log.h"

using namespace game;
using foundation::Array;

namespace {

class GameItemsTest : public gametest::PlayTest {
 protected:
  // The next item drawn is of `tag`: a source that answers the kind's index.
  struct FixedSource : foundation::RandomSource {
    std::vector<uint32_t> values;
    size_t next_ = 0;
    uint32_t next() override { return values[next_++ % values.size()]; }
  };
  void nextKinds(std::vector<uint32_t> kinds) {
    auto source = std::make_shared<FixedSource>();
    source->values = std::move(kinds);
    foundation::Random::setUniform(source);
  }

  // Catches an item of kind index `kind` (0 bomb, 1 shield, 2 psyche) with a tap.
  std::shared_ptr<engine::Sprite> catchItem(uint32_t kind) {
    nextKinds({kind});
    auto item = itemAt(70);
    layer->actPercussionLeft();
    host.step();  // a frame between taps: the item is on its way to its slot
    return item;
  }

  bool onlyStates(bool bombS, bool shieldS, bool psycheS, bool bombF, bool shieldF, bool psycheF) const {
    return layer->items.bombSuccess.on == bombS && layer->items.shieldSuccess.on == shieldS &&
           layer->items.psycheSuccess.on == psycheS && layer->items.bombFail.on == bombF &&
           layer->items.shieldFail.on == shieldF && layer->items.psycheFail.on == psycheF;
  }
};

int kindOfTag(int tag) { return tag - kTagBombItem; }

}  // namespace

TEST_F(GameItemsTest, SeededDrawGivesThreeOfEachKindInTheSourcesOrder) {
  const uint32_t seed = 20240611;
  // The draw by hand: a kind drawn a fourth time is drawn again.
  auto reference = foundation::makeSeededRandom(seed);
  std::vector<int> expected;
  int counts[3] = {0, 0, 0};
  while (expected.size() < 9) {
    int kind = int(reference->next() % 3);
    if (++counts[kind] <= 3) expected.push_back(kind);
  }

  start();
  foundation::Random::setUniform(foundation::makeSeededRandom(seed));
  std::vector<int> drawn;
  for (int i = 0; i < 9; ++i) {
    i % 2 ? layer->makeDownItemNote() : layer->makeUpItemNote();
    auto& lane = i % 2 ? layer->downNoteArr : layer->upNoteArr;
    drawn.push_back(kindOfTag(lane.back()->tag()));
    EXPECT_EQ(layer->isCheckNote, lane.back()->tag());
    EXPECT_EQ(lane.back()->position(), engine::Point(500, i % 2 ? kLowerLaneY : kUpperLaneY));
  }
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(layer->score.totalNoteNumber, 9);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 0), 3);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 1), 3);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 2), 3);
}

TEST_F(GameItemsTest, ItemsLookTheSameUnderAnyState) {
  start();
  layer->bombSuccess();
  layer->shieldFail();
  nextKinds({2});
  layer->makeUpItemNote();
  EXPECT_EQ(layer->upNoteArr.back()->tag(), kTagPsycheItem);
}

TEST_F(GameItemsTest, ATenthItemEntryBecomesAPlainNoteWithALogLine) {
  Array chart;
  for (int i = 0; i < 10; ++i) {
    chart.push_back(i % 2 ? "6" : "5");
    chart.push_back(0.05);
  }
  foundation::log::Capture log;
  start(chart);
  foundation::Random::setUniform(foundation::makeSeededRandom(7));
  host.stepSeconds(4.0);  // every entry has fallen due
  EXPECT_EQ(layer->indexForNote, 20);
  EXPECT_EQ(layer->score.totalNoteNumber, 10);
  int items = 0, plain = 0;
  for (auto* lane : {&layer->upNoteArr, &layer->downNoteArr})
    for (auto& sprite : *lane) (isItemTag(sprite->tag()) ? items : plain) += 1;
  EXPECT_EQ(items, 9);
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(layer->downNoteArr.back()->tag(), kTagDownNote);  // the tenth was a lower item entry
  EXPECT_TRUE(log.contains("more than nine item entries"));
}

TEST_F(GameItemsTest, CaughtItemsFillTheSlotsInOrderThenFlyAwayForABonus) {
  start();
  engine::Point slots[] = {{40, 134}, {40, 82}, {40, 28}};
  std::vector<std::shared_ptr<engine::Sprite>> caught;
  for (int i = 0; i < 3; ++i) {
    caught.push_back(catchItem(uint32_t(i)));
    EXPECT_EQ(layer->score.personCombo, i + 1);
  }
  EXPECT_TRUE(layer->items.upSlotFlag && layer->items.middleSlotFlag && layer->items.downSlotFlag);
  EXPECT_EQ(layer->hud.upForSprite, caught[0]);
  EXPECT_EQ(layer->hud.middleForSprite, caught[1]);
  EXPECT_EQ(layer->hud.downForSprite, caught[2]);
  host.stepSeconds(0.55);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(caught[size_t(i)]->position(), slots[i]) << i;
    EXPECT_EQ(caught[size_t(i)]->parent(), layer.get());  // it rests there, still in its lane list
  }
  EXPECT_EQ(layer->upNoteArr.size(), 3u);
  EXPECT_EQ(layer->score.totalCombo, 2 + 1);
  EXPECT_EQ(layer->score.totalScore, 0);
  EXPECT_EQ(layer->score.perfectScore + layer->score.goodScore + layer->score.poorScore + layer->score.missScore, 0);

  // A later tap passes the resting items over and judges the note.
  noteAt(75);
  layer->actPercussionLeft();
  EXPECT_EQ(layer->score.perfectScore, 1);

  // All slots full: the fourth flies away for 100 points and the "100" label.
  auto fourth = catchItem(0);
  EXPECT_EQ(layer->score.totalScore, 30 + 100);
  EXPECT_EQ(layer->score.personCombo, 5);
  ASSERT_TRUE(layer->hud.itemBonusSprite);
  EXPECT_EQ(layer->hud.itemBonusSprite->position(), engine::Point(240, 222));
  EXPECT_EQ(layer->hud.itemBonusSprite->zOrder(), 7);
  auto label = layer->hud.itemBonusSprite;
  host.stepSeconds(0.25);
  float h = fourth->contentSize().height;
  EXPECT_EQ(fourth->parent(), nullptr);  // it reached the top edge and went
  EXPECT_EQ(fourth->position(), engine::Point(240, 320 + h / 2));
  EXPECT_EQ(label->parent(), layer.get());
  host.stepSeconds(0.6);
  EXPECT_EQ(label->parent(), nullptr);  // after 0.8 s
  EXPECT_EQ(layer->hud.upForSprite, caught[0]);  // the slots are unchanged
}

TEST_F(GameItemsTest, ItemsAreCaughtOrMissedByPosition) {
  struct Case {
    float x;
    bool caught;
  } cases[] = {{60.0f, true}, {95.0f, true}, {55.5f, true}, {95.5f, false}, {115.0f, false}};
  for (const auto& c : cases) {
    start();
    nextKinds({0});
    auto item = itemAt(c.x);
    layer->actPercussionLeft();
    EXPECT_EQ(layer->items.upSlotFlag, c.caught) << c.x;
    EXPECT_EQ(layer->items.bombFail.on, !c.caught) << c.x;
    EXPECT_EQ(item->visible(), c.caught) << c.x;
  }
  // One that passes x 55 is missed by the passing check.
  start();
  nextKinds({1});
  itemAt(54);
  host.step();
  EXPECT_TRUE(layer->items.shieldFail.on);
}

TEST_F(GameItemsTest, ItemMissEndsTheRunWithoutCostingLife) {
  start();
  layer->score.personCombo = 65;
  layer->score.comboBonus = 2;
  noteAt(70);
  layer->actPercussionLeft();  // multiplier 4
  ASSERT_EQ(layer->score.comboBonus, 4);
  ASSERT_TRUE(layer->hud.spriteForCombo);
  layer->score.lifeScore = 80;
  nextKinds({2});
  auto item = itemAt(100);
  layer->actPercussionLeft();
  EXPECT_EQ(layer->score.comboBonus, 1);
  EXPECT_EQ(layer->score.personCombo, 0);
  EXPECT_EQ(layer->hud.spriteForCombo->parent(), nullptr);
  EXPECT_EQ(layer->score.lifeScore, 80);
  EXPECT_EQ(layer->score.missScore, 0);
  EXPECT_TRUE(layer->items.psycheFail.on);
  EXPECT_FALSE(item->visible());
}

TEST_F(GameItemsTest, TouchingAFullSlotUsesItsItem) {
  start();
  auto bomb = catchItem(0);
  auto shield = catchItem(1);
  host.stepSeconds(0.55);
  uint64_t vibrations = device::Vibration::count();
  clearPlayed();

  // Two touches in one event: the first uses the upper slot and ends the handling.
  host.touches(engine::TouchPhase::Began, {{1, engine::Point(45, 134)}, {2, engine::Point(40, 82)}});
  host.touches(engine::TouchPhase::Ended, {{1, engine::Point(45, 134)}, {2, engine::Point(40, 82)}});
  EXPECT_FALSE(layer->items.upSlotFlag);
  EXPECT_TRUE(layer->items.middleSlotFlag);
  EXPECT_TRUE(layer->items.bombSuccess.on);
  EXPECT_FALSE(layer->items.shieldSuccess.on);
  EXPECT_EQ(layer->hud.bombForSprite, bomb);
  EXPECT_TRUE(played("Item_Bomb.mp3"));
  EXPECT_EQ(device::Vibration::count(), vibrations + 1);
  host.stepSeconds(0.25);
  EXPECT_EQ(bomb->parent(), nullptr);  // used, it flew away

  // The freed upper slot takes a touch and does nothing; the middle one is used.
  host.tap(engine::Point(40, 134));
  EXPECT_FALSE(layer->items.shieldSuccess.on);
  // The zone reaches a whole item width to each side (short of the drum at x 71).
  host.tap(engine::Point(40 + shield->contentSize().width * 0.75f, 82));
  EXPECT_TRUE(layer->items.shieldSuccess.on);
  EXPECT_FALSE(layer->items.middleSlotFlag);

  // A caught item fills the first free slot again; touches are ignored while a menu is open.
  auto psyche = catchItem(2);
  EXPECT_EQ(layer->hud.upForSprite, psyche);
  host.stepSeconds(0.55);
  layer->isCheckPause = true;
  host.tap(engine::Point(40, 134));
  EXPECT_TRUE(layer->items.upSlotFlag);
  layer->isCheckPause = false;
  host.tap(engine::Point(40, 134));
  EXPECT_TRUE(layer->items.psycheSuccess.on);
}

// The state table: earlier uses and misses, then one more, and what is on afterwards.
TEST_F(GameItemsTest, UsesAndMissesFollowTheStateTable) {
  using Op = void (GameScene::*)();
  const Op useBomb = &GameScene::bombSuccess, useShield = &GameScene::shieldSuccess,
           usePsyche = &GameScene::psycheSuccess, missBomb = &GameScene::bombFail,
           missShield = &GameScene::shieldFail, missPsyche = &GameScene::psycheFail;
  struct Case {
    const char* name;
    std::vector<Op> before;
    Op op;
    bool bombS, shieldS, psycheS, bombF, shieldF, psycheF;
    const char* sound;  // null: none
  } cases[] = {
      {"bomb", {}, useBomb, true, false, false, false, false, false, "Item_Bomb.mp3"},
      {"bomb again", {useBomb}, useBomb, true, false, false, false, false, false, "Item_Bomb.mp3"},
      {"bomb on shield fail", {missShield}, useBomb, false, false, false, false, false, false, "Item_Bomb.mp3"},
      {"bomb beside bomb fail", {missBomb}, useBomb, true, false, false, true, false, false, "Item_Bomb.mp3"},
      {"shield", {}, useShield, false, true, false, false, false, false, "Item_Shield_Success.mp3"},
      {"shield again", {useShield}, useShield, false, true, false, false, false, false, nullptr},
      {"shield on bomb fail", {missBomb}, useShield, false, false, false, false, false, false,
       "Item_Shield_Success.mp3"},
      {"shield beside shield fail", {missShield}, useShield, false, true, false, false, true, false,
       "Item_Shield_Success.mp3"},
      {"psyche", {}, usePsyche, false, false, true, false, false, false, "Item_Light_Success.mp3"},
      {"psyche again", {usePsyche}, usePsyche, false, false, true, false, false, false, nullptr},
      {"psyche on psyche fail", {missPsyche}, usePsyche, false, false, false, false, false, false, nullptr},
      {"bomb miss", {}, missBomb, false, false, false, true, false, false, "Item_Bomb.mp3"},
      {"bomb miss on shield", {useShield}, missBomb, false, false, false, false, false, false, "Item_Bomb.mp3"},
      {"shield miss", {}, missShield, false, false, false, false, true, false, "Item_Shield_Fail.mp3"},
      {"shield miss on bomb", {useBomb}, missShield, false, false, false, false, false, false,
       "Item_Shield_Fail.mp3"},
      {"psyche miss", {}, missPsyche, false, false, false, false, false, true, "Item_Light_Fail.mp3"},
      {"psyche miss on psyche", {usePsyche}, missPsyche, false, false, false, false, false, false, nullptr},
      {"bomb miss again", {missBomb}, missBomb, false, false, false, true, false, false, "Item_Bomb.mp3"},
  };
  const char* checks[] = {"checkBombSuccess", "checkShieldSuccess", "checkPsycheSuccess",
                          "checkBombFail",    "checkShieldFail",    "checkPsycheFail"};
  for (const auto& c : cases) {
    start();
    for (Op op : c.before) (layer.get()->*op)();
    clearPlayed();
    uint64_t vibrations = device::Vibration::count();
    (layer.get()->*c.op)();
    EXPECT_TRUE(onlyStates(c.bombS, c.shieldS, c.psycheS, c.bombF, c.shieldF, c.psycheF)) << c.name;
    bool on[] = {c.bombS, c.shieldS, c.psycheS, c.bombF, c.shieldF, c.psycheF};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(layer->isScheduled(checks[i]), on[i]) << c.name << " " << checks[i];
    const auto& sounds = audio::AudioEngine::shared().playedEffects();
    if (c.sound)
      EXPECT_EQ(sounds, std::vector<std::string>{c.sound}) << c.name;
    else
      EXPECT_TRUE(sounds.empty()) << c.name;
    EXPECT_EQ(device::Vibration::count(), vibrations + 1) << c.name;
    // A state that is on shows its particle; one that is off shows none.
    EXPECT_EQ(layer->hud.psycheSuccessParticleQuard != nullptr, c.psycheS) << c.name;
    EXPECT_EQ(layer->hud.psycheFailParticleQuard != nullptr, c.psycheF) << c.name;
  }
}

TEST_F(GameItemsTest, StateParticlesAndTheirTwoSecondShow) {
  start();
  layer->bombFail();
  ASSERT_TRUE(layer->hud.bombFailParticleQuard);
  EXPECT_EQ(layer->hud.bombFailParticleQuard->position(), engine::Point(240, 76));
  EXPECT_EQ(layer->hud.bombFailParticleQuard->zOrder(), 8);
  auto failParticle = layer->hud.bombFailParticleQuard;
  layer->shieldSuccess();  // cancels bomb fail: the shield-fail particles show for 2 s
  EXPECT_EQ(failParticle->parent(), nullptr);
  ASSERT_TRUE(layer->hud.shieldLeftSuccessParticleQuard && layer->hud.shieldRightSuccessParticleQuard);
  EXPECT_EQ(layer->hud.shieldLeftSuccessParticleQuard->position(), engine::Point(156, 76));
  EXPECT_EQ(layer->hud.shieldRightSuccessParticleQuard->position(), engine::Point(329, 76));
  auto left = layer->hud.shieldLeftSuccessParticleQuard;
  host.stepSeconds(1.9);
  EXPECT_EQ(left->parent(), layer.get());
  host.stepSeconds(0.2);
  EXPECT_EQ(left->parent(), nullptr);
  EXPECT_EQ(layer->hud.shieldRightSuccessParticleQuard, nullptr);

  // A state started inside the 2 s keeps its own particle.
  layer->bombSuccess();
  layer->shieldFail();  // cancels bomb success, shows the shield-fail particle for 2 s
  host.stepSeconds(1.0);
  layer->shieldFail();  // a real shield fail now
  auto own = layer->hud.shieldFailQuard;
  host.stepSeconds(1.5);
  EXPECT_TRUE(layer->items.shieldFail.on);
  EXPECT_EQ(layer->hud.shieldFailQuard, own);
  EXPECT_EQ(own->parent(), layer.get());
}

TEST_F(GameItemsTest, StatesEndOnTheWallClockAlsoDuringAPause) {
  start();  // item_time 8.0
  layer->bombSuccess();
  layer->bombSuccess();  // a second bomb: 16 s from the first use
  layer->psycheFail();
  host.stepSeconds(7.9);
  EXPECT_TRUE(layer->items.psycheFail.on);
  host.stepSeconds(0.2);
  EXPECT_FALSE(layer->items.psycheFail.on);
  EXPECT_FALSE(layer->isScheduled("checkPsycheFail"));
  EXPECT_EQ(layer->hud.psycheFailParticleQuard, nullptr);
  host.stepSeconds(7.8);
  EXPECT_TRUE(layer->items.bombSuccess.on);
  host.stepSeconds(0.2);
  EXPECT_FALSE(layer->items.bombSuccess.on);
  EXPECT_EQ(layer->hud.bombSuccessParticleQuard, nullptr);

  // A shield fail that runs out while the pause menu is open is over at the first frame after it.
  layer->shieldFail();
  host.stepSeconds(2.0);
  layer->onPause(nullptr);
  host.stepSeconds(7.0);  // wall time runs on; the engine stands still
  EXPECT_TRUE(layer->items.shieldFail.on);
  layer->onResume();
  host.step();
  EXPECT_FALSE(layer->items.shieldFail.on);
  EXPECT_EQ(layer->hud.shieldFailQuard, nullptr);
  layer->makeUpNote();
  EXPECT_EQ(layer->upNoteArr.back()->tag(), kTagUpNote);  // notes spawn plain again
}
