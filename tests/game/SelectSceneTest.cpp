/*
 * Drives the song select screen through a test host with a fixture bundle of song lists, checking
 * the carousel titles, drags, starting a song, locks, alerts and the handover file. SetUp silences
 * audio, sets the ReviewURL setting, clears the window and the device's record of opened URLs, and
 * registers one placeholder frame per title image name. Because of that registration, nameOf can
 * turn a sprite's shown frame back into its file name. Each test sets the delegate's song number,
 * level and mode flags before calling enter, since the screen reads them when it is built. enter
 * runs one frame so the screen's entry work has happened before any check.
 */
#include "game/records/DocumentFiles.h"
#include "game/select/SelectScene.h"

#include <gtest/gtest.h>

#include <map>

#include "game/result/ResultRules.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "GameTestSupport.h"
#include "platform/audio/audio_engine.h"
#include "platform/device/url_opener.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/testing.h"
#include "platform/engine/texture.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/stored_dictionary.h"
#include "platform/ui/window.h"

using namespace game;
using engine::Point;
using foundation::Dictionary;
using foundation::Value;

namespace {

// Handed to Settings as ReviewURL and expected back in device::openedURLs once the review prompt's
// second button is pressed.
constexpr const char* kReviewAddress = "https://example.org/r?c=1270";

class SelectSceneTest : public ::testing::Test {
 protected:
  // Settings overrides, the shared window and the URL record live beyond one test, so each is
  // reset here before the screen is built.
  void SetUp() override {
    audio::AudioEngine::setBackendKind(audio::AudioEngine::BackendKind::Silent);
    foundation::Settings::overrideForTests({{"ReviewURL", kReviewAddress}});
    ui::Window::shared().reset();
    device::clearOpenedURLs();
    // Every title frame of the fixture lists, each its own frame, so a sprite tells its name.
    auto& cache = engine::SpriteFrameCache::shared();
    // Two prefixes cover the title sets of the two modes; the empty prefix is the classic list and
    // "item_" is the other mode, as the beyond-the-list test shows. Fourteen songs times three
    // states times two prefixes gives 84 frames.
    for (const char* prefix : {"", "item_"})
      for (int i = 0; i < 14; ++i)
        for (const char* state : {"yes", "no", "lock"}) {
          std::string name = std::string(prefix) + "title" + std::to_string(i) + "_" + state + ".png";
          // Each frame gets its own texture and is mapped by pointer to its name, so names_ can
          // tell apart frames that share a size.
          auto frame = engine::SpriteFrame::create(engine::Texture::createPlaceholder(name), engine::Rect(0, 0, 20, 20));
          cache.addSpriteFrame(frame, name);
          names_[frame.get()] = name;
        }
  }
  // Reloading the settings undoes overrideForTests, and ending the audio engine drops the music
  // and effects this test played.
  void TearDown() override {
    ui::Window::shared().reset();
    foundation::Settings::reload();
    audio::AudioEngine::end();
  }

  // EXPECT rather than ASSERT lets the caller get a null layer back. The single step runs the
  // scene's entry work.
  std::shared_ptr<SelectScene> enter() {
    auto layer = SelectScene::create();
    EXPECT_TRUE(layer);
    if (layer) host.runScene(engine::sceneWith(layer));
    host.step();
    return layer;
  }
  // Returns "(none)" for a missing sprite and "(other)" for a frame that SetUp did not register.
  std::string nameOf(const std::shared_ptr<engine::Sprite>& sprite) const {
    if (!sprite) return "(none)";
    auto it = names_.find(sprite->displayFrame().get());
    return it == names_.end() ? "(other)" : it->second;
  }
  // Writes a best grade for the song's casual chart under the same chart name pattern the fixture
  // list uses. The select screen reads these files to decide which bonus songs are open.
  static void grade(int song, const char* image) {
    writeDocumentDictionary("chart" + std::to_string(song) + "_casual" + kBestGradeSuffix,
                            {{"totalScore", 1}, {"judgmentStr", image}});
  }
  // Resolves a file name inside the temporary Documents folder that the select screen writes into.
  std::filesystem::path doc(const std::string& name) const { return data.documents() / name; }

