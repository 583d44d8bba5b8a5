// The play screen's face and its ways out: the layout of each stage, the judgment image, the two
// labels, the lane particles, the multiplier announcement, and the pause and interruption menus
// with what restart and back leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/play/GameScene.h"
#include "game/play/PlayRules.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "game/shell/Menu.h"
#include "game/shell/Screens.h"
#include "GameTestSupport.h"
#include "platform/audio/audio_engine.h"
#include "platform/device/vibration.h"
#include "platform/engine/accelerometer.h"
#include "platform/engine/director.h"
#include "platform/engine/label_bmfont.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/sprite.h"
#include "platform/engine/testing.h"
#include "platform/engine/texture.h"
#include "platform/engine/transition.h"

using namespace game;
using foundation::Array;

namespace {

// Shorthand for the shared audio engine, through which every test reads the played effects and the
// background music state; the fixture puts it on the silent backend first.
audio::AudioEngine& sound() { return audio::AudioEngine::shared(); }

// Formats one int into a printf-style pattern, as in fmt("stage_%d_bg_1_1.png", 2) giving
// "stage_2_bg_1_1.png"; snprintf cuts any result longer than 95 characters.
std::string fmt(const char* format, int value) {
  char text[96];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The frame name among `names` that a sprite shows (a frame of the shared cache, else a whole
// image file), or "?".
std::string shownName(const engine::Node* node, const std::vector<std::string>& names) {
  // Anything that is not a sprite, such as a menu or label passed in by mistake, gives "?".
  auto* sprite = dynamic_cast<const engine::Sprite*>(node);
  if (!sprite) return "?";
  auto& frames = engine::SpriteFrameCache::shared();
  // The first matching name wins. A name known to the frame cache must be the frame the sprite
  // displays; any other name is taken as an image file, and the sprite must hold the texture that
  // the texture cache returns for it.
  for (const auto& name : names) {
    if (frames.hasSpriteFrame(name) && sprite->isFrameDisplayed(frames.spriteFrameByName(name))) return name;
    if (!frames.hasSpriteFrame(name) && sprite->texture() == engine::TextureCache::shared().addImage(name)) return name;
  }
  return "?";
}

// One line for each child of the screen: what it shows, where, its z and its tag. A sprite shows
// its frame, a button menu its item's normal and selected frames, a label its font and text.
std::vector<std::string> layoutRows(const engine::Node& screen, const std::vector<std::string>& names) {
  // Children whose image matches none of `names` still get a row, showing "?", so an unexpected
  // child makes the row list differ from the expected one.
  std::vector<std::string> rows;
  for (const auto& child : screen.children()) {
    std::string what;
    // A menu row lists each item as normal|selected; an item that is not a MenuItemSprite shows
    // "?".
    if (auto* menu = dynamic_cast<const Menu*>(child.get())) {
      what = "menu";
      for (const auto& item : menu->items()) {
        auto* image = dynamic_cast<const MenuItemSprite*>(item.get());
        what += " " + (image ? shownName(image->normalImage().get(), names) + "|" +
                                   shownName(image->selectedImage().get(), names)
                             : "?");
      }
    } else if (auto* label = dynamic_cast<const engine::LabelBMFont*>(child.get())) {
      what = "label \"" + label->string() + "\"";
    } else if (dynamic_cast<const engine::ParticleSystem*>(child.get())) {
      // Particles are only counted by kind here; their image is not compared.
      what = "particle";
    } else {
      what = shownName(child.get(), names);
    }
    // With %g, positions print as "240" rather than "240.000000", so expected rows can be written
    // with whole numbers. An invisible child gets " hidden" appended.
    char row[200];
    std::snprintf(row, sizeof row, "%s (%g, %g) z %d tag %d%s", what.c_str(), child->position().x,
                  child->position().y, child->zOrder(), child->tag(), child->visible() ? "" : " hidden");
    rows.push_back(row);
  }
  // Sorting makes the result independent of the order in which children were added, so callers
  // must sort their expected rows the same way.
  std::sort(rows.begin(), rows.end());
  return rows;
}

class GamePresentationTest : public ::testing::Test {
 protected:
  // Audio goes to the silent backend before any scene exists. The played-effect list and the
  // vibration counter start from zero, so each test counts only what it caused itself.
  GamePresentationTest() {
    audio::AudioEngine::setBackendKind(audio::AudioEngine::BackendKind::Silent);
    sound().clearPlayedEffects();
    device::Vibration::resetCount();
  }
  // The play is released first and the audio engine is ended after it.
  ~GamePresentationTest() override {
    layer.reset();
    audio::AudioEngine::end();
  }

  // The chart is written under the name the hand-over record points to, then the record, then the
  // play is created and run. A failing ASSERT returns from start early. Effects are cleared after
  // the scene starts, so tests see only the effects their own steps cause.
  void start(const Array& chart, foundation::Dictionary record = gametest::handOver("test_chart.plist")) {
    bundle.writeChart("test_chart.plist", chart);
    ASSERT_TRUE(gametest::writeHandOver(record));
    layer = GameScene::create();
    ASSERT_TRUE(layer);
    host.runScene(engine::sceneWith(layer));
    sound().clearPlayedEffects();
  }

  // The name of the scene the director is running, as the tests compare it to "GameScene",
  // "SelectScene" or "ResultScene".
  std::string screen() const { return screenNameOf(host.runningScene().get()); }

  // The play screen the director shows (after a fade: the one it led to).
  GameScene* runningPlay() const {
    // Null when there is no scene, the scene has no children, or its first child is not a
    // GameScene, as during a transition.
    auto scene = host.runningScene();
    if (!scene || scene->children().empty()) return nullptr;
    return dynamic_cast<GameScene*>(scene->children().front().get());
  }

  // True if the effect was played at least once since the last clearPlayedEffects.
  bool played(const std::string& effect) const {
    const auto& all = sound().playedEffects();
    return std::find(all.begin(), all.end(), effect) != all.end();
  }

  // A note of the upper (or lower) lane held still at x.
  void noteAt(float x, bool upper = true) {
    // The note is made by the play's own spawner, so it counts like any other note. Its actions
    // are then stopped so it stays at x on the chosen lane's y.
    upper ? layer->makeUpNote() : layer->makeDownNote();
    auto note = upper ? layer->upNoteArr.back() : layer->downNoteArr.back();
    note->stopAllActions();
    note->setPosition(x, upper ? kUpperLaneY : kLowerLaneY);
  }

  // Steps frames until `done` holds (at most `limit` seconds); the host time then.
  double stepUntil(const std::function<bool()>& done, double limit) {
    while (!done() && host.hostTime() < limit) host.step();
    return host.hostTime();
  }

  // The play's timers and pending delayed calls, all of which restart and back stop.
  static bool playGoesOn(GameScene& play) {
    // The five timer names are checked first; any action still running on the play also counts as
    // the play going on.
    for (const char* timer : {"makeNote", "outofLeftNote", "outofRightNote", "onResult", "onFailed"})
      if (play.isScheduled(timer)) return true;
    return play.numberOfRunningActions() > 0;
  }

  // Temporary data folder; its documents() path is where a result file would land.
  gametest::TempDataDir data;
  // Holds the chart files that start() writes.
  gametest::OverlayBundle bundle;
  // Drives frames, wall time, touches and the running scene for every test.
  engine::TestHost host;
  // Receives the lifecycle calls (resign, background, foreground, active) and exposes
  // activeItemStage.
  GrulkBandAppDelegate app;
  // The play under test. Tests reset it before stepping through a scene change, so a weak_ptr to
  // the old play can expire.
  std::shared_ptr<GameScene> layer;
};

// The images of the pause and interruption menus: the two stone backdrops, then a normal and
// selected frame for each of resume, restart and back.
const std::vector<std::string> kMenuNames = {"stone_image_1.png",       "stone_image.png",
                                             "resume_button_ani_1.png", "resume_button_ani_2.png",
                                             "restart_button_ani_1.png", "restart_button_ani_2.png",
                                             "back_button_ani_1.png",   "back_button_ani_2.png"};

}  // namespace

TEST_F(GamePresentationTest, LayoutOfEachStage) {
  struct Stage {
    const char* section;
    int number;
  };
  // Each song section maps to the stage number whose image names the layout must use, and
  // changeImageNum must equal that number.
  for (Stage stage : {Stage{"black", 1}, Stage{"red", 2}, Stage{"green", 3}}) {
    SCOPED_TRACE(stage.section);
    auto record = gametest::handOver("test_chart.plist");
    record["song_section"] = stage.section;
    // An empty chart, so no notes join the children being listed.
    start(Array{}, record);
    const int n = stage.number;
    auto name = [n](const char* format) { return fmt(format, n); };
    // Entries 8 and 10 are the left drum button's normal and selected frames, and 9 and 11 the
    // right drum's; the expected rows pair them that way.
    std::vector<std::string> names = {name("stage_%d_bg_1_1.png"),
                                      name("stage_%d_coffin_image.png"),
                                      name("stage_%d_pause_image_button_1.png"),
                                      name("stage_%d_pause_image_button_2.png"),
                                      name("stage_%d_knot_image_1.png"),
                                      name("stage_%d_knot_image_3.png"),
                                      "stage_1_gaugebar_image.png",
                                      "grulk_image_ani_3.png",
                                      name("stage_%d_percussion_image.png"),
                                      name("stage_%d_percussion_image_1.png"),
                                      name("stage_%d_percussion_image_3.png"),
                                      name("stage_%d_percussion_image_4.png")};
    // Rows with tag -1 are the background and the score label; the coffin is present but hidden.
    std::vector<std::string> expected = {
        names[0] + " (240, 160) z 0 tag -1",
        names[1] + " (240, 130) z 2 tag 2 hidden",
        "menu " + names[2] + "|" + names[3] + " (26, 301) z 1 tag 1",
        names[4] + " (70, 250) z 2 tag 2",
        names[5] + " (70, 192) z 2 tag 2",
        "stage_1_gaugebar_image.png (61, 287) z 2 tag 2",
        "grulk_image_ani_3.png (160, 303) z 6 tag 6",
        "menu " + names[8] + "|" + names[10] + " (146, 76) z 1 tag 1",
        "menu " + names[9] + "|" + names[11] + " (339, 76) z 1 tag 1",
        "label \"0\" (370, 300) z 2 tag -1",
    };
    std::sort(expected.begin(), expected.end());
    // On a mismatch the whole node tree is printed to help find the differing child.
    EXPECT_EQ(layoutRows(*layer, names), expected) << engine::TestHost::dumpTree(*layer);
    EXPECT_EQ(layer->changeImageNum, n);
    // The life bar shortens towards its left end; the background cycles its three images.
    EXPECT_EQ(layer->hud.spriteForLifeBar->anchorPoint(), engine::Point(0, 0));
    // The creature eats: two frames, 0.2 s each, forever.
    ASSERT_TRUE(layer->hud.animationEat);
    EXPECT_EQ(layer->hud.animationEat->frames().size(), 2u);
    EXPECT_FLOAT_EQ(layer->hud.animationEat->delayPerUnit(), 0.2f);
    EXPECT_EQ(layer->hud.spriteForEat->numberOfRunningActions(), 1u);
    // The background is taken to be the first child.
    auto* background = layer->children().front().get();
    // At a 60 Hz frame rate, 7 frames come to about 0.117 s. That is past the first 0.1 s image,
    // so the background should show its second image, built as a full 480×320 frame from that
    // file's texture.
    host.step(7);  // a little more than 0.1 s
    EXPECT_EQ(shownName(background, {name("stage_%d_bg_1_1.png")}), "?");
    EXPECT_TRUE(dynamic_cast<engine::Sprite*>(background)
                    ->isFrameDisplayed(engine::SpriteFrame::create(
                        engine::TextureCache::shared().addImage(name("stage_%d_bg_1_2.png")),
                        engine::Rect(0, 0, 480, 320))));
    // The play is released and an empty scene is run for a frame, so the next stage starts with no
    // old play on screen.
    layer.reset();
    host.runScene(engine::Scene::create());
    host.step();
  }
}

TEST_F(GamePresentationTest, DrumFlashesItsCircle) {
  start(Array{});
  auto* left = layer->hud.decisionCircleUp.get();
  // A tap on the left drum puts a new circle sprite in place of the old one; the pointer
  // comparison below checks that it is new.
  host.tap(engine::Point(146, 76));
  const std::vector<std::string> names = {"stage_1_knot_image_2.png", "stage_1_knot_image_1.png",
                                          "stage_1_knot_image_4.png", "stage_1_knot_image_3.png"};
  EXPECT_NE(layer->hud.decisionCircleUp.get(), left);
  EXPECT_EQ(shownName(layer->hud.decisionCircleUp.get(), names), "stage_1_knot_image_2.png");
  EXPECT_EQ(layer->hud.decisionCircleUp->position(), engine::Point(70, 250));
  EXPECT_EQ(layer->hud.decisionCircleUp->zOrder(), 2);
  // A separate touch id, so the second tap is not read as the first touch moving.
  host.tap(engine::Point(339, 76), 2);
  EXPECT_EQ(shownName(layer->hud.decisionCircleDown.get(), names), "stage_1_knot_image_4.png");
  // After 0.12 s both circles are back on their resting frames.
  host.stepSeconds(0.12);
  EXPECT_EQ(shownName(layer->hud.decisionCircleUp.get(), names), "stage_1_knot_image_1.png");
  EXPECT_EQ(shownName(layer->hud.decisionCircleDown.get(), names), "stage_1_knot_image_3.png");
  EXPECT_EQ(layer->hud.decisionCircleDown->tag(), 2);
  // Still two circles on the screen.
  int circles = 0;
  // Every child showing any circle frame is counted. Two means each flash replaced a circle
  // instead of adding one.
  for (const auto& child : layer->children()) circles += shownName(child.get(), names) != "?";
  EXPECT_EQ(circles, 2);
}

TEST_F(GamePresentationTest, JudgmentImageGrowsAndGoes) {
  start(Array{});
  // From x 90 the note is judged GOOD, while x 70 further on is PERFECT.
  noteAt(90);
  host.tap(engine::Point(146, 76));  // GOOD
  auto judgment = layer->hud.judgment;
  ASSERT_TRUE(judgment);
  EXPECT_EQ(shownName(judgment.get(), {"good_image.png"}), "good_image.png");
  EXPECT_EQ(judgment->position(), engine::Point(200, 222));
  EXPECT_EQ(judgment->zOrder(), 7);
  EXPECT_EQ(judgment->tag(), 7);
  EXPECT_FLOAT_EQ(judgment->scale(), 0.7f);
  host.stepSeconds(0.15);
  // The image grows from 0.7 by a factor of 1.8 in 0.15 s, reaching about 1.26.
  EXPECT_NEAR(judgment->scale(), 0.7f * 1.8f, 1e-4);
  // A later judgment takes the place of the one on show.
  noteAt(70);
  host.tap(engine::Point(146, 76), 2);
  EXPECT_EQ(judgment->parent(), nullptr);
  // The old image is removed at once, so only one node with tag 7 remains.
  EXPECT_EQ(host.findByTag(7).size(), 1u);
  EXPECT_EQ(shownName(layer->hud.judgment.get(), {"perfect_image.png"}), "perfect_image.png");
  host.stepSeconds(0.32);
  // By 0.32 s after the second tap its image has gone too.
  EXPECT_TRUE(host.findByTag(7).empty());
}

TEST_F(GamePresentationTest, ScoreAndComboLabels) {
  start(Array{});
  struct Case {
    int32_t score, combo;
    const char* scoreText;
    const char* comboText;  // null: no combo label
  };
  // A combo of 0 means no combo label at all, even with a score. 12345 checks a multi-digit score.
  for (Case c : {Case{0, 0, "0", nullptr}, Case{30, 1, "30", "1 Combo"}, Case{12345, 37, "12345", "37 Combo"},
                 Case{90, 0, "90", nullptr}}) {
    SCOPED_TRACE(c.scoreText);
    layer->score.totalScore = c.score;
    layer->score.personCombo = c.combo;
    // Both labels are rebuilt from the current score fields.
    layer->displayScore();
    layer->displayCombo();
    auto& score = layer->hud.limitTimeLabel1;
    ASSERT_TRUE(score);
    EXPECT_EQ(score->string(), c.scoreText);
    EXPECT_EQ(score->position(), engine::Point(370, 300));
    EXPECT_EQ(score->zOrder(), 2);
    EXPECT_FALSE(score->texture()->isAntiAliased());
    // The label must use the very configuration object that loading the font file returns, not a
    // copy.
    EXPECT_EQ(&score->configuration(), engine::BMFontConfiguration::load("ScoreFont.fnt").get());
    if (!c.comboText) {
      EXPECT_FALSE(layer->hud.limitTimeLabel2);
    } else {
      auto& combo = layer->hud.limitTimeLabel2;
      ASSERT_TRUE(combo);
      EXPECT_EQ(combo->string(), c.comboText);
      EXPECT_EQ(combo->position(), engine::Point(380, 220));
      EXPECT_EQ(combo->zOrder(), 2);
      EXPECT_FALSE(combo->texture()->isAntiAliased());
      EXPECT_EQ(&combo->configuration(), engine::BMFontConfiguration::load("ComboFont.fnt").get());
      // The combo label pops: close to 1.2 at 0.1 s, and settled back to 1.0 by 0.22 s.
      host.stepSeconds(0.1);
      EXPECT_NEAR(combo->scale(), 1.2f, 0.02f);
      host.stepSeconds(0.12);
      EXPECT_FLOAT_EQ(combo->scale(), 1.0f);
    }
    // Only one of each on the screen.
    int labels = 0;
    // Only label children are counted, to show that redisplaying replaces the old labels rather
    // than adding to them.
    for (const auto& child : layer->children()) labels += dynamic_cast<engine::LabelBMFont*>(child.get()) != nullptr;
    EXPECT_EQ(labels, c.comboText ? 2 : 1);
  }
}

TEST_F(GamePresentationTest, LaneParticlesForScoredJudgmentsOnly) {
  start(Array{});
  // A PERFECT hit on the upper lane puts its particle on the upper circle at (70, 250).
  noteAt(70);
  host.tap(engine::Point(146, 76));
  ASSERT_TRUE(layer->hud.pgEffectP);
  EXPECT_EQ(layer->hud.pgEffectP->parent(), layer.get());
  EXPECT_EQ(layer->hud.pgEffectP->position(), engine::Point(70, 250));
  EXPECT_EQ(layer->hud.pgEffectP->zOrder(), 3);
  EXPECT_EQ(layer->hud.pgEffectP->tag(), 3);
  auto first = layer->hud.pgEffectP;
  noteAt(100);  // POOR
  host.tap(engine::Point(146, 76), 2);
  // A POOR on the same lane replaces the earlier particle, still only one with tag 3.
  EXPECT_EQ(first->parent(), nullptr);
  EXPECT_EQ(host.findByTag(3).size(), 1u);
  // A lower-lane hit gets its own particle on the lower circle. The upper one stays, which makes
  // two with tag 3.
  noteAt(72, false);
  host.tap(engine::Point(339, 76), 3);
  ASSERT_TRUE(layer->hud.pgEffectQ);
  EXPECT_EQ(layer->hud.pgEffectQ->position(), engine::Point(70, 192));
  EXPECT_EQ(host.findByTag(3).size(), 2u);
  // A MISS shows no particle.
  auto lower = layer->hud.pgEffectQ;
  // At x 110 the note is a MISS. No particle is made, so pgEffectQ still points at the earlier
  // one.
  noteAt(110, false);
  host.tap(engine::Point(339, 76), 4);
  EXPECT_EQ(layer->score.missScore, 1);
  EXPECT_EQ(layer->hud.pgEffectQ, lower);
}

TEST_F(GamePresentationTest, MultiplierAnnouncement) {
  start(Array{});
  // One more hit brings the combo to 30, which raises the multiplier to 2.
  layer->score.personCombo = 29;
  noteAt(70);
  host.tap(engine::Point(146, 76));
  ASSERT_EQ(layer->score.comboBonus, 2);
  EXPECT_EQ(device::Vibration::count(), 1u);
  EXPECT_TRUE(played("Super_combo.wav"));
  auto alert = layer->hud.spriteForComboAlert;
  ASSERT_TRUE(alert && alert->parent() == layer.get());
  EXPECT_EQ(shownName(alert.get(), {"combo_number_image_x2.png"}), "combo_number_image_x2.png");
  EXPECT_EQ(alert->position(), engine::Point(240, 170));
  EXPECT_EQ(alert->zOrder(), 7);
  // The announcement starts at half size and grows to 1.8 by 0.32 s. The small multiplier image by
  // the score stays with tag 0.
  EXPECT_FLOAT_EQ(alert->scale(), 0.5f);
  ASSERT_TRUE(layer->hud.spriteForCombo);
  EXPECT_EQ(shownName(layer->hud.spriteForCombo.get(), {"combo_number_image_x2.png"}), "combo_number_image_x2.png");
  EXPECT_EQ(layer->hud.spriteForCombo->position(), engine::Point(235, 300));
  EXPECT_EQ(layer->hud.spriteForCombo->zOrder(), 2);
  EXPECT_EQ(layer->hud.spriteForCombo->tag(), 0);
  host.stepSeconds(0.32);
  EXPECT_FLOAT_EQ(alert->scale(), 1.8f);

  // x4 half a second later: the x2 announcement goes at once, the x4 one stays its full second.
  host.stepSeconds(0.2);
  // A hit at combo 59 makes 60, the step to x4.
  layer->score.personCombo = 59;
  noteAt(70);
  host.tap(engine::Point(146, 76), 2);
  ASSERT_EQ(layer->score.comboBonus, 4);
  EXPECT_EQ(device::Vibration::count(), 2u);
  // The x2 announcement is removed as soon as the x4 one appears.
  EXPECT_EQ(alert->parent(), nullptr);
  auto x4 = layer->hud.spriteForComboAlert;
  EXPECT_EQ(shownName(x4.get(), {"combo_number_image_x4.png"}), "combo_number_image_x4.png");
  // The multiplier image is swapped, not added, so one node with tag 0 remains.
  EXPECT_EQ(host.findByTag(0).size(), 1u);  // one multiplier image
  // The x4 announcement is still there at 0.9 s and gone by 1.05 s.
  host.stepSeconds(0.9);
  EXPECT_EQ(x4->parent(), layer.get());
  host.stepSeconds(0.15);
  EXPECT_EQ(x4->parent(), nullptr);
  EXPECT_EQ(layer->hud.spriteForCombo->parent(), layer.get());  // the multiplier image stays
}

TEST_F(GamePresentationTest, PauseMenu) {
  // One chart entry due 0.5 s into the chart, so the play and its music are running by 3 s.
  start(Array{"1", 0.5});
  host.stepSeconds(3.0);
  ASSERT_TRUE(sound().isBackgroundMusicPlaying());
  // (26, 301) is the pause button's position in the layout rows above.
  host.tap(engine::Point(26, 301));
  EXPECT_TRUE(layer->isCheckPause);
  EXPECT_TRUE(host.director().isPaused());
  EXPECT_FALSE(sound().isBackgroundMusicPlaying());
  EXPECT_EQ(sound().currentBackgroundMusic(), "standin01.mp3");  // paused, not stopped
  // Only the menu selection effect was played.
  EXPECT_EQ(sound().playedEffects(), std::vector<std::string>{"menu-select-effect.mp3"});
  auto rows = layoutRows(*layer, kMenuNames);
  // The backdrop is at z 8 and the resume, restart and back buttons at z 9, at y 215, 160 and 105.
  // Each row must appear exactly once.
  for (const char* row : {"stone_image_1.png (240, 160) z 8 tag -1",
                          "menu resume_button_ani_1.png|resume_button_ani_2.png (240, 215) z 9 tag -1",
                          "menu restart_button_ani_1.png|restart_button_ani_2.png (240, 160) z 9 tag -1",
                          "menu back_button_ani_1.png|back_button_ani_2.png (240, 105) z 9 tag -1"})
    EXPECT_EQ(std::count(rows.begin(), rows.end(), row), 1) << row;
  // Drums and the pause button do nothing while it is open.
  noteAt(70);
  // New touch ids, so each tap is a fresh touch.
  host.tap(engine::Point(146, 76), 2);
  host.tap(engine::Point(26, 301), 3);
  EXPECT_EQ(layer->score.perfectScore, 0);
  // Still one effect: neither the drum nor a second press of the pause button played anything.
  EXPECT_EQ(sound().playedEffects().size(), 1u);
  // Resume takes the menu away.
  host.tap(engine::Point(240, 215), 4);
  EXPECT_FALSE(layer->isCheckPause);
  EXPECT_FALSE(host.director().isPaused());
  EXPECT_TRUE(sound().isBackgroundMusicPlaying());
  EXPECT_EQ(sound().playedEffects().size(), 2u);
  EXPECT_FALSE(layer->hud.bgPauseSprite);
  // No backdrop or button rows may remain.
  for (const auto& row : layoutRows(*layer, kMenuNames))
    EXPECT_TRUE(row.rfind("stone", 0) != 0 && row.find("button_ani") == std::string::npos) << row;
}

TEST_F(GamePresentationTest, TenSecondPauseMovesTheChartAndTheMusicStopsWhereItPaused) {
  // A short track, so that its end can be seen: entry 1 falls due at 6.5 s, the music plays from
  // 2.9 s for the track's length.
  auto record = gametest::handOver("test_chart.plist");
  // A short track, so its end comes within the steps below.
  record["title"] = "Win.mp3";
  const Array chart{"1", 0.5, "2", 3.0};
  // Two notes have spawned once the second chart entry is due.
  auto secondSpawn = [this] { return layer->score.totalNoteNumber >= 2; };
  auto musicOver = [] { return !sound().isBackgroundMusicPlaying(); };

  start(chart, record);
  const double startA = host.hostTime();
  host.stepSeconds(3.0);
  ASSERT_TRUE(sound().isBackgroundMusicPlaying());
  // The music end is measured first, then the second spawn; stepUntil returns at once if the spawn
  // came earlier. Both runs measure the same way, so their difference is what counts.
  const double musicEndA = stepUntil(musicOver, startA + 30) - startA;
  const double spawnA = stepUntil(secondSpawn, startA + 30) - startA;
  ASSERT_LT(musicEndA, 10.0);
  ASSERT_GT(musicEndA, 3.5);  // the track is long enough to be paused in the middle
  // The first play leaves before the second run starts.
  layer.reset();
  host.runScene(engine::Scene::create());
  host.step();

  start(chart, record);
  const double startB = host.hostTime();
  // The pause starts before the first entry is due, so the chart has produced nothing yet.
  host.stepSeconds(3.2);
  layer->onPause(nullptr);
  host.stepSeconds(10.0);
  // Ten seconds of wall time pass without a note spawning, since the director is paused.
  EXPECT_EQ(layer->score.totalNoteNumber, 0);
  layer->onResume();
  const double musicEndB = stepUntil(musicOver, startB + 40) - startB;
  const double spawnB = stepUntil(secondSpawn, startB + 40) - startB;
  const double frame = 1.0 / 60;
  // A tolerance of one and a half frames of 60 Hz stepping.
  EXPECT_NEAR(spawnB - spawnA, 10.1, 1.5 * frame);
  EXPECT_NEAR(musicEndB - musicEndA, 10.0, 1.5 * frame);
}

TEST_F(GamePresentationTest, BackgroundDuringAPauseGivesTheInterruptionMenu) {
  start(Array{"1", 0.5});
  host.stepSeconds(3.0);
  host.tap(engine::Point(26, 301));
  // The app goes into the background while the pause menu is open.
  app.applicationWillResignActive();
  app.applicationDidEnterBackground();
  host.step(30);
  app.applicationWillEnterForeground();
  app.applicationDidBecomeActive();
  EXPECT_TRUE(layer->isCheckPause);
  EXPECT_TRUE(layer->isMakeLocalMenuFlag);
  EXPECT_TRUE(host.director().isPaused());
  EXPECT_FALSE(sound().isBackgroundMusicPlaying());
  // The music is stopped, unlike the plain pause that keeps the track name.
  EXPECT_EQ(sound().currentBackgroundMusic(), "");  // stopped: nothing to resume
  EXPECT_FALSE(layer->hud.resumeMenu);
  auto rows = layoutRows(*layer, kMenuNames);
  auto count = [&rows](const std::string& prefix) {
    return std::count_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(prefix, 0) == 0; });
  };
  // The interruption menu has its own backdrop and only restart (y 190) and back (y 135), with no
  // resume.
  EXPECT_EQ(count("stone_image.png (240, 160) z 8"), 1);
  EXPECT_EQ(count("menu restart_button_ani_1.png|restart_button_ani_2.png (240, 190) z 9"), 1);
  EXPECT_EQ(count("menu back_button_ani_1.png|back_button_ani_2.png (240, 135) z 9"), 1);
  EXPECT_EQ(count("stone_image_1.png"), 0);  // the pause menu went
  EXPECT_EQ(count("menu resume"), 0);
  // Where resume was, nothing answers; the pause button is ignored.
  host.tap(engine::Point(240, 215), 2);
  host.tap(engine::Point(26, 301), 3);
  EXPECT_TRUE(host.director().isPaused());
  // Becoming active again replaces the menu with a new one.
  app.applicationDidBecomeActive();
  EXPECT_EQ(layoutRows(*layer, kMenuNames).size(), rows.size());
}

