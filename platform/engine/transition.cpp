#include "platform/engine/transition.h"

#include "platform/engine/actions.h"
#include "platform/engine/director.h"
#include "platform/engine/renderer.h"

namespace engine {

namespace {
constexpr int kFadeLayerTag = 0x7ade;
// About a screen's worth of pixels (a large sprite sheet alone may pass it: one goes each frame).
constexpr size_t kPixelsPreparedAFrame = 160000;
}

TransitionScene::TransitionScene(float duration, std::shared_ptr<Scene> in)
    : in_(std::move(in)), out_(Director::shared().runningScene()), duration_(duration) {}

void TransitionScene::onEnter() {
  Scene::onEnter();
  Director::shared().touchDispatcher().setDispatchEvents(false);
  if (out_) out_->onExitTransitionDidStart();
  if (in_) in_->onEnter();
}

void TransitionScene::onExit() {
  Scene::onExit();
  Director::shared().touchDispatcher().setDispatchEvents(true);
  if (out_) out_->onExit();
  if (in_) {
    if (finished_) {
      in_->onEnterTransitionDidFinish();
    } else {
      in_->onExit();  // replaced before it ended: the incoming scene never takes over
    }
  }
}

void TransitionScene::cleanup() {
  Scene::cleanup();
  if (out_) out_->cleanup();
  if (in_ && !finished_) in_->cleanup();
}

void TransitionScene::draw(Renderer& renderer) const {
  if (out_) renderer.visit(*out_);
  // While the incoming scene is still hidden its pictures reach the renderer a few a frame, so
  // that the frame it first shows in does not upload them all at once.
  if (in_ && !in_->visible()) renderer.prepare(*in_, kPixelsPreparedAFrame);
  if (in_) renderer.visit(*in_);
}

void TransitionScene::finish() {
  if (finished_) return;
  finished_ = true;
  if (in_) in_->setVisible(true);
  if (out_) out_->setVisible(false);
  Director::shared().replaceScene(in_);
}

void TransitionScene::hideOutShowIn() {
  if (in_) in_->setVisible(true);
  if (out_) out_->setVisible(false);
}

std::shared_ptr<TransitionFade> TransitionFade::create(float duration, std::shared_ptr<Scene> scene,
                                                       Color3B color) {
  if (!scene) return nullptr;
  return std::shared_ptr<TransitionFade>(new TransitionFade(duration, std::move(scene), color));
}

void TransitionFade::onEnter() {
  TransitionScene::onEnter();
  if (in_) in_->setVisible(false);
  auto layer = LayerColor::create(Color4B{color_.r, color_.g, color_.b, 0});
  addChild(layer, 0, kFadeLayerTag);
  float half = duration_ / 2;
  layer->runAction(Sequence::create({FadeIn::create(half), CallFunc::create([this] { hideOutShowIn(); }),
                                     FadeOut::create(half), CallFunc::create([this] { finish(); })}));
}

void TransitionFade::onExit() {
  TransitionScene::onExit();
  removeChildByTag(kFadeLayerTag);
}

}  // namespace engine
