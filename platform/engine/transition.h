#pragma once
// Scene transitions. A transition is a scene that runs in place of the two scenes it joins: it
// starts with replaceScene(TransitionFade::create(1.0, next)); while it runs, both scenes are in
// the running tree (their timers and actions go on) and touches are not delivered; at its end the
// director switches to the entering scene on the next frame.
//
// Order of the life-cycle calls: outgoing onExitTransitionDidStart, incoming onEnter, ... (the
// transition's time) ..., outgoing onExit (and its clean-up), incoming onEnterTransitionDidFinish.
#include <memory>

#include "platform/engine/scene.h"

namespace engine {

class TransitionScene : public Scene {
 public:
  const std::shared_ptr<Scene>& inScene() const { return in_; }
  const std::shared_ptr<Scene>& outScene() const { return out_; }
  float duration() const { return duration_; }
  bool isFinished() const { return finished_; }

  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  // Draws the outgoing and then the incoming scene (those that are shown) under its own children.
  void draw(Renderer& renderer) const override;

 protected:
  TransitionScene(float duration, std::shared_ptr<Scene> in);
  // Ends the transition: the incoming scene becomes the running one at the next frame.
  void finish();
  void hideOutShowIn();

  std::shared_ptr<Scene> in_;
  std::shared_ptr<Scene> out_;
  float duration_;
  bool finished_ = false;
};

// The screen fades to a colour in the first half and from it to the incoming scene in the second.
class TransitionFade : public TransitionScene {
 public:
  static std::shared_ptr<TransitionFade> create(float duration, std::shared_ptr<Scene> scene,
                                                Color3B color = colors::black);
  void onEnter() override;
  void onExit() override;

 private:
  TransitionFade(float duration, std::shared_ptr<Scene> in, Color3B color)
      : TransitionScene(duration, std::move(in)), color_(color) {}
  Color3B color_;
};

}  // namespace engine
