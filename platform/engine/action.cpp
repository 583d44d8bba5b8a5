/*
 * Base stepping: interval actions turn their accumulated time into progress t, and instant actions
 * call update(1) exactly once.
 */
#include "platform/engine/action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) {
  target_ = target;
  originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
  done_ = false;
}

void ActionInterval::step(float dt) {
  if (done_) return;
  // Time is added before update, so the first frame already advances: duration 2 and dt 0.5 give t
  // 0.25, while duration 0 gives t 1 and done at once.
  elapsed_ += dt;
  float t = duration_ > 0 ? static_cast<float>(std::min(1.0, elapsed_ / duration_)) : 1.0f;
  if (elapsed_ >= duration_) {
    t = 1.0f;  // land exactly on the end value
    done_ = true;
  }
  update(t);
}

bool ActionInterval::isDone() const { return done_; }

void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  done_ = false;
}

void ActionInstant::step(float dt) {
  if (done_) return;
  done_ = true;
  update(1);
}

}  // namespace engine
