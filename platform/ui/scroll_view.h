#pragma once
// A view that shows part of a larger content area and moves it under the finger. The content
// offset is the bounds' origin. A finger that goes down on a subview (a button) belongs to it until
// it has moved 10 points; then the scroll view takes it over (the subview's touch is cancelled).
// With paging, a lifted finger settles on the nearest page (a page is the view's size), animated;
// without it, a flicked content coasts on and slows to a stop, and a finger that rested before it
// lifted leaves the content where it is. A touch on coasting content stops it (and is the scroll
// view's, not the row's under it). Offsets stay within the content. The mouse wheel scrolls it.
#include <memory>

#include "platform/ui/deceleration.h"
#include "platform/ui/view.h"

namespace ui {

class ScrollView;

struct EdgeInsets {
  float top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView& scrollView) {}
  virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
  virtual void scrollViewDidEndDragging_willDecelerate(ScrollView& scrollView, bool decelerate) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) {}
  virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}
};

class ScrollView : public View {
 public:
  static std::shared_ptr<ScrollView> create(const Rect& frame);
  explicit ScrollView(const Rect& frame = Rect());

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size s) { contentSize_ = s; }
  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset);
  // Animated: the offset moves over 0.3 seconds and scrollViewDidEndScrollingAnimation follows.
  void setContentOffset_animated(Point offset, bool animated);
  void scrollRectToVisible_animated(const Rect& rect, bool animated);
  EdgeInsets contentInset() const { return inset_; }
  void setContentInset(EdgeInsets i) { inset_ = i; }
  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool p) { paging_ = p; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool e) { scrollEnabled_ = e; }
  bool bounces() const { return bounces_; }
  void setBounces(bool b) { bounces_ = b; }
  bool showsHorizontalScrollIndicator() const { return showsH_; }
  void setShowsHorizontalScrollIndicator(bool s) { showsH_ = s; }
  bool showsVerticalScrollIndicator() const { return showsV_; }
  void setShowsVerticalScrollIndicator(bool s) { showsV_ = s; }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool s) { scrollsToTop_ = s; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  // Tests: the states a finger (and the motion after it) would leave, for code that asks them.
  void setDraggingForTests(bool d) { dragging_ = d; }
  void setDeceleratingForTests(bool d) { decelerating_ = d; }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  // The current page along x (paging scroll views).
  int currentPage() const;

  // The offset range the content allows.
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;

  // Points the content moves for one notch of the mouse wheel.
  static constexpr float kWheelStep = 44;

  View* hitTest(Point local) override;
  bool wheelScrolled(Point local, Point notches) override;
  bool shouldTakeOverTouch(Point start, Point now) override;
  void touchBegan(Point local) override;
  void touchMoved(Point local) override;
  void touchEnded(Point local) override;
  void touchCancelled() override;
  void drawRect(const DrawContext& context, const Rect& rect) const override;

 protected:
  // Called after the content offset changed (before the delegate hears of it): views that lay out
  // their content by what shows (tables) do it here.
  virtual void contentOffsetDidChange() {}

 private:
  Point clamp(Point offset) const;
  // The finger lifted (`flung`: with the speed it had) or was taken away.
  void finishDrag(bool flung);
  void stopCoasting();

  Size contentSize_;
  EdgeInsets inset_;
  bool paging_ = false, scrollEnabled_ = true, bounces_ = true, showsH_ = true, showsV_ = true, scrollsToTop_ = true;
  bool dragging_ = false, decelerating_ = false;
  Point dragStartOffset_, dragStartPoint_;  // offset, and the finger in the superview's points
  VelocityTracker velocity_;                // the finger in the superview's points
  Coast coast_;
  std::weak_ptr<ScrollViewDelegate> delegate_;
};

}  // namespace ui
