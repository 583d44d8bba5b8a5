#include "platform/services/leaderboard.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"

namespace services {

namespace {

constexpr const char* kScoresFile = "leaderboard_scores.plist";

std::filesystem::path scoresPath() { return foundation::paths::dataDir() / kScoresFile; }

}  // namespace

bool isGameCenterFrameworkAvailable() {
  return foundation::Settings::shared().integer("GameCenterAvailable", 1) != 0;
}

LocalPlayer& LocalPlayer::localPlayer() {
  static LocalPlayer player;
  return player;
}

void LocalPlayer::authenticate(std::function<void(bool ok)> done) {
  bool ok = isGameCenterFrameworkAvailable() &&
            foundation::Settings::shared().integer("GameCenterAuthenticates", 1) != 0;
  foundation::RunLoop::main().post([this, ok, done = std::move(done)] {
    authenticated_ = ok;
    if (done) done(ok);
  });
}

void Leaderboard::reportScore(const std::string& category, int64_t value, std::function<void(bool ok)> done) {
  bool ok = false;
  if (isGameCenterFrameworkAvailable()) {
    auto file = foundation::plist::readDictionary(scoresPath());
    foundation::Dictionary root = file ? *file : foundation::Dictionary{};
    foundation::Array& reports = root["reports"].mutableArray();
    reports.push_back(foundation::Dictionary{
        {"category", category},
        {"value", static_cast<long long>(value)},
        {"date", foundation::Clocks::wall().now()},  // a real: XML dates keep whole seconds only
    });
    ok = foundation::plist::writeFile(scoresPath(), foundation::Value(root));
    if (!ok) FLOG("could not record the score report for %s", category.c_str());
  }
  if (done) foundation::RunLoop::main().post([ok, done = std::move(done)] { done(ok); });
}

std::vector<ScoreReport> Leaderboard::reportedScores() {
  std::vector<ScoreReport> list;
  auto file = foundation::plist::readDictionary(scoresPath());
  if (!file) return list;
  foundation::Value root(*file);
  if (auto reports = root["reports"].asArray()) {
    for (const auto& r : *reports) {
      ScoreReport report;
      report.category = r["category"].stringValue();
      report.value = r["value"].longValue();
      report.date = r["date"].doubleValue();
      list.push_back(report);
    }
  }
  return list;
}

}  // namespace services
