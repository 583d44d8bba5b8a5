/*
 * Checks the pure play rules without a scene: the tap verdict for a position and note tag, the
 * zones outside the tap windows, base scores, combo counting, multiplier steps and the life
 * display. Most tests run a table of inputs through one function and put the inputs in the failure
 * message. The only state carried between calls is the pair of combo counters.
 */
#include <gtest/gtest.h>

#include "game/play/PlayRules.h"

using namespace game;

namespace {

// One tap row: the note's x and tag, the expected verdict kind and the judgment code, which is
// compared only when the kind is Judge.
struct TapCase {
  float x;
  int tag;
  TapVerdict::Kind kind;
  int32_t code;
};

// The rows pin the windows at their edges: PERFECT covers 60 to 85, GOOD lies just outside it
// (55.1 to 59.9 and 85.1 to 95), POOR is above 95 up to 105, and MISS is above 105 up to 115. At
// 55 or below, and above 115, the tap passes over. For example, 95.0 is GOOD but 95.1 is POOR.
// Items are caught at positions where a plain note would be PERFECT or GOOD, and missed where it
// would be POOR or MISS.
const TapCase kTapCases[] = {
    // plain notes at the window edges
    {60.0f, kTagUpNote, TapVerdict::Judge, kJudgePerfect},
    {85.0f, kTagUpNote, TapVerdict::Judge, kJudgePerfect},
    {59.9f, kTagUpNote, TapVerdict::Judge, kJudgeGood},
    {85.1f, kTagUpNote, TapVerdict::Judge, kJudgeGood},
    {55.1f, kTagDownNote, TapVerdict::Judge, kJudgeGood},
    {95.0f, kTagUpNote, TapVerdict::Judge, kJudgeGood},
    {95.1f, kTagUpNote, TapVerdict::Judge, kJudgePoor},
    {105.0f, kTagUpNote, TapVerdict::Judge, kJudgePoor},
    {105.1f, kTagUpNote, TapVerdict::Judge, kJudgeMiss},
    {115.0f, kTagDownNote, TapVerdict::Judge, kJudgeMiss},
    {115.1f, kTagUpNote, TapVerdict::PassOver, 0},
    {55.0f, kTagUpNote, TapVerdict::PassOver, 0},
    {-20.0f, kTagUpNote, TapVerdict::PassOver, 0},
    // bomb-fail notes are judged normally
    {90.0f, kTagBombFailNote, TapVerdict::Judge, kJudgeGood},
    // bomb-success notes are always PERFECT
    {70.0f, kTagBombSuccessNote, TapVerdict::Judge, kJudgePerfect},
    {90.0f, kTagBombSuccessNote, TapVerdict::Judge, kJudgePerfect},
    {100.0f, kTagBombSuccessNote, TapVerdict::Judge, kJudgePerfect},
    {110.0f, kTagBombSuccessNote, TapVerdict::Judge, kJudgePerfect},
    // shield-fail notes: GOOD and POOR become MISS, PERFECT stays
    {70.0f, kTagShieldFailNote, TapVerdict::Judge, kJudgePerfect},
    {90.0f, kTagShieldFailNote, TapVerdict::Judge, kJudgeMiss},
    {100.0f, kTagShieldFailNote, TapVerdict::Judge, kJudgeMiss},
    {110.0f, kTagShieldFailNote, TapVerdict::Judge, kJudgeMiss},
    // items: caught in the PERFECT and GOOD ranges, missed in POOR and MISS
    {60.0f, kTagBombItem, TapVerdict::CatchItem, 0},
    {95.0f, kTagShieldItem, TapVerdict::CatchItem, 0},
    {56.0f, kTagPsycheItem, TapVerdict::CatchItem, 0},
    {95.5f, kTagBombItem, TapVerdict::MissItem, 0},
    {112.0f, kTagPsycheItem, TapVerdict::MissItem, 0},
    {120.0f, kTagPsycheItem, TapVerdict::PassOver, 0},
};

}  // namespace

TEST(PlayRules, TapWindows) {
  for (const auto& c : kTapCases) {
    // Passing or catching verdicts carry no meaningful code, so their rows keep 0 and the code is
    // left unchecked.
    TapVerdict v = tapVerdict(c.x, c.tag);
    EXPECT_EQ(v.kind, c.kind) << "x " << c.x << " tag " << c.tag;
    if (c.kind == TapVerdict::Judge) {
      EXPECT_EQ(v.code, c.code) << "x " << c.x << " tag " << c.tag;
    }
  }
}

// At 115.01, just past the MISS edge, a note is Ahead; at 55.0 it is Behind. passingCode gives the
// judgment a note takes when it goes by untapped: MISS for plain and shield-fail notes, PERFECT
// for bomb-success notes.
TEST(PlayRules, ZonesAheadAndBehindAreNotJudged) {
  EXPECT_EQ(tapZoneFor(115.01f), TapZone::Ahead);
  EXPECT_EQ(tapZoneFor(55.0f), TapZone::Behind);
  EXPECT_EQ(passingCode(kTagUpNote), kJudgeMiss);
  EXPECT_EQ(passingCode(kTagShieldFailNote), kJudgeMiss);
  EXPECT_EQ(passingCode(kTagBombSuccessNote), kJudgePerfect);
}

