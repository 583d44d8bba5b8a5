// The side screens driven through the real director and touch delivery: the sound sliders and their
// file, the tutorial's pages, the scores panel and the way every screen leads back to the lobby.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game/result/ResultRules.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "game/shell/Screens.h"
#include "game/side/AboutScene.h"
#include "game/side/OptionScene.h"
#include "game/side/ScoreScene.h"
#include "game/side/SideRules.h"
#include "game/side/SideScreenParts.h"
#include "game/side/SoundScene.h"
#include "game/side/TutorialScene.h"
#include "GameTestSupport.h"
#include "platform/audio/audio_engine.h"
#include "platform/device/profile.h"
#include "platform/engine/sprite.h"
#include "platform/engine/testing.h"
#include "platform/engine/texture.h"
#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/stored_dictionary.h"
#include "platform/host/host.h"
#include "platform/services/leaderboard.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/testing.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

using namespace game;
using engine::Point;
using foundation::Dictionary;

namespace {

// The game point of the back arrow, tapped on the sound, about, options and scores screens.
constexpr Point kBackArrow{40, 35};

// TearDown first runs an empty scene for two frames, which replaces the screen under test before
// the window, the settings and the audio engine are reset.
class SideScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio::AudioEngine::setBackendKind(audio::AudioEngine::BackendKind::Silent);
    ui::Window::shared().reset();
  }
  void TearDown() override {
    host.runScene(engine::Scene::create());
    host.step(2);
    ui::Window::shared().reset();
    foundation::Settings::reload();
    audio::AudioEngine::end();
  }

  // The shared engine also records the volumes and the played effects, which the tests read back.
  audio::AudioEngine& sound() { return audio::AudioEngine::shared(); }

  // Runs a freshly made layer as the current scene for one frame and returns it, so its entry work
  // has happened.
  template <typename L>
  std::shared_ptr<L> enterLayer(std::shared_ptr<L> layer) {
    EXPECT_TRUE(layer);
    if (layer) host.runScene(engine::sceneWith(layer));
    host.step();
    return layer;
  }

  // Returns the host's name for the running scene, or an empty string when no scene runs.
  std::string screen() const {
    auto& running = host.runningScene();
    return running ? host::screenName(*running) : "";
  }
  // Lets a change of screen (and its fade) finish.
  std::string settle() {
    // 1.1 s of frames is enough for these screens' changes and fades to finish.
    host.stepSeconds(1.1);
    return screen();
  }
  // Counts one effect name in the engine's played list, which only clearPlayedEffects empties.
  int effectsPlayed(const std::string& name) {
    const auto& played = sound().playedEffects();
    return int(std::count(played.begin(), played.end(), name));
  }
  // Reads the volume file straight from disk, giving nothing while the sound screen has not
  // written it.
  std::optional<Dictionary> volumeFile() const {
    return foundation::plist::readDictionary(data.documents() / kVolumeFile, foundation::stored::kGameDocuments.bounds);
  }

  // A fresh temporary data folder keeps each test's volume file apart. The log capture lets a test
  // check lines such as "no leaderboard view".
  gametest::TempDataDir data;
  engine::TestHost host;
  foundation::log::Capture log;
  GrulkBandAppDelegate app;
};

// ---------------------------------------------------------------- sound

TEST_F(SideScreensTest, FirstVisitShowsDefaultKnobsAndAppliesTheirVolumes) {
  // With no file, the knobs start at 240 and 320, which give volumes 0.5 and 1.0, and the settings
  // music plays.
  auto layer = enterLayer(SoundScene::create());
  EXPECT_FLOAT_EQ(layer->effectButtonSprite->position().x, 240);
  EXPECT_FLOAT_EQ(layer->effectButtonSprite->position().y, kEffectKnobY);
  EXPECT_FLOAT_EQ(layer->soundButtonSprite->position().x, 320);
  EXPECT_FLOAT_EQ(layer->soundButtonSprite->position().y, kMusicKnobY);
  EXPECT_FLOAT_EQ(sound().effectsVolume(), 0.5f);
  EXPECT_FLOAT_EQ(sound().backgroundMusicVolume(), 1.0f);
  EXPECT_EQ(sound().currentBackgroundMusic(), "Setting_Music.mp3");
  EXPECT_FALSE(volumeFile());  // nothing is written before the back arrow
}

