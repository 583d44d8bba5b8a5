#pragma once
// The score keeper of one play: how many notes came, the four judgment counts, the score, the
// current run and the combo total, the multiplier (with the x8 coffin on offer) and the life, kept
// by the play rules (PlayRules.h). It knows nothing of sprites, so it reads and tests on its own;
// the play screen asks it and shows what it holds.
#include <cstdint>
#include <string>

#include "game/records/ResultRecord.h"

namespace game {

struct ScoreKeeper {
  static constexpr int32_t kFullLife = 100;

  int32_t totalNoteNumber = 0;
  int32_t totalCombo = 0;
  int32_t personCombo = 0;  // the current run
  int32_t totalScore = 0;
  int32_t perfectScore = 0, goodScore = 0, poorScore = 0, missScore = 0;
  int32_t lifeScore = kFullLife;
  int32_t comboBonus = 1;        // the multiplier: 1, 2, 4 or 8
  bool isCheckCoffinx8 = false;  // the coffin that gives x8 is on offer

  // A PERFECT, GOOD or POOR: the judgment's score base (by the psyche states) times the
  // multiplier, one more in the run, one more of its kind; a PERFECT below full life gives a life
  // point. Any other code changes nothing.
  void scoreJudgment(int32_t code, bool psycheSuccess, bool psycheFail);
  // A MISS the shield did not take: one more miss and 3 life points lost (6 while a missed bomb
  // burns). The run ends apart (breakRun), with the multiplier's images.
  void countMiss(bool bombFail);
  // A caught item counts in the run like a judgment.
  void catchItem();
  // The run ends: the multiplier returns to 1.
  void breakRun();
  bool fullLife() const { return lifeScore >= kFullLife; }

  // The play so far as the result record holds it.
  PlayResult result(const std::string& musicTitle, const std::string& musicData) const;
};

}  // namespace game
