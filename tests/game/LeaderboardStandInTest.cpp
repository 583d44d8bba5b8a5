#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "platform/engine/testing.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/stored_dictionary.h"
#include "platform/foundation/write_batch.h"
#include "platform/services/leaderboard.h"
#include "platform/services/leaderboard_view.h"

TEST(LeaderboardStandIn, ReportsAreRecordedAndAnsweredLater) {
  gametest::TempDataDir data;
  engine::TestHost host;
  std::vector<bool> answers;
  services::Leaderboard::reportScore("org.example.grulkband.TotalScore", 1234, [&](bool ok) { answers.push_back(ok); });
  EXPECT_TRUE(answers.empty());  // never inside the call
  // A second report while the first is still on its way to the file keeps both.
  services::Leaderboard::reportScore("org.example.grulkband.BasicSongs", 99, [&](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(services::Leaderboard::reportedScores().size(), 2u) << "read before the writer is done";
  host.step(1);
  foundation::WriteBatch::shared().flush();  // the writer's outcome told
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[0] && answers[1]);
  auto reports = services::Leaderboard::reportedScores();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].category, "org.example.grulkband.TotalScore");
  EXPECT_EQ(reports[0].value, 1234);
  EXPECT_NEAR(reports[0].date, foundation::Clocks::wall().now() - 1.0 / 60, 1e-3);
  EXPECT_EQ(reports[1].value, 99);
  auto file = foundation::plist::readDictionary(data.path() / "leaderboard_scores.plist",
                                                foundation::stored::kScoreReports.bounds);
  ASSERT_TRUE(file);
  EXPECT_EQ(foundation::Value(*file)["reports"].asArray()->size(), 2u) << "both on the disk";

  auto& player = services::LocalPlayer::localPlayer();
  player.resetForTests();
  bool signedIn = false;
  player.authenticate([&](bool ok) { signedIn = ok; });
  host.step(1);
  EXPECT_TRUE(signedIn);
  EXPECT_TRUE(player.isAuthenticated());
}

TEST(LeaderboardStandIn, WithoutTheFrameworkNothingIsRecorded) {
  gametest::TempDataDir data;
  engine::TestHost host;
  auto values = foundation::Settings::shared().all();
  values["GameCenterAvailable"] = 0;
  foundation::Settings::overrideForTests(values);
  bool answer = true;
  services::Leaderboard::reportScore("x", 1, [&](bool ok) { answer = ok; });
  host.step(1);
  EXPECT_FALSE(answer);
  EXPECT_TRUE(services::Leaderboard::reportedScores().empty());
  EXPECT_FALSE(services::isGameCenterFrameworkAvailable());
  foundation::Settings::reload();
}

// Years of play do not outgrow the file: past the newest reports, only each board's best stays,
// so the boards show what they showed.
TEST(LeaderboardStandIn, OldReportsGoButEachBoardsBestStays) {
  gametest::TempDataDir data;
  engine::TestHost host;
  foundation::Array reports;
  auto report = [](const char* category, long long value) {
    return foundation::Value(foundation::Dictionary{{"category", category}, {"value", value}, {"date", 1.0}});
  };
  reports.push_back(report("a", 900));  // the oldest, and a's best
  reports.push_back(report("b", 1));
  for (size_t i = 2; i <= services::Leaderboard::kKeptReports; ++i) reports.push_back(report("b", 2));
  ASSERT_TRUE(foundation::plist::writeFile(data.path() / "leaderboard_scores.plist",
                                           foundation::Value(foundation::Dictionary{{"reports", reports}}),
                                           foundation::stored::kScoreReports.bounds));
  const auto before = services::LeaderboardViewController::bestScores("");
  services::Leaderboard::reportScore("b", 3);
  foundation::WriteBatch::shared().flush();
  auto kept = services::Leaderboard::reportedScores();
  ASSERT_EQ(kept.size(), services::Leaderboard::kKeptReports + 1);
  EXPECT_EQ(kept.front().category, "a");
  EXPECT_EQ(kept.front().value, 900);
  EXPECT_EQ(kept[1].value, 2);  // b's oldest went
  EXPECT_EQ(kept.back().value, 3);
  auto after = services::LeaderboardViewController::bestScores("");
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].best, before[0].best);
  EXPECT_EQ(after[0].best, 900);
  EXPECT_EQ(after[1].best, 3);
}

