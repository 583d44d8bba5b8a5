/*
 * Tests the result rules in order. It checks per-judgment percentages and how they are corrected
 * to sum to 100. It checks the grade for a combo percentage and the ordering of grades. It checks
 * the building of best-file names from single path components. It checks keepRecords, which writes
 * the best grade and best score files, moves the leaderboard totals and reports them through a
 * callback, all inside a temporary documents folder. The ResultRecords fixture fixes the
 * leaderboard prefix, collects the reports, and waits for queued document writes after each keep
 * so that file checks see the disk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "game/result/ResultRules.h"
#include "GameTestSupport.h"
#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/settings.h"

using namespace game;
using foundation::Dictionary;
using foundation::Value;

namespace {

// Builds a play with fixed names; totalScore keeps its default, since percentages do not use it.
PlayResult playOf(int32_t notes, int32_t p, int32_t g, int32_t o, int32_t m, int32_t combo = 0) {
  PlayResult r;
  r.songname = "song";
  r.songtitle = "chart";
  r.totalNoteNumber = notes;
  r.perfectScore = p;
  r.goodScore = g;
  r.poorScore = o;
  r.missScore = m;
  r.totalCombo = combo;
  return r;
}

TEST(ResultPercentages, CorrectionTable) {
  struct Case {
    PlayResult play;
    JudgmentPercentages expected;
  };
  // Each judgment is truncated to a percentage of the note count, and PERFECT absorbs whatever it
  // takes to make the four sum to 100. Combo is combo divided by notes, as a percentage. For
  // example, 334/333/333 of 1000 truncate to 33+33+33 = 99, so PERFECT becomes 34. With 1/9/5 of
  // 10, the truncated values are 10+90+50 = 150, so PERFECT drops by 50 to −40. With no notes,
  // everything is 0 and PERFECT alone is 100.
  const Case cases[] = {
      // 33.4 / 33.3 / 33.3 truncate to 99 in sum: PERFECT takes the missing point
      {playOf(1000, 334, 333, 333, 0, 1000), {34, 33, 33, 0, 100}},
      // an exact split stays as it is
      {playOf(4, 1, 1, 1, 1, 2), {25, 25, 25, 25, 50}},
      // counts above the note count: PERFECT is lowered by the excess, the others stay
      {playOf(10, 5, 5, 5, 0, 3), {0, 50, 50, 0, 30}},
      {playOf(10, 1, 9, 5, 0, 3), {-40, 90, 50, 0, 30}},
      // no notes: every percentage 0 before the correction, so PERFECT shows 100
      {playOf(0, 0, 0, 0, 0, 0), {100, 0, 0, 0, 0}},
      {playOf(0, 3, 1, 0, 0, 5), {100, 0, 0, 0, 0}},
      // all misses
      {playOf(7, 0, 0, 0, 7, 0), {0, 0, 0, 100, 0}},
      // 1/3 each of three: 33 + 33 + 33 + 0
      {playOf(3, 1, 1, 1, 0, 3), {34, 33, 33, 0, 100}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(judgmentPercentages(c.play), c.expected)
        << c.play.totalNoteNumber << " notes, " << c.play.perfectScore << "/" << c.play.goodScore << "/"
        << c.play.poorScore << "/" << c.play.missScore;
  }
}

// INT32_MAX of a single note would overflow when scaled to a percentage; the result comes out as
// INT32_MAX instead of wrapping, and as a combo above 100 it grades D.
TEST(ResultPercentages, HugeCountsDoNotOverflow) {
  auto p = judgmentPercentages(playOf(1, INT32_MAX, INT32_MAX, 0, 0, INT32_MAX));
  EXPECT_EQ(p.good, INT32_MAX);
  EXPECT_EQ(p.combo, INT32_MAX);
  EXPECT_EQ(gradeImageForCombo(p.combo), std::string(kGradeD));
}

TEST(ResultGrades, BoundaryTable) {
  // SA covers 99 and 100, A 95–98, B 90–94 and C 85–89. Everything else is D, including values
  // above 100 and negative ones.
  const std::pair<int32_t, const char*> cases[] = {
      {100, kGradeSA}, {99, kGradeSA}, {98, kGradeA}, {95, kGradeA}, {94, kGradeB}, {90, kGradeB},
      {89, kGradeC},   {85, kGradeC},  {84, kGradeD}, {0, kGradeD},  {101, kGradeD}, {-3, kGradeD},
  };
  for (auto [c, grade] : cases) EXPECT_STREQ(gradeImageForCombo(c), grade) << c;

  // compareRank orders the grades from SA = 4 down to D = 0. Any other name, including the empty
  // one, ranks −1, which is why any grade beats a missing one.
  const std::pair<const char*, int32_t> ranks[] = {
      {kGradeSA, 4}, {kGradeA, 3}, {kGradeB, 2}, {kGradeC, 1}, {kGradeD, 0}, {"", -1}, {"x.png", -1},
  };
  for (auto [name, order] : ranks) EXPECT_EQ(compareRank(name), order) << name;
}

TEST(ResultGrades, ComboPercentFromCounts) {
  // 99 of 100 notes in combos is SA, 98 of 100 is A; a combo above the note count is D
  EXPECT_EQ(judgmentPercentages(playOf(100, 100, 0, 0, 0, 99)).combo, 99);
  EXPECT_EQ(judgmentPercentages(playOf(100, 100, 0, 0, 0, 98)).combo, 98);
  EXPECT_STREQ(gradeImageForCombo(judgmentPercentages(playOf(100, 0, 0, 0, 0, 101)).combo), kGradeD);
}

// A name is accepted only if it is a single non-empty path component. A parent reference, a slash
// or an absolute path gives no file name and logs the refusal.
TEST(ResultNames, OnlySingleComponentsAreAccepted) {
  foundation::log::Capture capture;
  EXPECT_EQ(bestGradeFileName("Stage01"), std::optional<std::string>("Stage01_High_Info.plist"));
  EXPECT_EQ(bestScoreFileName("standin01"), std::optional<std::string>("standin01_High_Score.plist"));
  for (const char* bad : {"", "../x", "a/b", "/etc/passwd"}) {
    EXPECT_FALSE(bestGradeFileName(bad)) << bad;
    EXPECT_FALSE(bestScoreFileName(bad)) << bad;
  }
  EXPECT_TRUE(capture.contains("refused the play record"));
}

class ResultRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    // The leaderboard ids in the reports are this prefix, a dot and the board name.
    foundation::Settings::overrideForTests({{"LeaderboardPrefix", "org.grulk.test"}});
  }
  void TearDown() override { foundation::Settings::reload(); }

  // The play is 100 notes, all PERFECT, so the combo count equals the combo percentage and alone
  // decides the grade.
  static Dictionary record(int32_t score, int32_t combo, const char* name = "tune", const char* chart = "tune_casual") {
    return resultRecordDictionary([&] {
      PlayResult r = playOf(100, 100, 0, 0, 0, combo);
      r.totalScore = score;
      r.songname = name;
      r.songtitle = chart;
      return r;
    }());
  }

  // The reporter appends each id and value in call order, so tests can check which boards were
  // reported and in what order.
  RecordOutcome keep(const Dictionary& rec, int32_t song, bool gameCenter) {
    RecordOutcome out = keepRecords(rec, song, gameCenter, [this](const std::string& id, int64_t value) {
      reports.emplace_back(id, value);
    });
    finishDocumentWrites();  // on the disk, for the checks of what was written and what not
    return out;
  }

  static Dictionary file(const std::string& name) { return readDocumentDictionary(name).value(); }

  gametest::TempDataDir docs;
  std::vector<std::pair<std::string, int64_t>> reports;
};

// A combo of 96 grades A. On a first play both best files are written, and the total and category
// files start at the score itself. Song 3 falls in the basic category. The total is reported
// before the category.
TEST_F(ResultRecords, FirstPlayWritesBothBestFilesAndTotals) {
  auto out = keep(record(5000, 96), 3, true);
  EXPECT_TRUE(out.recordAccepted);
  EXPECT_TRUE(out.newRecord);
  EXPECT_TRUE(out.newBestGrade);
  EXPECT_EQ(out.judgmentStr, kGradeA);
  EXPECT_EQ(file("tune_casual_High_Info.plist"), (Dictionary{{"totalScore", 5000}, {"judgmentStr", kGradeA}}));
  EXPECT_EQ(file("tune_High_Score.plist"), (Dictionary{{"totalScore", 5000}}));
  // the best files hold property-list integers, the totals decimal text
  EXPECT_EQ(Value(file("tune_High_Score.plist"))["totalScore"].type(), Value::Type::Integer);
  EXPECT_EQ(file("total_score.plist"), (Dictionary{{"score", "5000"}}));
  EXPECT_EQ(file("total_basic.plist"), (Dictionary{{"score", "5000"}}));
  EXPECT_EQ(reports, (std::vector<std::pair<std::string, int64_t>>{{"org.grulk.test.TotalScore", 5000},
                                                                  {"org.grulk.test.BasicSongs", 5000}}));
}

// The second play has an equal score, and its combo of 95 is still an A, so neither best file
// changes, nothing is reported and the total stays at 5000.
TEST_F(ResultRecords, EqualScoreIsNoRecordAndSameGradeIsNotRewritten) {
  keep(record(5000, 96), 0, true);
  reports.clear();
  auto out = keep(record(5000, 95), 0, true);
  EXPECT_FALSE(out.newRecord);
  EXPECT_FALSE(out.newBestGrade);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(file("total_score.plist"), (Dictionary{{"score", "5000"}}));
}

// The grade file keeps the score of the play that earned the best grade, while the score file
// tracks the best score separately. Combo 86 is C, 99 is SA and 90 is B.
TEST_F(ResultRecords, BetterGradeWithLowerScoreIsWrittenWithThatScore) {
  keep(record(8000, 86), 0, true);  // C
  auto out = keep(record(6000, 99), 0, true);  // SA, lower score
  EXPECT_TRUE(out.newBestGrade);
  EXPECT_FALSE(out.newRecord);
  EXPECT_EQ(file("tune_casual_High_Info.plist"), (Dictionary{{"totalScore", 6000}, {"judgmentStr", kGradeSA}}));
  EXPECT_EQ(file("tune_High_Score.plist"), (Dictionary{{"totalScore", 8000}}));
  // a worse grade with a higher score leaves the grade file alone
  out = keep(record(9000, 90), 0, true);
  EXPECT_FALSE(out.newBestGrade);
  EXPECT_TRUE(out.newRecord);
  EXPECT_EQ(Value(file("tune_casual_High_Info.plist"))["judgmentStr"].stringValue(), kGradeSA);
}

// A score of 0 is not a record, so no score file is made, yet the D grade is still stored with
// that score.
TEST_F(ResultRecords, FirstPlayWithScoreZeroWritesGradeButNoScore) {
  auto out = keep(record(0, 10), 0, true);
  EXPECT_FALSE(out.newRecord);
  EXPECT_TRUE(out.newBestGrade);  // any grade stands above a missing one
  EXPECT_EQ(file("tune_casual_High_Info.plist"), (Dictionary{{"totalScore", 0}, {"judgmentStr", kGradeD}}));
  EXPECT_FALSE(std::filesystem::exists((docs.documents() / "tune_High_Score.plist")));
}

// The totals move by new best minus old best: 9000 − 7000 = 2000. That takes the total from 100000
// to 102000 and the category from 50000 to 52000. In the rows, song 9 counts as basic, 10–12 as
// remix and 13 as music pack. Each case starts from a new TempDataDir.
TEST_F(ResultRecords, NewBestMovesTotalsByTheDifferenceAndCategoryBySongNumber) {
  struct Case {
    int32_t song;
    const char* file;
    const char* suffix;
  };
  const Case cases[] = {
      {9, "total_basic.plist", ".BasicSongs"},
      {10, "total_remix.plist", ".RemixSongs"},
      {12, "total_remix.plist", ".RemixSongs"},
      {13, "total_pack.plist", ".MusicPack"},
  };
  for (const auto& c : cases) {
    gametest::TempDataDir fresh;
    reports.clear();
    writeTotal(Leaderboard::Total, 100000);
    writeDocumentDictionary(c.file, {{"score", "50000"}});
    writeDocumentDictionary("tune_High_Score.plist", {{"totalScore", 7000}});
    auto out = keep(record(9000, 50), c.song, true);
    EXPECT_TRUE(out.newRecord);
    EXPECT_EQ(file("total_score.plist"), (Dictionary{{"score", "102000"}})) << c.song;
    EXPECT_EQ(file(c.file), (Dictionary{{"score", "52000"}})) << c.song;
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], std::make_pair(std::string("org.grulk.test.TotalScore"), int64_t(102000)));
    EXPECT_EQ(reports[1], std::make_pair(std::string("org.grulk.test") + c.suffix, int64_t(52000)));
  }
}

// Without Game Center the best score is still written, but no total file is created and nothing is
// reported.
TEST_F(ResultRecords, WithoutGameCenterNoTotalIsTouchedNorReported) {
  auto out = keep(record(9000, 50), 2, false);
  EXPECT_TRUE(out.newRecord);
  EXPECT_EQ(file("tune_High_Score.plist"), (Dictionary{{"totalScore", 9000}}));
  EXPECT_TRUE(reports.empty());
  for (auto board : {Leaderboard::Total, Leaderboard::Basic, Leaderboard::Remix, Leaderboard::Pack})
    EXPECT_FALSE(std::filesystem::exists((docs.documents() / totalFileName(board))));
}

// If either name fails the single-component rule, or the record is empty, nothing is written or
// reported, but the grade is still computed for display.
TEST_F(ResultRecords, UnsafeNamesAreRefusedAndTouchNothing) {
  foundation::log::Capture capture;
  auto out = keep(record(9000, 99, "../escape", "chart"), 0, true);
  EXPECT_FALSE(out.recordAccepted);
  EXPECT_FALSE(out.newRecord);
  EXPECT_EQ(out.judgmentStr, kGradeSA);  // the play is still graded for display
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(!std::filesystem::exists(docs.documents()) || std::filesystem::is_empty(docs.documents()));
  EXPECT_TRUE(capture.contains("refused the play record"));
  out = keep(record(9000, 99, "tune", "a/b"), 0, true);
  EXPECT_FALSE(out.recordAccepted);
  out = keep({}, 0, true);  // a missing record has no names
  EXPECT_FALSE(out.recordAccepted);
}

// A missing counter reads 0, and so does a file holding only the EXE entry. Incrementing rewrites
// the file with ReviewNum alone, as decimal text, which drops the EXE entry.
TEST_F(ResultRecords, PlayCounterCountsAndDropsTheFirstRunEntry) {
  EXPECT_EQ(readPlayCounter(), 0);
  writeDocumentDictionary(kPlayCounterFile, {{"EXE", "EXE"}});
  EXPECT_EQ(readPlayCounter(), 0);
  EXPECT_TRUE(incrementPlayCounter());
  EXPECT_EQ(file(kPlayCounterFile), (Dictionary{{"ReviewNum", "1"}}));
  for (int i = 0; i < 4; ++i) incrementPlayCounter();
  EXPECT_EQ(file(kPlayCounterFile), (Dictionary{{"ReviewNum", "5"}}));
  EXPECT_EQ(readPlayCounter(), 5);
}

// Each file is cut off mid-dictionary, so it reads as empty. The unreadable previous best means a
// score of 10 counts as a new record, and the total becomes 0 + 10.
TEST_F(ResultRecords, BrokenFilesReadAsEmpty) {
  std::filesystem::create_directories(docs.documents());
  for (const char* name : {"total_score.plist", kPlayCounterFile, "tune_High_Score.plist"}) {
    FILE* f = std::fopen((docs.documents() / name).c_str(), "w");
    std::fputs("<plist><dict><key>", f);
    std::fclose(f);
  }
  foundation::log::Capture capture;
  EXPECT_EQ(readTotal(Leaderboard::Total), 0);
  EXPECT_EQ(readPlayCounter(), 0);
  auto out = keep(record(10, 50), 0, true);
  EXPECT_TRUE(out.newRecord);
  EXPECT_EQ(file("total_score.plist"), (Dictionary{{"score", "10"}}));
}

}  // namespace