TEST_F(SideScreensTest, StoredKnobsSetTheVolumesWhenTheScreenIsMade) {
  ASSERT_TRUE(writeVolumeFile({{"effectMoveTo", "200.000000"}, {"soundMoveTo", "280.000000"}}));
  auto layer = SoundScene::create();
  EXPECT_FLOAT_EQ(layer->effectMoveTo, 200);
  EXPECT_FLOAT_EQ(layer->soundMoveTo, 280);
  EXPECT_FLOAT_EQ(sound().effectsVolume(), 0.25f);
  EXPECT_FLOAT_EQ(sound().backgroundMusicVolume(), 0.75f);
}

// The band is chosen by each move's own y, not by the touch-down point, so one finger moves the
// effects knob and then the music knob. Moving to x 100 pins effects at 160 (volume 0) and x 400
// at y 168, the band's edge, pins it at 320 (volume 1). At y 103 only music moves: 200 gives 0.25.
TEST_F(SideScreensTest, DraggingMovesOnlyTheKnobOfTheBandUnderTheFinger) {
  auto layer = enterLayer(SoundScene::create());
  host.touchDown(1, {300, 198});
  host.touchMove(1, {100, 198});
  EXPECT_FLOAT_EQ(layer->effectButtonSprite->position().x, 160);
  EXPECT_FLOAT_EQ(sound().effectsVolume(), 0);
  host.touchMove(1, {400, 168});
  EXPECT_FLOAT_EQ(layer->effectButtonSprite->position().x, 320);
  EXPECT_FLOAT_EQ(sound().effectsVolume(), 1);
  host.touchMove(1, {250, 228});
  EXPECT_FLOAT_EQ(layer->effectMoveTo, 250);
  host.touchMove(1, {200, 150});  // between the bands: neither knob moves
  EXPECT_FLOAT_EQ(layer->effectMoveTo, 250);
  EXPECT_FLOAT_EQ(layer->soundMoveTo, 320);
  host.touchMove(1, {200, 103});
  EXPECT_FLOAT_EQ(layer->soundButtonSprite->position().x, 200);
  EXPECT_FLOAT_EQ(sound().backgroundMusicVolume(), 0.25f);
  EXPECT_FLOAT_EQ(layer->effectMoveTo, 250);

  // Lifting the finger outside the effects band plays nothing; inside it plays the test drum.
  sound().clearPlayedEffects();
  host.touchUp(1, {200, 103});
  EXPECT_EQ(effectsPlayed("Percu_Circus_Right.wav"), 0);
  host.touchDown(2, {200, 200});
  host.touchMove(2, {210, 200});
  host.touchUp(2, {210, 200});
  EXPECT_EQ(effectsPlayed("Percu_Circus_Right.wav"), 1);
}

// Each corner gets a new screen, and both knobs are first moved to 170. Tapping the corner puts
// knobs and volumes back to their defaults without writing the file.
TEST_F(SideScreensTest, CornerResetsBothKnobsWithoutWriting) {
  for (Point corner : {Point(480, 0), Point(380, 40)}) {
    auto layer = enterLayer(SoundScene::create());
    host.touchDown(1, {170, 198});
    host.touchMove(1, {170, 198});
    host.touchUp(1, {170, 198});
    host.touchDown(1, {170, 103});
    host.touchMove(1, {170, 103});
    host.touchUp(1, {170, 103});
    host.tap(corner);
    EXPECT_FLOAT_EQ(layer->effectButtonSprite->position().x, 240);
    EXPECT_FLOAT_EQ(layer->soundButtonSprite->position().x, 320);
    EXPECT_FLOAT_EQ(sound().effectsVolume(), 0.5f);
    EXPECT_FLOAT_EQ(sound().backgroundMusicVolume(), 1.0f);
    EXPECT_FALSE(volumeFile());
  }
}

