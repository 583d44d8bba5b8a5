// Balloons, shake targets, the first-event hints and the x8 coffin of the play screen.
#include <gtest/gtest.h>

#include "PlayTestFixture.h"
#include "platform/engine/animation.h"
#include "platform/engine/director.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/sprite_frame.h"
#include "platform/host/host.h"

using namespace game;
using foundation::Array;

namespace {

// Play-screen fixture for the event tests; each test calls start() before placing its targets with
// balloonAt, shakeTargetAt or noteAt.
class GameEventsTest : public gametest::PlayTest {
 protected:
  // Drum taps of one frame, then the frame.
  void tapFrame(bool left, bool right) {
    // Both taps go in before the single step, so a left and a right tap can land in the same
    // frame.
    if (left) layer->actPercussionLeft();
    if (right) layer->actPercussionRight();
    host.step();
  }
  static bool shows(const std::shared_ptr<engine::Sprite>& sprite, const char* frame) {
    // A null sprite counts as not showing; otherwise the frame it displays is compared with the
    // cached frame of that name.
    return sprite && sprite->isFrameDisplayed(engine::SpriteFrameCache::shared().spriteFrameByName(frame));
  }
};

}  // namespace

TEST_F(GameEventsTest, BalloonStartsOnlyInsideItsWindow) {
  struct Case {
    float x;
    bool starts;
  } cases[] = {{50.0f, false}, {50.5f, true}, {100.0f, true}, {100.5f, false}};
  // The cases bracket the start window: 50 and 100.5 are outside, 50.5 and 100 inside, so it is
  // open at 50 and closed at 100. start() runs again for each case so one case's balloon cannot
  // carry over.
  for (const auto& c : cases) {
    start();
    auto balloon = balloonAt(c.x);
    layer->actPercussionLeft();
    EXPECT_EQ(layer->events.isCheckBalloonMode, c.starts) << c.x;
    EXPECT_EQ(layer->events.spriteForBalloon == balloon, c.starts) << c.x;
    EXPECT_EQ(layer->isScheduled("onBalloon"), c.starts) << c.x;
    EXPECT_EQ(played("balloon-upup-effect.mp3"), c.starts) << c.x;
    EXPECT_TRUE(played("Percu_Circus_Left.wav")) << c.x;  // the drum sounds before the start
    EXPECT_EQ(balloon->numberOfRunningActions(), 0u) << c.x;
  }
}

