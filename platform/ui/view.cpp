#include "platform/ui/view.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/renderer.h"
#include "platform/engine/texture.h"
#include "platform/ui/animation_internal.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"

namespace ui {

AffineTransform makeRotation(float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return AffineTransform{c, s, -s, c, 0, 0};
}
AffineTransform makeScale(float sx, float sy) { return AffineTransform{sx, 0, 0, sy, 0, 0}; }
AffineTransform makeTranslation(float tx, float ty) { return AffineTransform{1, 0, 0, 1, tx, ty}; }
bool isIdentity(const AffineTransform& t) { return t == AffineTransform::identity(); }

// ---------------------------------------------------------------- drawing helpers

namespace {
// Device pixels of an upright drawing. The renderer makes a fractional rectangle into pixels by
// cutting its left edge and its width down to whole pixels, apart: two rectangles that meet could
// leave a pixel column between them, or one short of the frame's edge. Here each edge goes to the
// nearest pixel edge instead, so that whatever meets on a point meets on a pixel, and clipping to a
// view's bounds (rounded the same way) keeps what lies beside it out.
class PixelGrid {
 public:
  explicit PixelGrid(const DrawContext& c)
      : m_(c.transform), s_(c.renderer.scale()), h_(c.renderer.pointSize().height) {}
  static bool isUpright(const AffineTransform& m) { return m.b == 0 && m.c == 0 && m.a != 0 && m.d != 0; }
  float pixelX(float x) const { return std::round(rawX(x)); }
  float pixelY(float y) const { return std::round(rawY(y)); }
  float rawX(float x) const { return (m_.a * x + m_.tx) * s_; }
  float rawY(float y) const { return (h_ - (m_.d * y + m_.ty)) * s_; }
  // The view points to hand over for the device pixels [x0, x1) x [y0, y1): a quarter pixel right
  // of (below) the first pixel and half a pixel wider (higher) than the pixels, so that rounding on
  // the way back through the transform cannot move it by a pixel.
  Rect pointsOf(float x0, float x1, float y0, float y1) const {
    const float ax = pointX(std::min(x0, x1) + 0.25f), bx = pointX(std::max(x0, x1) + 0.75f);
    const float ay = pointY(std::min(y0, y1) + 0.25f), by = pointY(std::max(y0, y1) + 0.75f);
    return Rect(std::min(ax, bx), std::min(ay, by), std::abs(bx - ax), std::abs(by - ay));
  }

