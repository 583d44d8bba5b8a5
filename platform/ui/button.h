#pragma once
// A push button with a title: highlighted while a finger that went down on it is over it, and
// its action runs when that finger is lifted over it (a finger lifted elsewhere does nothing).
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace ui {

class Button : public View {
 public:
  static std::shared_ptr<Button> create(const Rect& frame, const std::string& title);
  explicit Button(const Rect& frame);

  std::string title() const { return titleLabel_->text(); }
  void setTitle(const std::string& title) { titleLabel_->setText(title); }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  void setHighlightedBackgroundColor(Color c) { highlightedBackground_ = c; }
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  bool isHighlighted() const { return highlighted_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }

  View* hitTest(Point local) override;
  void touchBegan(Point local) override;
  void touchMoved(Point local) override;
  void touchEnded(Point local) override;
  void touchCancelled() override { highlighted_ = false; }
  void draw(const DrawContext& context, const Rect& windowFrame) const override;

 protected:
  void layoutSubviews() override;

 private:
  std::shared_ptr<Label> titleLabel_;
  Color highlightedBackground_{0, 0, 0, 40};
  std::function<void()> action_;
  bool highlighted_ = false;
  bool enabled_ = true;
};

}  // namespace ui
