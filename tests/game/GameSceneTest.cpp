/*
 * Tests that drive GameScene through the test host and check its behaviour end to end: chart
 * spawning on the wall clock, tap judgment by note position, scoring and life, the result and
 * failure endings, pause and resume, and touch input. Each test calls start, which writes a chart
 * and a hand-over record to disk, creates the scene and runs it. The test then steps frames or
 * seconds on the host, or calls the scene's handlers directly, and reads back the scene's public
 * state, the audio engine's played effects, the running screen or the written result file.
 */
#include <gtest/gtest.h>

#include "game/play/GameScene.h"
#include "game/play/PlayRules.h"
#include "game/records/ResultRecord.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "game/shell/Screens.h"
#include "GameTestSupport.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/director.h"
#include "platform/engine/sprite.h"
#include "platform/engine/testing.h"
#include "platform/engine/transition.h"
#include "platform/host/host.h"

using namespace game;
using foundation::Array;

namespace {

// Fixture that owns a temporary data directory, a chart bundle overlay, a test host and an app
// delegate for each test; tests reach into GameScene's public fields directly.
class GameSceneTest : public ::testing::Test {
 protected:
  GameSceneTest() {
    // The silent backend is selected before anything plays, and the played-effect log is cleared,
    // so effect assertions see only this test's sounds.
    audio::AudioEngine::setBackendKind(audio::AudioEngine::BackendKind::Silent);
    audio::AudioEngine::shared().clearPlayedEffects();
  }
  ~GameSceneTest() override {
    // The scene is released before the audio engine is ended.
    layer.reset();
    audio::AudioEngine::end();
  }

  // Writes the chart into the overlay bundle and the hand-over record to disk, then creates and
  // runs a fresh scene. A failed ASSERT returns from this helper only, so callers follow it with
  // their own checks. Calling it again inside a loop replaces the layer and the running scene.
  void start(const Array& chart, foundation::Dictionary record = gametest::handOver("test_chart.plist")) {
    bundle.writeChart("test_chart.plist", chart);
    ASSERT_TRUE(gametest::writeHandOver(record));
    // Taken just before create so that timing checks such as the first noteTime can be measured
    // from it.
    startWall = foundation::Clocks::wall().now();
    layer = GameScene::create();
    ASSERT_TRUE(layer);
    host.runScene(engine::sceneWith(layer));
  }

  // An upper (or lower) note held still at x.
  std::shared_ptr<engine::Sprite> noteAt(float x, bool upper = true) {
    // Spawns through the scene's own spawn methods, so the note carries the tag the item states
    // pick and sits at the back of its lane list.
    if (upper)
      layer->makeUpNote();
    else
      layer->makeDownNote();
    auto note = upper ? layer->upNoteArr.back() : layer->downNoteArr.back();
    // Stopping the actions halts the note's travel so that it stays at x for a judgment.
    note->stopAllActions();
    note->setPosition(x, upper ? kUpperLaneY : kLowerLaneY);
    return note;
  }

  // The screen the director shows (a fade answers the screen it leads to).
  std::string screen() const { return screenNameOf(host.runningScene().get()); }

  bool resultRecordExists() const {
    // Called before the existence check so that the check follows any document write this call
    // completes.
    finishDocumentWrites();
    return std::filesystem::exists(data.documents() / "ResultData.plist");
  }

  // Temporary data directory whose documents path holds the hand-over and ResultData.plist.
  gametest::TempDataDir data;
  gametest::OverlayBundle bundle;
  engine::TestHost host;
  // Delegate whose activeItemStage the tests read to see whether a play is registered as running.
  GrulkBandAppDelegate app;
  std::shared_ptr<GameScene> layer;
  double startWall = 0;
};

}  // namespace

