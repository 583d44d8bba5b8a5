#pragma once
// Scenes and layers. Both have the window's size, anchor (0.5, 0.5) and ignore the anchor for
// position, so at position (0, 0) they cover the screen and scale or turn about its centre.
//
// A layer can take touches (setTouchEnabled) and accelerometer samples (setAccelerometerEnabled)
// while it is in the running scene. By default it takes touches as a standard (all-touches)
// handler of priority 0; override registerWithTouchDispatcher() to register as a targeted one.
#include <memory>

#include "platform/engine/accelerometer.h"
#include "platform/engine/node.h"
#include "platform/engine/touch.h"

namespace engine {

class Scene : public Node {
 public:
  static std::shared_ptr<Scene> create();
  Scene();
};

class Layer : public Node,
              public StandardTouchDelegate,
              public TargetedTouchDelegate,
              public AccelerometerDelegate {
 public:
  static std::shared_ptr<Layer> create();
  Layer();
  ~Layer() override;

  bool isTouchEnabled() const { return touchEnabled_; }
  void setTouchEnabled(bool enabled);
  bool isAccelerometerEnabled() const { return accelerometerEnabled_; }
  void setAccelerometerEnabled(bool enabled);

  virtual void registerWithTouchDispatcher();

  void onEnter() override;
  void onExit() override;

 private:
  void unregisterTouches();
  bool touchEnabled_ = false;
  bool accelerometerEnabled_ = false;
};

// A layer filled with one colour (colour and opacity of the node).
class LayerColor : public Layer {
 public:
  static std::shared_ptr<LayerColor> create(Color4B color);
  static std::shared_ptr<LayerColor> create(Color4B color, float width, float height);
  void draw(Renderer& renderer) const override;
};

// A scene with one layer added (z 0): the usual way a screen that is a layer runs.
template <typename L>
std::shared_ptr<Scene> sceneWith(const std::shared_ptr<L>& layer) {
  auto scene = Scene::create();
  if (layer) scene->addChild(layer);
  return scene;
}

}  // namespace engine
