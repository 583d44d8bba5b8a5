#pragma once
// The view toolkit's base: a rectangle in the window with a background colour, subviews and touch
// handling. Views are laid out the platform's way, in points with the origin at the top left of
// the window and y growing downwards; the window converts to the game's points (origin bottom
// left) when it draws and when it takes touches.
//
// Views are made by create() and held by shared_ptr; a view holds its subviews, a subview knows
// its superview without holding it.
#include <memory>
#include <vector>

#include "platform/engine/types.h"

namespace engine {
class Renderer;
}

namespace ui {

using Point = engine::Point;
using Size = engine::Size;
using Rect = engine::Rect;
using Color = engine::Color4B;

inline constexpr Color kClearColor{0, 0, 0, 0};

// What a view needs to draw itself: the renderer and the window's height (to turn the view's
// top-left points into the renderer's bottom-left ones).
struct DrawContext {
  engine::Renderer& renderer;
  float windowHeight;
  // The renderer's rectangle (origin bottom left) of a rectangle in window points.
  Rect toRenderer(const Rect& windowRect) const {
    return Rect(windowRect.origin.x, windowHeight - windowRect.maxY(), windowRect.size.width, windowRect.size.height);
  }
};

class View : public std::enable_shared_from_this<View> {
 public:
  static std::shared_ptr<View> create(const Rect& frame = Rect());
  explicit View(const Rect& frame = Rect());
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // ---- geometry (the frame is in the superview's points, origin top left) ----
  const Rect& frame() const { return frame_; }
  virtual void setFrame(const Rect& frame);
  Rect bounds() const { return Rect(Point(), frame_.size); }
  Point center() const { return Point(frame_.midX(), frame_.midY()); }
  void setCenter(Point c);
  // The frame in window points (the superviews' origins added up).
  Rect frameInWindow() const;
  // A point of the window in this view's own points.
  Point convertFromWindow(Point windowPoint) const;

  // ---- appearance ----
  Color backgroundColor() const { return background_; }
  void setBackgroundColor(Color c) { background_ = c; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool h) { hidden_ = h; }
  int tag() const { return tag_; }
  void setTag(int t) { tag_ = t; }

  // ---- tree ----
  void addSubview(const std::shared_ptr<View>& view);
  void removeFromSuperview();
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  View* superview() const { return superview_; }
  View* viewWithTag(int tag);

  // ---- touches (points in this view's own space) ----
  bool isUserInteractionEnabled() const { return interaction_; }
  void setUserInteractionEnabled(bool e) { interaction_ = e; }
  // The deepest visible, interactive view under the point (front-most subview first), or null.
  virtual View* hitTest(Point local);
  virtual void touchBegan(Point local) {}
  virtual void touchMoved(Point local) {}
  virtual void touchEnded(Point local) {}
  virtual void touchCancelled() {}

  // ---- drawing ----
  // Draws the view (background, then draw()) and its subviews, unless hidden.
  void drawTree(const DrawContext& context) const;
  // The view's own content over its background; `windowFrame` is frameInWindow().
  virtual void draw(const DrawContext& context, const Rect& windowFrame) const {}

 protected:
  // Subclasses that lay out subviews from their size.
  virtual void layoutSubviews() {}

 private:
  Rect frame_;
  Color background_ = kClearColor;
  bool hidden_ = false;
  bool interaction_ = true;
  int tag_ = 0;
  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
};

}  // namespace ui
