/*
 * Runs one play of a song. init reads the hand-over record into the song fields, loads the chart,
 * builds the sprites and starts the per-frame schedules. makeNote asks spawnCheck whether the next
 * chart entry is due and spawns it into upNoteArr or downNoteArr. Drum taps and the two passing
 * checks judge the sprites in those lane lists, and every verdict goes through recordJudgment,
 * which updates the ScoreKeeper, the life bar and the multiplier. The play ends either through
 * gameOver, which freezes everything and goes to Failed after 4 s, or through the chart's end,
 * which waits endingTime, writes the result and goes to Result; isScreenChangeDone lets only the
 * first of the two finish.
 */
#include "game/play/GameScene.h"

#include <algorithm>

#include "game/play/Chart.h"
#include "game/play/PlayRules.h"
#include "game/records/DocumentFiles.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "game/shell/Screens.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/actions.h"
#include "platform/engine/director.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/texture.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"

namespace game {

namespace {

// Playing one of these titles turns on the first-balloon and first-shake hints; the whole of
// musicTitle must match.
constexpr const char* kHintSongs[] = {"Acacia.mp3", "Oversleeping.mp3", "zilch.mp3"};
constexpr const char* kFrameLists[] = {"game_scene.plist", "game_percu.plist", "Pause.plist"};
// The music starts 2.9 s after makeNote_Delay while the chart's lead-in is 3.0 s. So with an
// interval of 0, entry 0 is due 0.1 s plus its delay after the music begins.
constexpr double kMusicDelay = 2.9;
// The wait between the game-over sound and the Failed screen.
constexpr float kFailedDelay = 4.0f;
constexpr float kFlyAwaySeconds = 0.2f;
constexpr float kScreenFade = 1.0f;

// Wall-clock seconds: due times are absolute on this clock, so a slow frame delays one spawn but
// does not shift the ones after it.
double wallNow() { return foundation::Clocks::wall().now(); }

audio::AudioEngine& sound() { return audio::AudioEngine::shared(); }

}  // namespace

GameScene::GameScene() = default;

GameScene::~GameScene() {
  // The delegate may have gone first (tests); ask for the live one.
  if (auto* delegate = GrulkBandAppDelegate::shared(); delegate && delegate->activeItemStage == this)
    delegate->activeItemStage = nullptr;
  // The play's pictures are not needed by the next screen.
  engine::TextureCache::shared().removeAllTextures();
}

std::shared_ptr<GameScene> GameScene::create() { return initialized(std::shared_ptr<GameScene>(new GameScene())); }

std::shared_ptr<engine::Scene> GameScene::scene() { return engine::sceneWith(create()); }

// ------------------------------------------------------------------------------------ creation

bool GameScene::init() {
  // Can be null; every later use checks it first.
  app = GrulkBandAppDelegate::shared();
  initAlloc();
  // The order is required: the hand-over record must be read before initWithSelectSong copies its
  // fields, and musicData must be set before openDB reads the chart.
  openDBForSelectSong();
  initWithSelectSong();
  openDB();
  setTouchEnabled(true);

  isMakeLocalMenuFlag = false;
  isCheckPause = false;
  indexForNote = 0;
  events.isCheckPercussionNumber = 0;
  events.isCheckPercussionNumberShakeScore = 0;
  events.isCheckPercussionNumberShakelife = 0;
  score = ScoreKeeper();
  iSize = engine::Director::shared().winSize();

  events.isCheckLeftPerccusion = events.isCheckRightPerccusion = false;

  // Both hint flags take the same value, so they are either both on or both off.
  bool hints = std::any_of(std::begin(kHintSongs), std::end(kHintSongs),
                           [this](const char* song) { return musicTitle == song; });
  events.isCheckFirstBalloon = events.isCheckFirstShake = hints;

  // The frame lists are in the cache before any sprite is created from a frame name, spawned notes
  // included.
  for (const char* list : kFrameLists) engine::SpriteFrameCache::shared().addSpriteFramesWithFile(list);

  initImages();

  items = PlayItems();

  displayScore();

  setAccelerometerEnabled(true);
  events.isCheckShakeMode = false;
  events.isCheckBalloonMode = false;

  // Registered here; each exit path clears it only while it still points at this scene.
  if (app) app->activeItemStage = this;

  // The two passing checks run every frame from the start, apart from the chart clock.
  schedule("outofLeftNote", [this](float) { outofLeftNote(); });
  schedule("outofRightNote", [this](float) { outofRightNote(); });

  // Called last, so the chart clock starts from the wall time after all loading.
  makeNote_Delay();
  return true;
}

void GameScene::initAlloc() {
  // The lists start empty; nothing to allocate beyond the members themselves.
  upNoteArr.clear();
  downNoteArr.clear();
  events.shakeArr.clear();
  events.balloonArr.clear();
}

void GameScene::openDBForSelectSong() {
  songDataDic.clear();
  // A missing hand-over file gives empty song settings with no log line; a file that is present
  // but unreadable is logged.
  if (!foundation::paths::documentPath(kHandOverFile)) return;
  auto record = readDocument(kHandOverFile, true);
  if (record)
    songDataDic = *record;
  else
    FLOG("no readable %s: playing with empty song settings", kHandOverFile);
}

void GameScene::initWithSelectSong() {
  foundation::Value song(songDataDic);
  musicSection = song["song_section"].stringValue();
  musicTitle = song["title"].stringValue();
  musicData = song["data"].stringValue();
  addIntervalTime = song["interval"].floatValue();
  durationNote = song["duration"].floatValue();
  const foundation::Value& percu = song["percu"];
  percussionLeftEffect = percu["percu_left"].stringValue();
  percussionRightEffect = percu["percu_right"].stringValue();
  const foundation::Value& balloon = song["balloon"];
  // The four values are read in order from the "balloon" list, by position.
  balloonFirst = balloon.at(0).intValue();
  balloonSecond = balloon.at(1).intValue();
  balloonThird = balloon.at(2).intValue();
  balloonFourth = balloon.at(3).intValue();
  timeBalloon = song["balloon_time"].floatValue();
  timeShake = song["shake_time"].floatValue();
  endingTime = song["ending_time"].floatValue();
  itemDurationTime = song["item_time"].floatValue();
  // Section "black" gives image set 1, "red" gives 2, and anything else (an empty section
  // included) gives 3. spawnNote puts this number into the stage image names.
  if (musicSection == "black")
    changeImageNum = 1;
  else if (musicSection == "red")
    changeImageNum = 2;
  else
    changeImageNum = 3;
}

void GameScene::openDB() {
  getNoteTimeArr = musicData.empty() ? foundation::Array{} : readChart(musicData);
  if (musicData.empty()) FLOG("the hand-over names no chart: playing an empty chart");
}

// ------------------------------------------------------------------------------------ the clock

void GameScene::makeNote_Delay() {
  if (!musicTitle.empty()) sound().preloadBackgroundMusic(musicTitle);
  // Set before "makeNote" is scheduled, so the first frame already compares against entry 0's due
  // time.
  noteTime = firstDueTime(wallNow(), addIntervalTime, getNoteTimeArr);
  schedule("makeNote", [this](float) { makeNote(); });
  runAction(engine::Sequence::create({engine::DelayTime::create(float(kMusicDelay)),
                                      engine::CallFunc::create([this] { onMusicStart(); })}));
}

void GameScene::onMusicStart() {
  if (!musicTitle.empty()) sound().playBackgroundMusic(musicTitle, false);
}

void GameScene::makeNote() {
  nowTime = wallNow();
  // spawnCheck advances indexForNote and noteTime itself and takes at most one entry per call, so
  // two entries due together spawn on consecutive frames.
  SpawnCheck check = spawnCheck(getNoteTimeArr, indexForNote, noteTime, nowTime);
  if (!check.due) return;
  switch (check.kind) {
    case ChartKind::Up: makeUpNote(); break;
    case ChartKind::Down: makeDownNote(); break;
    case ChartKind::UpDown: makeDownUpNote(); break;
    case ChartKind::Shake: makeShake(); break;
    case ChartKind::Balloon: makeBalloon(); break;
    case ChartKind::UpItem: makeUpItemNote(); break;
    case ChartKind::DownItem: makeDownItemNote(); break;
    case ChartKind::Rest: break;
  }
  // The last entry is spawned first; then the spawner stops, and gotoResult waits endingTime
  // before the result.
  if (check.ended) {
    unschedule("makeNote");
    gotoResult();
  }
}

void GameScene::shiftNoteTimeForResume(double resumeTime) {
  // pauseTime must have been set when the pause began; the rest of the chart moves by the pause's
  // length plus 0.1 s.
  noteTime = shiftedNoteTime(noteTime, resumeTime, pauseTime);
}

// ------------------------------------------------------------------------------------ spawning

void GameScene::spawnNote(float laneY, int plainTag, SpriteList& lane) {
  // Every spawned note counts toward the total, including the bomb and shield variants.
  score.totalNoteNumber += 1;
  isCheckNote = plainTag;
  int tag = plainTag;
  const char* format = "stage_%d_grulk_image.png";
  // The first active item, in the order bomb success, bomb fail, shield fail, decides the tag and
  // the picture; with none active, the plain tag is kept.
  if (items.bombSuccess.on) {
    tag = kTagBombSuccessNote;
    format = "stage_%d_grulk_image_bomb.png";
  } else if (items.bombFail.on) {
    tag = kTagBombFailNote;
    format = "stage_%d_grulk_image_bomb_fire.png";
  } else if (items.shieldFail.on) {
    tag = kTagShieldFailNote;
    format = "stage_%d_grulk_image_shield.png";
  }
  auto note = engine::Sprite::createWithSpriteFrameName(stageImageName(format, changeImageNum));
  note->setPosition(kSpawnX, laneY);
  addChild(note, 4, tag);
  lane.push_back(note);
  float w = note->contentSize().width;
  // The note slides to x = -w/2 over durationNote seconds; checkPassingNotes removes a sprite it
  // finds at exactly that x.
  note->runAction(engine::MoveTo::create(durationNote, engine::Point(-w / 2, laneY)));
}

void GameScene::makeUpNote() { spawnNote(kUpperLaneY, kTagUpNote, upNoteArr); }

void GameScene::makeDownNote() { spawnNote(kLowerLaneY, kTagDownNote, downNoteArr); }

void GameScene::makeDownUpNote() {
  // Up first, then down, in the same frame, so the total grows by 2.
  makeUpNote();
  makeDownNote();
}

// ------------------------------------------------------------------------------------ drum taps

void GameScene::actPercussionLeft() {
  strikeDrum(true);
}

void GameScene::actPercussionRight() {
  strikeDrum(false);
}

void GameScene::strikeDrum(bool left) {
  // While paused, a tap does nothing at all, not even the circle flash.
  if (isCheckPause) return;
  if (left)
    flashDecisionCircleUp();
  else
    flashDecisionCircleDown();
  // In balloon mode a tap only sets its side's flag: no sound and no judgment.
  if (events.isCheckBalloonMode) {
    (left ? events.isCheckLeftPerccusion : events.isCheckRightPerccusion) = true;
    return;
  }
  const std::string& effect = left ? percussionLeftEffect : percussionRightEffect;
  if (!effect.empty()) sound().playEffect(effect);
  // When startBalloonInReach returns true, the tap is not judged against the lane.
  if (startBalloonInReach()) return;
  if (left)
    judgeTap(upNoteArr, kUpperLaneY, leftSpriteForCompare, judgmentStrLeft, &GameScene::leftJudgmentAndRecord);
  else
    judgeTap(downNoteArr, kLowerLaneY, rightSpriteForCompare, judgmentStrRight, &GameScene::rightJudgmentAndRecord);
}

void GameScene::judgeTap(SpriteList& lane, float laneY, SpritePtr& lastExamined, int32_t& judgmentCode,
                         void (GameScene::*record)()) {
  for (size_t i = 0; i < lane.size(); ++i) {
    SpritePtr sprite = lane[i];
    engine::Point p = sprite->position();
    // Only sprites at x <= 115 are looked at, and only on this lane's exact y (a flying-away note
    // is off it). The sprite the previous tap examined is never taken again.
    if (p.x > 115) continue;
    if (p.y != laneY || sprite == lastExamined) continue;
    lastExamined = sprite;
    TapVerdict verdict = tapVerdict(p.x, sprite->tag());
    // Only Judge takes the sprite out of the lane and the scene; the item cases leave the list as
    // it is here.
    switch (verdict.kind) {
      case TapVerdict::PassOver:  // already behind its circle: look at the next one
        continue;
      case TapVerdict::CatchItem:
        onPerfectItem(sprite.get());
        return;
      case TapVerdict::MissItem:
        onMissItem(sprite.get());
        return;
      case TapVerdict::Judge:
        lane.erase(lane.begin() + std::ptrdiff_t(i));
        sprite->removeFromParent();
        judgmentCode = verdict.code;
        (this->*record)();
        return;
    }
  }
}

// ------------------------------------------------------------------------------------ passing notes

void GameScene::outofLeftNote() {
  checkPassingNotes(upNoteArr, kUpperLaneY, missForCompareLeft, judgmentStrLeft, &GameScene::leftJudgmentAndRecord);
}

void GameScene::outofRightNote() {
  checkPassingNotes(downNoteArr, kLowerLaneY, missForCompareRight, judgmentStrRight,
                    &GameScene::rightJudgmentAndRecord);
  // checkFirstAlertEffect runs once per frame, together with the lower lane's check.
  checkFirstAlertEffect();
}

void GameScene::checkPassingNotes(SpriteList& lane, float laneY, SpritePtr& lastHandled, int32_t& judgmentCode,
                                  void (GameScene::*record)()) {
  // A note that leaves the screen (at the end of the lane, or off the top after its fly-away)
  // leaves its lane's list too, so that the scans of every frame do not grow with each miss. A
  // judgment never takes a sprite out of the lane here, but index the list afresh each step in
  // case a hook does.
  for (size_t i = 0; i < lane.size();) {
    SpritePtr sprite = lane[i];
    engine::Size size = sprite->contentSize();
    engine::Point p = sprite->position();
    if (p.x == -size.width / 2 || p.y == iSize.height + size.height / 2) {
      sprite->removeFromParent();
      lane.erase(lane.begin() + std::ptrdiff_t(i));
      continue;
    }
    // A note at or left of kPassedX on its lane is judged once; lastHandled stops the next frame
    // from judging it again.
    if (p.x <= kPassedX && p.y == laneY && sprite != lastHandled) {
      lastHandled = sprite;
      if (isItemTag(sprite->tag())) {
        onMissItem(sprite.get());
      } else {
        // The fly-away ends at y = height + size.height/2, the value the removal test above
        // matches.
        sprite->runAction(engine::Spawn::create(
            {engine::MoveTo::create(kFlyAwaySeconds, engine::Point(iSize.width / 2, iSize.height + size.height / 2)),
             engine::RotateBy::create(kFlyAwaySeconds, 360)}));
        judgmentCode = passingCode(sprite->tag());
        (this->*record)();
      }
    }
    ++i;
  }
}

// ------------------------------------------------------------------------------------ judgments

void GameScene::leftJudgmentAndRecord() { recordJudgment(judgmentStrLeft, true); }

void GameScene::rightJudgmentAndRecord() { recordJudgment(judgmentStrRight, false); }

void GameScene::recordJudgment(int32_t code, bool upperLane) {
  // Perfect, good and poor share one path; only perfect also calls checkLife.
  switch (code) {
    case kJudgePerfect:
    case kJudgeGood:
    case kJudgePoor:
      if (upperLane)
        judgmentUpEffectYellow();
      else
        judgmentDownEffectYellow();
      score.scoreJudgment(code, items.psycheSuccess.on, items.psycheFail.on);
      if (code == kJudgePerfect) checkLife();
      onJudgmentStr(code == kJudgePerfect ? "perfect_image.png"
                    : code == kJudgeGood  ? "good_image.png"
                                          : "poor_image.png");
      break;
    case kJudgeMiss:
      onJudgmentStr("miss_image.png");
      // With the success shield on, a miss shows its picture but nothing else: no multiplier loss,
      // no miss count and no life check.
      if (!items.shieldSuccess.on) {
        withdrawMultiplier();
        score.countMiss(items.bombFail.on);
        checkLife();
      }
      break;
    default:
      break;
  }
  // Score, combo and multiplier are redrawn after every code, unknown codes included.
  displayScore();
  displayCombo();
  coffinAction();
}

void GameScene::withdrawMultiplier() {
  // The coffin picture is reset only while the x8 offer is showing.
  if (score.isCheckCoffinx8 && hud.spriteForCoffinImage) {
    hud.spriteForCoffinImage->stopAllActions();
    hud.spriteForCoffinImage->setScale(1.0f);
    hud.spriteForCoffinImage->setVisible(false);
  }
  score.isCheckCoffinx8 = false;
  if (hud.spriteForNozzle) hud.spriteForNozzle->removeFromParent();
  if (hud.spriteForCombo) hud.spriteForCombo->removeFromParent();
  score.breakRun();
}

void GameScene::coffinAction() {
  const char* image = nullptr;
  // ToX2 and ToX4 set the bonus and refresh the pictures. OfferCoffin starts the pulsing coffin
  // and sets isCheckCoffinx8 without new multiplier pictures.
  switch (multiplierStep(score.personCombo, score.comboBonus, score.isCheckCoffinx8)) {
    case MultiplierStep::None:
      return;
    case MultiplierStep::ToX2:
      score.comboBonus = 2;
      image = "combo_number_image_x2.png";
      break;
    case MultiplierStep::ToX4:
      score.comboBonus = 4;
      image = "combo_number_image_x4.png";
      break;
    case MultiplierStep::OfferCoffin:
      if (hud.spriteForCoffinImage) {
        hud.spriteForCoffinImage->setVisible(true);
        hud.spriteForCoffinImage->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::ScaleTo::create(0.3f, 1.6f), engine::ScaleTo::create(0.3f, 1.0f)})));
      }
      score.isCheckCoffinx8 = true;
      return;
  }
  setMultiplierImages(image);
  coffinAni();
}

