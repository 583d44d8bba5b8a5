/*
 * Applies the play rules to the counters one event at a time. No method calls another, so a miss
 * changes the run only through a separate breakRun.
 */
#include "game/play/ScoreKeeper.h"

#include "game/play/PlayRules.h"

namespace game {

void ScoreKeeper::scoreJudgment(int32_t code, bool psycheSuccess, bool psycheFail) {
  int32_t* count = nullptr;
  // A code with no counter returns here, before the score, the run or the life changes.
  switch (code) {
    case kJudgePerfect: count = &perfectScore; break;
    case kJudgeGood: count = &goodScore; break;
    case kJudgePoor: count = &poorScore; break;
    default: return;
  }
  // GOOD at multiplier 4 adds 20 × 4 = 80.
  totalScore += scoreBase(code, psycheSuccess, psycheFail) * comboBonus;
  comboStep(personCombo, totalCombo);
  *count += 1;
  // Life rises only while below 100, so it never passes full here.
  if (code == kJudgePerfect && lifeScore < kFullLife) lifeScore += 1;
}

void ScoreKeeper::countMiss(bool bombFail) {
  missScore += 1;
  lifeScore -= bombFail ? 6 : 3;
}

void ScoreKeeper::catchItem() { comboStep(personCombo, totalCombo); }

void ScoreKeeper::breakRun() {
  comboBonus = 1;
  personCombo = 0;
}

PlayResult ScoreKeeper::result(const std::string& musicTitle, const std::string& musicData) const {
  PlayResult result = makePlayResult(musicTitle, musicData);
  result.totalNoteNumber = totalNoteNumber;
  result.totalScore = totalScore;
  result.totalCombo = totalCombo;
  result.perfectScore = perfectScore;
  result.goodScore = goodScore;
  result.poorScore = poorScore;
  result.missScore = missScore;
  return result;
}

}  // namespace game
