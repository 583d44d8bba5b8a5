// The score keeper and the item state read on their own, without a play screen.
#include <gtest/gtest.h>

#include "game/play/PlayItems.h"
#include "game/play/PlayRules.h"
#include "game/play/ScoreKeeper.h"

using namespace game;

namespace {

// A fresh keeper holds life 100, multiplier 1 and full life, and its result for a song and chart
// equals makePlayResult for the same two names. Every counter in the result therefore starts as
// makePlayResult sets it.
TEST(ScoreKeeperTest, StartsAtFullLifeWithTheMultiplierAtOne) {
  ScoreKeeper score;
  EXPECT_EQ(score.lifeScore, 100);
  EXPECT_EQ(score.comboBonus, 1);
  EXPECT_TRUE(score.fullLife());
  EXPECT_EQ(score.result("Acacia.mp3", "Acacia_casual.plist"), makePlayResult("Acacia.mp3", "Acacia_casual.plist"));
}

// Each row gives the judgment code and psyche flags passed to scoreJudgment, and the multiplier
// and life set beforehand. It then gives the expected total, the PERFECT, GOOD and POOR counts,
// and the life afterwards.
struct JudgmentCase {
  int32_t code;
  int32_t bonus;
  bool psycheSuccess, psycheFail;
  int32_t lifeBefore;
  int32_t points, perfect, good, poor, lifeAfter;
};

// Expected points are built from scoreBase itself, so the rows carry no fixed scores and follow
// any change to the base table. For example, a PERFECT with multiplier 4 at life 60 expects 4
// times its base and life 61, while at life 100 the life stays 100.
const JudgmentCase kJudgments[] = {
    // the base times the multiplier; a PERFECT gives a life point below full life only
    {kJudgePerfect, 1, false, false, 100, scoreBase(kJudgePerfect, false, false), 1, 0, 0, 100},
    {kJudgePerfect, 4, false, false, 60, 4 * scoreBase(kJudgePerfect, false, false), 1, 0, 0, 61},
    {kJudgeGood, 2, false, false, 60, 2 * scoreBase(kJudgeGood, false, false), 0, 1, 0, 60},
    {kJudgePoor, 8, false, false, 60, 8 * scoreBase(kJudgePoor, false, false), 0, 0, 1, 60},
    // the psyche states change the base, success before fail
    {kJudgeGood, 1, true, true, 100, scoreBase(kJudgeGood, true, false), 0, 1, 0, 100},
    {kJudgePoor, 2, false, true, 100, 2 * scoreBase(kJudgePoor, false, true), 0, 0, 1, 100},
    // a MISS or an unknown code scores nothing here
    {kJudgeMiss, 4, false, false, 60, 0, 0, 0, 0, 60},
    {1, 4, false, false, 60, 0, 0, 0, 0, 60},
};

// Each row gets a fresh keeper, so no count carries from one row to the next. A row is "scored"
// only when a grade count is expected, and then the run counter must be 1. A MISS never adds to
// missScore through this path; only countMiss does.
TEST(ScoreKeeperTest, ScoresAJudgmentByItsBaseAndTheMultiplier) {
  for (const auto& c : kJudgments) {
    ScoreKeeper score;
    score.comboBonus = c.bonus;
    score.lifeScore = c.lifeBefore;
    score.scoreJudgment(c.code, c.psycheSuccess, c.psycheFail);
    const bool scored = c.perfect + c.good + c.poor > 0;
    EXPECT_EQ(score.totalScore, c.points) << c.code;
    EXPECT_EQ(score.perfectScore, c.perfect) << c.code;
    EXPECT_EQ(score.goodScore, c.good) << c.code;
    EXPECT_EQ(score.poorScore, c.poor) << c.code;
    EXPECT_EQ(score.missScore, 0) << c.code;
    EXPECT_EQ(score.lifeScore, c.lifeAfter) << c.code;
    EXPECT_EQ(score.personCombo, scored ? 1 : 0) << c.code;
  }
}

// A PERFECT, a caught item and a GOOD each lengthen the run to 3, and totalCombo reaches 3 as two
// judgments plus one item. breakRun then zeroes the run and puts the multiplier back to 1, even
// from 4.
TEST(ScoreKeeperTest, RunsCountIntoTheComboTotalAndEndWithTheMultiplier) {
  ScoreKeeper score;
  score.scoreJudgment(kJudgePerfect, false, false);
  score.catchItem();
  score.scoreJudgment(kJudgeGood, false, false);
  EXPECT_EQ(score.personCombo, 3);
  EXPECT_EQ(score.totalCombo, 2 + 1);
  score.comboBonus = 4;
  score.breakRun();
  EXPECT_EQ(score.personCombo, 0);
  EXPECT_EQ(score.comboBonus, 1);
  EXPECT_EQ(score.totalCombo, 3);  // the total stays
}

// countMiss(false) takes 3 life (100 to 97) and countMiss(true) takes 6 (97 to 91). Both add to
// missScore, and any life under 100 makes fullLife false.
TEST(ScoreKeeperTest, AMissCostsThreeLifeOrSixWhileABombBurns) {
  ScoreKeeper score;
  score.countMiss(false);
  EXPECT_EQ(score.lifeScore, 97);
  score.countMiss(true);
  EXPECT_EQ(score.lifeScore, 91);
  EXPECT_EQ(score.missScore, 2);
  EXPECT_FALSE(score.fullLife());
}

// The song name comes from the music file with its extension dropped: "Acacia.mp3" gives "Acacia".
TEST(ScoreKeeperTest, TheResultHoldsTheCounts) {
  ScoreKeeper score;
  score.totalNoteNumber = 12;
  score.scoreJudgment(kJudgePerfect, false, false);
  score.scoreJudgment(kJudgePoor, false, false);
  score.countMiss(false);
  PlayResult r = score.result("Acacia.mp3", "Acacia_casual.plist");
  EXPECT_EQ(r.totalNoteNumber, 12);
  EXPECT_EQ(r.totalScore, score.totalScore);
  EXPECT_EQ(r.totalCombo, score.totalCombo);
  EXPECT_EQ(r.perfectScore, 1);
  EXPECT_EQ(r.poorScore, 1);
  EXPECT_EQ(r.missScore, 1);
  EXPECT_EQ(r.songname, "Acacia");
}

// expired compares strictly against start plus length: begun at 1000 for 5, it is still running at
// exactly 1005 and has ended by 1005.001. Adding 5 to length moves the end to 1010, so 1009 is not
// expired. end clears on but keeps the timer key.
TEST(ItemStateTest, LastsItsLengthOnTheWallClockAndEndsStrictlyAfter) {
  ItemState state{"checkBombSuccess"};
  EXPECT_FALSE(state.on);
  state.begin(1000.0, 5.0f);
  EXPECT_TRUE(state.on);
  EXPECT_FALSE(state.expired(1005.0));  // not before it has outlasted its length
  EXPECT_TRUE(state.expired(1005.001));
  state.length += 5.0f;                 // a second use lengthens it
  EXPECT_FALSE(state.expired(1009.0));
  state.end();
  EXPECT_FALSE(state.on);
  EXPECT_STREQ(state.timerKey, "checkBombSuccess");
}

}  // namespace
