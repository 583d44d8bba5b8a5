/*
 * Builds scenes and layers sized to the window, and ties a layer's touch and accelerometer
 * delegation to whether it is running. The enable setters only record the flag while the layer is
 * off stage; onEnter registers what the flags ask for, and onExit and the destructor take the
 * registrations away again. LayerColor stores its colour as the node's colour and opacity and
 * fills its content box with them.
 */
#include "platform/engine/scene.h"

#include "platform/engine/director.h"
#include "platform/engine/renderer.h"

namespace engine {

namespace {
// The size is read from the director once, when the node is built, so a later change of window
// size does not resize existing scenes or layers.
void fillScreen(Node& node) {
  node.setContentSize(Director::shared().winSize());
  node.setAnchorPoint(Point(0.5f, 0.5f));
  node.setIgnoreAnchorPointForPosition(true);
}
}  // namespace

std::shared_ptr<Scene> Scene::create() { return std::make_shared<Scene>(); }

Scene::Scene() { fillScreen(*this); }

std::shared_ptr<Layer> Layer::create() { return std::make_shared<Layer>(); }

Layer::Layer() { fillScreen(*this); }

// Both touch registrations and the accelerometer delegate are removed whatever the flags say, so
// the dispatchers are not left holding this layer.
Layer::~Layer() {
  unregisterTouches();
  Accelerometer::shared().clearDelegate(this);
}

// Both kinds are removed because an override of registerWithTouchDispatcher may register the layer
// as a targeted delegate instead of a standard one; each cast picks the delegate base that the
// dispatcher stored.
void Layer::unregisterTouches() {
  TouchDispatcher::shared().removeDelegate(static_cast<StandardTouchDelegate*>(this));
  TouchDispatcher::shared().removeDelegate(static_cast<TargetedTouchDelegate*>(this));
}

void Layer::registerWithTouchDispatcher() {
  TouchDispatcher::shared().addStandardDelegate(this, 0);
}

void Layer::setTouchEnabled(bool enabled) {
  // An unchanged value returns early, which also keeps the layer from being registered twice.
  if (enabled == touchEnabled_) return;
  touchEnabled_ = enabled;
  // Off stage only the flag changes; onEnter performs the registration later.
  if (!isRunning()) return;
  if (enabled) {
    registerWithTouchDispatcher();
  } else {
    unregisterTouches();
  }
}

void Layer::setAccelerometerEnabled(bool enabled) {
  if (enabled == accelerometerEnabled_) return;
  accelerometerEnabled_ = enabled;
  if (!isRunning()) return;
  if (enabled) {
    Accelerometer::shared().setDelegate(this);
  } else {
    Accelerometer::shared().clearDelegate(this);
  }
}

void Layer::onEnter() {
  if (touchEnabled_) registerWithTouchDispatcher();
  Node::onEnter();
  if (accelerometerEnabled_) Accelerometer::shared().setDelegate(this);
}

void Layer::onExit() {
  if (touchEnabled_) unregisterTouches();
  Accelerometer::shared().clearDelegate(this);
  Node::onExit();
}

std::shared_ptr<LayerColor> LayerColor::create(Color4B color) {
  Size win = Director::shared().winSize();
  return create(color, win.width, win.height);
}

std::shared_ptr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
  auto layer = std::make_shared<LayerColor>();
  layer->setContentSize(Size(width, height));
  layer->setColor(Color3B{color.r, color.g, color.b});
  layer->setOpacity(color.a);
  return layer;
}

void LayerColor::draw(Renderer& renderer) const {
  Color3B c = color();
  // The rectangle runs from (0, 0) to the content size in the node's own space; the world
  // transform places it on screen.
  renderer.fillRect(Rect(Point(), contentSize()), nodeToWorldTransform(),
                    Color4B{c.r, c.g, c.b, opacity()});
}

}  // namespace engine
