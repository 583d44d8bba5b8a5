#pragma once
// Sprite-frame animation: an Animation is a list of frames shown for `delayPerUnit` seconds each;
// the Animate action shows them on a node that can display frames (a sprite implements
// FrameDisplayTarget), so actions need nothing of the sprite class itself.
#include <memory>
#include <vector>

#include "platform/engine/action.h"

namespace engine {

struct SpriteFrame;

class FrameDisplayTarget {
 public:
  virtual ~FrameDisplayTarget() = default;
  virtual void setDisplayFrame(std::shared_ptr<SpriteFrame> frame) = 0;
  virtual std::shared_ptr<SpriteFrame> displayFrame() const = 0;
};

class Animation {
 public:
  static std::shared_ptr<Animation> create(std::vector<std::shared_ptr<SpriteFrame>> frames = {},
                                           float delayPerUnit = 0.1f);
  void addSpriteFrame(std::shared_ptr<SpriteFrame> frame);
  const std::vector<std::shared_ptr<SpriteFrame>>& frames() const { return frames_; }
  float delayPerUnit() const { return delay_; }
  void setDelayPerUnit(float d) { delay_ = d; }
  float duration() const { return delay_ * static_cast<float>(frames_.size()); }

 private:
  std::vector<std::shared_ptr<SpriteFrame>> frames_;
  float delay_ = 0.1f;
};

// Frame i of n is on show for t in [i/n, (i+1)/n); the first frame appears on the first step and
// the last stays at the end (or the frame shown before the action, with restoreOriginalFrame).
// On a node that is not a FrameDisplayTarget it only takes its time.
class Animate : public ActionInterval {
 public:
  static std::shared_ptr<Animate> create(std::shared_ptr<Animation> animation,
                                         bool restoreOriginalFrame = false);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;
  std::shared_ptr<Action> clone() const override;
  const std::shared_ptr<Animation>& animation() const { return animation_; }

 private:
  Animate(std::shared_ptr<Animation> a, bool restore);
  std::shared_ptr<Animation> animation_;
  bool restore_;
  std::shared_ptr<SpriteFrame> original_;
  long shown_ = -1;
};

}  // namespace engine