// The back arrow writes both knobs as six-decimal texts and keeps the same dictionary in
// allSoundLevelDic. It also stops the music, plays the select effect once and leads to the options
// screen.
TEST_F(SideScreensTest, BackArrowWritesTheKnobsStopsTheMusicAndOpensTheOptions) {
  auto layer = enterLayer(SoundScene::create());
  host.tap(kBackArrow);
  auto written = volumeFile();
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, (Dictionary{{"effectMoveTo", "240.000000"}, {"soundMoveTo", "320.000000"}}));
  EXPECT_EQ(layer->allSoundLevelDic, *written);
  EXPECT_FALSE(sound().isBackgroundMusicPlaying());
  EXPECT_EQ(effectsPlayed("menu-select-effect.mp3"), 1);
  EXPECT_EQ(settle(), "OptionScene");

  // The next visit starts from the stored knobs.
  layer = enterLayer(SoundScene::create());
  // This starts from the stored 240 and drags the effects knob to 201.5, which is then stored as
  // "201.500000" and read back by a new screen.
  host.touchDown(1, {200, 198});
  host.touchMove(1, {201.5f, 198});
  host.touchUp(1, {201.5f, 198});
  host.tap(kBackArrow);
  EXPECT_EQ((*volumeFile())["effectMoveTo"], foundation::Value("201.500000"));
  EXPECT_FLOAT_EQ(SoundScene::create()->effectMoveTo, 201.5f);
}

// ---------------------------------------------------------------- tutorial

TEST_F(SideScreensTest, TutorialTurnsPagesWithinOneToEleven) {
  // Page 1 plays the select effect as the screen is made. Twelve taps on Next give ten turns to
  // page 11, each sounding once, and the first page sprite is detached along the way.
  auto layer = enterLayer(TutorialScene::create());
  EXPECT_EQ(layer->pageNum, 1);
  EXPECT_EQ(effectsPlayed("menu-select-effect.mp3"), 1);  // the first page sounds too
  auto firstPage = layer->pageForSprite;
  EXPECT_EQ(firstPage->position(), Point(240, 160));

  host.tap({4, 159});  // on page 1 the previous zone does nothing
  EXPECT_EQ(layer->pageNum, 1);
  EXPECT_EQ(layer->pageForSprite, firstPage);
  EXPECT_EQ(effectsPlayed("menu-select-effect.mp3"), 1);

  for (int i = 0; i < 12; ++i) host.tap({474, 199});
  EXPECT_EQ(layer->pageNum, 11);
  EXPECT_EQ(effectsPlayed("menu-select-effect.mp3"), 11);  // ten turns, then silence at the end
  EXPECT_EQ(firstPage->parent(), nullptr);                 // each page replaces the one before

  host.tap({56, 180});
  EXPECT_EQ(layer->pageNum, 10);
  host.tap({240, 160});  // the page itself is no zone
  EXPECT_EQ(layer->pageNum, 10);
  EXPECT_EQ(screen(), "TutorialScene");
}

// The Options zone leads to the options screen and the Lobby zone to the lobby. The music started
// beforehand is still the current one afterwards.
TEST_F(SideScreensTest, TutorialZonesLeaveWithoutTouchingTheMusic) {
  sound().playBackgroundMusic("lobby-bg.mp3", true);
  enterLayer(TutorialScene::create());
  host.tap({10, 300});
  EXPECT_EQ(settle(), "OptionScene");
  enterLayer(TutorialScene::create());
  host.tap({400, 300});
  EXPECT_EQ(settle(), "LobyScene");
  EXPECT_EQ(sound().currentBackgroundMusic(), "lobby-bg.mp3");
}

// ---------------------------------------------------------------- options

