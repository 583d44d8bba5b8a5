#pragma once
// Actions change a node over time. An action runs on one node at a time (run a clone() to use the
// same description on several nodes). The node steps its actions once per engine frame.
//
//   Action               base: target, tag, step(dt), isDone(), stop()
//   FiniteTimeAction     has a duration
//   ActionInterval       update(t) with t from 0 to 1 over the duration; the first step already
//                        advances by dt, and the last step lands exactly on t = 1
//   ActionInstant        does its work on its first step
// The concrete kinds are in actions.h.
#include <cstdint>
#include <memory>

namespace engine {

class Node;

class Action {
 public:
  static constexpr int kInvalidTag = -1;
  virtual ~Action() = default;

  virtual void startWithTarget(Node* target);
  // Called when the action ends or is stopped; the action forgets its target.
  virtual void stop();
  virtual bool isDone() const { return true; }
  // One frame of dt seconds.
  virtual void step(float dt) {}
  // Progress t (0..1) for finite actions.
  virtual void update(float t) {}
  // A fresh copy, not started.
  virtual std::shared_ptr<Action> clone() const = 0;

  Node* target() const { return target_; }
  // The node the action was started on (stays set after stop; used by composite actions).
  Node* originalTarget() const { return originalTarget_; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // Engine internals: the scheduler frame in which the node started the action.
  uint64_t startFrame = 0;
  bool startedDuringTick = false;

 protected:
  Node* target_ = nullptr;
  Node* originalTarget_ = nullptr;
  int tag_ = kInvalidTag;
};

class FiniteTimeAction : public Action {
 public:
  float duration() const { return duration_; }

 protected:
  explicit FiniteTimeAction(float d) : duration_(d) {}
  float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override;
  float elapsed() const { return static_cast<float>(elapsed_); }

 protected:
  explicit ActionInterval(float d) : FiniteTimeAction(d) {}
  double elapsed_ = 0;
  bool done_ = false;
};

class ActionInstant : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return done_; }

 protected:
  ActionInstant() : FiniteTimeAction(0) {}
  bool done_ = false;
};

}  // namespace engine
