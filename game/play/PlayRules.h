#pragma once
// The play screen's rules as tables and small pure functions: sprite tags, judgment codes, the
// tap windows, score bases, the combo step, the multiplier steps and the life display. GameScene
// applies them to its sprites and fields; keeping them here lets one table drive both the code
// and its tests.
#include <cstdint>
#include <string>

namespace game {

// Sprite tags of the spawned sprites.
enum NoteTag : int {
  kTagUpNote = 1,
  kTagDownNote = 2,
  kTagShake = 3,
  kTagBalloon = 4,
  kTagBombItem = 5,
  kTagShieldItem = 6,
  kTagPsycheItem = 7,
  kTagBombSuccessNote = 55,  // every judgment of it is PERFECT
  kTagShieldFailNote = 66,   // GOOD and POOR become MISS
  kTagBombFailNote = 77,     // judged normally
};

// Judgment codes (1 is not used).
enum JudgmentCode : int32_t { kJudgePerfect = 0, kJudgeGood = 2, kJudgePoor = 3, kJudgeMiss = 4 };

// The two lanes, the middle line and where sprites start and are judged.
constexpr float kUpperLaneY = 250;
constexpr float kLowerLaneY = 192;
constexpr float kMiddleLineY = 222;
constexpr float kSpawnX = 500;
constexpr float kDecisionX = 70;
constexpr float kPassedX = 55;  // at or left of it a note has passed its circle

inline bool isItemTag(int tag) { return tag == kTagBombItem || tag == kTagShieldItem || tag == kTagPsycheItem; }

// Where a tapped note stands against its decision circle.
enum class TapZone {
  Ahead,    // x > 115: not in reach yet, the tap passes it over
  Perfect,  // 60 <= x <= 85
  Good,     // 55 < x <= 95 outside the perfect range
  Poor,     // 95 < x <= 105
  Miss,     // 105 < x <= 115
  Behind,   // x <= 55: already passed; the tap looks at the next note
};
TapZone tapZoneFor(float x);

// What a tap does to the sprite it examines.
struct TapVerdict {
  enum Kind { PassOver, Judge, CatchItem, MissItem } kind;
  int32_t code;  // judgment code when kind is Judge
};
TapVerdict tapVerdict(float x, int tag);

// The code of a note that passes its circle untapped.
inline int32_t passingCode(int tag) { return tag == kTagBombSuccessNote ? kJudgePerfect : kJudgeMiss; }

// Score base of a judgment (0 for MISS); psyche success is tested before psyche fail.
int32_t scoreBase(int32_t code, bool psycheSuccess, bool psycheFail);

// One more judgment or catch in the current run: a run counts into totalCombo from its second
// element on (the second adds 2, every later one 1).
void comboStep(int32_t& personCombo, int32_t& totalCombo);

// The multiplier step after a judgment, first match wins.
enum class MultiplierStep { None, ToX2, ToX4, OfferCoffin };
MultiplierStep multiplierStep(int32_t personCombo, int32_t comboBonus, bool coffinOffered);

// The life bar and the creature for a life value.
struct LifeView {
  bool gameOver = false;        // L <= 0: the display is left as it was
  float barScaleX = 1.0f;       // horizontal scale of the life bar
  float creatureX = 160;        // the creature's x (its y is 303)
  bool remakeCreature = false;  // 30..34: the creature is made anew with its eating animation
  bool addBlink = false;        // 25..29: a blink is added to the creature
};
LifeView lifeView(int32_t lifeScore);
constexpr float kCreatureY = 303;

// An image name of the stage set: `format` with the stage number (1 "black", 2 "red", 3 any
// other section) for its %d, and `index` for a second %d when the format has one.
std::string stageImageName(const char* format, int stage, int index = 0);
// A resource name from a printf format with up to two numbers ("balloon_image_ani_%d.png").
std::string numberedName(const char* format, int first, int second = 0);

}  // namespace game
