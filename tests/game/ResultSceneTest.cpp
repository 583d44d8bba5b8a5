/*
 * Exercises the result and failure scenes. Each test writes a play record through played(), builds
 * a ResultScene, and checks its grade, percentage labels, best-score files, running totals,
 * leaderboard reports and play counter. The fixture silences audio, prefixes leaderboard
 * categories with a test value, points data at a temporary directory and the bundle at the select
 * fixtures, and captures the log, which tests search for music names and refusal text. The
 * delegate's currentVersion flag decides whether totals and reports are produced. Checks for files
 * that should be absent run after finishDocumentWrites, so every queued write has landed first.
 */
#include "game/result/ResultScene.h"

#include <gtest/gtest.h>

#include "game/records/ResultRecord.h"
#include "game/shell/GrulkBandAppDelegate.h"
#include "GameTestSupport.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/label_ttf.h"
#include "platform/engine/testing.h"
#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "platform/services/leaderboard.h"

using namespace game;
using engine::Point;
using foundation::Dictionary;

namespace {

class ResultSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio::AudioEngine::setBackendKind(audio::AudioEngine::BackendKind::Silent);
    // The prefix shows up in every reported category, for example "org.grulk.test.TotalScore".
    foundation::Settings::overrideForTests({{"LeaderboardPrefix", "org.grulk.test"}});
  }
  void TearDown() override {
    // Drops the test override so the next test starts from the normal settings.
    foundation::Settings::reload();
    audio::AudioEngine::end();
  }

  // Misses are derived as notes minus perfects, so the good count is always zero here. For
  // example, played(100, 99, ...) stores 99 perfect and 1 miss.
  static void played(int32_t notes, int32_t perfect, int32_t combo, int32_t score, const char* music = "tune.mp3",
                     const char* chart = "tune_casual.plist") {
    PlayResult r = makePlayResult(music, chart);
    r.totalNoteNumber = notes;
    r.perfectScore = perfect;
    r.missScore = notes - perfect;
    r.totalCombo = combo;
    r.totalScore = score;
    ASSERT_TRUE(writeResultRecord(r));
  }
  static bool hasLabel(const engine::Node& root, const std::string& text) {
    // findAll takes a mutable node, hence the const_cast; the search only reads each node.
    return !engine::TestHost::findAll(const_cast<engine::Node*>(&root), [&](const engine::Node& n) {
              auto* label = dynamic_cast<const engine::LabelTTF*>(&n);
              return label && label->string() == text;
            }).empty();
  }
  std::vector<std::pair<std::string, int64_t>> reports() const {
    std::vector<std::pair<std::string, int64_t>> out;
    for (const auto& r : services::Leaderboard::reportedScores()) out.emplace_back(r.category, r.value);
    return out;
  }

  // Members are built in declaration order, so the delegate is created after the data directory,
  // bundle variable and log capture exist, and it is destroyed before them.
  engine::TestHost host;
  gametest::TempDataDir data;
  gametest::ScopedEnv bundle{"GRULKBAND_BUNDLE", std::string(GRULK_FIXTURES_DIR) + "/game/select"};
  foundation::log::Capture quiet;
  GrulkBandAppDelegate app;
};

TEST_F(ResultSceneTest, NewBestIsRecordedTotalledAndReportedWithGameCenter) {
  app.currentVersion = true;
  app.nowSongNumber = 11;
  app.checkedReviewButton = true;
  played(100, 99, 99, 9000);
  auto result = ResultScene::create();
  ASSERT_TRUE(result);
  // 99 of 100 notes perfect gives 99%, shown padded to five characters as "  99%", and the grade
  // SA.
  EXPECT_EQ(result->judgmentStr, kGradeSA);
  EXPECT_EQ(result->sPerfect->string(), "  99%");
  EXPECT_EQ(result->sMiss->string(), "   1%");
  EXPECT_EQ(result->sCombo->string(), "  99%");
  EXPECT_TRUE(hasLabel(*result, "New Record!!"));
  EXPECT_TRUE(hasLabel(*result, "Perfect"));
  EXPECT_EQ(readDocumentDictionary("tune_casual_High_Info.plist"),
            (Dictionary{{"totalScore", 9000}, {"judgmentStr", kGradeSA}}));
  EXPECT_EQ(result->songs_High_Info, "tune_casual_High_Info.plist");
  EXPECT_EQ(result->song_High_Score, "tune_High_Score.plist");
  EXPECT_EQ(readDocumentDictionary("tune_High_Score.plist"), (Dictionary{{"totalScore", 9000}}));
  EXPECT_EQ(readTotal(Leaderboard::Total), 9000);
  EXPECT_EQ(readTotal(Leaderboard::Remix), 9000);
  EXPECT_EQ(reports(), (std::vector<std::pair<std::string, int64_t>>{{"org.grulk.test.TotalScore", 9000},
                                                                   {"org.grulk.test.RemixSongs", 9000}}));
  // The scene clears the flag that the test set to true above.
  EXPECT_FALSE(app.checkedReviewButton);
  EXPECT_EQ(readPlayCounter(), 1);

  // the same score again is no record and reports nothing more
  played(100, 99, 99, 9000);
  // An equal score is not a new best, so the two reports stay at two while the play counter still
  // rises to 2.
  auto again = ResultScene::create();
  EXPECT_FALSE(hasLabel(*again, "New Record!!"));
  EXPECT_EQ(reports().size(), 2u);
  EXPECT_EQ(readPlayCounter(), 2);
}