TEST_F(GameEventsTest, BalloonCountsOncePerFrameGrowsAndPops) {
  start();  // "balloon" 3, 6, 9, 12
  auto balloon = balloonAt(80);
  layer->actPercussionRight();  // the start: no count, no judgment
  auto note = noteAt(70);       // a note in reach is not judged while the balloon runs
  ASSERT_TRUE(layer->events.isCheckBalloonMode);
  clearPlayed();
  // Vibrations are counted from here so the pop can be checked to add exactly one.
  uint64_t vibrations = device::Vibration::count();

  tapFrame(true, true);  // a left and a right tap in one frame count once
  EXPECT_EQ(layer->events.isCheckPercussionNumber, 1);
  host.step(5);  // frames without taps count nothing
  EXPECT_EQ(layer->events.isCheckPercussionNumber, 1);
  tapFrame(true, false);
  tapFrame(false, true);
  EXPECT_EQ(layer->events.isCheckPercussionNumber, 3);
  // Growth is animated, so time passes before the scale is read; each growth multiplies by 1.4
  // from the starting 1.5, at every third count.
  host.stepSeconds(0.55);
  EXPECT_NEAR(balloon->scale(), 1.5f * 1.4f, 1e-3f);  // grew at the third count
  for (int i = 4; i <= 6; ++i) tapFrame(true, false);
  host.stepSeconds(0.55);
  EXPECT_NEAR(balloon->scale(), 1.5f * 1.4f * 1.4f, 1e-3f);  // and at the sixth
  for (int i = 7; i <= 9; ++i) tapFrame(true, false);
  host.stepSeconds(0.55);
  EXPECT_NEAR(balloon->scale(), 1.5f * 1.4f * 1.4f * 1.4f, 1e-3f);  // and at the ninth
  EXPECT_TRUE(played("Percu_Circus_Left.wav") == false);             // taps during the event are silent
  EXPECT_EQ(layer->score.perfectScore + layer->score.goodScore + layer->score.poorScore + layer->score.missScore, 0);
  EXPECT_EQ(note->parent(), layer.get());

  tapFrame(true, false);
  tapFrame(true, false);
  // After the eleventh count nothing is scored yet and the event still runs; the score comes only
  // with the pop.
  EXPECT_EQ(layer->score.totalScore, 0);
  EXPECT_TRUE(layer->events.isCheckBalloonMode);
  tapFrame(false, true);  // the twelfth: it pops
  EXPECT_FALSE(layer->events.isCheckBalloonMode);
  EXPECT_FALSE(layer->isScheduled("onBalloon"));
  EXPECT_EQ(layer->events.isCheckPercussionNumber, 0);
  EXPECT_EQ(layer->score.totalScore, 300);  // not multiplied
  EXPECT_TRUE(layer->events.balloonArr.empty());
  EXPECT_EQ(balloon->parent(), nullptr);
  EXPECT_TRUE(played("balloon-blowup-effect.wav"));
  EXPECT_EQ(device::Vibration::count(), vibrations + 1);
  ASSERT_TRUE(layer->hud.spriteForBalloonAni);
  EXPECT_EQ(layer->hud.spriteForBalloonAni->parent(), layer.get());
  EXPECT_EQ(layer->hud.spriteForBalloonAni->position(), engine::Point(70, 222));
  EXPECT_EQ(layer->hud.spriteForBalloonAni->zOrder(), 8);
  ASSERT_TRUE(layer->hud.balloonEffect);
  EXPECT_EQ(layer->hud.balloonEffect->parent(), layer.get());
  host.stepSeconds(0.45);
  EXPECT_TRUE(shows(layer->hud.spriteForBalloonAni, "balloon_image_ani_5.png"));
  host.stepSeconds(0.1);
  EXPECT_EQ(layer->hud.spriteForBalloonAni->parent(), nullptr);  // gone after 0.5 s

  // The next tap is a drum tap again.
  clearPlayed();
  layer->actPercussionLeft();
  EXPECT_TRUE(played("Percu_Circus_Left.wav"));
  // The note at 70, left alone during the event, is judged perfect by the first tap after the pop.
  EXPECT_EQ(layer->score.perfectScore, 1);
}

TEST_F(GameEventsTest, BalloonNotPoppedInTimeShrinksAwayWithoutCost) {
  start();  // balloon_time 4.0
  auto balloon = balloonAt(70);
  layer->actPercussionLeft();
  tapFrame(true, false);
  tapFrame(true, false);
  clearPlayed();
  // At 3.9 s the 4.0 s event still runs; 0.15 s later, at 4.05 s, it has ended.
  host.stepSeconds(3.9);
  EXPECT_TRUE(layer->events.isCheckBalloonMode);
  host.stepSeconds(0.15);
  EXPECT_FALSE(layer->events.isCheckBalloonMode);
  EXPECT_FALSE(layer->isScheduled("onBalloon"));
  EXPECT_TRUE(played("balloon-failure-effect.mp3"));
  EXPECT_EQ(layer->events.isCheckPercussionNumber, 0);
  EXPECT_FALSE(layer->events.isCheckLeftPerccusion || layer->events.isCheckRightPerccusion);
  // The shrink is over within 0.25 s of the end, and the failure costs neither life, which stays
  // at 100, nor score nor combo.
  host.stepSeconds(0.25);
  EXPECT_EQ(balloon->scale(), 0.0f);
  EXPECT_EQ(balloon->parent(), nullptr);
  EXPECT_TRUE(layer->events.balloonArr.empty());
  EXPECT_EQ(layer->score.totalScore, 0);
  EXPECT_EQ(layer->score.lifeScore, 100);
  EXPECT_EQ(layer->score.personCombo, 0);
}

