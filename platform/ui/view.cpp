#include "platform/ui/view.h"

#include <algorithm>

#include "platform/engine/renderer.h"

namespace ui {

std::shared_ptr<View> View::create(const Rect& frame) { return std::make_shared<View>(frame); }

View::View(const Rect& frame) : frame_(frame) {}

View::~View() {
  for (auto& v : subviews_) v->superview_ = nullptr;
}

void View::setFrame(const Rect& frame) {
  bool resized = !(frame.size == frame_.size);
  frame_ = frame;
  if (resized) layoutSubviews();
}

void View::setCenter(Point c) {
  setFrame(Rect(c.x - frame_.size.width / 2, c.y - frame_.size.height / 2, frame_.size.width, frame_.size.height));
}

Rect View::frameInWindow() const {
  Rect r = frame_;
  for (const View* v = superview_; v; v = v->superview_) r.origin = r.origin + v->frame_.origin;
  return r;
}

Point View::convertFromWindow(Point windowPoint) const { return windowPoint - frameInWindow().origin; }

void View::addSubview(const std::shared_ptr<View>& view) {
  if (!view || view.get() == this) return;
  view->removeFromSuperview();
  view->superview_ = this;
  subviews_.push_back(view);
}

void View::removeFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  superview_ = nullptr;
  auto keep = shared_from_this();  // stays alive until the erase is done
  auto& list = parent->subviews_;
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
}

View* View::viewWithTag(int tag) {
  if (tag_ == tag) return this;
  for (auto& v : subviews_)
    if (View* found = v->viewWithTag(tag)) return found;
  return nullptr;
}

View* View::hitTest(Point local) {
  if (hidden_ || !interaction_) return nullptr;
  if (!bounds().containsPoint(local)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const Rect& f = (*it)->frame_;
    if (View* hit = (*it)->hitTest(local - f.origin)) return hit;
  }
  return this;
}

void View::drawTree(const DrawContext& context) const {
  if (hidden_) return;
  Rect windowFrame = frameInWindow();
  if (background_.a != 0)
    context.renderer.fillRect(context.toRenderer(windowFrame), engine::AffineTransform::identity(), background_);
  draw(context, windowFrame);
  for (const auto& v : subviews_) v->drawTree(context);
}

}  // namespace ui