TEST_F(GameSceneTest, CreationReadsTheHandOverAndStartsThePlay) {
  // By the assertions below, the numeric arguments arrive as addIntervalTime 0.25, durationNote
  // 1.6 and endingTime 2.0.
  auto record = gametest::handOver("test_chart.plist", 0.25f, 1.6f, 2.0f);
  record["song_section"] = "red";
  record["title"] = "Acacia.mp3";
  record["duration"] = "1.6";  // numeric text reads as a number
  start(Array{"1", 0.5}, record);
  EXPECT_EQ(layer->musicTitle, "Acacia.mp3");
  EXPECT_EQ(layer->musicData, "test_chart.plist");
  // Section "red" gives changeImageNum 2; the missing-hand-over test expects 3.
  EXPECT_EQ(layer->changeImageNum, 2);
  EXPECT_FLOAT_EQ(layer->addIntervalTime, 0.25f);
  EXPECT_FLOAT_EQ(layer->durationNote, 1.6f);
  EXPECT_FLOAT_EQ(layer->endingTime, 2.0f);
  EXPECT_EQ(layer->percussionLeftEffect, "Percu_Circus_Left.wav");
  EXPECT_EQ(layer->balloonFourth, 12);
  EXPECT_TRUE(layer->events.isCheckFirstBalloon);  // a hint song
  EXPECT_EQ(layer->score.lifeScore, 100);
  EXPECT_EQ(layer->score.comboBonus, 1);
  EXPECT_EQ(layer->getNoteTimeArr.size(), 2u);
  EXPECT_EQ(app.activeItemStage, layer.get());
  // First due time: 3.0 - 0.25 + 0.5 = 3.25 s after startWall, rounded to float before it is added
  // to the double clock.
  EXPECT_DOUBLE_EQ(layer->noteTime, startWall + double(float(3.0 - double(0.25f) + double(0.5f))));
  EXPECT_TRUE(layer->isScheduled("makeNote"));
  EXPECT_TRUE(layer->isScheduled("outofLeftNote"));
  EXPECT_TRUE(layer->isScheduled("outofRightNote"));
}

TEST_F(GameSceneTest, MissingHandOverPlaysAnEmptyChart) {
  start(Array{});
  // Removes the hand-over file and then creates a second scene, so only that second scene reads
  // with no hand-over.
  std::filesystem::remove(data.documents() / "selectsong.plist");
  layer = GameScene::create();
  ASSERT_TRUE(layer);
  EXPECT_TRUE(layer->getNoteTimeArr.empty());
  EXPECT_EQ(layer->changeImageNum, 3);
}

TEST_F(GameSceneTest, NotesSpawnOnTheWallClockAndTravelToTheirEnd) {
  // An empty string entry is a due time that spawns nothing; "12" spawns one note in each lane.
  start(Array{"1", 0.5, "12", 0.5, "", 0.25, "2", 0.25});
  // With the default hand-over the first entry is not yet due at 3.49 s; three more frames cross
  // it.
  host.stepSeconds(3.49);
  EXPECT_EQ(layer->score.totalNoteNumber, 0);
  host.step(3);
  ASSERT_EQ(layer->upNoteArr.size(), 1u);
  auto note = layer->upNoteArr[0];
  EXPECT_EQ(note->tag(), kTagUpNote);
  EXPECT_EQ(note->zOrder(), 4);
  EXPECT_EQ(note->parent(), layer.get());
  // The note is already travelling leftwards from its spawn point.
  EXPECT_LT(note->position().x, 500.0f);
  EXPECT_EQ(note->position().y, kUpperLaneY);
  host.stepSeconds(0.5);
  EXPECT_EQ(layer->score.totalNoteNumber, 3);  // "12" spawns two notes in one frame
  EXPECT_EQ(layer->upNoteArr.size(), 2u);
  EXPECT_EQ(layer->downNoteArr.size(), 1u);
  // The "" entry spawns nothing and the "2" entry spawns the fourth note, in the lower lane, after
  // which the chart has no entries left.
  host.stepSeconds(0.5);
  EXPECT_EQ(layer->score.totalNoteNumber, 4);
  EXPECT_FALSE(layer->isScheduled("makeNote"));  // the chart has ended
}