  engine::TestHost host;
  gametest::TempDataDir data;
  // Points the bundle at the select fixtures for the whole fixture's life; one test narrows it
  // further with a scoped override of its own.
  gametest::ScopedEnv bundle{"GRULKBAND_BUNDLE", std::string(GRULK_FIXTURES_DIR) + "/game/select"};
  foundation::log::Capture quiet;  // the fixture bundle has no sheets: their lines are expected
  // The delegate carries the song number, level, mode and review flag that the screen reads when
  // built and writes back as the player turns.
  GrulkBandAppDelegate app;
  std::map<const engine::SpriteFrame*, std::string> names_;
};

// Song 13 is the last of 14, so its right neighbour wraps to 0. The centre title shows its "yes"
// frame and the side titles their "no" frames, except song 12, a bonus song that shows "lock"
// because no grades opened it.
TEST_F(SelectSceneTest, CarouselAtRestWrapsAroundTheEnds) {
  app.nowSongNumber = 13;
  auto select = enter();
  EXPECT_EQ(select->songNumber, 13);
  EXPECT_EQ(nameOf(select->songTitleNew), "title13_yes.png");
  EXPECT_EQ(nameOf(select->songTitleLeft), "title12_lock.png");  // a closed bonus song
  EXPECT_EQ(nameOf(select->songTitleRight), "title0_no.png");
  EXPECT_TRUE(quiet.contains("sample13.mp3"));  // the preview was asked for (the fixture has no sounds)
}

// The turn is judged from the stored touch-down x (300), not from the previous move. After one
// turn, moves are ignored while songTitleGone is set, and 0.6 s ends the slide. A later move to
// 201 is 99 left of 300, so it turns again to song 1. The second finger goes 51 to the right,
// first from 1 to 0 and then from 0 to 13.
TEST_F(SelectSceneTest, DragTurnsOncePerSlideAndWrapsBothWays) {
  app.nowSongNumber = 13;
  auto select = enter();
  host.touchDown(1, Point(300, 100));
  host.touchMove(1, Point(250, 100));  // 50 points: nothing
  EXPECT_EQ(app.nowSongNumber, 13);
  host.touchMove(1, Point(249, 100));  // 51 to the left: the next song, wrapping to 0
  EXPECT_EQ(app.nowSongNumber, 0);
  EXPECT_TRUE(select->songTitleGone);
  host.touchMove(1, Point(200, 100));  // no turn while sliding
  EXPECT_EQ(app.nowSongNumber, 0);
  host.stepSeconds(0.6);
  EXPECT_FALSE(select->songTitleGone);
  EXPECT_EQ(nameOf(select->songTitleNew), "title0_yes.png");
  EXPECT_EQ(nameOf(select->songTitleLeft), "title13_no.png");
  EXPECT_EQ(select->songTitleNew->position(), Point(242, 172));
  EXPECT_TRUE(quiet.contains("sample0.mp3"));
  host.touchMove(1, Point(201, 100));  // the stored point stays: the drag turns again
  EXPECT_EQ(app.nowSongNumber, 1);
  host.stepSeconds(0.6);
  host.touchUp(1, Point(201, 100));
  // back the other way: 51 to the right from song 0 shows the last song
  host.touchDown(2, Point(100, 100));
  host.touchMove(2, Point(151, 100));
  EXPECT_EQ(app.nowSongNumber, 0);
  host.stepSeconds(0.6);
  host.touchMove(2, Point(152, 100));
  EXPECT_EQ(app.nowSongNumber, 13);
  host.stepSeconds(0.6);
  EXPECT_EQ(nameOf(select->songTitleRight), "title0_no.png");
  // Turning alone never writes the handover file; only starting a song does.
  EXPECT_FALSE(std::filesystem::exists(doc(kHandOverFile)));
}

// The touch lands within 20 points of the centre title at (242, 172) on both axes, so lifting it
// starts song 4. With levelFlag 1, the handover file must equal that song's second level record in
// the fixture list. finishDocumentWrites waits for the background writer before the file is read
// from disk. Starting also stops the background music.
TEST_F(SelectSceneTest, StartWritesTheLevelRecordWholeAndOpensThePlay) {
  app.nowSongNumber = 4;
  app.levelFlag = 1;
  auto select = enter();
  host.touchDown(1, Point(245, 175));
  host.touchUp(1, Point(245, 175));
  finishDocumentWrites();
  auto written = foundation::plist::readDictionary(doc(kHandOverFile), foundation::stored::kGameDocuments.bounds);
  ASSERT_TRUE(written);
  auto list = foundation::plist::readFile(std::string(GRULK_FIXTURES_DIR) + "/game/select/songdata_pack1.plist",
                                          foundation::plist::kBundleListBounds);
  EXPECT_EQ(Value(*written), (*list).at(4)["song_level"].at(1));
  EXPECT_TRUE(host.director().nextScene());
  EXPECT_EQ(audio::AudioEngine::shared().currentBackgroundMusic(), "");
}

// Song 10 is a bonus song that stays locked while no grade files exist, so starting it neither
// writes the file nor queues a scene. The alert shows the message key as its text, with a single
// OK button.
TEST_F(SelectSceneTest, LockedBonusSongWritesNothingAndSaysSo) {
  app.nowSongNumber = 10;
  auto select = enter();
  EXPECT_EQ(nameOf(select->songTitleNew), "title10_lock.png");
  select->onStage();
  EXPECT_FALSE(std::filesystem::exists(doc(kHandOverFile)));
  EXPECT_FALSE(host.director().nextScene());
  auto* alert = dynamic_cast<ui::AlertView*>(ui::Window::shared().frontModalView());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "SelectRed");  // no strings table in this bundle: the key itself
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
}