TEST_F(SideScreensTest, OptionsMenuLeadsToEachScreen) {
  // The three menu entries sit at y 228, 165 and 102, and the back arrow leads to the lobby. Only
  // the about screen opens without a fade, so it is already running after a single step; the
  // others are checked after settle.
  struct Case {
    Point tap;
    const char* target;
    bool faded;
  };
  const Case cases[] = {
      {{240, 228}, "SoundScene", true},
      {{240, 165}, "TutorialScene", true},
      {{240, 102}, "AboutScene", false},
      {kBackArrow, "LobyScene", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    host.runScene(OptionScene::create());
    host.step();
    ASSERT_EQ(screen(), "OptionScene");
    sound().clearPlayedEffects();
    host.tap(c.tap);
    // The tutorial's first page sounds as it is made.
    EXPECT_EQ(effectsPlayed("menu-select-effect.mp3"), c.target == std::string("TutorialScene") ? 2 : 1);
    host.step();
    if (!c.faded) {
      EXPECT_EQ(screen(), c.target);
    }
    EXPECT_EQ(settle(), c.target);
  }
}

// ---------------------------------------------------------------- about

TEST_F(SideScreensTest, AboutPictureScrollsOverTheGameUntilTheBackArrow) {
  // The picture is 900 points tall but the content is 800, so scrolling stops before the picture's
  // end. One drag from 300 up to 0 moves it by 300. Three more drags and a second of frames bring
  // it to its limit, 800 - 280 = 520.
  auto layer = enterLayer(AboutScene::create());
  ASSERT_TRUE(layer->scrollView);
  auto& scroll = *layer->scrollView;
  EXPECT_EQ(scroll.superview(), ui::Window::shared().presentationLayer().get());
  EXPECT_EQ(scroll.frame(), ui::Rect(80, 40, 320, 280));
  EXPECT_EQ(scroll.contentSize(), ui::Size(308, 800));
  ASSERT_EQ(scroll.subviews().size(), 1u);
  auto* picture = dynamic_cast<ui::ImageView*>(scroll.subviews()[0].get());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->frame(), ui::Rect(0, 0, 308, 900));
  ASSERT_TRUE(picture->image());
  EXPECT_EQ(picture->image()->size(), ui::Size(308, 900));

  // A finger drags the picture up; it stops where the 800-point content ends.
  auto& window = ui::Window::shared();
  ASSERT_TRUE(window.touchBegan(1, {240, 300}));
  for (float y = 290; y >= 0; y -= 10) window.touchMoved(1, {240, y});
  window.touchEnded(1, {240, 0});
  EXPECT_FLOAT_EQ(scroll.contentOffset().y, 300);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(window.touchBegan(1, {240, 300}));
    for (float y = 290; y >= 0; y -= 10) window.touchMoved(1, {240, y});
    window.touchEnded(1, {240, 0});
  }
  host.stepSeconds(1.0);
  EXPECT_FLOAT_EQ(scroll.contentOffset().y, 800 - 280);

  // Beside the scroll view the back arrow takes the touch.
  EXPECT_FALSE(window.touchBegan(2, {40, 285}));
  window.touchCancelled(2);
  host.tap(kBackArrow);
  EXPECT_EQ(scroll.superview(), nullptr);
  EXPECT_EQ(effectsPlayed("menu-select-effect.mp3"), 1);
  EXPECT_EQ(settle(), "OptionScene");
}

// The tablet's toolkit screen is larger and drawn smaller on the frame: the picture still stands
// over the same part of the game as on the phone, and a finger's drag there scrolls it as far.
TEST_F(SideScreensTest, AboutPictureStandsWhereThePhoneShowsItOnTheTablet) {
  // The tablet profile is swapped in and restored at the end, and the window is reset so it takes
  // the new profile. The scroll view's corners must map to the frame points (80, 40) and (400,
  // 320), as on the phone, and a 100-point drag scrolls 100.
  const device::DeviceProfile saved = ui::testkit::useTabletProfile();
  ui::Window::shared().reset();
  {
    auto layer = enterLayer(AboutScene::create());
    ASSERT_TRUE(layer->scrollView);
    auto& scroll = *layer->scrollView;
    const ui::Point topLeft = ui::testkit::framePointOf(scroll, ui::Point());
    const ui::Point bottomRight = ui::testkit::framePointOf(scroll, ui::Point(320, 280));
    EXPECT_NEAR(topLeft.x, 80, 0.01f);
    EXPECT_NEAR(topLeft.y, 40, 0.01f);
    EXPECT_NEAR(bottomRight.x, 400, 0.01f);
    EXPECT_NEAR(bottomRight.y, 320, 0.01f);
    auto& window = ui::Window::shared();
    ASSERT_TRUE(window.touchBegan(1, {240, 300}));
    for (float y = 290; y >= 200; y -= 10) window.touchMoved(1, {240, y});
    window.touchEnded(1, {240, 200});
    EXPECT_NEAR(scroll.contentOffset().y, 100, 0.01f);
  }
  device::DeviceProfile::setCurrent(saved);
}