TEST_F(GameEventsTest, ShakingSamplesByTheirSignedComponents) {
  struct Case {
    double x, y, z;
    bool shakes;
  } cases[] = {
      {1.0, 0, 0, false}, {1.01, 0, 0, true},   {-2.0, 0, 0, false}, {0, 1.5, 0, true},
      {0, 0, 1.2, true},  {-3.0, -3.0, -3.0, false}, {1.6, 0.2, -1.0, true},  // the host's jolt
  };
  // Only a component above 1.0 in the positive direction starts a shake: 1.0 does not, 1.01 does,
  // and negatives of any size, even -3 on every axis, never do.
  for (const auto& c : cases) {
    start();
    shakeTargetAt(70);
    host.accelerate(c.x, c.y, c.z);
    EXPECT_EQ(layer->events.isCheckShakeMode, c.shakes) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(layer->events.isCheckPercussionNumber, 0);  // the starting sample is not counted
  }
}

TEST_F(GameEventsTest, DesktopShakeKeyStartsAndCountsAShake) {
  start();
  shakeTargetAt(90);
  // The router turns the space key into shake samples: the first press starts the event and the
  // second press is counted.
  host::InputRouter input(app);
  input.key(' ', true);
  EXPECT_TRUE(layer->events.isCheckShakeMode);
  input.key(' ', false);  // the release sends nothing
  input.key(' ', true);
  EXPECT_EQ(layer->events.isCheckPercussionNumber, 1);
  EXPECT_TRUE(played("Shake_Loop.mp3"));
}

TEST_F(GameEventsTest, ShakeStartsOnlyInsideItsWindowOnAVisibleTarget) {
  struct Case {
    float x;
    int opacity;
    bool starts;
  } cases[] = {{30.0f, 255, false}, {30.5f, 255, true}, {110.0f, 255, true}, {110.5f, 255, false}, {70.0f, 0, false}};
  // The window is (30, 110]: 30 and 110.5 miss, 30.5 and 110 start; a target with opacity 0 never
  // starts, even at 70.
  for (const auto& c : cases) {
    start();
    auto target = shakeTargetAt(c.x);
    target->setOpacity(uint8_t(c.opacity));
    host.accelerate(2, 0, 0);
    EXPECT_EQ(layer->events.isCheckShakeMode, c.starts) << c.x;
    EXPECT_EQ(layer->events.spriteForShake == target, c.starts) << c.x;
    if (!c.starts) continue;
    // On a start the shake axis takes the target's x and the middle line's y.
    EXPECT_EQ(layer->events.shakeAxisX, c.x);
    EXPECT_EQ(layer->events.shakeAxisY, kMiddleLineY);
    host.stepSeconds(1.5);  // it grows to 3.0 over the event's 3 s
    EXPECT_NEAR(target->scale(), 2.0f, 0.05f);
  }
}