// A data folder that cannot be written (here Documents is a file where the folder should be: the
// tests run as root, whom permissions do not stop) does not stop a play: the chosen level goes to
// the play in memory, later reads see what could not be written, and the player is told once a
// run, in an alert, that the game cannot save.
TEST_F(SelectSceneTest, AFolderThatCannotBeWrittenStillPlaysAndSaysSoOnce) {
  // The unsaved-document state persists for the whole run, so it is cleared before and after this
  // test. Replacing the Documents folder with a plain file makes every write fail.
  resetUnsavedDocuments();
  std::filesystem::remove_all(data.documents());
  ASSERT_TRUE(foundation::files::writeAtomically(data.documents(), "a file where the folder should be"));
  app.nowSongNumber = 4;
  app.levelFlag = 1;
  auto select = enter();
  select->onStage();
  EXPECT_TRUE(host.director().nextScene());  // the play opens
  // readDocument returns the level record kept in memory even though the file could not be
  // written.
  auto handedOver = readDocument(kHandOverFile);
  ASSERT_TRUE(handedOver);
  auto list = foundation::plist::readFile(std::string(GRULK_FIXTURES_DIR) + "/game/select/songdata_pack1.plist",
                                          foundation::plist::kBundleListBounds);
  EXPECT_EQ(Value(*handedOver), (*list).at(4)["song_level"].at(1));

  finishDocumentWrites();  // the writer's failure is known
  auto* alert = dynamic_cast<ui::AlertView*>(ui::Window::shared().frontModalView());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), kCannotSaveMessage);
  alert->dismissWithClickedButtonIndex(0, false);
  host.step();
  // The write reports failure, yet the read still gives back "6", so reads fall back on the
  // unsaved copy.
  EXPECT_FALSE(writeDocumentDictionary(kPlayCounterFile, {{"ReviewNum", "6"}}));
  EXPECT_EQ(Value(readDocumentDictionary(kPlayCounterFile).value())["ReviewNum"].stringValue(), "6");
  EXPECT_FALSE(ui::Window::shared().frontModalView());  // once a run
  EXPECT_TRUE(std::filesystem::is_regular_file(data.documents()));  // nothing was broken to get there
  resetUnsavedDocuments();
}

