#pragma once
// A bar of bar button items, 44 points high: under a navigation controller's screens (the top
// screen's toolbar items) or standing alone (a keyboard's bar). Items sit left to right, 5 points
// apart; flexible spaces share the room left over, fixed spaces keep their width.
#include <memory>
#include <vector>

#include "platform/ui/navigation_bar.h"

namespace ui {

class Toolbar : public BarView {
 public:
  static constexpr float kHeight = 44;

  static std::shared_ptr<Toolbar> create(const Rect& frame);
  explicit Toolbar(const Rect& frame = Rect());
  ~Toolbar() override;

  const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
  void setItems_animated(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated);
  // The view shown for item `index` (its button or custom view; null for a space or a bad index).
  View* viewForItem(size_t index) const;

  void layoutSubviews() override;

 private:
  void rebuild();

  std::vector<std::shared_ptr<BarButtonItem>> items_;
  std::vector<std::shared_ptr<View>> views_;  // one per item, null for spaces
};

}  // namespace ui
