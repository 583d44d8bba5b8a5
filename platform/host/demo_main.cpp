// A few sprites, a label and a fade between two screens, on either host: shows the hosts at work
// without the game. A touch or the F / J keys put a marker where the touch landed.
#include "platform/engine/director.h"
#include "platform/engine/label_ttf.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite.h"
#include "platform/engine/texture.h"
#include "platform/engine/transition.h"
#include "platform/host/host.h"

namespace {

// One screen of the demo, built whole by make(); it keeps no state of its own beyond its children.
class DemoLayer : public engine::Layer {
 public:
  // Screen 1 gets the blue background and its label, any other number the red one; the colour
  // layer goes in at z -1 so the sprites and label added after it draw over it.
  static std::shared_ptr<DemoLayer> make(int screen) {
    auto layer = std::make_shared<DemoLayer>();
    layer->setTouchEnabled(true);
    auto background = engine::LayerColor::create(screen == 1 ? engine::Color4B{40, 60, 90, 255}
                                                             : engine::Color4B{90, 40, 60, 255});
    layer->addChild(background, -1);
    // Five placeholder sprites in a row 90 points apart from x = 60 (60, 150, 240, 330, 420), each
    // turned 15 degrees more than the last, from 0 to 60.
    for (int i = 0; i < 5; ++i) {
      auto s = engine::Sprite::createWithTexture(engine::Texture::createPlaceholder("demo"));
      s->setPosition(60.0f + 90.0f * float(i), 160);
      s->setRotation(15.0f * float(i));
      layer->addChild(s);
    }
    auto label = engine::LabelTTF::create(screen == 1 ? "hostdemo: screen 1" : "hostdemo: screen 2",
                                          "DejaVuSans", 24);
    label->setPosition(240, 280);
    layer->addChild(label);
    return layer;
  }
  // Each touch in the set adds its own half-size marker at z 5, above everything else; markers are
  // never removed, so they pile up for the life of the layer.
  void touchesBegan_withEvent(const engine::TouchSet& touches, const engine::TouchEvent*) override {
    for (const auto& t : touches) {
      auto marker = engine::Sprite::createWithTexture(engine::Texture::createPlaceholder("marker"));
      marker->setScale(0.5f);
      marker->setPosition(t->location());
      addChild(marker, 5);
    }
  }
};

class DemoDelegate : public host::AppDelegate {
 public:
  void applicationDidFinishLaunching(const foundation::Dictionary&) override {
    auto first = engine::Scene::create();
    first->addChild(DemoLayer::make(1));
    engine::Director::shared().runWithScene(first);
    // Two seconds after launch the first scene replaces itself with screen 2 behind a one-second
    // fade; this is the only scene change the demo makes.
    first->scheduleOnce("next", [](float) {
      auto second = engine::Scene::create();
      second->addChild(DemoLayer::make(2));
      engine::Director::shared().replaceScene(engine::TransitionFade::create(1.0f, second));
    }, 2.0f);
  }
};

}  // namespace

int main(int argc, char** argv) { return host::runMain(argc, argv, std::make_shared<DemoDelegate>()); }
