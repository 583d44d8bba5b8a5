#pragma once
// The options menu: sound settings, tutorial and about, and the back arrow to the lobby.
#include <memory>

#include "platform/engine/scene.h"

namespace game {

class MenuItem;

class OptionScene : public engine::Scene {
 public:
  static std::shared_ptr<OptionScene> create();
  ~OptionScene() override;

  bool init();
  void makeButton();
  void onSetting(MenuItem* sender);
  void onTutorial(MenuItem* sender);
  void onAbout(MenuItem* sender);
  void onBackLobyScene(MenuItem* sender);

  OptionScene() = default;
};

}  // namespace game