TEST_F(GamePresentationTest, RestartLeavesNothingBehind) {
  start(Array{"1", 0.5, "2", 0.5});
  host.stepSeconds(3.0);
  noteAt(70);
  host.tap(engine::Point(146, 76));
  ASSERT_GT(layer->score.totalScore, 0);
  // Becoming active during play brings up the interruption menu, whose restart button is at (240,
  // 190).
  app.applicationDidBecomeActive();
  ASSERT_EQ(engine::Accelerometer::shared().delegate(), layer.get());
  // A weak reference, so the test can see the old play released once the fade is over.
  std::weak_ptr<GameScene> old = layer;
  host.tap(engine::Point(240, 190), 2);  // restart
  EXPECT_TRUE(played("menu-select-effect.mp3"));
  EXPECT_FALSE(host.director().isPaused());
  EXPECT_FALSE(layer->isMakeLocalMenuFlag);
  // None of the old play's timers or actions go on.
  EXPECT_FALSE(playGoesOn(*layer));
  EXPECT_EQ(sound().currentBackgroundMusic(), "");
  EXPECT_NE(engine::Accelerometer::shared().delegate(), layer.get());
  // activeItemStage already points at the new play before the fade ends.
  EXPECT_NE(app.activeItemStage, nullptr);
  EXPECT_NE(app.activeItemStage, layer.get());  // the new play took its place
  // A second tap on the way out changes nothing.
  host.tap(engine::Point(240, 135), 3);
  EXPECT_NE(app.activeItemStage, nullptr);
  // The test lets go of the old play so it can expire.
  layer.reset();

  // Long enough for the fade to finish.
  host.stepSeconds(1.2);
  EXPECT_EQ(screen(), "GameScene");
  EXPECT_TRUE(old.expired());
  GameScene* fresh = runningPlay();
  ASSERT_TRUE(fresh);
  EXPECT_EQ(app.activeItemStage, fresh);
  EXPECT_EQ(engine::Accelerometer::shared().delegate(), fresh);
  // The new play starts from a clean score and full life.
  EXPECT_EQ(fresh->score.totalScore, 0);
  EXPECT_EQ(fresh->score.lifeScore, 100);
  EXPECT_EQ(fresh->hud.limitTimeLabel1->string(), "0");
  EXPECT_FALSE(fresh->isCheckPause);
  host.stepSeconds(2.0);  // the new play's own music, from its start
  EXPECT_EQ(sound().currentBackgroundMusic(), "standin01.mp3");
}