TEST_F(ResultSceneTest, WithoutGameCenterOnlyTheBestFilesAreWritten) {
  app.currentVersion = false;
  played(10, 10, 10, 500);
  auto result = ResultScene::create();
  EXPECT_TRUE(result->outcome.newRecord);
  EXPECT_EQ(readDocumentDictionary("tune_High_Score.plist"), (Dictionary{{"totalScore", 500}}));
  finishDocumentWrites();
  // With currentVersion false, no total file is made, even though the best files were written.
  EXPECT_FALSE(std::filesystem::exists(data.documents() / "total_score.plist"));
  EXPECT_TRUE(reports().empty());
}

TEST_F(ResultSceneTest, PlayWithoutNotesShowsPerfectAsTheWhole) {
  played(0, 0, 0, 0);
  auto result = ResultScene::create();
  ASSERT_TRUE(result);
  // With zero notes, perfect is shown as the whole, 100%, while good and combo show 0%.
  EXPECT_EQ(result->sPerfect->string(), " 100%");
  EXPECT_EQ(result->sGood->string(), "   0%");
  EXPECT_EQ(result->sCombo->string(), "   0%");
  EXPECT_EQ(result->judgmentStr, kGradeD);
  EXPECT_FALSE(result->outcome.newRecord);  // a score of 0 is no record
  EXPECT_TRUE(result->outcome.newBestGrade);
}

TEST_F(ResultSceneTest, RecordWithUnsafeNamesIsRefused) {
  app.currentVersion = true;
  // A music name that climbs out of the directory makes the scene refuse the record.
  played(10, 10, 10, 500, "../../escape.mp3", "chart.plist");
  auto result = ResultScene::create();
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->outcome.recordAccepted);
  EXPECT_EQ(result->song_High_Score, "");
  EXPECT_TRUE(quiet.contains("refused the play record"));
  EXPECT_TRUE(reports().empty());
  finishDocumentWrites();
  EXPECT_FALSE(std::filesystem::exists(data.documents() / "chart_High_Info.plist"));
  EXPECT_EQ(readPlayCounter(), 1);  // the song was still finished
}

TEST_F(ResultSceneTest, ButtonsLeaveUnderAFade) {
  played(10, 10, 10, 500);
  auto result = ResultScene::create();
  host.runScene(result);
  host.step();
  host.tap(Point(88, 37));
  EXPECT_TRUE(host.director().nextScene());
  // The result music shows up in the log only after one second has been stepped.
  host.stepSeconds(1.0);
  EXPECT_TRUE(quiet.contains("Win.mp3"));  // the result music after one second
}

TEST_F(ResultSceneTest, FailureScreenWritesNothing) {
  auto failed = FailedScene::create();
  ASSERT_TRUE(failed);
  ASSERT_TRUE(failed->homeButton && failed->retryButton && failed->newsongButton);
  host.runScene(failed);
  host.stepSeconds(1.1);
  EXPECT_TRUE(quiet.contains("Failed.mp3"));
  finishDocumentWrites();
  // The documents directory may never have been created, so either absence or emptiness passes.
  EXPECT_TRUE(!std::filesystem::exists(data.documents()) || std::filesystem::is_empty(data.documents()));
  host.tap(Point(400, 37));
  EXPECT_TRUE(host.director().nextScene());
}

}  // namespace