// ------------------------------------------------------------------------------------ life

void GameScene::checkLife() {
  // On game over, the function returns before the bar is redrawn.
  LifeView view = lifeView(score.lifeScore);
  if (view.gameOver) {
    gameOver();
    return;
  }
  if (hud.spriteForLifeBar) hud.spriteForLifeBar->setScaleX(view.barScaleX);
  if (view.remakeCreature) makeMissGrulk();
  if (hud.spriteForEat) {
    hud.spriteForEat->setPosition(view.creatureX, kCreatureY);
    if (view.addBlink)
      hud.spriteForEat->runAction(engine::RepeatForever::create(engine::Blink::create(0.3f, 1)));
  }
}

// ------------------------------------------------------------------------------------ the endings

void GameScene::stopPlayTimers() {
  unschedule("makeNote");
  unschedule("outofLeftNote");
  unschedule("outofRightNote");
}

void GameScene::gameOver() {
  // A second call does nothing, so several misses that reach zero life schedule onFailed only
  // once.
  if (isGameOver) return;
  isGameOver = true;
  stopPlayTimers();
  sound().stopBackgroundMusic();
  // Stopping the actions freezes every note, shake and balloon in place; nothing is removed.
  for (SpriteList* list : {&downNoteArr, &upNoteArr, &events.shakeArr, &events.balloonArr})
    for (auto& sprite : *list) sprite->stopAllActions();
  sound().playEffect("E_Gameover.mp3");
  scheduleOnce("onFailed", [this](float) { onFailed(); }, kFailedDelay);
}