 private:
  float pointX(float px) const { return (px / s_ - m_.tx) / m_.a; }
  float pointY(float py) const { return (h_ - py / s_ - m_.ty) / m_.d; }
  const AffineTransform& m_;
  float s_, h_;
};
}  // namespace

void DrawContext::fillRect(const Rect& rect, Color color) const {
  color.a = uint8_t(std::lround(color.a * std::clamp(alpha, 0.0f, 1.0f)));
  if (color.a == 0 || rect.size.width <= 0 || rect.size.height <= 0) return;
  if (!PixelGrid::isUpright(transform)) {
    renderer.fillRect(rect, transform, color);
    return;
  }
  const PixelGrid grid(*this);
  float x0 = grid.pixelX(rect.minX()), x1 = grid.pixelX(rect.maxX());
  float y0 = grid.pixelY(rect.minY()), y1 = grid.pixelY(rect.maxY());
  if (x0 == grid.rawX(rect.minX()) && x1 == grid.rawX(rect.maxX()) && y0 == grid.rawY(rect.minY()) &&
      y1 == grid.rawY(rect.maxY())) {
    renderer.fillRect(rect, transform, color);  // on whole pixels already
    return;
  }
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  // A line thinner than a pixel keeps one.
  if (x0 == x1) x1 = x0 + 1;
  if (y0 == y1) y1 = y0 + 1;
  // The part before the frame's first pixel shows nothing (and a negative edge would be cut towards 0).
  x0 = std::max(x0, 0.0f), y0 = std::max(y0, 0.0f);
  if (x1 <= x0 || y1 <= y0) return;
  renderer.fillRect(grid.pointsOf(x0, x1, y0, y1), transform, color);
}

void DrawContext::strokeRect(const Rect& r, Color color, float w) const {
  if (r.size.width <= 0 || r.size.height <= 0) return;
  w = std::min({w, r.size.width / 2, r.size.height / 2});
  fillRect(Rect(r.minX(), r.minY(), r.size.width, w), color);
  fillRect(Rect(r.minX(), r.maxY() - w, r.size.width, w), color);
  fillRect(Rect(r.minX(), r.minY() + w, w, r.size.height - 2 * w), color);
  fillRect(Rect(r.maxX() - w, r.minY() + w, w, r.size.height - 2 * w), color);
}

namespace {
// Draws the `source` pixels of a texture upright into `dest` (view points, y down).
void drawPiece(const DrawContext& c, const engine::Texture& texture, const Rect& source, const Rect& dest,
               Color tint) {
  if (source.size.width <= 0 || source.size.height <= 0 || dest.size.width <= 0 || dest.size.height <= 0) return;
  // The renderer takes a y-up rectangle: flip the rectangle onto itself first.
  AffineTransform flip{1, 0, 0, -1, 0, dest.minY() + dest.maxY()};
  c.renderer.drawTexture(texture, source, false, dest, flip.then(c.transform), tint);
}
}  // namespace

void DrawContext::drawImage(const Image& image, const Rect& rect, Color tint) const {
  const auto& texture = image.texture();
  if (!texture) return;
  tint.a = uint8_t(std::lround(tint.a * std::clamp(alpha, 0.0f, 1.0f)));
  if (tint.a == 0) return;
  float tw = float(texture->pixelsWide()), th = float(texture->pixelsHigh());
  int left = image.leftCapWidth(), top = image.topCapHeight();
  // A stretchable image: the caps keep their size, the one-pixel middle row and column stretch.
  // A plain one is its middle piece alone (the caps are empty and drawn as nothing), so that it
  // meets the pictures beside it on whole pixels as the pieces of a stretched one meet.
  float l = float(std::min(left, int(tw))), t = float(std::min(top, int(th)));
  float rcap = left > 0 ? std::max(0.0f, tw - l - 1) : 0, bcap = top > 0 ? std::max(0.0f, th - t - 1) : 0;
  float midW = left > 0 ? 1 : tw, midH = top > 0 ? 1 : th;
  if (left <= 0) l = 0, rcap = 0;
  if (top <= 0) t = 0, bcap = 0;
  float sx[4] = {0, l, l + midW, tw};
  float sy[4] = {0, t, t + midH, th};
  float dx[4] = {rect.minX(), rect.minX() + l, rect.maxX() - rcap, rect.maxX()};
  float dy[4] = {rect.minY(), rect.minY() + t, rect.maxY() - bcap, rect.maxY()};
  if (!PixelGrid::isUpright(transform)) {
    // Turned: the pieces go as they are.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        drawPiece(*this, *texture, Rect(sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]),
                  Rect(dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]), tint);
    return;
  }
  // Upright: each edge between pieces falls on a whole device pixel, shared by the pieces on both
  // sides, so that they meet without a gap or an overlap.
  const PixelGrid grid(*this);
  for (int i = 0; i < 3; ++i) {
    const float px0 = grid.pixelX(dx[i]), px1 = grid.pixelX(dx[i + 1]);
    if (!(dx[i + 1] > dx[i]) || px0 == px1) continue;
    for (int j = 0; j < 3; ++j) {
      const float py0 = grid.pixelY(dy[j]), py1 = grid.pixelY(dy[j + 1]);
      if (!(dy[j + 1] > dy[j]) || py0 == py1) continue;
      drawPiece(*this, *texture, Rect(sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]),
                grid.pointsOf(px0, px1, py0, py1), tint);
    }
  }
}

// ---------------------------------------------------------------- view

std::shared_ptr<View> View::create(const Rect& frame) { return std::make_shared<View>(frame); }

View::View(const Rect& frame)
    : bounds_(Point(), frame.size), center_(frame.midX(), frame.midY()) {}

View::~View() {
  for (auto& v : subviews_) v->superview_ = nullptr;
}

AffineTransform View::transformToSuperview() const {
  Point anchor(bounds_.midX(), bounds_.midY());
  return makeTranslation(-anchor.x, -anchor.y).then(transform_).then(makeTranslation(center_.x, center_.y));
}

AffineTransform View::presentationToSuperview() const {
  Rect b = presentationBounds();
  Point c = presentationCenter();
  return makeTranslation(-b.midX(), -b.midY()).then(presentationTransform()).then(makeTranslation(c.x, c.y));
}

Rect View::frame() const {
  if (isIdentity(transform_))
    return Rect(center_.x - bounds_.size.width / 2, center_.y - bounds_.size.height / 2, bounds_.size.width,
                bounds_.size.height);
  return transformToSuperview().apply(bounds_);
}

void View::setFrame(const Rect& frame) {
  Size size = frame.size;
  if (!isIdentity(transform_)) {
    // The bounds whose turned box is the frame: the frame's size taken back through the transform.
    AffineTransform linear = transform_;
    linear.tx = linear.ty = 0;
    size = linear.inverted().apply(Rect(Point(), frame.size)).size;
    size.width = std::round(size.width * 1000) / 1000;
    size.height = std::round(size.height * 1000) / 1000;
  }
  setCenter(Point(frame.midX(), frame.midY()));
  setBounds(Rect(bounds_.origin, size));
}

