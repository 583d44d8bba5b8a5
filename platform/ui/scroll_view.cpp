#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr float kTakeOverDistance = 10;
constexpr double kSettleSeconds = 0.3;
}  // namespace

std::shared_ptr<ScrollView> ScrollView::create(const Rect& frame) { return std::make_shared<ScrollView>(frame); }

ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

Point ScrollView::minimumContentOffset() const { return Point(-inset_.left, -inset_.top); }

Point ScrollView::maximumContentOffset() const {
  Size b = bounds().size;
  return Point(std::max(-inset_.left, contentSize_.width + inset_.right - b.width),
               std::max(-inset_.top, contentSize_.height + inset_.bottom - b.height));
}

Point ScrollView::clamp(Point o) const {
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  return Point(std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y));
}

void ScrollView::setContentOffset(Point offset) {
  Rect b = bounds();
  if (b.origin == offset) return;
  setBounds(Rect(offset, b.size));
  contentOffsetDidChange();
  if (auto d = delegate_.lock()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset_animated(Point offset, bool animated) {
  stopCoasting();  // the program's scroll wins over a flick's
  if (!animated) {
    setContentOffset(offset);
    return;
  }
  std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(shared_from_this());
  View::animateWithDuration(kSettleSeconds, [&] { setContentOffset(offset); }, [weak](bool) {
    auto self = weak.lock();
    if (!self) return;
    if (auto d = self->delegate_.lock()) d->scrollViewDidEndScrollingAnimation(*self);
  });
}

void ScrollView::scrollRectToVisible_animated(const Rect& r, bool animated) {
  Rect b = bounds();
  Point o = b.origin;
  if (r.minX() < b.minX()) o.x = r.minX();
  else if (r.maxX() > b.maxX()) o.x = r.maxX() - b.size.width;
  if (r.minY() < b.minY()) o.y = r.minY();
  else if (r.maxY() > b.maxY()) o.y = r.maxY() - b.size.height;
  setContentOffset_animated(clamp(o), animated);
}

int ScrollView::currentPage() const {
  float w = bounds().size.width;
  return w > 0 ? int(std::lround(contentOffset().x / w)) : 0;
}

bool ScrollView::shouldTakeOverTouch(Point start, Point now) {
  if (!scrollEnabled_) return false;
  // Points are in the bounds' coordinates, which move with the offset: compare in the superview's.
  return std::hypot(now.x - start.x, now.y - start.y) >= kTakeOverDistance;
}

View* ScrollView::hitTest(Point local) {
  View* hit = View::hitTest(local);
  // A finger on coasting content catches it: the touch is the scroll view's, not the row's.
  return hit && decelerating_ && coast_.isRunning() ? this : hit;
}

bool ScrollView::wheelScrolled(Point, Point notches) {
  if (!scrollEnabled_ || dragging_) return false;
  const Size b = bounds().size;
  const bool tall = contentSize_.height + inset_.top + inset_.bottom > b.height;
  const bool wide = contentSize_.width + inset_.left + inset_.right > b.width;
  // A notch moves a row's height, or a page when the content goes by pages. Each roll moves only
  // its own axis: an upright roll over a strip that moves only sideways belongs to the list around it.
  const Size step = paging_ ? b : Size(kWheelStep, kWheelStep);
  const Point before = contentOffset();
  Point o = before;
  if (tall) o.y -= notches.y * step.height;
  if (wide) o.x += notches.x * step.width;  // a roll to the right shows what lies to the right
  o = clamp(o);
  if (o == before) return false;  // at its end: an outer list may still move
  stopCoasting();
  setContentOffset(o);
  // A page turned by the wheel has come to rest on it, as a lifted finger's settles.
  if (paging_)
    if (auto d = delegate_.lock()) d->scrollViewDidEndDecelerating(*this);
  return true;
}

void ScrollView::stopCoasting() {
  if (!coast_.isRunning()) return;
  coast_.stop();
  decelerating_ = false;
}

void ScrollView::touchBegan(Point local) {
  if (!scrollEnabled_) return;
  stopCoasting();
  dragging_ = true;
  dragStartOffset_ = contentOffset();
  dragStartPoint_ = local - contentOffset();
  velocity_.begin(dragStartPoint_);
  if (auto d = delegate_.lock()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::touchMoved(Point local) {
  if (!dragging_) return;
  Point finger = local - contentOffset();
  velocity_.add(finger);
  Point moved = finger - dragStartPoint_;
  Point o = dragStartOffset_ - moved;
  // Content smaller than the view does not move along that axis.
  if (contentSize_.width + inset_.left + inset_.right <= bounds().size.width) o.x = dragStartOffset_.x;
  if (contentSize_.height + inset_.top + inset_.bottom <= bounds().size.height) o.y = dragStartOffset_.y;
  setContentOffset(clamp(o));
}

void ScrollView::touchEnded(Point local) {
  if (!dragging_) return;
  touchMoved(local);
  finishDrag(true);
}

void ScrollView::touchCancelled() {
  if (dragging_) finishDrag(false);
}

void ScrollView::finishDrag(bool flung) {
  dragging_ = false;
  auto self = std::static_pointer_cast<ScrollView>(shared_from_this());
  auto d = delegate_.lock();
  Size b = bounds().size;
  Point o = contentOffset();
  Point target = o;
  if (paging_ && b.width > 0 && b.height > 0) {
    target = clamp(Point(std::round(o.x / b.width) * b.width, std::round(o.y / b.height) * b.height));
  } else if (flung) {
    // The content goes on the way the finger went (and stops at its ends).
    Point v = velocity_.velocity();
    Point carry = Coast::distanceFor(Point(-v.x, -v.y));
    target = clamp(Point(o.x + carry.x, o.y + carry.y));
    if (contentSize_.width + inset_.left + inset_.right <= b.width) target.x = o.x;
    if (contentSize_.height + inset_.top + inset_.bottom <= b.height) target.y = o.y;
  }
  bool settles = !(target == o);
  if (d) d->scrollViewDidEndDragging_willDecelerate(*this, settles);
  if (!settles) return;
  decelerating_ = true;
  if (d) d->scrollViewWillBeginDecelerating(*this);
  std::weak_ptr<ScrollView> weak = self;
  if (!paging_) {
    coast_.start(
        o, target,
        [weak](Point p) {
          if (auto s = weak.lock()) s->setContentOffset(s->clamp(p));
        },
        [weak] {
          auto s = weak.lock();
          if (!s) return;
          s->decelerating_ = false;
          if (auto dd = s->delegate_.lock()) dd->scrollViewDidEndDecelerating(*s);
        });
    return;
  }
  View::animateWithDuration(kSettleSeconds, [&] { setContentOffset(target); }, [weak](bool) {
    auto s = weak.lock();
    if (!s) return;
    s->decelerating_ = false;
    if (auto dd = s->delegate_.lock()) dd->scrollViewDidEndDecelerating(*s);
  });
}

void ScrollView::drawRect(const DrawContext& c, const Rect& rect) const {
  if (!dragging_ && !decelerating_) return;
  // Thin indicators along the right and bottom edges while the content moves.
  const Color ink{0, 0, 0, 100};
  if (showsV_ && contentSize_.height > rect.size.height) {
    float h = rect.size.height * rect.size.height / contentSize_.height;
    float y = rect.minY() + (rect.size.height - h) * (rect.minY() / std::max(1.0f, contentSize_.height - rect.size.height));
    c.fillRect(Rect(rect.maxX() - 4, y, 3, h), ink);
  }
  if (showsH_ && contentSize_.width > rect.size.width) {
    float w = rect.size.width * rect.size.width / contentSize_.width;
    float x = rect.minX() + (rect.size.width - w) * (rect.minX() / std::max(1.0f, contentSize_.width - rect.size.width));
    c.fillRect(Rect(x, rect.maxY() - 4, w, 3), ink);
  }
}

}  // namespace ui