// A file at the edge of what the reports' file holds, however it got there, still takes a play's
// two reports, the second on its way while the first is written: what is not a report makes room
// first, then the oldest reports that are no board's best, and the file reads back with each
// board's best, the earlier reports that were left and both new ones.
TEST(LeaderboardStandIn, AFileAtItsBoundsStillTakesAPlaysReports) {
  using foundation::Array;
  using foundation::Dictionary;
  using foundation::Value;
  const foundation::plist::Bounds& bounds = foundation::stored::kScoreReports.bounds;
  auto report = [](const std::string& category, long long value) {
    return Value(Dictionary{{"category", category}, {"value", value}, {"date", 1700000000.0 + 1.0 / 3}});
  };
  // The root's entries and as many reports as fit: one more would not.
  auto full = [&](const std::string& category, long long value, Dictionary root) {
    auto fits = [&] { return foundation::plist::fits(*foundation::plist::tally(Value(root)), bounds); };
    Array& reports = root["reports"].mutableArray();
    size_t low = 0, high = bounds.maxObjects;  // fits with `low` reports, not with `high`
    while (high - low > 1) {
      const size_t middle = (low + high) / 2;
      reports.assign(middle, report(category, value));
      (fits() ? low : high) = middle;
    }
    reports.assign(low, report(category, value));
    return root;
  };
  // The two oldest reports made the bests of two boards (the same size as the others).
  auto bestsFirst = [&](Dictionary root) {
    Array& reports = root["reports"].mutableArray();
    const size_t name = reports[0]["category"].stringValue().size();
    reports[0] = report(std::string(name, 'a'), 900000);
    reports[1] = report(std::string(name, 'b'), 500000);
    return root;
  };
  struct Case {
    const char* name;
    Dictionary file;
  } cases[] = {
      {"as many objects as it holds, of long numbers", full("a", INT64_MIN, {})},
      {"as many bytes as it holds, of names written escaped", full(std::string(200, '&'), 1, {})},
      {"as much text as it holds, most of it not reports",
       full("n", 2, {{"note", std::string(bounds.maxTextBytes - 1000, 'n')}})},
      {"each board's best and a text near the bound beside the reports",
       bestsFirst(full("n", 200000, {{"note", std::string(bounds.maxTextBytes - 1000, 'n')}}))},
      // fewer than the newest reports it keeps
      {"as many reports as it holds, the two oldest the boards' bests",
       bestsFirst(full(std::string(150, 'b'), 200000, {}))},
  };
  // Each board's best among the reports.
  auto bests = [](const Array& reports) {
    std::map<std::string, int64_t> best;
    for (const Value& r : reports) {
      auto [it, added] = best.emplace(r["category"].stringValue(), r["value"].longValue());
      if (!added) it->second = std::max(it->second, r["value"].longValue());
    }
    return best;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gametest::TempDataDir data;
    engine::TestHost host;
    const auto path = data.path() / "leaderboard_scores.plist";
    ASSERT_TRUE(foundation::plist::writeFile(path, Value(c.file), bounds));
    const size_t before = Value(c.file)["reports"].size();
    ASSERT_GT(before, 3u);
    std::vector<bool> answers;
    services::Leaderboard::reportScore("org.example.grulkband.BasicSongs", 77, [&](bool ok) { answers.push_back(ok); });
    services::Leaderboard::reportScore("org.example.grulkband.TotalScore", 88, [&](bool ok) { answers.push_back(ok); });
    host.step(1);
    foundation::WriteBatch::shared().flush();
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    auto file = foundation::plist::readDictionary(path, bounds);
    ASSERT_TRUE(file);
    const Array& reports = *Value(*file)["reports"].asArray();
    ASSERT_GE(reports.size(), std::min(before, services::Leaderboard::kKeptReports) / 2);
    EXPECT_EQ(reports[reports.size() - 2]["value"].longValue(), 77);
    EXPECT_EQ(reports.back()["value"].longValue(), 88);
    EXPECT_EQ(reports[reports.size() - 3], Value(c.file)["reports"].at(before - 1)) << "the newest earlier report stays";
    auto expected = bests(*Value(c.file)["reports"].asArray());
    expected["org.example.grulkband.BasicSongs"] = 77;
    expected["org.example.grulkband.TotalScore"] = 88;
    EXPECT_EQ(bests(reports), expected) << "each board's best stays";
    EXPECT_EQ(Value(*file).size(), 1u) << "only the reports stay";
  }
}