void View::setBounds(const Rect& bounds) {
  if (bounds == bounds_) return;
  Animator::willChange(*this, AnimatedProperty::Bounds);
  Size old = bounds_.size;
  bounds_ = bounds;
  if (!(old == bounds.size)) boundsSizeChanged(old);
}

void View::setCenter(Point c) {
  if (c == center_) return;
  Animator::willChange(*this, AnimatedProperty::Center);
  center_ = c;
}

void View::setTransform(const AffineTransform& t) {
  if (t == transform_) return;
  Animator::willChange(*this, AnimatedProperty::Transform);
  transform_ = t;
}

void View::setAlpha(float a) {
  a = std::clamp(a, 0.0f, 1.0f);
  if (a == alpha_) return;
  Animator::willChange(*this, AnimatedProperty::Alpha);
  alpha_ = a;
}

void View::boundsSizeChanged(Size oldSize) {
  if (autoresizesSubviews_) resizeSubviewsFrom(oldSize);
  layoutSubviews();
  needsLayout_ = false;
}

void View::resizeSubviewsFrom(Size oldSize) {
  float dw = bounds_.size.width - oldSize.width, dh = bounds_.size.height - oldSize.height;
  for (auto& v : subviews_) {
    unsigned m = v->autoresizingMask_;
    if (m == AutoresizingNone) continue;
    Rect f = v->frame();
    // The change is shared among the flexible parts along each axis.
    auto share = [](float delta, bool a, bool b, bool c, float& pa, float& pb) {
      int n = int(a) + int(b) + int(c);
      if (n == 0) return;
      float part = delta / float(n);
      pa = a ? part : 0;
      pb = b ? part : 0;
    };
    float left = 0, width = 0, top = 0, height = 0;
    share(dw, m & AutoresizingFlexibleLeftMargin, m & AutoresizingFlexibleWidth, m & AutoresizingFlexibleRightMargin,
          left, width);
    share(dh, m & AutoresizingFlexibleTopMargin, m & AutoresizingFlexibleHeight, m & AutoresizingFlexibleBottomMargin,
          top, height);
    v->setFrame(Rect(f.minX() + left, f.minY() + top, f.size.width + width, f.size.height + height));
  }
}

void View::sizeToFit() {
  Rect f = frame();
  Size s = sizeThatFits(bounds_.size);
  setFrame(Rect(f.origin, s));
}

void View::layoutIfNeeded() {
  if (needsLayout_) {
    needsLayout_ = false;
    layoutSubviews();
  }
  for (auto& v : subviews_) v->layoutIfNeeded();
}

// ---------------------------------------------------------------- conversions

namespace {
// Points of `v` -> points of its tree's top.
AffineTransform toTop(const View* v) {
  AffineTransform t;
  for (; v && v->superview(); v = v->superview()) t = t.then(v->transformToSuperview());
  return t;
}
}  // namespace

Point View::convertPoint_toView(Point p, const View* view) const {
  Point top = toTop(this).apply(p);
  return view ? toTop(view).inverted().apply(top) : top;
}

Point View::convertPoint_fromView(Point p, const View* view) const {
  Point top = view ? toTop(view).apply(p) : p;
  return toTop(this).inverted().apply(top);
}

Rect View::convertRect_toView(const Rect& r, const View* view) const {
  AffineTransform t = toTop(this);
  if (view) t = t.then(toTop(view).inverted());
  return t.apply(r);
}

Rect View::convertRect_fromView(const Rect& r, const View* view) const {
  AffineTransform t = view ? toTop(view) : AffineTransform();
  return t.then(toTop(this).inverted()).apply(r);
}

// ---------------------------------------------------------------- tree

void View::setSuperview(View* superview) {
  superview_ = superview;
  didMoveToSuperview();
  notifyMovedToWindow();
}

void View::notifyMovedToWindow() {
  didMoveToWindow();
  for (auto& v : subviews_) v->notifyMovedToWindow();
}

void View::addSubview(const std::shared_ptr<View>& view) { insertSubview_atIndex(view, subviews_.size()); }

void View::insertSubview_atIndex(const std::shared_ptr<View>& view, size_t index) {
  if (!view || view.get() == this || isDescendantOfView(view.get())) return;
  auto keep = view;
  if (view->superview_ == this) {
    // Moving within the same superview: only the order changes.
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    size_t from = size_t(it - subviews_.begin());
    subviews_.erase(it);
    if (index > from) --index;
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    return;
  }
  if (view->superview_) view->removeFromSuperview();
  subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
  view->setSuperview(this);
}

