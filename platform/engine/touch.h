#pragma once
// Touch delivery. A touch carries its place in the view (points, origin top left, as the window
// gives it) and answers its place in game coordinates (points, origin bottom left).
//
// Handlers:
// - targeted (one touch at a time): offered each new touch in order of priority (lower first;
//   among equal priorities the one registered last comes first, so that of two overlapping
//   buttons the one that entered the screen later, and is drawn over the other, is asked first).
//   A handler claims a touch by answering true to touchBegan; it then gets that touch's moves and
//   end. A claiming handler that swallows hides the touch from every later handler.
// - standard (all touches): after the targeted ones, in the same order, every touch set minus the
//   swallowed touches.
// Handlers added or removed during a delivery take effect after it (a removed one gets nothing
// more even in the current delivery); those added then go in as if added one by one in the order
// they were added, so the last of them comes first among its priority.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/types.h"

namespace engine {

class Touch {
 public:
  Touch(int id, Point viewLocation) : id_(id), view_(viewLocation), previous_(viewLocation) {}
  int id() const { return id_; }
  Point locationInView() const { return view_; }
  Point previousLocationInView() const { return previous_; }
  // Game coordinates (origin bottom left).
  Point location() const;
  Point previousLocation() const;
  void moveTo(Point viewLocation) {
    previous_ = view_;
    view_ = viewLocation;
  }

 private:
  int id_;
  Point view_, previous_;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

struct TouchEvent {
  TouchSet allTouches;
  double timestamp = 0;
};

class TargetedTouchDelegate {
 public:
  virtual ~TargetedTouchDelegate();
  // True claims the touch.
  virtual bool touchBegan(Touch& touch, const TouchEvent* event) { return false; }
  virtual void touchMoved(Touch& touch, const TouchEvent* event) {}
  virtual void touchEnded(Touch& touch, const TouchEvent* event) {}
  virtual void touchCancelled(Touch& touch, const TouchEvent* event) {}
};

class StandardTouchDelegate {
 public:
  virtual ~StandardTouchDelegate();
  virtual void touchesBegan_withEvent(const TouchSet& touches, const TouchEvent* event) {}
  virtual void touchesMoved_withEvent(const TouchSet& touches, const TouchEvent* event) {}
  virtual void touchesEnded_withEvent(const TouchSet& touches, const TouchEvent* event) {}
  virtual void touchesCancelled_withEvent(const TouchSet& touches, const TouchEvent* event) {}
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class TouchDispatcher {
 public:
  static TouchDispatcher& shared();

  void addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallowsTouches);
  void addStandardDelegate(StandardTouchDelegate* delegate, int priority);
  void removeDelegate(TargetedTouchDelegate* delegate);
  void removeDelegate(StandardTouchDelegate* delegate);
  void removeAllDelegates();
  bool hasDelegate(const TargetedTouchDelegate* delegate) const;
  bool hasDelegate(const StandardTouchDelegate* delegate) const;

  // Off while a transition runs: touches are then dropped.
  void setDispatchEvents(bool on) { dispatchEvents_ = on; }
  bool isDispatchEvents() const { return dispatchEvents_; }

  // Delivers one phase of a set of touches (the same Touch objects for the whole life of a touch).
  void dispatch(TouchPhase phase, const TouchSet& touches, const TouchEvent* event = nullptr);

 private:
  struct Targeted {
    TargetedTouchDelegate* delegate;
    int priority;
    bool swallows;
    uint64_t order;
    std::vector<int> claimed;  // touch ids
    bool removed = false;
  };
  struct Standard {
    StandardTouchDelegate* delegate;
    int priority;
    uint64_t order;
    bool removed = false;
  };
  void applyPending();

  std::vector<Targeted> targeted_;
  std::vector<Standard> standard_;
  std::vector<Targeted> pendingTargeted_;
  std::vector<Standard> pendingStandard_;
  uint64_t nextOrder_ = 0;
  int dispatching_ = 0;
  bool dispatchEvents_ = true;
};

}  // namespace engine
