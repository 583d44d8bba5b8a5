#include "platform/engine/director.h"

#include "platform/engine/accelerometer.h"
#include "platform/engine/scene.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/texture.h"
#include "platform/engine/touch.h"
#include "platform/engine/transition.h"

namespace engine {

namespace {
// About a millisecond or two of decoding on this game's pictures: a screen's pictures are in well
// before the first half of its fade (when it is still hidden) is over.
constexpr size_t kPixelsDecodedAFrame = 300000;
}  // namespace

Director& Director::shared() {
  // Never destroyed: nodes and delegates may still reach it while the process ends.
  static Director* instance = new Director;
  return *instance;
}

Scheduler& Director::scheduler() { return Scheduler::shared(); }
TouchDispatcher& Director::touchDispatcher() { return TouchDispatcher::shared(); }
Accelerometer& Director::accelerometer() { return Accelerometer::shared(); }

void Director::runWithScene(std::shared_ptr<Scene> scene) {
  if (!scene) return;
  if (running_ || Scheduler::shared().ticking()) {
    replaceScene(std::move(scene));
    return;
  }
  next_ = std::move(scene);
  setNextScene();
}

void Director::replaceScene(std::shared_ptr<Scene> scene) {
  if (scene) next_ = std::move(scene);
}

void Director::setNextScene() {
  std::shared_ptr<Scene> next = std::move(next_);
  next_.reset();
  std::shared_ptr<Scene> old = running_;
  auto* oldTransition = dynamic_cast<TransitionScene*>(old.get());
  const bool nextIsTransition = dynamic_cast<TransitionScene*>(next.get()) != nullptr;
  // The end of a transition: its incoming scene is already in the running tree.
  const bool alreadyEntered = oldTransition && oldTransition->isFinished() &&
                              oldTransition->inScene() == next;
  if (old && !nextIsTransition) {
    if (!oldTransition) old->onExitTransitionDidStart();
    old->onExit();
    old->cleanup();
  }
  running_ = next;
  if (running_ && !alreadyEntered) {
    running_->onEnter();
    if (!nextIsTransition) running_->onEnterTransitionDidFinish();
  }
  // `old` goes here, outside any of its own callbacks.
}

void Director::pause() { paused_ = true; }

void Director::resume() { paused_ = false; }

void Director::mainLoop(float dt) {
  if (!animating_) return;
  if (next_) setNextScene();
  if (nextDeltaZero_) {
    dt = 0;
    nextDeltaZero_ = false;
  }
  if (dt < 0) dt = 0;
  ++frames_;
  if (paused_) {
    dt_ = 0;
    return;
  }
  dt_ = dt;
  engineTime_ += dt;
  // Pictures made waiting by earlier frames (a new screen's, typically) are taken over from the
  // workers that decoded them, or, where no worker decodes them, decoded a few a frame, before
  // this frame's work can add more.
  TextureCache::shared().decodeWaiting(kPixelsDecodedAFrame);
  Scheduler::shared().tick(dt);
}

void Director::purgeCachedData() {
  // Frames first: a frame the cache drops lets go of its texture, which can then go too.
  SpriteFrameCache::shared().removeUnusedSpriteFrames();
  TextureCache::shared().removeUnusedTextures();
}

void Director::end() {
  next_.reset();
  std::shared_ptr<Scene> old = std::move(running_);
  running_.reset();
  if (old) {
    old->onExitTransitionDidStart();
    old->onExit();
    old->cleanup();
  }
}

void Director::reset() {
  end();
  paused_ = false;
  animating_ = true;
  nextDeltaZero_ = false;
  engineTime_ = 0;
  frames_ = 0;
  dt_ = 0;
  Scheduler::shared().reset();
  TouchDispatcher::shared().removeAllDelegates();
  TouchDispatcher::shared().setDispatchEvents(true);
  Accelerometer::shared().setDelegate(nullptr);
}

}  // namespace engine