void View::insertSubview_aboveSubview(const std::shared_ptr<View>& view, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
  insertSubview_atIndex(view, it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()) + 1);
}

void View::insertSubview_belowSubview(const std::shared_ptr<View>& view, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
  insertSubview_atIndex(view, it == subviews_.end() ? 0 : size_t(it - subviews_.begin()));
}

void View::bringSubviewToFront(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  auto keep = *it;
  subviews_.erase(it);
  subviews_.push_back(keep);
}

void View::sendSubviewToBack(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  auto keep = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), keep);
}

void View::exchangeSubviewAtIndex_withSubviewAtIndex(size_t a, size_t b) {
  if (a < subviews_.size() && b < subviews_.size()) std::swap(subviews_[a], subviews_[b]);
}

void View::removeFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  auto keep = shared_from_this();  // stays alive until the callbacks are done
  // A first responder that leaves the window gives the focus up.
  if (Window* w = window()) w->viewWillLeave(*this);
  auto& list = parent->subviews_;
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  setSuperview(nullptr);
}

bool View::isDescendantOfView(const View* view) const {
  for (const View* v = this; v; v = v->superview_)
    if (v == view) return true;
  return false;
}

View* View::viewWithTag(int tag) {
  if (tag_ == tag) return this;
  for (auto& v : subviews_)
    if (View* found = v->viewWithTag(tag)) return found;
  return nullptr;
}

Window* View::window() const {
  const View* v = this;
  while (v->superview_) v = v->superview_;
  return v->windowLayerOf_;
}

// ---------------------------------------------------------------- touches

bool View::pointInside(Point local) const { return bounds_.containsPoint(local); }

View* View::hitTest(Point local) {
  if (hidden_ || !interaction_ || alpha_ < 0.01f) return nullptr;
  if (!pointInside(local)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    auto keep = *it;
    if (View* hit = keep->hitTest(keep->transformToSuperview().inverted().apply(local))) return hit;
  }
  return this;
}

// ---------------------------------------------------------------- first responder

bool View::isFirstResponder() const {
  Window* w = window();
  return w && w->firstResponder() == this;
}

bool View::becomeFirstResponder() {
  Window* w = window();
  if (!w || !canBecomeFirstResponder()) return false;
  return w->makeFirstResponder(*this);
}

bool View::resignFirstResponder() {
  Window* w = window();
  if (w && w->firstResponder() == this) w->clearFirstResponder(*this);
  return true;
}

bool View::endEditing(bool force) {
  Window* w = window();
  if (!w) return true;
  View* fr = w->firstResponder();
  if (!fr || !fr->isDescendantOfView(this)) return true;
  if (fr->resignFirstResponder()) return true;
  if (force) w->clearFirstResponder(*fr);
  return force;
}

// ---------------------------------------------------------------- drawing

void View::drawTree(const DrawContext& superContext) const {
  if (hidden_) return;
  float a = superContext.alpha * presentationAlpha();
  if (a < 0.004f) return;
  DrawContext context{superContext.renderer, presentationToSuperview().then(superContext.transform), a};
  Rect b = presentationBounds();
  SDL_Renderer* sdl = context.renderer.sdlRenderer();
  SDL_Rect savedClip{};
  bool hadClip = false;
  if (clips_ && sdl) {
    // Clipping is to the box around the bounds on the frame, its edges on the nearest pixel edges
    // as the view's own drawing is: what lies just beside the view stays out.
    hadClip = SDL_RenderIsClipEnabled(sdl);
    SDL_RenderGetClipRect(sdl, &savedClip);
    Rect r = context.transform.apply(b);
    float s = context.renderer.scale(), h = context.renderer.pointSize().height;
    SDL_Rect clip{int(std::round(r.minX() * s)), int(std::round((h - r.maxY()) * s)), 0, 0};
    clip.w = int(std::round(r.maxX() * s)) - clip.x;
    clip.h = int(std::round((h - r.minY()) * s)) - clip.y;
    if (hadClip) {
      SDL_Rect both{};
      if (!SDL_IntersectRect(&clip, &savedClip, &both)) both = SDL_Rect{0, 0, 0, 0};
      clip = both;
    }
    if (clip.w <= 0 || clip.h <= 0) return;  // nothing of it can show
    SDL_RenderSetClipRect(sdl, &clip);
  }
  if (background_.a != 0) context.fillRect(b, background_);
  drawRect(context, b);
  for (const auto& v : subviews_) v->drawTree(context);
  if (clips_ && sdl) SDL_RenderSetClipRect(sdl, hadClip ? &savedClip : nullptr);
}

bool View::canPerformAction_withSender(const std::string& action, View* sender) {
  return superview_ ? superview_->canPerformAction_withSender(action, sender) : true;
}

}  // namespace ui