TEST_F(GameSceneTest, TapJudgesTheNoteByItsPosition) {
  struct Case {
    float x;
    int32_t perfect, good, poor, miss;
    bool judged;
  } cases[] = {
      {60.0f, 1, 0, 0, 0, true},  {85.0f, 1, 0, 0, 0, true},  {59.9f, 0, 1, 0, 0, true},
      {85.1f, 0, 1, 0, 0, true},  {95.0f, 0, 1, 0, 0, true},  {95.1f, 0, 0, 1, 0, true},
      {105.0f, 0, 0, 1, 0, true}, {105.1f, 0, 0, 0, 1, true}, {115.0f, 0, 0, 0, 1, true},
      {115.1f, 0, 0, 0, 0, false}, {55.0f, 0, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    start(Array{});
    auto note = noteAt(c.x);
    layer->actPercussionLeft();
    EXPECT_EQ(layer->score.perfectScore, c.perfect) << c.x;
    EXPECT_EQ(layer->score.goodScore, c.good) << c.x;
    EXPECT_EQ(layer->score.poorScore, c.poor) << c.x;
    EXPECT_EQ(layer->score.missScore, c.miss) << c.x;
    EXPECT_EQ(layer->upNoteArr.size(), c.judged ? 0u : 1u) << c.x;
    EXPECT_EQ(note->parent() != nullptr, !c.judged) << c.x;
  }
}

TEST_F(GameSceneTest, TapJudgesTheOlderOfTwoNotesAndPassesOverLateOnes) {
  start(Array{});
  // late sits left of every window. older is ahead of newer in the list, so the tap picks older at
  // 90 (GOOD) even though newer at 70 would be PERFECT.
  auto late = noteAt(50);
  auto older = noteAt(90);
  auto newer = noteAt(70);
  layer->actPercussionLeft();
  EXPECT_EQ(layer->score.goodScore, 1);
  EXPECT_EQ(layer->score.perfectScore, 0);
  ASSERT_EQ(layer->upNoteArr.size(), 2u);
  EXPECT_EQ(layer->upNoteArr[0], late);
  EXPECT_EQ(layer->upNoteArr[1], newer);
  EXPECT_EQ(older->parent(), nullptr);
  // the lower drum does not reach the upper lane
  layer->actPercussionRight();
  EXPECT_EQ(layer->score.perfectScore, 0);
  // A second left tap now reaches newer at 70, giving PERFECT.
  layer->actPercussionLeft();
  EXPECT_EQ(layer->score.perfectScore, 1);
}

TEST_F(GameSceneTest, TapWithNoNoteOnlyPlaysTheDrum) {
  start(Array{});
  // Clears the effects start may have logged, so exactly one drum sound is expected.
  audio::AudioEngine::shared().clearPlayedEffects();
  layer->actPercussionRight();
  const auto& played = audio::AudioEngine::shared().playedEffects();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0], "Percu_Circus_Right.wav");
  EXPECT_EQ(layer->score.totalScore, 0);
  EXPECT_EQ(layer->score.personCombo, 0);
  EXPECT_EQ(layer->score.lifeScore, 100);
}

TEST_F(GameSceneTest, TapsAreIgnoredWhileAMenuIsOpen) {
  start(Array{});
  noteAt(70);
  // A set pause flag makes the tap do nothing, not even the drum sound.
  layer->isCheckPause = true;
  layer->actPercussionLeft();
  EXPECT_EQ(layer->score.perfectScore, 0);
  EXPECT_TRUE(audio::AudioEngine::shared().playedEffects().empty());
}