TEST_F(GameEventsTest, ShakesGiveLifeBelowFullAndPointsAtFull) {
  start();  // shake_time 3.0
  layer->score.lifeScore = 97;
  auto target = shakeTargetAt(70);
  host.accelerate(2, 0, 0);
  ASSERT_TRUE(layer->events.isCheckShakeMode);
  clearPlayed();
  // From 97, life rises by one every second shake and stops at 100: 97, 98, 98, 99, 99, 100.
  int32_t lifeAfter[] = {97, 98, 98, 99, 99, 100};  // after shakes 1..6, one a frame
  for (int32_t expected : lifeAfter) {
    host.accelerate(0, 1.3, 0);
    host.step();
    EXPECT_EQ(layer->score.lifeScore, expected) << layer->events.isCheckPercussionNumber;
  }
  EXPECT_EQ(layer->score.totalScore, 0);
  EXPECT_EQ(playedCount("Shake_Loop.mp3"), 6u);
  host.accelerate(0, 1.3, 0);  // full life: a frame with one new shake scores 50
  host.step();
  EXPECT_EQ(layer->score.totalScore, 50);
  host.step();  // no new shake
  EXPECT_EQ(layer->score.totalScore, 50);
  host.accelerate(0, 1.3, 0);
  host.accelerate(0, 1.3, 0);  // two in one frame: nothing
  host.step();
  EXPECT_EQ(layer->score.totalScore, 50);
  // A single new shake in the next frame scores again, taking the total from 50 to 100.
  host.accelerate(0, 1.3, 0);
  host.step();
  EXPECT_EQ(layer->score.totalScore, 100);
  EXPECT_EQ(layer->score.lifeScore, 100);

  // Counted here so the end of the event can be checked to vibrate exactly once.
  uint64_t vibrations = device::Vibration::count();
  host.stepSeconds(3.0);  // the event ends
  EXPECT_FALSE(layer->events.isCheckShakeMode);
  EXPECT_FALSE(layer->isScheduled("onShake"));
  EXPECT_EQ(layer->events.isCheckPercussionNumber, 0);
  EXPECT_EQ(layer->events.isCheckPercussionNumberShakeScore, 0);
  EXPECT_EQ(layer->events.isCheckPercussionNumberShakelife, 0);
  EXPECT_TRUE(layer->events.shakeArr.empty());
  EXPECT_EQ(target->parent(), nullptr);
  EXPECT_TRUE(played("Shake_Pop.wav"));
  EXPECT_EQ(device::Vibration::count(), vibrations + 1);
  ASSERT_TRUE(layer->hud.spriteForShakeAni);
  EXPECT_EQ(layer->hud.spriteForShakeAni->position(), engine::Point(70, kMiddleLineY));
  host.stepSeconds(0.65);
  EXPECT_EQ(layer->hud.spriteForShakeAni->parent(), nullptr);

  // A spent target is never started again, and later samples start nothing.
  host.accelerate(2, 0, 0);
  EXPECT_FALSE(layer->events.isCheckShakeMode);
}

TEST_F(GameEventsTest, SamplesAndBalloonEndOfAShakeAreSharedRules) {
  start();
  // Samples are ignored while a menu is open.
  shakeTargetAt(70);
  // A set pause flag makes the sample do nothing; the flag is cleared again before the rest of the
  // test.
  layer->isCheckPause = true;
  host.accelerate(2, 0, 0);
  EXPECT_FALSE(layer->events.isCheckShakeMode);
  layer->isCheckPause = false;

  // A balloon and a shake at once: the end of the shake removes both targets.
  auto balloon = balloonAt(70);
  // The balloon starts from a drum tap and the shake from a sample, so both events run at once.
  layer->actPercussionLeft();
  host.accelerate(2, 0, 0);
  ASSERT_TRUE(layer->events.isCheckBalloonMode && layer->events.isCheckShakeMode);
  // 3.05 s takes the shake past its 3 s; the balloon, whose event is still running, is removed
  // with it.
  host.stepSeconds(3.05);
  EXPECT_FALSE(layer->events.isCheckShakeMode);
  EXPECT_EQ(balloon->parent(), nullptr);
  EXPECT_TRUE(layer->events.balloonArr.empty());
}

