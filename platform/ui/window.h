#pragma once
// The window of the view toolkit: the layer of views above the game's frame. The host draws it
// after each game frame and offers it every touch first; a touch it takes never reaches the game.
//
// Ordinary views go into rootView() and take the touches that land on them. Modal views (alerts)
// stand in front of everything: while one shows, the front one receives every new touch (touches
// outside it are swallowed), the game is dimmed behind it, and when it appears the touches in
// progress, the game's and the views', are cancelled.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/view.h"

namespace engine {
class Renderer;
}

namespace ui {

class Window {
 public:
  static Window& shared();

  Size size() const { return size_; }
  void setSize(Size size);

  // The full-window, transparent view that holds the ordinary views.
  const std::shared_ptr<View>& rootView() const { return root_; }

  // Modal views, front last. Presenting a view that already shows brings nothing new.
  void presentModal(const std::shared_ptr<View>& view);
  void dismissModal(const View* view);
  bool hasModalView() const { return !modal_.empty(); }
  View* frontModalView() const { return modal_.empty() ? nullptr : modal_.back().get(); }
  const std::vector<std::shared_ptr<View>>& modalViews() const { return modal_; }
  bool isShowing(const View* view) const;

  // Draws the root view's views, then the dim and the front modal view.
  void draw(engine::Renderer& renderer) const;

  // Touches in view points (origin top left, as the host reports them). Each answers whether the
  // toolkit took the touch; moves and ends of a touch it did not take answer false.
  bool touchBegan(int id, Point viewPoint);
  bool touchMoved(int id, Point viewPoint);
  bool touchEnded(int id, Point viewPoint);
  bool touchCancelled(int id);

  // Called when a modal view appears, to cancel the game's touches in progress (the host or the
  // engine installs it).
  void setCancelGameTouches(std::function<void()> cancel) { cancelGameTouches_ = std::move(cancel); }

  // Empties the window (tests).
  void reset();

 private:
  Window();
  void cancelTrackedTouches();

  Size size_{480, 320};
  std::shared_ptr<View> root_;
  std::vector<std::shared_ptr<View>> modal_;
  // The touches the toolkit took, with the view that follows each (none: swallowed).
  std::map<int, std::weak_ptr<View>> tracked_;
  std::function<void()> cancelGameTouches_;
};

}  // namespace ui