TEST_F(GameSceneTest, PassingNoteIsJudgedMissOnceAndFliesAway) {
  start(Array{});
  // At 55 the note is left of every tap window, so the next frame judges it a MISS, costing 3 life
  // (100 to 97).
  auto note = noteAt(55);
  host.step(1);
  EXPECT_EQ(layer->score.missScore, 1);
  EXPECT_EQ(layer->score.lifeScore, 97);
  EXPECT_EQ(layer->missForCompareLeft, note);
  EXPECT_EQ(layer->upNoteArr.size(), 1u);  // a passed note stays in its list
  // A second frame does not count the same passed note again.
  host.step(1);
  EXPECT_EQ(layer->score.missScore, 1);
  host.stepSeconds(0.3);
  EXPECT_EQ(note->parent(), nullptr);  // taken off the screen at the end of its fly-away
  EXPECT_TRUE(layer->upNoteArr.empty()) << "and out of its list, so the lists do not grow with the misses";
  EXPECT_EQ(layer->score.missScore, 1);

  // A note at the very end of its lane goes from the screen and its list alike.
  auto down = noteAt(0, false);
  // Places the lower note half its width left of x = 0, so its whole sprite is past the left edge.
  down->setPosition(-down->contentSize().width / 2, kLowerLaneY);
  auto kept = noteAt(300, false);
  host.step(1);
  EXPECT_EQ(down->parent(), nullptr);
  ASSERT_EQ(layer->downNoteArr.size(), 1u);
  EXPECT_EQ(layer->downNoteArr[0], kept);
}

// A bomb-success note that passes untapped counts as PERFECT, not MISS.
TEST_F(GameSceneTest, BombSuccessNotePassingIsPerfect) {
  start(Array{});
  layer->items.bombSuccess.on = true;
  layer->makeDownNote();
  auto note = layer->downNoteArr.back();
  EXPECT_EQ(note->tag(), kTagBombSuccessNote);
  note->stopAllActions();
  note->setPosition(40, kLowerLaneY);
  host.step(1);
  EXPECT_EQ(layer->score.perfectScore, 1);
  EXPECT_EQ(layer->score.missScore, 0);
}

TEST_F(GameSceneTest, SpawnTagsFollowTheItemStates) {
  start(Array{});
  struct Case {
    bool bombSuccess, bombFail, shieldFail;
    int tag;
  } cases[] = {{false, false, false, kTagUpNote},
               {true, true, true, kTagBombSuccessNote},
               {false, true, true, kTagBombFailNote},
               {false, false, true, kTagShieldFailNote}};
  for (const auto& c : cases) {
    layer->items.bombSuccess.on = c.bombSuccess;
    layer->items.bombFail.on = c.bombFail;
    layer->items.shieldFail.on = c.shieldFail;
    layer->makeUpNote();
    EXPECT_EQ(layer->upNoteArr.back()->tag(), c.tag);
  }
}

