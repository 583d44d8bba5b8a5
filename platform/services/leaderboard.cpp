#include "platform/services/leaderboard.h"

#include <map>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/runloop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/stored_dictionary.h"
#include "platform/foundation/write_batch.h"

namespace services {

namespace {

constexpr const char* kScoresFile = "leaderboard_scores.plist";

std::filesystem::path scoresPath() { return foundation::paths::dataDir() / kScoresFile; }

// Reports recorded while the file could not be read: kept here for the rest of the run (by path,
// as tests change data folders), and the file is left as it is.
std::map<std::filesystem::path, foundation::Dictionary>& heldReports() {
  static std::map<std::filesystem::path, foundation::Dictionary> reports;
  return reports;
}

// The reports handed to the writer and not yet known to be on the disk, by path, with how many
// writes of them are under way: while one is, they are what the file will hold. (The store keeps
// what it wrote, never reading its own bytes back.)
struct Writing {
  foundation::Dictionary reports;
  size_t writes = 0;
};
std::map<std::filesystem::path, Writing>& writingReports() {
  static std::map<std::filesystem::path, Writing> writing;
  return writing;
}

// The reports file as it will be: the reports on their way to it, or else what it holds.
foundation::Dictionary recordedReports() {
  if (auto it = heldReports().find(scoresPath()); it != heldReports().end()) return it->second;
  if (auto it = writingReports().find(scoresPath()); it != writingReports().end()) return it->second.reports;
  return foundation::stored::readDictionary(scoresPath(), foundation::stored::kScoreReports)
      .value_or(foundation::Dictionary{});
}

// Each board's best report (its first, of equals), by position.
std::vector<bool> bestReports(const foundation::Array& reports) {
  std::map<std::string, size_t> best;
  for (size_t i = 0; i < reports.size(); ++i) {
    const foundation::Value& r = reports[i];
    auto [it, added] = best.emplace(r["category"].stringValue(), i);
    if (!added && r["value"].longValue() > reports[it->second]["value"].longValue()) it->second = i;
  }
  std::vector<bool> isBest(reports.size());
  for (const auto& [category, i] : best) isBest[i] = true;
  return isBest;
}

// Past kKeptReports, the oldest reports go, but for each category's best.
void dropOldReports(foundation::Array& reports) {
  if (reports.size() <= Leaderboard::kKeptReports) return;
  std::vector<bool> keep = bestReports(reports);
  for (size_t i = reports.size() - Leaderboard::kKeptReports; i < reports.size(); ++i) keep[i] = true;
  foundation::Array kept;
  for (size_t i = 0; i < reports.size(); ++i)
    if (keep[i]) kept.push_back(std::move(reports[i]));
  reports = std::move(kept);
}

// Makes room for the newest report whatever the file held. The cap above keeps the file the game
// writes far inside its bounds; one that is not (long texts, reports of many boards, entries the
// store never writes) loses first what the store never writes, then its oldest reports that are no
// board's best, and the boards' bests last (the oldest first), until the newest fits, so that the
// boards show what they showed. (Each report is counted once, as the file would hold it.)
void makeRoom(foundation::Dictionary& root) {
  const foundation::plist::Bounds& bounds = foundation::stored::kScoreReports.bounds;
  auto whole = foundation::plist::tally(foundation::Value(root));
  if (!whole || foundation::plist::fits(*whole, bounds)) return;  // (one XML cannot hold is refused later)
  if (root.size() > 1) {
    FLOG("the score reports' file held more than reports: only the reports stay");
    foundation::Value kept = std::move(root["reports"]);
    root = foundation::Dictionary{{"reports", std::move(kept)}};
    whole = foundation::plist::tally(foundation::Value(root));
    if (!whole || foundation::plist::fits(*whole, bounds)) return;
  }
  foundation::Array& reports = root["reports"].mutableArray();
  const std::vector<bool> isBest = bestReports(reports);
  std::vector<bool> drop(reports.size());
  size_t dropped[2] = {0, 0};  // reports that were no board's best, bests
  for (int bests = 0; bests < 2; ++bests) {
    // never the newest: the room is for it
    for (size_t i = 0; i + 1 < reports.size() && !foundation::plist::fits(*whole, bounds); ++i) {
      if (isBest[i] != bool(bests)) continue;
      // a report inside the root's dictionary and the array of reports
      const auto report = foundation::plist::tally(reports[i], 2);
      whole->objects -= report->objects;
      whole->textBytes -= report->textBytes;
      whole->fileBytes -= report->fileBytes;
      drop[i] = true;
      ++dropped[bests];
    }
  }
  foundation::Array kept;
  for (size_t i = 0; i < reports.size(); ++i)
    if (!drop[i]) kept.push_back(std::move(reports[i]));
  reports = std::move(kept);
  FLOG("the score reports were past what their file holds: the %zu oldest that were no board's best went, and %zu "
       "boards' bests",
       dropped[0], dropped[1]);
}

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
  if (!isGameCenterFrameworkAvailable()) {
    if (done) foundation::RunLoop::main().post([done = std::move(done)] { done(false); });
    return;
  }
  foundation::Dictionary root = recordedReports();
  root["reports"].mutableArray().push_back(foundation::Dictionary{
      {"category", category},
      {"value", static_cast<long long>(value)},
      {"date", foundation::Clocks::wall().now()},  // a real: XML dates keep whole seconds only
  });
  dropOldReports(root["reports"].mutableArray());
  if (foundation::stored::isWriteBlocked(scoresPath())) {
    FLOG("the score reports could not be read this run; the report for %s is kept until the game ends",
         category.c_str());
    heldReports()[scoresPath()] = std::move(root);
    if (done) foundation::RunLoop::main().post([done = std::move(done)] { done(false); });
    return;
  }
  // Written within the file's bounds, or else once room is made (the result screen's frame pays for
  // what it writes once).
  auto text = foundation::plist::xml(foundation::Value(root), nullptr, foundation::stored::kScoreReports.bounds);
  if (!text) {
    makeRoom(root);
    text = foundation::stored::xml(root, scoresPath(), foundation::stored::kScoreReports);
  }
  if (!text) {
    // a file that could not be read back: the reports recorded so far stay
    FLOG("could not record the score report for %s", category.c_str());
    if (done) foundation::RunLoop::main().post([done = std::move(done)] { done(false); });
    return;
  }
  // Reports come while a screen is being built: the writer thread takes the disk's time.
  Writing& writing = writingReports()[scoresPath()];
  writing.reports = std::move(root);
  ++writing.writes;
  foundation::WriteBatch::shared().write(
      scoresPath(), std::move(*text),
      [path = scoresPath(), category, done = std::move(done)](bool written) {
        if (auto it = writingReports().find(path); it != writingReports().end() && --it->second.writes == 0)
          writingReports().erase(it);
        if (!written) FLOG("could not record the score report for %s", category.c_str());
        if (done) done(written);
      });
}

std::vector<ScoreReport> Leaderboard::reportedScores() {
  std::vector<ScoreReport> list;
  foundation::Value root(recordedReports());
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
