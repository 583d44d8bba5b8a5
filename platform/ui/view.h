#pragma once
// The view toolkit's base: a rectangle with a background colour, subviews and touch handling,
// laid out the platform's way: points, origin at the top left, y growing downwards.
//
// Geometry follows the platform: a view has bounds (its own coordinate system; a scroll view moves
// their origin), a centre (in its superview's bounds coordinates) and a transform (rotation, scale,
// translation about the centre). The frame is derived: the superview-space box of the transformed
// bounds. Setting a frame sets the centre to its middle and the bounds' size to the frame's size
// taken back through the transform (so a view turned a quarter turn with a frame 100 x 450 gets
// bounds 450 x 100).
//
// Views are made by create() and held by shared_ptr; a view holds its subviews, a subview knows
// its superview without holding it. The top of a tree is one of the window's layers (Window).
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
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
using AffineTransform = engine::AffineTransform;

inline constexpr Color kClearColor{0, 0, 0, 0};

// Transforms in view coordinates (y down): a positive angle turns clockwise on the screen.
AffineTransform makeRotation(float radians);
AffineTransform makeScale(float sx, float sy);
AffineTransform makeTranslation(float tx, float ty);
bool isIdentity(const AffineTransform& t);

class Image;
class View;
class Window;
struct TextInputTraits;

// What drawing needs: the renderer, the transform from the view's own points to the renderer's
// (origin bottom left) and the opacity inherited from the superviews.
struct DrawContext {
  engine::Renderer& renderer;
  AffineTransform transform;  // view points -> renderer points
  float alpha = 1;

  // Fills a rectangle of the view's points.
  void fillRect(const Rect& rect, Color color) const;
  // Draws an image into a rectangle of the view's points (stretchable images keep their caps; drawn
  // upright, their pieces meet on whole device pixels).
  void drawImage(const Image& image, const Rect& rect, Color tint = Color{255, 255, 255, 255}) const;
  // Draws the four edges of a rectangle `width` points wide, inside it.
  void strokeRect(const Rect& rect, Color color, float width = 1) const;
  // A rectangle with its corners rounded to `radius` (0: square), filled, and its outline stroked
  // `width` points wide centred on the edges (so half of it falls outside the rectangle).
  void fillRoundedRect(const Rect& rect, float radius, Color color) const;
  void strokeRoundedRect(const Rect& rect, float radius, Color color, float width = 1) const;
};

// Resizing of a subview when its superview's bounds change size (the platform's flags).
enum AutoresizingMask : unsigned {
  AutoresizingNone = 0,
  AutoresizingFlexibleLeftMargin = 1 << 0,
  AutoresizingFlexibleWidth = 1 << 1,
  AutoresizingFlexibleRightMargin = 1 << 2,
  AutoresizingFlexibleTopMargin = 1 << 3,
  AutoresizingFlexibleHeight = 1 << 4,
  AutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class AnimationCurve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

class View : public std::enable_shared_from_this<View> {
 public:
  static std::shared_ptr<View> create(const Rect& frame = Rect());
  explicit View(const Rect& frame = Rect());
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // ---- geometry ----
  Rect frame() const;
  virtual void setFrame(const Rect& frame);
  Rect bounds() const { return bounds_; }
  void setBounds(const Rect& bounds);
  Point center() const { return center_; }
  void setCenter(Point c);
  const AffineTransform& transform() const { return transform_; }
  void setTransform(const AffineTransform& t);
  // Points of this view's bounds in the coordinates of `view` (null: the top of this tree, i.e. the
  // window layer it is in) and back.
  Point convertPoint_toView(Point p, const View* view) const;
  Point convertPoint_fromView(Point p, const View* view) const;
  Rect convertRect_toView(const Rect& r, const View* view) const;
  Rect convertRect_fromView(const Rect& r, const View* view) const;
  // The bounds in the coordinates of the tree's top (the box around them when turned).
  Rect frameInWindow() const { return convertRect_toView(bounds_, nullptr); }
  Point convertFromWindow(Point windowPoint) const { return convertPoint_fromView(windowPoint, nullptr); }
  // This view's points -> its superview's points.
  AffineTransform transformToSuperview() const;

  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }
  // The size that fits the view's content within `size` (default: the current size).
  virtual Size sizeThatFits(Size size) const { return bounds_.size; }
  // Resizes the view to sizeThatFits(its size), keeping its frame's origin.
  void sizeToFit();

