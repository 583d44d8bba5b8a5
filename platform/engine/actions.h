#pragma once
// The concrete actions. Each is made by a static create(...) and run with node->runAction(a).
// Interval actions take their start values from the node when they start, move by
// elapsed / duration on every frame (also the first), and set the exact end value on their last
// frame. When two actions set the same property of one node in a frame, the one updated last (the
// one started later) wins.
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/action.h"
#include "platform/engine/types.h"

namespace engine {

// ---------------------------------------------------------------- instant actions

class CallFunc : public ActionInstant {
 public:
  static std::shared_ptr<CallFunc> create(std::function<void()> fn);
  void update(float t) override;
  std::shared_ptr<Action> clone() const override;

 private:
  std::function<void()> fn_;
};

// Calls the function with the node the action runs on.
class CallFuncN : public ActionInstant {
 public:
  static std::shared_ptr<CallFuncN> create(std::function<void(Node*)> fn);
  void update(float t) override;
  std::shared_ptr<Action> clone() const override;

 private:
  std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
 public:
  static std::shared_ptr<Show> create();
  void update(float t) override;
  std::shared_ptr<Action> clone() const override;
};

class Hide : public ActionInstant {
 public:
  static std::shared_ptr<Hide> create();
  void update(float t) override;
  std::shared_ptr<Action> clone() const override;
};

class Place : public ActionInstant {
 public:
  static std::shared_ptr<Place> create(Point p);
  void update(float t) override;
  std::shared_ptr<Action> clone() const override;

 private:
  Point p_;
};

// Removes the node from its parent (with clean-up by default).
class RemoveSelf : public ActionInstant {
 public:
  static std::shared_ptr<RemoveSelf> create(bool cleanup = true);
  void update(float t) override;
  std::shared_ptr<Action> clone() const override;

 private:
  bool cleanup_ = true;
};

// ---------------------------------------------------------------- interval actions

class DelayTime : public ActionInterval {
 public:
  static std::shared_ptr<DelayTime> create(float duration);
  std::shared_ptr<Action> clone() const override;

 private:
  using ActionInterval::ActionInterval;
};

class MoveTo : public ActionInterval {
 public:
  static std::shared_ptr<MoveTo> create(float duration, Point to);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  std::shared_ptr<Action> clone() const override;

 protected:
  MoveTo(float d, Point end) : ActionInterval(d), end_(end) {}
  Point start_, end_, delta_;
};

class MoveBy : public MoveTo {
 public:
  static std::shared_ptr<MoveBy> create(float duration, Point by);
  void startWithTarget(Node* target) override;
  std::shared_ptr<Action> clone() const override;

 private:
  MoveBy(float d, Point by) : MoveTo(d, Point()), by_(by) {}
  Point by_;
};

class JumpBy : public ActionInterval {
 public:
  static std::shared_ptr<JumpBy> create(float duration, Point by, float height, int jumps);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  std::shared_ptr<Action> clone() const override;

 protected:
  JumpBy(float d, Point by, float h, int j) : ActionInterval(d), delta_(by), height_(h), jumps_(j) {}
  Point start_, delta_;
  float height_;
  int jumps_;
};

class JumpTo : public JumpBy {
 public:
  static std::shared_ptr<JumpTo> create(float duration, Point to, float height, int jumps);
  void startWithTarget(Node* target) override;
  std::shared_ptr<Action> clone() const override;

 private:
  JumpTo(float d, Point to, float h, int j) : JumpBy(d, Point(), h, j), to_(to) {}
  Point to_;
};

class ScaleTo : public ActionInterval {
 public:
  static std::shared_ptr<ScaleTo> create(float duration, float s);
  static std::shared_ptr<ScaleTo> create(float duration, float sx, float sy);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  std::shared_ptr<Action> clone() const override;

 protected:
  ScaleTo(float d, float sx, float sy) : ActionInterval(d), endX_(sx), endY_(sy) {}
  float startX_ = 1, startY_ = 1, endX_, endY_;
};

// Multiplies the scale the node has when it starts.
class ScaleBy : public ScaleTo {
 public:
  static std::shared_ptr<ScaleBy> create(float duration, float s);
  static std::shared_ptr<ScaleBy> create(float duration, float sx, float sy);
  void startWithTarget(Node* target) override;
  std::shared_ptr<Action> clone() const override;

 private:
  ScaleBy(float d, float sx, float sy) : ScaleTo(d, 1, 1), byX_(sx), byY_(sy) {}
  float byX_, byY_;
};

// Turns to an angle (degrees, clockwise) the short way round.
class RotateTo : public ActionInterval {
 public:
  static std::shared_ptr<RotateTo> create(float duration, float degrees);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  std::shared_ptr<Action> clone() const override;

 protected:
  RotateTo(float d, float angle) : ActionInterval(d), angle_(angle) {}
  float angle_;
  float start_ = 0, diff_ = 0, end_ = 0;
};

class RotateBy : public RotateTo {
 public:
  static std::shared_ptr<RotateBy> create(float duration, float degrees);
  void startWithTarget(Node* target) override;
  std::shared_ptr<Action> clone() const override;

 private:
  using RotateTo::RotateTo;
};

// Opacity from its value at the start to `to`.
class FadeTo : public ActionInterval {
 public:
  static std::shared_ptr<FadeTo> create(float duration, uint8_t to);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  std::shared_ptr<Action> clone() const override;