TEST_F(GameSceneTest, ScoresLifeAndMultiplier) {
  start(Array{});
  auto perfect = [&] {
    layer->judgmentStrLeft = kJudgePerfect;
    layer->leftJudgmentAndRecord();
  };
  for (int i = 0; i < 30; ++i) perfect();
  // Each PERFECT is 30 points at multiplier 1; the multiplier rises to 2 only after the 30th, so
  // 30 x 30 = 900.
  EXPECT_EQ(layer->score.totalScore, 30 * 30);  // the 30th still scores x1
  EXPECT_EQ(layer->score.comboBonus, 2);
  EXPECT_TRUE(layer->hud.spriteForCombo && layer->hud.spriteForCombo->parent());
  perfect();
  // The 31st PERFECT scores 30 x 2 = 60.
  EXPECT_EQ(layer->score.totalScore, 30 * 30 + 60);
  for (int i = 31; i < 60; ++i) perfect();
  EXPECT_EQ(layer->score.comboBonus, 4);
  // Perfects 31 to 60 each score 60, giving 900 + 1800; the 60th raises the multiplier to 4.
  EXPECT_EQ(layer->score.totalScore, 30 * 30 + 30 * 60);
  for (int i = 60; i < 90; ++i) perfect();
  // At a combo of 90 the x8 coffin appears, but its flag alone does not change the multiplier.
  EXPECT_TRUE(layer->score.isCheckCoffinx8);
  EXPECT_TRUE(layer->hud.spriteForCoffinImage->visible());
  EXPECT_EQ(layer->score.comboBonus, 4);  // untaken, the coffin leaves the multiplier at 4
  EXPECT_EQ(layer->score.totalCombo, 90);
  EXPECT_EQ(layer->score.lifeScore, 100);

  layer->judgmentStrLeft = kJudgeMiss;
  // A MISS resets the combo and the multiplier to 1, clears the coffin and its image, removes the
  // combo sprite and costs 3 life.
  layer->leftJudgmentAndRecord();
  EXPECT_EQ(layer->score.comboBonus, 1);
  EXPECT_EQ(layer->score.personCombo, 0);
  EXPECT_FALSE(layer->score.isCheckCoffinx8);
  EXPECT_FALSE(layer->hud.spriteForCoffinImage->visible());
  EXPECT_EQ(layer->hud.spriteForCombo->parent(), nullptr);
  EXPECT_EQ(layer->score.lifeScore, 97);
  EXPECT_EQ(layer->score.missScore, 1);

  // psyche success and a PERFECT at multiplier 4
  layer->score.comboBonus = 4;
  layer->items.psycheSuccess.on = true;
  int32_t before = layer->score.totalScore;
  perfect();
  // With psyche success a PERFECT at multiplier 4 scores 30 x 4 x 2 = 240 and raises life from 97
  // to 98.
  EXPECT_EQ(layer->score.totalScore - before, 240);
  EXPECT_EQ(layer->score.lifeScore, 98);
}

TEST_F(GameSceneTest, MissUnderShieldSuccessOnlyShowsTheImage) {
  start(Array{});
  layer->items.shieldSuccess.on = true;
  // Sets a nonzero combo and multiplier so the test can show that a shielded MISS leaves them as
  // they were.
  layer->score.personCombo = 5;
  layer->score.comboBonus = 2;
  layer->judgmentStrRight = kJudgeMiss;
  layer->rightJudgmentAndRecord();
  EXPECT_EQ(layer->score.missScore, 0);
  EXPECT_EQ(layer->score.personCombo, 5);
  EXPECT_EQ(layer->score.comboBonus, 2);
  EXPECT_EQ(layer->score.lifeScore, 100);
  ASSERT_TRUE(layer->hud.judgment);
  EXPECT_EQ(layer->hud.judgment->parent(), layer.get());
}

TEST_F(GameSceneTest, LifeBarAndCreatureFollowLife) {
  start(Array{});
  layer->score.lifeScore = 50;
  layer->checkLife();
  // At life 50 the bar is scaled to 0.55 and the creature stands at x 115; life 1 puts it at 65
  // and life 100 at 160, all at y 303.
  EXPECT_FLOAT_EQ(layer->hud.spriteForLifeBar->scaleX(), 0.55f);
  EXPECT_EQ(layer->hud.spriteForEat->position(), engine::Point(115, 303));
  layer->score.lifeScore = 1;
  layer->checkLife();
  EXPECT_EQ(layer->hud.spriteForEat->position(), engine::Point(65, 303));
  layer->score.lifeScore = 100;
  layer->checkLife();
  EXPECT_EQ(layer->hud.spriteForEat->position(), engine::Point(160, 303));
}

TEST_F(GameSceneTest, GameOverLeadsToTheFailureScreenOnce) {
  struct Case {
    int32_t life;
    bool bombFail;
  } cases[] = {{3, false}, {6, true}};
  for (const auto& c : cases) {
    start(Array{"1", 0.5, "1", 0.5});
    layer->score.lifeScore = c.life;
    layer->items.bombFail.on = c.bombFail;
    noteAt(110);
    layer->actPercussionLeft();
    EXPECT_EQ(layer->score.lifeScore, 0);
    EXPECT_TRUE(layer->isGameOver);
    EXPECT_FALSE(layer->isScheduled("makeNote"));
    EXPECT_FALSE(layer->isScheduled("outofLeftNote"));
    // a later judgment does not start it again
    noteAt(110);
    layer->actPercussionLeft();
    EXPECT_EQ(layer->score.missScore, 2);
    // After 3.9 s the game scene still runs; by 5.2 s the failure screen has replaced it.
    host.stepSeconds(3.9);
    EXPECT_EQ(screen(), "GameScene");
    host.stepSeconds(1.3);
    EXPECT_EQ(screen(), "FailedScene");
    EXPECT_EQ(app.activeItemStage, nullptr);
    // A failed play clears the active play and writes no result record.
    EXPECT_FALSE(resultRecordExists());
  }
}

