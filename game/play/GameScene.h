#pragma once
// The play screen: plays the song chosen in song select. It reads the hand-over file
// "selectsong.plist" and the song's chart, spawns the notes on two lanes by the wall clock, judges
// the drum taps and the passing notes, keeps score, combo, multiplier and life, and ends in the
// result screen (after writing "ResultData.plist") or, when life runs out, in the failure screen.
//
// The operations are grouped by file: GameScene.cpp holds the play itself (hand-over, chart,
// clock, spawning, judgment, score, life and the two endings); GameScenePresentation.cpp the
// layout, judgment image, labels, particles and the pause and interruption menus;
// GameSceneEvents.cpp the balloons, shakes, hints and the x8 coffin; GameSceneItems.cpp the item
// notes, slots and timed item states.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/play/PlayHud.h"
#include "game/play/PlayItems.h"
#include "game/play/ScoreKeeper.h"
#include "game/play/SpecialEvents.h"
#include "game/records/ResultRecord.h"
#include "platform/engine/accelerometer.h"
#include "platform/engine/scene.h"
#include "platform/foundation/value.h"

namespace engine {
class Sprite;
}  // namespace engine

namespace game {

class GrulkBandAppDelegate;
class Menu;
class MenuItem;

class GameScene : public engine::Layer {
 public:
  using SpritePtr = std::shared_ptr<engine::Sprite>;
  using SpriteList = std::vector<SpritePtr>;

  // Makes the screen and starts the play (null when the engine layer cannot be made).
  static std::shared_ptr<GameScene> create();
  // A scene holding a new play screen, for the director.
  static std::shared_ptr<engine::Scene> scene();
  ~GameScene() override;

  // ---------------------------------------------------------------- the play (GameScene.cpp)
  bool init();
  void initAlloc();
  void openDBForSelectSong();
  void initWithSelectSong();
  void openDB();
  void makeNote_Delay();
  void onMusicStart();
  void makeNote();
  void makeUpNote();
  void makeDownNote();
  void makeDownUpNote();
  void actPercussionLeft();
  void actPercussionRight();
  void outofLeftNote();
  void outofRightNote();
  void leftJudgmentAndRecord();
  void rightJudgmentAndRecord();
  void coffinAction();
  void checkLife();
  void gameOver();
  void onFailed();
  void gotoResult();
  void onResult();
  void closeDB();
  // The resume shift of the note clock: the rest of the chart moves by the pause plus 0.1 s.
  void shiftNoteTimeForResume(double resumeTime);
  // A MISS or an item miss ends the run: the coffin is withdrawn, the x8 animation and the
  // multiplier image go, the multiplier returns to 1 and the run to 0.
  void withdrawMultiplier();
  // The play so far as the result record would hold it.
  PlayResult currentResult() const;

  // ---------------------------------------------------------------- presentation (GameScenePresentation.cpp)
  void initImages();
  void makeMissGrulk();
  void reactPercussionLeft();
  void reactPercussionRight();
  void onJudgmentStr(const std::string& frameName);
  void onJudgmentAniScale();
  void onRemoveJudgment();
  void judgmentUpEffectYellow();
  void judgmentDownEffectYellow();
  void displayScore();
  void displayCombo();
  void coffinAni();
  void onRemoveCoffinBonus();
  // A new multiplier's two images: `image` (a frame name) becomes the centre announcement, made but
  // not yet shown (an announcement still on show goes), and the multiplier image beside the score.
  void setMultiplierImages(const std::string& image);
  // Shows the centre announcement: it grows from half size and goes after 1.0 s. coffinAni is this
  // with the vibration and the sound of the x2 and x4 steps.
  void showComboAlert();
  void onPause(MenuItem* sender);
  void makePauseMenu();
  void onResume();
  void onRestart();
  void onBack();
  void onRemoveDelegateSprite();
  void makeLocalPushMenu();
  void onEnter() override;
  void onExit() override;
  // An interruption menu opened while a fade still led to the screen pauses the engine now.
  void onEnterTransitionDidFinish() override;
  // The drum flash of a tap (drum step 2).
  void flashDecisionCircleUp();
  void flashDecisionCircleDown();