TEST_F(GamePresentationTest, BackLeavesNothingBehind) {
  start(Array{"1", 0.5});
  host.stepSeconds(3.0);
  host.tap(engine::Point(26, 301));
  std::weak_ptr<GameScene> old = layer;
  // (240, 105) is the pause menu's back button.
  host.tap(engine::Point(240, 105), 2);  // back
  EXPECT_TRUE(played("menu-select-effect.mp3"));
  // No play is active any more, and the accelerometer delegate is cleared.
  EXPECT_EQ(app.activeItemStage, nullptr);
  EXPECT_FALSE(host.director().isPaused());
  EXPECT_FALSE(playGoesOn(*layer));
  EXPECT_EQ(sound().currentBackgroundMusic(), "");
  EXPECT_EQ(engine::Accelerometer::shared().delegate(), nullptr);
  layer.reset();
  host.stepSeconds(1.2);
  EXPECT_EQ(screen(), "SelectScene");
  EXPECT_TRUE(old.expired());
  // Becoming active now concerns no play.
  app.applicationDidBecomeActive();
  EXPECT_FALSE(host.director().isPaused());
}

TEST_F(GamePresentationTest, RestartDuringTheEndingNeverReachesTheResult) {
  start(Array{"1", 0.5}, gametest::handOver("test_chart.plist", 0, 2.0f, 1.5f));
  host.stepSeconds(4.0);  // the chart's end was reached at 3.5 s: the result is 1.5 s away
  ASSERT_TRUE(layer->isScheduled("onResult"));
  app.applicationDidBecomeActive();
  // Restart on the interruption menu while the old play's result is still scheduled.
  host.tap(engine::Point(240, 190));
  layer.reset();
  host.stepSeconds(2.0);  // past the old play's result time, inside the fade and after
  EXPECT_EQ(screen(), "GameScene");
  // No result file was written, so the old play's onResult never ran.
  EXPECT_FALSE(std::filesystem::exists(data.documents() / "ResultData.plist"));
}

