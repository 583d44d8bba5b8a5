#pragma once
// The director: the running scene, the engine's time and the frame loop, which the host drives.
//
// One frame, mainLoop(dt): first a scene change asked for since the last frame takes effect (never
// inside the call that asked for it), then, unless the director is paused, engine time advances by
// dt and the scheduler runs every node's actions and timers. Drawing is the host's business
// (renderer.visit(*runningScene()) after the frame). While paused, engine time stands still and
// nothing moves; resuming continues from where it stood, without a jump.
//
// The window is 480 x 320 points with the origin at the bottom left; view coordinates (touches
// as the window reports them) have their origin at the top left.
#include <cstdint>
#include <memory>

#include "platform/engine/types.h"

namespace engine {

class Scene;
class Scheduler;
class TouchDispatcher;
class Accelerometer;

class Director {
 public:
  static Director& shared();
  static Director& sharedDirector() { return shared(); }

  // The first scene: takes effect at once when nothing runs yet, else like replaceScene.
  void runWithScene(std::shared_ptr<Scene> scene);
  // The running scene is replaced at the start of the next frame: the old one leaves (onExit and
  // clean-up of its actions and timers) and the new one enters. A later call before that frame wins.
  void replaceScene(std::shared_ptr<Scene> scene);
  const std::shared_ptr<Scene>& runningScene() const { return running_; }
  const std::shared_ptr<Scene>& nextScene() const { return next_; }

  void pause();
  void resume();
  bool isPaused() const { return paused_; }

  // Frame loop on/off ("stop animation" while in the background): mainLoop does nothing when off.
  void startAnimation() { animating_ = true; }
  void stopAnimation() { animating_ = false; }
  bool isAnimating() const { return animating_; }
  // 1/60 s.
  double animationInterval() const { return interval_; }
  void setAnimationInterval(double seconds) { interval_ = seconds; }
  // The next frame uses a time step of 0 (after a significant change of the system clock).
  void setNextDeltaTimeZero(bool zero) { nextDeltaZero_ = zero; }

  // One frame of dt seconds.
  void mainLoop(float dt);
  // Engine time: the sum of the time steps of unpaused frames (seconds).
  double engineTime() const { return engineTime_; }
  uint64_t frameCount() const { return frames_; }
  // The last frame's time step (0 when paused).
  float deltaTime() const { return dt_; }

  Size winSize() const { return Size(480, 320); }
  Size winSizeInPixels() const { return Size(480 * contentScale_, 320 * contentScale_); }
  float contentScaleFactor() const { return contentScale_; }
  void setContentScaleFactor(float f) { contentScale_ = f; }
  // View (origin top left) <-> game (origin bottom left) coordinates, both in points.
  Point convertToGL(Point view) const { return Point(view.x, winSize().height - view.y); }
  Point convertToUI(Point game) const { return Point(game.x, winSize().height - game.y); }

  Scheduler& scheduler();
  TouchDispatcher& touchDispatcher();
  Accelerometer& accelerometer();

  // On a memory warning: drops the sprite frames and then the textures that nothing but their
  // caches holds. What is on screen stays; what is gone is loaded again when next asked for.
  void purgeCachedData();

  // Ends the running scene (it leaves and is cleaned up) and drops a pending one.
  void end();
  // end() and back to the state at start (tests): not paused, time 0, no touch handlers, no
  // accelerometer delegate, no scheduled nodes, touches delivered.
  void reset();

 private:
  Director() = default;
  void setNextScene();

  std::shared_ptr<Scene> running_;
  std::shared_ptr<Scene> next_;
  bool paused_ = false;
  bool animating_ = true;
  bool nextDeltaZero_ = false;
  double interval_ = 1.0 / 60;
  double engineTime_ = 0;
  uint64_t frames_ = 0;
  float dt_ = 0;
  float contentScale_ = 1;
};

}  // namespace engine
