#pragma once
// The intro screen. On the very first start it shows the agreement page, which the player accepts
// by touching its agree zone; then the intro page with a pulsing loading bar. A touch on the intro
// page opens the tutorial (first start: the play counter file is then written) or the lobby.
#include <memory>

#include "platform/engine/scene.h"

namespace engine {
class Scene;
}

namespace game {

class GrulkBandAppDelegate;

class IntroScene : public engine::Layer {
 public:
  static std::shared_ptr<IntroScene> create();
  ~IntroScene() override;

  bool init();
  void onEnter() override;
  void touchesBegan_withEvent(const engine::TouchSet& touches, const engine::TouchEvent* event) override;

  void onAgreement();
  void onLoading();
  void checkFirstEXE();
  void goMainMenu();
  void connectGameCenter();

  engine::Size iSize;
  GrulkBandAppDelegate* app = nullptr;
  // False while the agreement page is on show (or before either page is chosen).
  bool agreementFlag = false;
  std::shared_ptr<engine::Scene> mainLoby;
};

}  // namespace game
