#pragma once
// The scheduler runs, once per engine frame, the actions and then the timers of every node that
// has any. A node keeps its own actions and timers; the scheduler only keeps a weak list of such
// nodes in the order they first got one, so a node that goes away simply drops out.
//
// Within a frame: first the actions of every node (per node in the order they were started), then
// the timers of every node (per node in the order they were scheduled). An action or timer started
// during a frame's tick first runs in the next frame.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Node;

class Scheduler {
 public:
  // The one scheduler of the process (the director ticks it).
  static Scheduler& shared();

  // Called by a node when it gets its first action or timer.
  void addTarget(const std::shared_ptr<Node>& node);
  // One frame of `dt` seconds of engine time.
  void tick(float dt);
  // The number of the frame being ticked (or the last one); increases by one per tick.
  uint64_t frame() const { return frame_; }
  bool ticking() const { return ticking_; }
  std::size_t targetCount() const { return targets_.size(); }
  // Forgets every target (tests; a node keeps its actions and timers but stops being ticked
  // until it gets a new one).
  void reset();

 private:
  std::vector<std::weak_ptr<Node>> targets_;
  uint64_t frame_ = 0;
  bool ticking_ = false;
};

}  // namespace engine