TEST_F(GameEventsTest, HintsShowForTheThreeHintSongsOnly) {
  struct Case {
    const char* title;
    bool hints;
  } cases[] = {{"Acacia.mp3", true}, {"Oversleeping.mp3", true}, {"zilch.mp3", true}, {"standin01.mp3", false}};
  // zilch.mp3 hints too, so the hint songs are a list of three titles and not every song; the last
  // case shows a title outside the three gets no hint.
  for (const auto& c : cases) {
    auto record = gametest::handOver("test_chart.plist");
    record["title"] = c.title;
    // A chart of one rest entry 600 s out keeps the chart from spawning anything during the case.
    start(Array{"", 600.0}, record);
    layer->makeBalloon();
    // Tag 9 marks the hint sprite; it is looked up in the host's running scene.
    EXPECT_EQ(host.findFirstByTag(9) != nullptr, c.hints) << c.title;
    if (!c.hints) continue;
    auto hint = layer->hud.spriteForTutorial;
    ASSERT_TRUE(hint);
    EXPECT_TRUE(shows(hint, "ballon_finger_image.png"));
    EXPECT_EQ(hint->position(), engine::Point(240, 170));
    EXPECT_EQ(hint->zOrder(), 9);
    EXPECT_EQ(hint->scale(), 1.4f);
    host.stepSeconds(0.1);
    EXPECT_NEAR(hint->scale(), 1.8f, 0.05f);  // it pulses

    layer->makeShake();  // the shake hint replaces it
    EXPECT_EQ(hint->parent(), nullptr);
    EXPECT_EQ(host.findByTag(9).size(), 1u);
    EXPECT_TRUE(shows(layer->hud.spriteForTutorial, "iphone_shake_image.png"));
    // The shake hint starts at 1.8, not the 1.4 of the balloon hint.
    EXPECT_EQ(layer->hud.spriteForTutorial->scale(), 1.8f);
    host.stepSeconds(0.1);
    EXPECT_NEAR(layer->hud.spriteForTutorial->rotation(), -30.0f, 1.0f);  // it rocks
  }
}

TEST_F(GameEventsTest, HintGoesWhenAnEventStartsOrATargetPassesTheCircles) {
  auto record = gametest::handOver("test_chart.plist");
  record["title"] = "zilch.mp3";
  start(Array{"", 600.0}, record);
  // zilch.mp3 is one of the hint songs, so placing a balloon shows the hint.
  auto balloon = balloonAt(75);
  ASSERT_TRUE(host.findFirstByTag(9));
  layer->actPercussionLeft();  // the balloon event starts
  EXPECT_EQ(host.findFirstByTag(9), nullptr);

  // A new shake target brings the hint back after one frame.
  shakeTargetAt(300);
  host.step();
  ASSERT_TRUE(host.findFirstByTag(9));
  // Holding the target at x 54 on the middle line stands for it reaching the circles, which
  // removes the hint in the next frame.
  holdAt(layer->events.shakeArr.back(), 54, kMiddleLineY);  // a target passing the circles
  host.step();
  EXPECT_EQ(host.findFirstByTag(9), nullptr);
}