// The rows show the bases: 30/20/10 for PERFECT/GOOD/POOR. The success flag doubles them, the fail
// flag halves them, success wins when both flags are set, and MISS always scores 0.
TEST(PlayRules, ScoreBases) {
  struct Case {
    int32_t code;
    bool success, fail;
    int32_t base;
  } cases[] = {
      {kJudgePerfect, false, false, 30}, {kJudgeGood, false, false, 20}, {kJudgePoor, false, false, 10},
      {kJudgePerfect, true, false, 60},  {kJudgeGood, true, false, 40},  {kJudgePoor, true, false, 20},
      {kJudgePerfect, false, true, 15},  {kJudgeGood, false, true, 10},  {kJudgePoor, false, true, 5},
      {kJudgePerfect, true, true, 60},  // psyche success is tested first
      {kJudgeMiss, false, false, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(scoreBase(c.code, c.success, c.fail), c.base) << c.code << " " << c.success << c.fail;
  // psyche success and a PERFECT at multiplier 4
  EXPECT_EQ(scoreBase(kJudgePerfect, true, false) * 4, 240);
}

// comboStep adds 1 to the personal run. The total gains nothing on the first hit, then 2 on the
// second hit (counting both notes), then 1 per hit after that. Here the total goes 0, 2, 3.
TEST(PlayRules, ComboCountsRunsOfTwoOrMore) {
  int32_t person = 0, total = 0;
  comboStep(person, total);
  EXPECT_EQ(person, 1);
  EXPECT_EQ(total, 0);
  comboStep(person, total);
  EXPECT_EQ(total, 2);
  comboStep(person, total);
  EXPECT_EQ(total, 3);
  // comboStep takes no judgment, so a MISS is imitated by zeroing the run by hand. The next hit
  // then starts a new run and adds nothing to the total.
  person = 0;  // a MISS
  comboStep(person, total);
  EXPECT_EQ(total, 3);
}

// Each step depends on the current bonus. At bonus 1, a combo of 30 or more steps to x2 (59 still
// does). At bonus 2, 60 or more steps to x4. At bonus 4, 90 or more offers the coffin, but only if
// it has not been offered yet. At bonus 8 nothing happens.
TEST(PlayRules, MultiplierSteps) {
  struct Case {
    int32_t c, bonus;
    bool offered;
    MultiplierStep step;
  } cases[] = {
      {29, 1, false, MultiplierStep::None},   {30, 1, false, MultiplierStep::ToX2},
      {59, 1, false, MultiplierStep::ToX2},   {45, 2, false, MultiplierStep::None},
      {60, 2, false, MultiplierStep::ToX4},   {89, 4, false, MultiplierStep::None},
      {90, 4, false, MultiplierStep::OfferCoffin}, {120, 4, true, MultiplierStep::None},
      {95, 8, false, MultiplierStep::None},   {0, 1, false, MultiplierStep::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(multiplierStep(c.c, c.bonus, c.offered), c.step) << c.c << " " << c.bonus << " " << c.offered;
}

// The expected rows agree with scale = (life / 5 + 1) × 0.05, capped at 1.0, and creatureX = 60 +
// 100 × scale. For example, life 34 gives 6 + 1 = 7 steps, so 0.35 and 95. The creature is remade
// in the 30–34 band and blinks in the 25–29 band. Life of 0 or below is game over.
TEST(PlayRules, LifeDisplay) {
  struct Case {
    int32_t life;
    bool over;
    float scale, x;
    bool remake, blink;
  } cases[] = {
      {100, false, 1.0f, 160, false, false}, {95, false, 1.0f, 160, false, false},
      {94, false, 0.95f, 155, false, false}, {50, false, 0.55f, 115, false, false},
      {34, false, 0.35f, 95, true, false},   {30, false, 0.35f, 95, true, false},
      {29, false, 0.30f, 90, false, true},   {25, false, 0.30f, 90, false, true},
      {24, false, 0.25f, 85, false, false},  {4, false, 0.05f, 65, false, false},
      {1, false, 0.05f, 65, false, false},   {0, true, 1.0f, 160, false, false},
      {-2, true, 1.0f, 160, false, false},
  };
  for (const auto& c : cases) {
    LifeView v = lifeView(c.life);
    EXPECT_EQ(v.gameOver, c.over) << c.life;
    // Once the game is over, the bar and creature fields are not checked.
    if (c.over) continue;
    // The scale is a float product, so the comparison allows a few ulps instead of demanding exact
    // equality.
    EXPECT_FLOAT_EQ(v.barScaleX, c.scale) << c.life;
    EXPECT_FLOAT_EQ(v.creatureX, c.x) << c.life;
    EXPECT_EQ(v.remakeCreature, c.remake) << c.life;
    EXPECT_EQ(v.addBlink, c.blink) << c.life;
  }
}
