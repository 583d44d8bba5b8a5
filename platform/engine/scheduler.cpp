/*
 * Ticks, once per frame, the nodes that have actions or timers, held by weak reference. A tick
 * runs every live, unpaused node's actions, then their timers, and then drops targets that have
 * died or have nothing left.
 */
#include "platform/engine/scheduler.h"

#include <algorithm>

#include "platform/engine/node.h"

namespace engine {

Scheduler& Scheduler::shared() {
  static Scheduler instance;
  return instance;
}

void Scheduler::addTarget(const std::shared_ptr<Node>& node) {
  if (node) targets_.push_back(node);
}

void Scheduler::tick(float dt) {
  ticking_ = true;
  ++frame_;
  // Targets added during this tick wait for the next frame.
  const std::size_t n = targets_.size();
  // An index loop is used because addTarget during the tick may grow and reallocate the vector.
  for (std::size_t i = 0; i < n; ++i) {
    if (auto node = targets_[i].lock(); node && !node->isSchedulerPaused()) node->tickActions(dt);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (auto node = targets_[i].lock(); node && !node->isSchedulerPaused()) node->tickTimers(dt);
  }
  ticking_ = false;
  std::erase_if(targets_, [](const std::weak_ptr<Node>& weak) {
    auto node = weak.lock();
    if (!node) return true;
    if (node->hasActionsOrTimers()) return false;
    // The node is told it is unregistered, so its next action or timer calls addTarget again.
    node->setRegisteredWithScheduler(false);
    return true;
  });
}

void Scheduler::reset() {
  for (auto& weak : targets_) {
    if (auto node = weak.lock()) node->setRegisteredWithScheduler(false);
  }
  targets_.clear();
}

}  // namespace engine
