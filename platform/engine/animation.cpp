/*
 * Animation keeps a frame list and a delay per frame. Animate is an interval action that, on each
 * update, maps its progress t to one frame and shows it on a target that is a FrameDisplayTarget,
 * setting it only when the index changes.
 */
#include "platform/engine/animation.h"

#include <algorithm>

#include "platform/engine/node.h"

namespace engine {

namespace {
FrameDisplayTarget* frameTarget(Node* node) { return dynamic_cast<FrameDisplayTarget*>(node); }
}  // namespace

std::shared_ptr<Animation> Animation::create(std::vector<std::shared_ptr<SpriteFrame>> frames,
                                             float delayPerUnit) {
  auto a = std::make_shared<Animation>();
  a->frames_ = std::move(frames);
  a->delay_ = delayPerUnit;
  return a;
}

void Animation::addSpriteFrame(std::shared_ptr<SpriteFrame> frame) {
  if (frame) frames_.push_back(std::move(frame));
}

// The base is initialised first, so a is read before it is moved; the duration is fixed here, and
// frames added to the Animation later do not change it.
Animate::Animate(std::shared_ptr<Animation> a, bool restore)
    : ActionInterval(a->duration()), animation_(std::move(a)), restore_(restore) {}

std::shared_ptr<Animate> Animate::create(std::shared_ptr<Animation> animation, bool restore) {
  if (!animation) return nullptr;
  return std::shared_ptr<Animate>(new Animate(std::move(animation), restore));
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // -1 makes the first update set a frame, even frame 0.
  shown_ = -1;
  FrameDisplayTarget* display = frameTarget(target);
  original_ = display ? display->displayFrame() : nullptr;
}

void Animate::update(float t) {
  FrameDisplayTarget* display = frameTarget(target_);
  const auto& frames = animation_->frames();
  if (!display || frames.empty()) return;
  const long n = static_cast<long>(frames.size());
  // With 4 frames, t 0.5 gives index 2; t 1 gives 4, which is clamped to 3 so the last frame
  // stays.
  long index = std::clamp(static_cast<long>(t * n), 0L, n - 1);
  if (index != shown_) {
    shown_ = index;
    display->setDisplayFrame(frames[index]);
  }
}

void Animate::stop() {
  if (restore_ && original_) {
    if (FrameDisplayTarget* display = frameTarget(target_)) display->setDisplayFrame(original_);
  }
  ActionInterval::stop();
}

std::shared_ptr<Action> Animate::clone() const {
  auto copy = create(animation_, restore_);
  copy->setTag(tag_);
  return copy;
}

}  // namespace engine
