#pragma once
// The leaderboard screen of the stand-in game network: a view controller, presented modally, that
// lists each leaderboard with the best score recorded for it (services::Leaderboard) under a bar
// with a "Done" button. Pressing "Done" tells the delegate, which dismisses the controller.
//
// It can be made only where the leaderboard framework exists (the "GameCenterAvailable" setting);
// elsewhere create() answers null, as the platform's controller does.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view_controller.h"

namespace ui {
class Button;
}

namespace services {

class LeaderboardViewController;

class LeaderboardViewControllerDelegate {
 public:
  virtual ~LeaderboardViewControllerDelegate() = default;
  // The player pressed "Done".
  virtual void leaderboardViewControllerDidFinish(LeaderboardViewController& viewController) = 0;
};

class LeaderboardViewController : public ui::ViewController {
 public:
  struct Row {
    std::string category;  // the leaderboard's identifier
    std::string title;     // what the row shows: the identifier without the game's prefix and its dot
    int64_t best = 0;
  };

  // The controller, its rows read from the recorded reports; null when the framework is not
  // available.
  static std::shared_ptr<LeaderboardViewController> create();

  // Not owned; the owner clears it before it goes.
  void setLeaderboardDelegate(LeaderboardViewControllerDelegate* delegate) { delegate_ = delegate; }
  LeaderboardViewControllerDelegate* leaderboardDelegate() const { return delegate_; }

  // One row per leaderboard that has a recorded score, by identifier.
  const std::vector<Row>& rows() const { return rows_; }
  // The "Done" button (made with the view).
  const std::shared_ptr<ui::Button>& doneButton() const { return done_; }

  // The best recorded score of each leaderboard, by identifier; titles drop `prefix` and the dot
  // that follows it.
  static std::vector<Row> bestScores(const std::string& prefix);

  void loadView() override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) override { return ui::isLandscape(o); }

 private:
  void finish();

  LeaderboardViewControllerDelegate* delegate_ = nullptr;
  std::shared_ptr<ui::Button> done_;
  std::vector<Row> rows_;
};

}  // namespace services
