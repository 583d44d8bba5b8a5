/*
 * Builds the leaderboard screen from the recorded score reports: create answers null when the
 * framework is not available, and otherwise reads each board's best score once, so reports made
 * later show only on a new controller. loadView lays out a bar with the title and a Done button,
 * then one row per board. Pressing Done, or Escape through the panel, calls finish, which tells
 * the delegate.
 */
#include "platform/services/leaderboard_view.h"

#include <algorithm>
#include <map>

#include "platform/foundation/settings.h"
#include "platform/services/leaderboard.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"

namespace services {

namespace {

constexpr float kBarHeight = 44;
constexpr float kRowHeight = 36;
constexpr ui::Color kPanelColor{28, 32, 44, 255};
constexpr ui::Color kBarColor{52, 60, 84, 255};
constexpr ui::Color kTextColor{240, 240, 240, 255};

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const std::string& text, float size, ui::TextAlignment align) {
  auto l = ui::Label::create(frame, text);
  l->setFont(ui::kBoldSystemFont, size);
  l->setTextColor(kTextColor);
  l->setBackgroundColor(ui::kClearColor);
  l->setTextAlignment(align);
  return l;
}

// The screen's view: the desktop's Escape is its "Done".
class LeaderboardPanel : public ui::View, public ui::Cancellable {
 public:
  // The button is held weakly; Escape presses it, so the keyboard and a tap take the same path to
  // finish.
  LeaderboardPanel(const ui::Rect& frame, std::shared_ptr<ui::Button> done) : ui::View(frame), done_(std::move(done)) {}
  bool cancelFromKeyboard() override {
    auto done = done_.lock();
    if (!done) return false;
    done->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    return true;
  }

 private:
  std::weak_ptr<ui::Button> done_;
};

}  // namespace

// Keyed by category, so rows come out in the map's byte order of identifiers, each with the
// highest value of all its reports.
std::vector<LeaderboardViewController::Row> LeaderboardViewController::bestScores(const std::string& prefix) {
  std::map<std::string, int64_t> best;
  for (const ScoreReport& report : Leaderboard::reportedScores()) {
    auto [it, added] = best.emplace(report.category, report.value);
    if (!added) it->second = std::max(it->second, report.value);
  }
  std::vector<Row> rows;
  for (const auto& [category, value] : best) {
    Row row{category, category, value};
    // For prefix "com.game", "com.game.easy" is shown as "easy"; a category equal to the prefix,
    // or not starting with it, keeps its full identifier.
    if (!prefix.empty() && category.size() > prefix.size() && category.compare(0, prefix.size(), prefix) == 0) {
      // Identifiers are the prefix, a dot and the board's name; the name alone is shown.
      row.title = category.substr(prefix.size());
      // The length check keeps a lone "." rather than leaving an empty title.
      if (row.title.size() > 1 && row.title[0] == '.') row.title.erase(0, 1);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::shared_ptr<LeaderboardViewController> LeaderboardViewController::create() {
  if (!isGameCenterFrameworkAvailable()) return nullptr;
  auto controller = std::make_shared<LeaderboardViewController>();
  controller->rows_ = bestScores(foundation::Settings::shared().string("LeaderboardPrefix"));
  return controller;
}

void LeaderboardViewController::loadView() {
  const ui::Size size = ui::Window::shared().size();
  // 68 wide and 8 from the right edge; the flexible left margin keeps it there when the width
  // changes.
  done_ = ui::Button::create(ui::Rect(size.width - 76, 7, 68, 30), "Done");
  auto view = std::make_shared<LeaderboardPanel>(ui::Rect(ui::Point(), size), done_);
  view->setBackgroundColor(kPanelColor);

  auto bar = ui::View::create(ui::Rect(0, 0, size.width, kBarHeight));
  bar->setBackgroundColor(kBarColor);
  bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  bar->addSubview(label(ui::Rect(0, 0, size.width, kBarHeight), "Leaderboards", 18, ui::TextAlignment::Center));
  view->addSubview(bar);

  done_->setBackgroundColor(ui::Color{200, 205, 220, 255});
  done_->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
  // A strong capture would make the controller and the button it owns keep each other alive.
  std::weak_ptr<ViewController> weak = weak_from_this();
  done_->setAction([weak] {
    if (auto self = std::static_pointer_cast<LeaderboardViewController>(weak.lock())) self->finish();
  });
  bar->addSubview(done_);

  if (rows_.empty())
    view->addSubview(label(ui::Rect(0, kBarHeight + 16, size.width, kRowHeight), "No scores yet", 16,
                           ui::TextAlignment::Center));
  // Rows start 12 below the bar, 36 apart; on a 480-wide screen the title takes x 24 to 288 and
  // the score, right-aligned, 288 to 456.
  float y = kBarHeight + 12;
  for (const Row& row : rows_) {
    view->addSubview(label(ui::Rect(24, y, size.width * 0.6f, kRowHeight), row.title, 16, ui::TextAlignment::Left));
    view->addSubview(label(ui::Rect(size.width * 0.6f, y, size.width * 0.4f - 24, kRowHeight), std::to_string(row.best),
                           16, ui::TextAlignment::Right));
    y += kRowHeight;
  }
  setView(view);
}

void LeaderboardViewController::finish() {
  if (delegate_) delegate_->leaderboardViewControllerDidFinish(*this);
}

}  // namespace services