// Simply releasing the layer, without any scene change, takes the scroll view off the presentation
// layer.
TEST_F(SideScreensTest, AboutScrollViewLeavesWithItsScreenHoweverItGoes) {
  auto layer = AboutScene::create();
  auto scroll = layer->scrollView;
  EXPECT_TRUE(scroll->superview());
  layer.reset();
  EXPECT_EQ(scroll->superview(), nullptr);
}

// ---------------------------------------------------------------- scores

TEST_F(SideScreensTest, ScoresPanelListsTheBestRecordedScoresAndClosesToTheLobby) {
  // Of the two TotalScore reports, the panel shows the higher one, 5400. Here the BasicSongs row
  // comes first. The panel is presented modally on the root view controller, its view sits on the
  // presentation layer, and the layer is its delegate.
  foundation::Settings::overrideForTests({{"LeaderboardPrefix", "test.grulk."}});
  services::Leaderboard::reportScore("test.grulk.TotalScore", 1200);
  services::Leaderboard::reportScore("test.grulk.TotalScore", 5400);
  services::Leaderboard::reportScore("test.grulk.BasicSongs", 900);

  auto layer = enterLayer(ScoreScene::create());
  ASSERT_TRUE(layer->leaderboardController);
  auto& panel = *layer->leaderboardController;
  EXPECT_EQ(rootViewController().modalViewController().get(), &panel);
  EXPECT_EQ(panel.view()->superview(), ui::Window::shared().presentationLayer().get());
  EXPECT_EQ(panel.leaderboardDelegate(), layer.get());
  ASSERT_EQ(panel.rows().size(), 2u);
  EXPECT_EQ(panel.rows()[0].title, "BasicSongs");
  EXPECT_EQ(panel.rows()[0].best, 900);
  EXPECT_EQ(panel.rows()[1].title, "TotalScore");
  EXPECT_EQ(panel.rows()[1].best, 5400);

  // The player presses "Done" (top right of the landscape screen) once the panel is up.
  host.stepSeconds(0.4);
  sound().clearPlayedEffects();
  // Done, at window point (440, 22), dismisses the panel at once. The screen is still the scores
  // screen at 0.45 s and the lobby by 0.55 s, with no effect played.
  ASSERT_TRUE(ui::Window::shared().touchBegan(1, {440, 22}));
  ASSERT_TRUE(ui::Window::shared().touchEnded(1, {440, 22}));
  EXPECT_FALSE(rootViewController().modalViewController());
  host.stepSeconds(0.45);
  EXPECT_EQ(screen(), "ScoreScene");
  host.stepSeconds(0.1);
  EXPECT_EQ(screen(), "LobyScene");  // at once, without a fade
  EXPECT_TRUE(sound().playedEffects().empty());
  EXPECT_TRUE(ui::Window::shared().presentationLayer()->subviews().empty());
}

TEST_F(SideScreensTest, EscapeClosesTheScoresPanelAsItsDoneButtonDoes) {
  auto layer = enterLayer(ScoreScene::create());
  ASSERT_TRUE(layer->leaderboardController);
  host.stepSeconds(0.4);
  // The key as the desktop host hands it to the view toolkit.
  EXPECT_TRUE(ui::Window::shared().handleKey(SDLK_ESCAPE, true));
  ui::Window::shared().handleKey(SDLK_ESCAPE, false);
  EXPECT_FALSE(rootViewController().modalViewController());
  host.stepSeconds(0.55);
  EXPECT_EQ(screen(), "LobyScene");
  EXPECT_TRUE(ui::Window::shared().presentationLayer()->subviews().empty());
}

