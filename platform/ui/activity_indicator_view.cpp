#include "platform/ui/activity_indicator_view.h"

#include <cmath>

#include "platform/foundation/clock.h"

namespace ui {

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::create(ActivityIndicatorViewStyle style) {
  return std::make_shared<ActivityIndicatorView>(style);
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(Rect(Point(), sizeForStyle(style))), style_(style) {
  color_ = style == ActivityIndicatorViewStyle::Gray ? Color{90, 90, 90, 255} : Color{255, 255, 255, 255};
  setUserInteractionEnabled(false);
  setHidden(true);
}

Size ActivityIndicatorView::sizeForStyle(ActivityIndicatorViewStyle style) {
  return style == ActivityIndicatorViewStyle::WhiteLarge ? Size(37, 37) : Size(20, 20);
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle s) {
  style_ = s;
  color_ = s == ActivityIndicatorViewStyle::Gray ? Color{90, 90, 90, 255} : Color{255, 255, 255, 255};
  Rect f = frame();
  Size n = sizeForStyle(s);
  setFrame(Rect(f.midX() - n.width / 2, f.midY() - n.height / 2, n.width, n.height));
}

void ActivityIndicatorView::startAnimating() {
  if (!animating_) startedAt_ = foundation::Clocks::monotonic().now();
  animating_ = true;
  setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool h) {
  hidesWhenStopped_ = h;
  if (!animating_) setHidden(h);
}

void ActivityIndicatorView::drawRect(const DrawContext& c, const Rect& rect) const {
  // One turn a second, in twelve steps; the leading spoke is the brightest.
  int step = animating_ ? int(std::floor((foundation::Clocks::monotonic().now() - startedAt_) * 12)) % 12 : 0;
  float r = std::min(rect.size.width, rect.size.height) / 2;
  float len = r * 0.45f, width = std::max(2.0f, r * 0.16f);
  // The white styles edge their spokes in a faint dark shade, so that they show over a white page
  // as well as over the dark screens (where the edge is lost in the background).
  const bool edged = style_ != ActivityIndicatorViewStyle::Gray;
  const float edge = std::max(1.0f, width / 4);
  for (int pass = edged ? 0 : 1; pass < 2; ++pass) {
    for (int i = 0; i < 12; ++i) {
      float angle = float(i) * float(M_PI) / 6;
      int age = (step - i + 12) % 12;
      Color col = color_;
      col.a = uint8_t(float(col.a) * (1.0f - float(age) / 14.0f));
      // A spoke: a bar from r - len to r along the angle, drawn in its own turned space.
      AffineTransform spoke =
          makeRotation(angle).then(makeTranslation(rect.midX(), rect.midY())).then(c.transform);
      DrawContext sc{c.renderer, spoke, c.alpha};
      if (pass == 0)
        sc.fillRect(Rect(-width / 2 - edge, -r - edge, width + 2 * edge, len + 2 * edge),
                    Color{0, 0, 0, uint8_t(float(col.a) * 0.4f)});
      else
        sc.fillRect(Rect(-width / 2, -r, width, len), col);
    }
  }
}

}  // namespace ui
