#pragma once
// The animator behind View's animation blocks (private to the toolkit).
#include <memory>
#include <string>

#include "platform/ui/view.h"

namespace ui {

enum class AnimatedProperty { Bounds, Center, Alpha, Transform };

struct AnimationBlock;

// One running change of one value of one view: from `from` to the view's current (model) value.
struct View::Track {
  AnimatedProperty property;
  Rect bounds;
  Point center;
  float alpha = 1;
  AffineTransform transform;
  std::shared_ptr<AnimationBlock> block;
};

class Animator {
 public:
  // A view is about to change one of its animatable values: inside an animation block the change
  // is recorded to be shown moving; outside one, a running animation of that value is dropped.
  static void willChange(View& view, AnimatedProperty property);
  // Progress (0..1, eased) of a track now.
  static float progress(const View::Track& track);
  // Drops every running animation and open block (tests).
  static void reset();
};

}  // namespace ui
