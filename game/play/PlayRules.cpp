/*
 * Turns a note's x and sprite tag into what a tap does, and gives the score base, combo step,
 * multiplier step and life display that the play screen and the score keeper apply. Each rule is a
 * table scanned top to bottom or a pure function of its inputs. Nothing here holds state, and
 * tapVerdict builds on tapZoneFor.
 */
#include "game/play/PlayRules.h"

#include <cstdio>

namespace game {

namespace {

// The tap windows in the order they are tested. A note at x falls in the first row with
// low < x <= high (or low <= x when lowInclusive). Each row says what it does to a plain note by
// its tag and to an item note.
struct WindowRow {
  TapZone zone;
  float low;
  bool lowInclusive;
  float high;
};
// Perfect is tested first, so Good in effect covers only 55 < x < 60 and 85 < x <= 95.
constexpr WindowRow kWindows[] = {
    {TapZone::Perfect, 60, true, 85},
    {TapZone::Good, 55, false, 95},
    {TapZone::Poor, 95, false, 105},
    {TapZone::Miss, 105, false, 115},
};

struct ZoneCodes {
  TapZone zone;
  int32_t plain;         // tag 1, 2, 77
  int32_t bombSuccess;   // tag 55
  int32_t shieldFail;    // tag 66
  TapVerdict::Kind item; // tags 5, 6, 7
};
constexpr ZoneCodes kCodes[] = {
    {TapZone::Perfect, kJudgePerfect, kJudgePerfect, kJudgePerfect, TapVerdict::CatchItem},
    {TapZone::Good, kJudgeGood, kJudgePerfect, kJudgeMiss, TapVerdict::CatchItem},
    {TapZone::Poor, kJudgePoor, kJudgePerfect, kJudgeMiss, TapVerdict::MissItem},
    {TapZone::Miss, kJudgeMiss, kJudgePerfect, kJudgeMiss, TapVerdict::MissItem},
};

struct ScoreRow {
  int32_t code, normal, psycheSuccess, psycheFail;
};
constexpr ScoreRow kScores[] = {
    {kJudgePerfect, 30, 60, 15},
    {kJudgeGood, 20, 40, 10},
    {kJudgePoor, 10, 20, 5},
};

}  // namespace

TapZone tapZoneFor(float x) {
  if (x > 115) return TapZone::Ahead;
  for (const auto& row : kWindows) {
    bool aboveLow = row.lowInclusive ? x >= row.low : x > row.low;
    if (aboveLow && x <= row.high) return row.zone;
  }
  return TapZone::Behind;
}

// Items are checked before note tags: x = 90 with tag 66 falls in Good and gives MISS, while tag 5
// at the same x gives CatchItem. Ahead and Behind have no row in kCodes, so they give PassOver.
TapVerdict tapVerdict(float x, int tag) {
  TapZone zone = tapZoneFor(x);
  for (const auto& row : kCodes) {
    if (row.zone != zone) continue;
    if (isItemTag(tag)) return {row.item, 0};
    if (tag == kTagBombSuccessNote) return {TapVerdict::Judge, row.bombSuccess};
    if (tag == kTagShieldFailNote) return {TapVerdict::Judge, row.shieldFail};
    return {TapVerdict::Judge, row.plain};
  }
  return {TapVerdict::PassOver, 0};
}

// MISS has no row and scores 0; GOOD with psyche success gives 40.
int32_t scoreBase(int32_t code, bool psycheSuccess, bool psycheFail) {
  for (const auto& row : kScores) {
    if (row.code != code) continue;
    if (psycheSuccess) return row.psycheSuccess;
    if (psycheFail) return row.psycheFail;
    return row.normal;
  }
  return 0;
}

// A run of four adds 0, 2, 1, 1, so totalCombo grows by the run's length.
void comboStep(int32_t& personCombo, int32_t& totalCombo) {
  personCombo += 1;
  if (personCombo == 2)
    totalCombo += 2;
  else if (personCombo >= 3)
    totalCombo += 1;
}

MultiplierStep multiplierStep(int32_t c, int32_t comboBonus, bool coffinOffered) {
  if (c >= 30 && c <= 59 && comboBonus != 2) return MultiplierStep::ToX2;
  if (c >= 60 && c <= 89 && comboBonus != 4) return MultiplierStep::ToX4;
  if (c >= 90 && !coffinOffered && comboBonus != 8) return MultiplierStep::OfferCoffin;
  return MultiplierStep::None;
}

// Life moves the display in steps of five: L = 47 gives k = 9, scale 0.5 and the creature at 110,
// while L = 94 gives 0.95 at 155, just short of the defaults kept from 95 up.
LifeView lifeView(int32_t L) {
  LifeView view;
  if (L <= 0) {
    view.gameOver = true;
    return view;
  }
  if (L >= 95) return view;
  int k = L / 5;
  view.barScaleX = 0.05f * float(k + 1);
  view.creatureX = 65.0f + 5.0f * float(k);
  view.remakeCreature = L >= 30 && L <= 34;
  view.addBlink = L >= 25 && L <= 29;
  return view;
}

std::string numberedName(const char* format, int first, int second) {
  char name[128];
  std::snprintf(name, sizeof name, format, first, second);
  return name;
}

std::string stageImageName(const char* format, int stage, int index) { return numberedName(format, stage, index); }

}  // namespace game