TEST_F(GamePresentationTest, PauseIsIgnoredOnceThePlayIsLeaving) {
  start(Array{}, gametest::handOver("test_chart.plist", 0, 2.0f, 0.5f));
  // Steps until the play has started leaving, with at most 10 s of host time.
  stepUntil([this] { return layer->isScreenChangeDone; }, 10);
  ASSERT_TRUE(layer->isScreenChangeDone);
  // A pause once the play is leaving neither pauses the director nor opens the menu.
  layer->onPause(nullptr);
  EXPECT_FALSE(host.director().isPaused());
  EXPECT_FALSE(layer->isCheckPause);
  host.stepSeconds(1.2);
  EXPECT_EQ(screen(), "ResultScene");
}

TEST_F(GamePresentationTest, InterruptionDuringTheFadeIntoThePlay) {
  // An empty scene first, so that replaceScreen has a scene to fade from.
  host.runScene(engine::Scene::create());
  bundle.writeChart("test_chart.plist", Array{"1", 0.5});
  ASSERT_TRUE(gametest::writeHandOver(gametest::handOver("test_chart.plist")));
  // A fade of one second into the play.
  replaceScreen(ScreenId::Play, 1.0f);
  // Two frames in, the director is running the transition, not the play.
  host.step(2);
  ASSERT_TRUE(dynamic_cast<engine::TransitionScene*>(host.runningScene().get()));
  app.applicationWillResignActive();
  app.applicationDidBecomeActive();
  // The incoming play is already the active one during the fade, and it is marked to build the
  // interruption menu.
  ASSERT_NE(app.activeItemStage, nullptr);
  EXPECT_TRUE(app.activeItemStage->isMakeLocalMenuFlag);
  // The fade runs to its end and only then does the play stand still.
  EXPECT_FALSE(host.director().isPaused());
  // Past the one-second fade, the play is the running scene and only now paused.
  host.stepSeconds(1.1);
  EXPECT_EQ(runningPlay(), app.activeItemStage);
  EXPECT_TRUE(host.director().isPaused());
  // (240, 135) is the interruption menu's back button.
  host.tap(engine::Point(240, 135));  // back is in reach
  host.stepSeconds(1.2);
  EXPECT_EQ(screen(), "SelectScene");
}
