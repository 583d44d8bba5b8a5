#pragma once
// The test host: the real director without a window. It steps frames of a chosen length (each
// frame: the clocks advance, the main run loop runs once, then the director's frame), injects
// touches (in game coordinates) and accelerometer samples, and reads the node tree.
//
// While it lives the director is fresh (reset at construction and destruction) and, with manual
// clocks (the default), the wall and monotonic clocks are manual and advance with every frame,
// also while the director is paused.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/director.h"
#include "platform/engine/scene.h"
#include "platform/engine/touch.h"
#include "platform/foundation/clock.h"

namespace engine {

class TestHost {
 public:
  explicit TestHost(bool manualClocks = true);
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  Director& director() { return Director::shared(); }
  // Runs the scene (at once when nothing runs, else at the next frame) .
  void runScene(std::shared_ptr<Scene> scene);
  const std::shared_ptr<Scene>& runningScene() const { return Director::shared().runningScene(); }

  // N frames of dt seconds each.
  void step(int frames = 1, float dt = 1.0f / 60);
  // Frames of dt until `seconds` of host time have passed (rounded to whole frames).
  void stepSeconds(double seconds, float dt = 1.0f / 60);
  // Host (wall) time advanced so far.
  double hostTime() const { return hostTime_; }
  foundation::Clocks::ManualPair* clocks() { return manual_ ? &clocks_ : nullptr; }

  // Touches, in game coordinates (origin bottom left). A touch id stays the same object from
  // down to up.
  void touchDown(int id, Point p);
  void touchMove(int id, Point p);
  void touchUp(int id, Point p);
  void touchCancel(int id);
  void tap(Point p, int id = 1) {
    touchDown(id, p);
    touchUp(id, p);
  }
  // Several touches in one event (all in the same phase).
  void touches(TouchPhase phase, const std::vector<std::pair<int, Point>>& points);

  void accelerate(double x, double y, double z);

  // Tree reading, from the running scene (or `root`), depth first in draw order.
  static std::vector<Node*> findAll(Node* root, const std::function<bool(const Node&)>& match);
  std::vector<Node*> findByTag(int tag) const;
  Node* findFirstByTag(int tag) const;
  // One line per node: indentation, class name, tag, z, position, scale, rotation, opacity,
  // visibility.
  static std::string dumpTree(const Node& root);
  std::string dumpTree() const;

 private:
  std::shared_ptr<Touch> touchFor(int id, Point game, bool create);

  bool manual_;
  foundation::Clocks::ManualPair clocks_;
  double hostTime_ = 0;
  std::vector<std::shared_ptr<Touch>> active_;
};

}  // namespace engine