void GameScene::onFailed() {
  if (isScreenChangeDone) return;
  isScreenChangeDone = true;
  // Each ending cancels the other's pending timer, and isScreenChangeDone stops a second run, so
  // whichever of onFailed and onResult fires first wins.
  unschedule("onResult");
  if (app && app->activeItemStage == this) app->activeItemStage = nullptr;
  leaveScreen(ScreenId::Failed, {.stopMusic = false, .clickSound = false, .fadeSeconds = kScreenFade});
}

void GameScene::gotoResult() {
  // A game over during this wait can still reach Failed first, because its 4 s timer may fire
  // before endingTime runs out.
  scheduleOnce("onResult", [this](float) { onResult(); }, endingTime);
}

void GameScene::onResult() {
  if (isScreenChangeDone) return;
  isScreenChangeDone = true;
  unschedule("onFailed");
  if (app && app->activeItemStage == this) app->activeItemStage = nullptr;
  engine::TextureCache::shared().removeUnusedTextures();
  unschedule("outofLeftNote");
  unschedule("outofRightNote");
  // closeDB writes the result record before the Result screen is made.
  closeDB();
  sound().stopBackgroundMusic();
  replaceScreen(ScreenId::Result, kScreenFade);
}

PlayResult GameScene::currentResult() const { return score.result(musicTitle, musicData); }

// The record is built from the ScoreKeeper together with the song's title and chart name.
void GameScene::closeDB() { writeResultRecord(currentResult()); }

}  // namespace game