  // ---- appearance ----
  Color backgroundColor() const { return background_; }
  void setBackgroundColor(Color c) { background_ = c; }
  float alpha() const { return alpha_; }
  void setAlpha(float a);
  bool isHidden() const { return hidden_; }
  void setHidden(bool h) { hidden_ = h; }
  bool clipsToBounds() const { return clips_; }
  void setClipsToBounds(bool c) { clips_ = c; }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool o) { opaque_ = o; }
  // Rounded corners are recorded only (drawing stays square).
  float cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(float r) { cornerRadius_ = r; }
  int tag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  // Drawing is done every frame; kept for the platform's callers.
  void setNeedsDisplay() {}

  // ---- tree ----
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubview_atIndex(const std::shared_ptr<View>& view, size_t index);
  void insertSubview_aboveSubview(const std::shared_ptr<View>& view, const View* sibling);
  void insertSubview_belowSubview(const std::shared_ptr<View>& view, const View* sibling);
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  void exchangeSubviewAtIndex_withSubviewAtIndex(size_t a, size_t b);
  void removeFromSuperview();
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  View* superview() const { return superview_; }
  bool isDescendantOfView(const View* view) const;
  // This view or the first of its descendants (depth first, in order) with the tag.
  View* viewWithTag(int tag);
  // The window this view is shown in (through its top layer), or null.
  Window* window() const;
  // Called after the view was added to or removed from a superview / a window.
  virtual void didMoveToSuperview() {}
  virtual void didMoveToWindow() {}
  // What the host names this view after when it is the front window: a window that shows a stack
  // of screens answers its shown screen's class; null (the default) means the view's own class.
  virtual const std::type_info* windowType() const { return nullptr; }

  // ---- layout ----
  // Lays out the subviews; called when the bounds' size changes and by layoutIfNeeded().
  virtual void layoutSubviews() {}
  void setNeedsLayout() { needsLayout_ = true; }
  void layoutIfNeeded();

  // ---- touches (points in this view's bounds coordinates) ----
  bool isUserInteractionEnabled() const { return interaction_; }
  // A view that does not take touches hides its whole subtree from them.
  void setUserInteractionEnabled(bool e) { interaction_ = e; }
  bool isMultipleTouchEnabled() const { return multipleTouch_; }
  void setMultipleTouchEnabled(bool m) { multipleTouch_ = m; }
  virtual bool pointInside(Point local) const;
  // The deepest visible (alpha 0.01 or more), interactive view under the point, front-most
  // subview first, or null.
  virtual View* hitTest(Point local);
  virtual void touchBegan(Point local) {}
  virtual void touchMoved(Point local) {}
  virtual void touchEnded(Point local) {}
  virtual void touchCancelled() {}
  // Asked, for each superview of the view that follows a touch, while the touch moves: a view that
  // answers true (a scroll view once the finger has moved far enough) takes the touch over; the
  // view that had it gets touchCancelled(). Points are this view's.
  virtual bool shouldTakeOverTouch(Point start, Point now) { return false; }
  // The mouse wheel turned by `notches` (positive y: away from the player, towards the top of a
  // list) with the pointer at `local`; answers whether this view took it (else its superview is
  // asked).
  virtual bool wheelScrolled(Point local, Point notches) { return false; }
  // Whether the view, standing in the window's front layer, holds the keyboard and the typed text
  // from what lies under it, as an alert does (a dialog over the screens).
  virtual bool holdsKeys() const { return false; }

  // ---- first responder (keyboard focus) ----
  virtual bool canBecomeFirstResponder() const { return false; }
  // Takes the focus from the current first responder (which may refuse to give it up).
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  // Makes the first responder inside this view (itself included) resign; with `force` it resigns
  // even when it would refuse. Answers whether no first responder is left inside.
  bool endEditing(bool force);
  // Keys and typed text reach the first responder (desktop host, tests).
  virtual bool insertText(const std::string& text) { return false; }
  virtual bool deleteBackward() { return false; }
  // Inserts the general pasteboard's text (text inputs).
  virtual bool paste() { return false; }
  // A key pressed (an SDL key code) while this view, which takes no text, is first responder;
  // answers whether it took the key.
  virtual bool keyPressed(int keyCode) { return false; }
  // Whether an edit action ("cut:", "copy:", "paste:", "select:", "selectAll:") may be offered for
  // `sender` (the text input asking). A view answers as its superview does; the top of a tree
  // allows it. Screens that want no edit menu over their inputs answer false.
  virtual bool canPerformAction_withSender(const std::string& action, View* sender);
  // A text input answers the traits the keyboard shows for it; the keyboard comes up while such a
  // view is first responder.
  virtual const TextInputTraits* textInputTraits() const { return nullptr; }

  // ---- searching (tests, tools) ----
  // The text the view shows (labels, buttons, fields); empty for others.
  virtual std::string visibleText() const { return ""; }

  // ---- drawing ----
  // Draws the view (background, then drawRect(), then its subviews), unless hidden; `context`
  // carries the transform of the superview's points.
  void drawTree(const DrawContext& superContext) const;
  // The view's own content over its background, in its bounds coordinates.
  virtual void drawRect(const DrawContext& context, const Rect& rect) const {}

  // ---- animation (the platform's animation blocks) ----
  // Changes of frame, bounds, centre, alpha and transform made between begin and commit (or in
  // the animations function) take effect at once for the program and are shown moving over the
  // duration, on the run loop's clock. Completions run in order of their end time, then of commit.
  static void beginAnimations(const std::string& animationID = "");
  static void setAnimationDuration(double seconds);
  static void setAnimationDelay(double seconds);
  static void setAnimationCurve(AnimationCurve curve);
  static void setAnimationBeginsFromCurrentState(bool fromCurrent);
  // Called as the animation starts (at once, or after its delay).
  static void setAnimationWillStart(std::function<void(const std::string& animationID)> willStart);
  // Called when it ends; `finished` is false when a later animation took over one of its values.
  static void setAnimationDidStop(std::function<void(const std::string& animationID, bool finished)> didStop);
  static void commitAnimations();
  static void animateWithDuration(double seconds, const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion = {});
  static void animateWithDuration(double seconds, double delay, AnimationCurve curve,
                                  const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion = {});
  static void setAnimationsEnabled(bool enabled);
  static bool areAnimationsEnabled();
  // Runs `changes` with animations off (inside an open animation block too).
  static void performWithoutAnimation(const std::function<void()>& changes);
  // Whether any animation of this view's values is running.
  bool isAnimating() const;
  // What is on screen now (the animated values part way), for drawing and tests.
  Rect presentationBounds() const;
  Point presentationCenter() const;
  float presentationAlpha() const;
  AffineTransform presentationTransform() const;

 protected:
  // Subclasses that lay out subviews from their size may also override layoutSubviews().
  void resizeSubviewsFrom(Size oldSize);

 private:
  friend class Window;
  friend class Animator;
  void setSuperview(View* superview);
  void notifyMovedToWindow();
  void boundsSizeChanged(Size oldSize);
  AffineTransform presentationToSuperview() const;

  Rect bounds_;
  Point center_;
  AffineTransform transform_;
  float alpha_ = 1;
  Color background_ = kClearColor;
  bool hidden_ = false;
  bool clips_ = false;
  bool opaque_ = true;
  float cornerRadius_ = 0;
  bool interaction_ = true;
  bool multipleTouch_ = false;
  bool needsLayout_ = false;
  bool autoresizesSubviews_ = true;
  unsigned autoresizingMask_ = AutoresizingNone;
  int tag_ = 0;
  View* superview_ = nullptr;
  Window* windowLayerOf_ = nullptr;  // set on the top view of a window layer
  std::vector<std::shared_ptr<View>> subviews_;

 public:
  // Running animations of this view's values (kept by the animator).
  struct Track;
  std::vector<std::shared_ptr<Track>> tracks_;
};

}  // namespace ui