TEST_F(GameEventsTest, CoffinTouchGivesX8AndAMissTakesItBack) {
  start();
  // The combo is set to 90 and the bonus to 4 before the offer, so the touch can be seen to raise
  // the bonus to 8.
  layer->score.personCombo = 90;
  layer->score.comboBonus = 4;
  layer->coffinAction();
  ASSERT_TRUE(layer->score.isCheckCoffinx8);
  auto coffin = layer->hud.spriteForCoffinImage;
  EXPECT_TRUE(coffin->visible());
  host.tap(engine::Point(240, 200));  // above the coffin
  EXPECT_EQ(layer->score.comboBonus, 4);
  uint64_t vibrations = device::Vibration::count();

  // A tap at (250, 140) is on the coffin; taking the offer hides it, resets its scale and stops
  // its actions.
  host.tap(engine::Point(250, 140));
  EXPECT_EQ(layer->score.comboBonus, 8);
  EXPECT_FALSE(layer->score.isCheckCoffinx8);
  EXPECT_FALSE(coffin->visible());
  EXPECT_EQ(coffin->scale(), 1.0f);
  EXPECT_EQ(coffin->numberOfRunningActions(), 0u);
  EXPECT_TRUE(played("Basic_combo.wav"));
  EXPECT_FALSE(played("Super_combo.wav"));
  EXPECT_EQ(device::Vibration::count(), vibrations + 1);
  ASSERT_TRUE(layer->hud.spriteForCombo && layer->hud.spriteForNozzle && layer->hud.spriteForComboAlert);
  EXPECT_TRUE(shows(layer->hud.spriteForCombo, "combo_number_image_x8.png"));
  EXPECT_EQ(layer->hud.spriteForCombo->position(), engine::Point(235, 300));
  EXPECT_EQ(layer->hud.spriteForNozzle->position(), engine::Point(240, 222));
  EXPECT_EQ(layer->hud.spriteForNozzle->zOrder(), 1);
  EXPECT_TRUE(shows(layer->hud.spriteForComboAlert, "combo_number_image_x8.png"));
  host.stepSeconds(0.25);
  EXPECT_TRUE(shows(layer->hud.spriteForNozzle, "combox10_image_2.png"));  // the x8 animation runs
  host.stepSeconds(0.8);
  EXPECT_EQ(layer->hud.spriteForComboAlert->parent(), nullptr);  // the announcement has gone

  host.tap(engine::Point(250, 140));  // taken once only
  EXPECT_EQ(playedCount("Basic_combo.wav"), 1u);

  noteAt(70);
  layer->actPercussionLeft();
  // A note at 70 worth 30 is multiplied by the bonus of 8, giving 240.
  EXPECT_EQ(layer->score.totalScore, 30 * 8);
  noteAt(110);
  layer->actPercussionLeft();  // a MISS
  EXPECT_EQ(layer->score.comboBonus, 1);
  EXPECT_EQ(layer->score.personCombo, 0);
  EXPECT_EQ(layer->hud.spriteForNozzle->parent(), nullptr);
  EXPECT_EQ(layer->hud.spriteForCombo->parent(), nullptr);
}

TEST_F(GameEventsTest, CoffinTouchIsIgnoredWhilePausedOrNotOffered) {
  start();
  // Before any offer, a tap on the coffin spot leaves the bonus at 1.
  host.tap(engine::Point(240, 130));
  EXPECT_EQ(layer->score.comboBonus, 1);
  layer->score.personCombo = 90;
  layer->coffinAction();
  layer->isCheckPause = true;
  // While paused the tap is ignored: the offer stays open and the bonus unchanged.
  host.tap(engine::Point(240, 130));
  EXPECT_TRUE(layer->score.isCheckCoffinx8);
  EXPECT_EQ(layer->score.comboBonus, 1);
}

TEST_F(GameEventsTest, ChartSpawnsTargetsThatTravelAndWobble) {
  // Kind 3 spawns a shake target and kind 4 a balloon, 0.1 s apart.
  start(Array{"3", 0.1, "4", 0.1});
  host.stepSeconds(3.25);
  ASSERT_EQ(layer->events.shakeArr.size(), 1u);
  ASSERT_EQ(layer->events.balloonArr.size(), 1u);
  auto target = layer->events.shakeArr[0];
  EXPECT_EQ(target->tag(), kTagShake);
  EXPECT_EQ(layer->events.balloonArr[0]->tag(), kTagBalloon);
  // A spawned balloon starts at scale 1.5, and neither target adds to the note count.
  EXPECT_EQ(layer->events.balloonArr[0]->scale(), 1.5f);
  EXPECT_EQ(layer->score.totalNoteNumber, 0);  // targets are not notes
  // The wobble: up in the first tenth of the trip, down in the second.
  float upper = target->position().y;
  EXPECT_GT(upper, kMiddleLineY);
  // 0.2 s later the target is below its earlier height and has moved left of x 500.
  host.stepSeconds(0.2);
  EXPECT_LT(target->position().y, upper);
  EXPECT_LT(target->position().x, 500.0f);
}