TEST_F(GameSceneTest, EndOfChartWritesTheRecordAndOpensTheResult) {
  // addIntervalTime 0 makes the entries due at 3.0 + 0.5 = 3.5 and 4.0 s; endingTime 2.5 is the
  // delay before the result.
  start(Array{"1", 0.5, "2", 0.5}, gametest::handOver("test_chart.plist", 0, 2.0f, 2.5f));
  host.stepSeconds(4.0 + 0.05);  // the last entry is due at 4.0
  EXPECT_FALSE(layer->isScheduled("makeNote"));
  EXPECT_TRUE(layer->isScheduled("onResult"));
  // 2.4 s into the 2.5 s delay the record is not yet written; 0.2 s later it is.
  host.stepSeconds(2.4);
  EXPECT_FALSE(resultRecordExists());
  EXPECT_EQ(app.activeItemStage, layer.get());
  host.stepSeconds(0.2);
  ASSERT_TRUE(resultRecordExists());
  EXPECT_EQ(app.activeItemStage, nullptr);
  auto record = readResultRecord();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->songname, "standin01");
  EXPECT_EQ(record->songtitle, "test_chart");
  EXPECT_EQ(record->totalNoteNumber, 2);
  EXPECT_EQ(record->missScore, 2);  // both passed untapped
  // The result screen follows within 1.2 s of the record being written.
  host.stepSeconds(1.2);
  EXPECT_EQ(screen(), "ResultScene");
}

TEST_F(GameSceneTest, EmptyOrMissingChartEndsAtTheFirstDueTime) {
  for (bool missing : {false, true}) {
    // addIntervalTime 0.5 makes the first due time 3.0 - 0.5 = 2.5 s. An empty chart and a chart
    // file that does not exist both end there, and the result follows endingTime 1.0 s later with
    // all counts zero.
    auto record = gametest::handOver(missing ? "no_such_chart.plist" : "test_chart.plist", 0.5f, 2.0f, 1.0f);
    start(Array{}, record);
    host.stepSeconds(2.49);
    EXPECT_TRUE(layer->isScheduled("makeNote")) << missing;
    host.step(2);
    EXPECT_FALSE(layer->isScheduled("makeNote")) << missing;
    host.stepSeconds(1.05);
    auto result = readResultRecord();
    ASSERT_TRUE(result) << missing;
    EXPECT_EQ(result->totalNoteNumber, 0);
    EXPECT_EQ(result->totalScore, 0);
    EXPECT_EQ(result->missScore, 0);
    // Removes the record so the next iteration's check reads only what that run writes.
    std::filesystem::remove(data.documents() / "ResultData.plist");
  }
}

TEST_F(GameSceneTest, GameOverDuringTheEndingDelayWinsAndCancelsTheResult) {
  // The only entry is due at 3.0 + 0.1 = 3.1 s, so by 3.2 s the 4.5 s ending delay has begun.
  start(Array{"1", 0.1}, gametest::handOver("test_chart.plist", 0, 2.0f, 4.5f));
  host.stepSeconds(3.2);  // the only entry has spawned: the ending delay runs (4.5 s)
  EXPECT_TRUE(layer->isScheduled("onResult"));
  layer->score.lifeScore = 3;
  noteAt(110);
  layer->actPercussionLeft();
  ASSERT_TRUE(layer->isGameOver);
  // Whichever of the failure and the result fires first cancels the other; here the failure at 4.0
  // s precedes the result at 4.5 s.
  host.stepSeconds(4.1);  // the failure (4.0 s) comes first
  EXPECT_FALSE(layer->isScheduled("onResult"));
  host.stepSeconds(3.0);
  EXPECT_EQ(screen(), "FailedScene");
  EXPECT_FALSE(resultRecordExists());
}

