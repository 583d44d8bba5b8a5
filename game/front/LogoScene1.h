#pragma once
// The first screen: three start-up logos, one after the other (2.0 s on show, 0.5 s fading out
// each, 7.5 s in all; touches do not shorten them), then the intro screen.
#include <memory>

#include "platform/engine/scene.h"

namespace engine {
class Sprite;
}

namespace game {

class GrulkBandAppDelegate;

class LogoScene1 : public engine::Layer {
 public:
  static std::shared_ptr<LogoScene1> create();
  ~LogoScene1() override;

  bool init();
  void onLogoOrvane();
  void onLogoPellam();
  void onLogoVarnet();
  // Opens the intro screen at once, without a transition.
  void onLoading();
  void touchesBegan_withEvent(const engine::TouchSet& touches, const engine::TouchEvent* event) override {}

  // Each logo's time on show and fade.
  static constexpr float kShowSeconds = 2.0f;
  static constexpr float kFadeSeconds = 0.5f;

  engine::Size iSize;
  GrulkBandAppDelegate* app = nullptr;
  std::shared_ptr<engine::Sprite> logoSprite;

 private:
  void showLogo(const char* image, void (LogoScene1::*next)());
};

}  // namespace game
