#pragma once
// The result screen after a song played to its end: the judgment percentages, the grade with its
// fireworks, the per-song best grade and best score, the four score totals with their leaderboard
// reports, the play counter, and three buttons: lobby, retry (the same hand-over file again) and
// song select. All record keeping happens once, while the screen is built.
//
// The failure screen after a song whose life ran out: an animation and the same three buttons; it
// writes nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "game/result/ResultRules.h"
#include "platform/engine/scene.h"
#include "platform/foundation/value.h"

namespace engine {
class LabelBMFont;
class LabelTTF;
class SpriteFrameCache;
}  // namespace engine

namespace game {

class GrulkBandAppDelegate;
class MenuItem;

class ResultScene : public engine::Scene {
 public:
  static std::shared_ptr<ResultScene> create();
  ~ResultScene() override;

  bool init();
  void onEnter() override;
  void onExit() override;
  void onBG();
  void openDB_Calculator();
  void getSongTitle();
  void openDB_LastScore();
  void calculator();
  static int32_t compareRank(const std::string& gradeImage) { return game::compareRank(gradeImage); }
  void scoreDisplay();
  void displayPerfect();
  void displayGood();
  void displayPoor();
  void displayMiss();
  void displayCombo();
  void rankDisplay();
  void onFireWorks();
  void happyParticle1();
  void happyParticle2();
  void aniDrumGirl();
  void makeButton();
  void onBackLobyScene(MenuItem* sender);
  void onSurvival(MenuItem* sender);
  void onBackSelectScene(MenuItem* sender);
  void writeEXE();
  void reportScore_forCategory(int64_t score, const std::string& category);

  // ---- fields ----
  GrulkBandAppDelegate* app = nullptr;
  engine::Size iSize;
  engine::SpriteFrameCache* cache = nullptr;
  foundation::Dictionary resultDataDic;
  foundation::Dictionary songs_High_Info_Dic;
  foundation::Dictionary song_High_Score_Dic;
  std::string judgmentStr;
  std::string songs_High_Info;  // empty when the record's chart name is refused
  std::string song_High_Score;  // empty when the record's music name is refused
  std::shared_ptr<engine::LabelBMFont> sTotalScore;
  std::shared_ptr<engine::LabelTTF> sPerfect, sGood, sPoor, sMiss, sCombo;
  // What the record keeping did (shown by the labels; read by tests).
  RecordOutcome outcome;

  ResultScene() = default;

 private:
  void displayStep(const char* caption, float y, const std::shared_ptr<engine::LabelTTF>& value);
  void happyParticle(float x);
};

class FailedScene : public engine::Scene {
 public:
  static std::shared_ptr<FailedScene> create();
  ~FailedScene() override;

  bool init();
  void onEnter() override;
  void onExit() override;
  void onBG();
  void aniDrumGirl();
  void shakeImageLabel();
  void makeButton();
  void onBackLobyScene(MenuItem* sender);
  void onSurvival(MenuItem* sender);
  void onBackSelectScene(MenuItem* sender);

  GrulkBandAppDelegate* app = nullptr;
  engine::Size iSize;
  std::shared_ptr<MenuItem> homeButton, retryButton, newsongButton;
  engine::SpriteFrameCache* cache = nullptr;

  FailedScene() = default;
};

}  // namespace game