TEST_F(GameSceneTest, ResultBeforeTheFailureCancelsTheFailure) {
  start(Array{"1", 0.1}, gametest::handOver("test_chart.plist", 0, 2.0f, 1.0f));
  host.stepSeconds(3.2);
  layer->score.lifeScore = 3;
  noteAt(110);
  layer->actPercussionLeft();
  ASSERT_TRUE(layer->isGameOver);
  // With endingTime 1.0 the result fires about 1.0 s after the last entry, before the failure, and
  // unschedules onFailed.
  host.stepSeconds(1.0);  // the result (1.0 s after the last entry) comes first
  EXPECT_TRUE(resultRecordExists());
  EXPECT_FALSE(layer->isScheduled("onFailed"));
  host.stepSeconds(5.0);
  EXPECT_EQ(screen(), "ResultScene");
}

TEST_F(GameSceneTest, ResumeShiftsTheRestOfTheChart) {
  start(Array{"1", 0.5, "2", 2.0});
  double due = layer->noteTime;
  host.stepSeconds(1.0);
  // Pausing stops the director, so the 10 s that follow spawn nothing.
  layer->onPause(nullptr);
  EXPECT_TRUE(layer->isCheckPause);
  EXPECT_TRUE(host.director().isPaused());
  host.stepSeconds(10.0);
  EXPECT_EQ(layer->score.totalNoteNumber, 0);  // the engine stood still
  layer->onResume();
  EXPECT_FALSE(host.director().isPaused());
  // Resume moves the next due time later by the paused span, so the rest of the chart keeps its
  // spacing after the pause.
  EXPECT_NEAR(layer->noteTime, due + 10.1, 1e-4);  // frames of float length
}

TEST_F(GameSceneTest, BecomingActiveDuringAPlayShowsTheInterruptionMenu) {
  start(Array{"1", 0.5});
  // Becoming active mid-play opens a local menu that pauses play and offers restart and back but
  // no resume.
  app.applicationDidBecomeActive();
  EXPECT_TRUE(layer->isMakeLocalMenuFlag);
  EXPECT_TRUE(layer->isCheckPause);
  EXPECT_TRUE(host.director().isPaused());
  EXPECT_FALSE(layer->hud.resumeMenu);
  ASSERT_TRUE(layer->hud.restartMenu && layer->hud.backMenu);
  // back leaves for song select and clears the running play
  host.tap(engine::Point(240, 135));
  EXPECT_EQ(app.activeItemStage, nullptr);
  host.stepSeconds(1.2);
  EXPECT_EQ(screen(), "SelectScene");
}

TEST_F(GameSceneTest, DrumsAreTouchDownButtons) {
  start(Array{});
  noteAt(70, true);
  noteAt(72, false);
  // both drums at once with two fingers
  host.touches(engine::TouchPhase::Began, {{1, engine::Point(146, 76)}, {2, engine::Point(339, 76)}});
  EXPECT_EQ(layer->score.perfectScore, 2);
  // a drum whose finger is still down cannot be struck again
  noteAt(70, true);
  // Finger 1 still holds the left drum, so a new touch there is ignored.
  host.touchDown(3, engine::Point(146, 76));
  EXPECT_EQ(layer->score.perfectScore, 2);
  host.touchUp(1, engine::Point(146, 76));
  host.touchUp(3, engine::Point(146, 76));
  // Once every finger on the drum has lifted, a new touch strikes it again.
  host.touchDown(4, engine::Point(146, 76));
  EXPECT_EQ(layer->score.perfectScore, 3);
}
