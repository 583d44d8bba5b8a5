#pragma once
// The scores screen: presents the leaderboard panel over the game at once and, 0.5 s after the
// player closes it, returns to the lobby (at once, without a sound). Where no leaderboard panel can
// be made, the screen says so and offers the back arrow to the lobby instead.
#include <memory>

#include "platform/engine/scene.h"
#include "platform/services/leaderboard_view.h"

namespace game {

class GrulkBandAppDelegate;
class MenuItem;

class ScoreScene : public engine::Layer, public services::LeaderboardViewControllerDelegate {
 public:
  static std::shared_ptr<ScoreScene> create();
  ~ScoreScene() override;

  bool init();
  void showLeaderBoard();
  void leaderboardViewControllerDidFinish(services::LeaderboardViewController& viewController) override;
  void onBack();
  // The back arrow of the screen without a leaderboard panel.
  void onBackLobyScene(MenuItem* sender);

  // ---- fields ----
  GrulkBandAppDelegate* app = nullptr;
  std::shared_ptr<services::LeaderboardViewController> leaderboardController;

  ScoreScene() = default;

 private:
  void showUnavailable();
};

}  // namespace game
