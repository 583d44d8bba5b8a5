#pragma once
// The stand-in for the game network's leaderboards. Nothing reaches a server: authentication of
// the local player is a setting, and every score report is recorded, with its category and value,
// in the data folder ("leaderboard_scores.plist"), where tests and people can read it. The file
// keeps the newest kKeptReports reports and, of older ones, each category's best, so that years
// of play neither outgrow what a stored file may hold nor change a board's best score.
//
// Settings: "GameCenterAvailable" (default 1: the framework exists on this platform) and
// "GameCenterAuthenticates" (default 1: the local player's sign-in succeeds).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace services {

// Whether the leaderboard framework exists on this platform.
bool isGameCenterFrameworkAvailable();

class LocalPlayer {
 public:
  static LocalPlayer& localPlayer();
  bool isAuthenticated() const { return authenticated_; }
  // Signs the local player in; `done` answers on a later run-loop turn with the outcome.
  void authenticate(std::function<void(bool ok)> done = {});
  void resetForTests() { authenticated_ = false; }

 private:
  bool authenticated_ = false;
};

struct ScoreReport {
  std::string category;
  int64_t value = 0;
  double date = 0;  // wall clock, seconds since 1970
};

struct Leaderboard {
  static constexpr size_t kKeptReports = 1000;
  // Records the report (the file is written by foundation::WriteBatch's writer thread); `done`
  // answers on a later run-loop turn, once the file is written (false when it could not be
  // recorded or the framework is not available).
  static void reportScore(const std::string& category, int64_t value, std::function<void(bool ok)> done = {});
  // Every report recorded so far, oldest first (those still on their way to the file too).
  static std::vector<ScoreReport> reportedScores();
};

}  // namespace services