 protected:
  FadeTo(float d, uint8_t to) : ActionInterval(d), to_(to) {}
  uint8_t from_ = 255, to_;
};

// Opacity 0 -> 255.
class FadeIn : public FadeTo {
 public:
  static std::shared_ptr<FadeIn> create(float duration);
  void startWithTarget(Node* target) override;
  std::shared_ptr<Action> clone() const override;

 private:
  explicit FadeIn(float d) : FadeTo(d, 255) {}
};

// Opacity 255 -> 0.
class FadeOut : public FadeTo {
 public:
  static std::shared_ptr<FadeOut> create(float duration);
  void startWithTarget(Node* target) override;
  std::shared_ptr<Action> clone() const override;

 private:
  explicit FadeOut(float d) : FadeTo(d, 0) {}
};

class TintTo : public ActionInterval {
 public:
  static std::shared_ptr<TintTo> create(float duration, Color3B to);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  std::shared_ptr<Action> clone() const override;

 protected:
  TintTo(float d, Color3B to) : ActionInterval(d), to_(to) {}
  Color3B from_, to_;
};

// Adds (signed) amounts to the colour it starts with.
class TintBy : public ActionInterval {
 public:
  static std::shared_ptr<TintBy> create(float duration, int dr, int dg, int db);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  std::shared_ptr<Action> clone() const override;

 private:
  TintBy(float d, int dr, int dg, int db) : ActionInterval(d), dr_(dr), dg_(dg), db_(db) {}
  int dr_, dg_, db_;
  Color3B from_;
};

// Hides and shows the node `times` times over the duration (each blink: hidden for the first
// half of its slice, shown for the second); the node's visibility is restored when it ends.
class Blink : public ActionInterval {
 public:
  static std::shared_ptr<Blink> create(float duration, int times);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;
  std::shared_ptr<Action> clone() const override;

 private:
  Blink(float d, int times) : ActionInterval(d), times_(times) {}
  int times_;
  bool originalVisible_ = true;
};

// ---------------------------------------------------------------- composition

using FiniteActions = std::vector<std::shared_ptr<FiniteTimeAction>>;

// One action after the other. An action that ends in a frame is finished with its end value, and
// the next one starts and advances in the same frame by the time left over (instant actions fire
// in the frame in which the time before them is used up).
class Sequence : public ActionInterval {
 public:
  static std::shared_ptr<Sequence> create(FiniteActions actions);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;
  std::shared_ptr<Action> clone() const override;

 private:
  Sequence(FiniteActions actions, float duration);
  FiniteActions actions_;
  std::vector<double> starts_;
  std::size_t current_ = 0;
  bool currentStarted_ = false;
};

// Several actions at the same time; lasts as long as the longest. They are updated in the given
// order, so for one property the later one wins.
class Spawn : public ActionInterval {
 public:
  static std::shared_ptr<Spawn> create(FiniteActions actions);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;
  std::shared_ptr<Action> clone() const override;

 private:
  Spawn(FiniteActions actions, float duration) : ActionInterval(duration), actions_(std::move(actions)) {}
  FiniteActions actions_;
  std::vector<bool> finished_;
};

// The action `times` times in a row.
class Repeat : public ActionInterval {
 public:
  static std::shared_ptr<Repeat> create(std::shared_ptr<FiniteTimeAction> action, unsigned times);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;
  std::shared_ptr<Action> clone() const override;

 private:
  Repeat(std::shared_ptr<FiniteTimeAction> a, unsigned times);
  std::shared_ptr<FiniteTimeAction> inner_;
  unsigned times_;
  unsigned completed_ = 0;
  bool innerRunning_ = false;
};

// The action again and again; never done. Time left over at the end of a round goes into the next.
class RepeatForever : public Action {
 public:
  static std::shared_ptr<RepeatForever> create(std::shared_ptr<ActionInterval> action);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return false; }
  void stop() override;
  std::shared_ptr<Action> clone() const override;

 private:
  explicit RepeatForever(std::shared_ptr<ActionInterval> a) : inner_(std::move(a)) {}
  std::shared_ptr<ActionInterval> inner_;
};

// ---------------------------------------------------------------- easing

enum class Easing { In, Out, InOut, SineIn, SineOut, SineInOut };

// The inner action's progress reshaped; starts and ends where the inner action does.
class EaseAction : public ActionInterval {
 public:
  static std::shared_ptr<EaseAction> create(std::shared_ptr<ActionInterval> action, Easing kind,
                                            float rate = 2.0f);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;
  std::shared_ptr<Action> clone() const override;
  static float ease(Easing kind, float rate, float t);

 private:
  EaseAction(std::shared_ptr<ActionInterval> a, Easing kind, float rate);
  std::shared_ptr<ActionInterval> inner_;
  Easing kind_;
  float rate_;
};

inline std::shared_ptr<EaseAction> EaseIn(std::shared_ptr<ActionInterval> a, float rate) {
  return EaseAction::create(std::move(a), Easing::In, rate);
}
inline std::shared_ptr<EaseAction> EaseOut(std::shared_ptr<ActionInterval> a, float rate) {
  return EaseAction::create(std::move(a), Easing::Out, rate);
}
inline std::shared_ptr<EaseAction> EaseInOut(std::shared_ptr<ActionInterval> a, float rate) {
  return EaseAction::create(std::move(a), Easing::InOut, rate);
}

}  // namespace engine
