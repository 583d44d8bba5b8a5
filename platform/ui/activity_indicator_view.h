#pragma once
// A spinner: twelve spokes whose brightness turns with the run loop's clock while it animates.
// Large white is 37 x 37 points, the white and grey styles 20 x 20.
#include <memory>

#include "platform/ui/view.h"

namespace ui {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
 public:
  static std::shared_ptr<ActivityIndicatorView> create(ActivityIndicatorViewStyle style);
  explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);

  ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
  void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle s);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  // Hidden while stopped (the default).
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool h);
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  // The natural size of a style.
  static Size sizeForStyle(ActivityIndicatorViewStyle style);

  Size sizeThatFits(Size) const override { return sizeForStyle(style_); }
  void drawRect(const DrawContext& context, const Rect& rect) const override;

 private:
  ActivityIndicatorViewStyle style_;
  bool animating_ = false, hidesWhenStopped_ = true;
  Color color_;
  double startedAt_ = 0;
};

}  // namespace ui