// The identifier is the prefix, a dot and the board name, for example "org.grulk.test.BasicSongs".
// The shown title drops the prefix and that dot, so no text in the panel holds a dot.
TEST_F(SideScreensTest, ScoresPanelNamesEachBoardWithoutThePrefixOrItsDot) {
  // The result screen reports under the prefix (as the bundle sets it), a dot and the board's name.
  foundation::Settings::overrideForTests({{"LeaderboardPrefix", "org.grulk.test"}});
  services::Leaderboard::reportScore(leaderboardIdentifier(Leaderboard::Total), 5400);
  services::Leaderboard::reportScore(leaderboardIdentifier(Leaderboard::Basic), 900);

  auto layer = enterLayer(ScoreScene::create());
  ASSERT_TRUE(layer->leaderboardController);
  auto& panel = *layer->leaderboardController;
  ASSERT_EQ(panel.rows().size(), 2u);
  EXPECT_EQ(panel.rows()[0].category, "org.grulk.test.BasicSongs");
  EXPECT_EQ(panel.rows()[0].title, "BasicSongs");
  EXPECT_EQ(panel.rows()[1].title, "TotalScore");
  EXPECT_TRUE(ui::testkit::findViewWithText("BasicSongs", panel.view().get()));
  EXPECT_TRUE(ui::testkit::findViewWithText("TotalScore", panel.view().get()));
  EXPECT_TRUE(ui::testkit::findViewsContainingText(".", panel.view().get()).empty());
}

// Turning the GameCenterAvailable setting off leaves no panel and nothing on the presentation
// layer, and the log notes it. The back arrow then plays the select effect and leads to the lobby.
TEST_F(SideScreensTest, ScoresWithoutALeaderboardViewOfferTheBackArrow) {
  foundation::Settings::overrideForTests({{"GameCenterAvailable", 0}});
  auto layer = enterLayer(ScoreScene::create());
  EXPECT_FALSE(layer->leaderboardController);
  EXPECT_TRUE(ui::Window::shared().presentationLayer()->subviews().empty());
  EXPECT_TRUE(log.contains("no leaderboard view"));
  host.tap(kBackArrow);
  EXPECT_EQ(effectsPlayed("menu-select-effect.mp3"), 1);
  EXPECT_EQ(settle(), "LobyScene");
}

// create presents the panel right away, and releasing the layer dismisses it. When another modal
// controller is already up, the screen gets no panel, and once that controller is dismissed the
// back arrow leads to the lobby.
TEST_F(SideScreensTest, ScoresPanelGoesWithItsScreenAndABusyPresenterStillLeavesAWayBack) {
  auto layer = ScoreScene::create();
  ASSERT_TRUE(rootViewController().modalViewController());
  layer.reset();
  EXPECT_FALSE(rootViewController().modalViewController());
  EXPECT_TRUE(ui::Window::shared().presentationLayer()->subviews().empty());

  // Something else is up already: the screen offers its back arrow.
  rootViewController().presentModalViewController_animated(ui::ViewController::create(), false);
  layer = enterLayer(ScoreScene::create());
  EXPECT_FALSE(layer->leaderboardController);
  rootViewController().dismissModalViewControllerAnimated(false);
  host.tap(kBackArrow);
  EXPECT_EQ(settle(), "LobyScene");
}

// ---------------------------------------------------------------- the way back

TEST_F(SideScreensTest, EveryScreenReturnsToTheLobby) {
  // Each case starts from makeScene and taps one point per screen passed on the way, letting every
  // change settle. The scores screen needs window touches after 0.4 s, since its Done belongs to
  // the view toolkit rather than the game's touch delivery. Every case must end in the lobby with
  // an empty presentation layer.
  struct Case {
    ScreenId start;
    std::vector<Point> taps;  // one tap per screen on the way
  };
  const Case cases[] = {
      {ScreenId::Option, {kBackArrow}},
      {ScreenId::Sound, {kBackArrow, kBackArrow}},
      {ScreenId::Tutorial, {{400, 300}}},
      {ScreenId::About, {kBackArrow, kBackArrow}},
      {ScreenId::Score, {{440, 22}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(screenClassName(c.start));
    host.runScene(makeScene(c.start));
    host.step();
    ASSERT_EQ(screen(), screenClassName(c.start));
    for (Point p : c.taps) {
      if (c.start == ScreenId::Score) {
        host.stepSeconds(0.4);
        ui::Window::shared().touchBegan(1, {p.x, p.y});
        ui::Window::shared().touchEnded(1, {p.x, p.y});
      } else {
        host.tap(p);
      }
      settle();
    }
    EXPECT_EQ(screen(), "LobyScene");
    EXPECT_TRUE(ui::Window::shared().presentationLayer()->subviews().empty());
  }
}

}  // namespace