  // ---------------------------------------------------------------- special events (GameSceneEvents.cpp)
  void makeBalloon();
  void makeShake();
  // The balloon start inside the drum actions: true when a balloon in reach started its event
  // (the tap then ends).
  bool startBalloonInReach();
  void onBalloon();
  void sampleBalloonAni();
  void balloonEffectFunc();
  void onRemoveBalloonAni();
  void accelerometer_didAccelerate(engine::Accelerometer* accelerometer,
                                   const engine::Acceleration& acceleration) override;
  void onShake();
  void sampleShakeAni();
  void onRemoveShakeAni();
  void outofShakeBalloon();
  void balloonFirstAlertEffect();
  void shakeFirstAlertEffect();
  void onRemoveFirstAlertEffect();
  // The hint check at the end of the lower-lane passing check.
  void checkFirstAlertEffect();
  void coffinAnix8();
  void nozzleAnix8();

  // ---------------------------------------------------------------- items (GameSceneItems.cpp)
  void makeUpItemNote();
  void makeDownItemNote();
  void onPerfectItem(engine::Sprite* item);
  void onMissItem(engine::Sprite* item);
  void onItemBonus();
  void onRemoveItemBonus();
  void bombSuccess();
  void shieldSuccess();
  void psycheSuccess();
  void bombFail();
  void shieldFail();
  void psycheFail();
  void checkBombSuccess();
  void checkShieldSuccess();
  void checkPsycheSuccess();
  void checkBombFail();
  void checkShieldFail();
  void checkPsycheFail();
  void onRemoveBombSuccess();
  void onRemoveShieldSuccess();
  void onRemoveBombFail();
  void onRemoveShieldFail();
  void touchesBegan_withEvent(const engine::TouchSet& touches, const engine::TouchEvent* event) override;

  // ---------------------------------------------------------------- state
  // The parts of the play's state, each readable on its own: the score keeper, the item states,
  // the special events and the HUD. What stays here is the hand-over, the clock, the lanes and
  // the judging of taps.
  ScoreKeeper score;
  PlayItems items;
  SpecialEvents events;
  PlayHud hud;

  GrulkBandAppDelegate* app = nullptr;  // not owned
  // the hand-over ("selectsong.plist")
  foundation::Dictionary songDataDic;
  std::string musicSection;
  std::string musicTitle;
  std::string musicData;
  float addIntervalTime = 0;
  float durationNote = 0;
  float timeBalloon = 0, timeShake = 0;
  float endingTime = 0;
  float itemDurationTime = 0;
  int32_t balloonFirst = 0, balloonSecond = 0, balloonThird = 0, balloonFourth = 0;
  std::string percussionLeftEffect, percussionRightEffect;
  int32_t changeImageNum = 0;
  engine::Size iSize;
  // the chart and its clock
  foundation::Array getNoteTimeArr;
  int32_t isCheckNote = 0;
  int32_t indexForNote = 0;
  double nowTime = 0;   // wall clock, seconds since 1970
  double noteTime = 0;  // wall clock, seconds since 1970
  double pauseTime = 0;
  bool isCheckPause = false;
  bool isMakeLocalMenuFlag = false;
  // the lanes and their judging
  SpriteList upNoteArr, downNoteArr;
  SpritePtr missForCompareLeft, missForCompareRight;
  SpritePtr leftSpriteForCompare, rightSpriteForCompare;
  int32_t judgmentStrLeft = 0, judgmentStrRight = 0;

  // ---------------------------------------------------------------- beyond the original fields
  // The play has ended one way or the other: the first of the two endings to change the screen
  // wins and cancels the other, so a game over during the ending delay neither writes the result
  // record nor changes the screen a second time.
  bool isGameOver = false;
  bool isScreenChangeDone = false;

 protected:
  GameScene();

 private:
  void strikeDrum(bool left);
  void judgeTap(SpriteList& lane, float laneY, SpritePtr& lastExamined, int32_t& judgmentCode,
                void (GameScene::*record)());
  void checkPassingNotes(SpriteList& lane, float laneY, SpritePtr& lastHandled, int32_t& judgmentCode,
                         void (GameScene::*record)());
  void recordJudgment(int32_t code, bool upperLane);
  void spawnNote(float laneY, int plainTag, SpriteList& lane);
  void stopPlayTimers();
};

}  // namespace game