// B grades on songs 0 to 2 open the red bonus song, so song 10 shows "yes" and one SelectOpen
// alert appears. The check-lock file then holds "red10" marked yes and "red101" marked finish, and
// the announcement is not shown again on the next entry.
TEST_F(SelectSceneTest, OpenedBonusSongIsAnnouncedOncePerModeAndDifficulty) {
  for (int s = 0; s <= 2; ++s) grade(s, kGradeB);
  app.nowSongNumber = 10;
  auto select = enter();
  EXPECT_TRUE(select->red_Open);
  EXPECT_FALSE(select->green_Open);
  EXPECT_EQ(nameOf(select->songTitleNew), "title10_yes.png");
  ASSERT_EQ(ui::Window::shared().modalViews().size(), 1u);
  EXPECT_EQ(dynamic_cast<ui::AlertView&>(*ui::Window::shared().frontModalView()).message(), "SelectOpen");
  EXPECT_EQ(readDocumentDictionary(kCheckLockFile), (Dictionary{{"red10", "yes"}, {"red101", "finish"}}));
  ui::Window::shared().reset();
  // With the unlock already marked finish, this entry must show no alert.
  enter();
  EXPECT_FALSE(ui::Window::shared().hasModalView());
  // the open song can be started
  app.nowSongNumber = 10;
  auto again = enter();
  again->onStage();
  finishDocumentWrites();
  EXPECT_TRUE(std::filesystem::exists(doc(kHandOverFile)));
}

// A count of 5 is due, so while checkedReviewButton is false the prompt shows on every entry, with
// two buttons. Pressing the second button sets the flag and opens the ReviewURL. After that
// nothing shows, and a count of 6 shows nothing even with the flag cleared.
TEST_F(SelectSceneTest, ReviewPromptFollowsTheCounterUntilAnswered) {
  writeDocumentDictionary(kPlayCounterFile, {{"ReviewNum", "5"}});
  app.checkedReviewButton = false;
  enter();
  auto* alert = dynamic_cast<ui::AlertView*>(ui::Window::shared().frontModalView());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "SelectReview");
  EXPECT_EQ(alert->numberOfButtons(), 2);
  // unanswered, every entry asks again
  ui::Window::shared().reset();
  enter();
  alert = dynamic_cast<ui::AlertView*>(ui::Window::shared().frontModalView());
  ASSERT_TRUE(alert);
  alert->clickButtonAtIndex(1);
  EXPECT_TRUE(app.checkedReviewButton);
  EXPECT_EQ(device::openedURLs(), std::vector<std::string>{kReviewAddress});
  enter();
  EXPECT_FALSE(ui::Window::shared().hasModalView());
  // a count that is not due shows nothing
  writeDocumentDictionary(kPlayCounterFile, {{"ReviewNum", "6"}});
  app.checkedReviewButton = false;
  enter();
  EXPECT_FALSE(ui::Window::shared().hasModalView());
}

// This mode's list ends at index 2, so song 12 is out of range. The delegate's number is reset to
// 0, and the left neighbour of 0 wraps to 2. songNumber matches the list's last index here (2), as
// it does with no list at all (-1).
TEST_F(SelectSceneTest, SongNumberBeyondTheModesListTakesTheFirstSong) {
  app.nowSongNumber = 12;
  app.classicSelectFlag = false;
  auto select = enter();
  EXPECT_EQ(select->songNumber, 2);
  EXPECT_EQ(app.nowSongNumber, 0);
  EXPECT_EQ(nameOf(select->songTitleNew), "item_title0_yes.png");
  EXPECT_EQ(nameOf(select->songTitleLeft), "item_title2_no.png");
}

// The bundle now points at the empty data folder, so there is no song list. The carousel then has
// no centre title, and neither a drag nor onStage writes a file or opens a scene.
TEST_F(SelectSceneTest, MissingSongListShowsAnEmptyCarouselAndStartsNothing) {
  gametest::ScopedEnv empty("GRULKBAND_BUNDLE", data.path().string());
  auto select = enter();
  EXPECT_EQ(select->songNumber, -1);
  EXPECT_FALSE(select->songTitleNew);
  host.touchDown(1, Point(300, 100));
  host.touchMove(1, Point(100, 100));
  select->onStage();
  EXPECT_FALSE(std::filesystem::exists(doc(kHandOverFile)));
  EXPECT_FALSE(host.director().nextScene());
}

}  // namespace
