#include "platform/ui/window.h"

#include <algorithm>

#include "platform/engine/renderer.h"

namespace ui {

namespace {
constexpr Color kDimColor{0, 0, 0, 110};
}

Window& Window::shared() {
  static Window window;
  return window;
}

Window::Window() : root_(View::create(Rect(Point(), size_))) {}

void Window::setSize(Size size) {
  size_ = size;
  root_->setFrame(Rect(Point(), size));
}

bool Window::isShowing(const View* view) const {
  return std::any_of(modal_.begin(), modal_.end(), [view](const auto& v) { return v.get() == view; });
}

void Window::presentModal(const std::shared_ptr<View>& view) {
  if (!view || isShowing(view.get())) return;
  cancelTrackedTouches();
  modal_.push_back(view);
  if (cancelGameTouches_) cancelGameTouches_();
}

void Window::dismissModal(const View* view) {
  auto it = std::find_if(modal_.begin(), modal_.end(), [view](const auto& v) { return v.get() == view; });
  if (it == modal_.end()) return;
  auto keep = *it;  // alive until the call that dismissed it returns
  modal_.erase(it);
}

void Window::draw(engine::Renderer& renderer) const {
  DrawContext context{renderer, size_.height};
  root_->drawTree(context);
  if (modal_.empty()) return;
  renderer.fillRect(Rect(Point(), size_), engine::AffineTransform::identity(), kDimColor);
  modal_.back()->drawTree(context);
}

void Window::cancelTrackedTouches() {
  auto tracked = std::move(tracked_);
  tracked_.clear();
  for (auto& [id, weak] : tracked)
    if (auto view = weak.lock()) view->touchCancelled();
}

bool Window::touchBegan(int id, Point p) {
  View* hit = nullptr;
  if (!modal_.empty()) {
    View* front = modal_.back().get();
    hit = front->hitTest(p - front->frame().origin);
  } else {
    hit = root_->hitTest(p);
    if (hit == root_.get()) hit = nullptr;  // the bare window passes touches to the game
    if (!hit) return false;
  }
  tracked_[id] = hit ? hit->weak_from_this() : std::weak_ptr<View>();
  if (hit) hit->touchBegan(hit->convertFromWindow(p));
  return true;
}

bool Window::touchMoved(int id, Point p) {
  auto it = tracked_.find(id);
  if (it == tracked_.end()) return false;
  if (auto view = it->second.lock()) view->touchMoved(view->convertFromWindow(p));
  return true;
}

bool Window::touchEnded(int id, Point p) {
  auto it = tracked_.find(id);
  if (it == tracked_.end()) return false;
  auto view = it->second.lock();
  tracked_.erase(it);
  if (view) view->touchEnded(view->convertFromWindow(p));
  return true;
}

bool Window::touchCancelled(int id) {
  auto it = tracked_.find(id);
  if (it == tracked_.end()) return false;
  auto view = it->second.lock();
  tracked_.erase(it);
  if (view) view->touchCancelled();
  return true;
}

void Window::reset() {
  tracked_.clear();
  modal_.clear();
  root_ = View::create(Rect(Point(), size_));
  cancelGameTouches_ = nullptr;
}

}  // namespace ui
