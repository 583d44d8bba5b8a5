#pragma once
// The about screen: a tall picture that scrolls in the view toolkit's scroll view laid over the
// game, and the back arrow to the options. The scroll view exists only while the screen does.
#include <memory>

#include "platform/engine/scene.h"

namespace ui {
class ScrollView;
}

namespace game {

class GrulkBandAppDelegate;
class MenuItem;

class AboutScene : public engine::Layer {
 public:
  static std::shared_ptr<AboutScene> create();
  ~AboutScene() override;

  bool init();
  void makeButton();
  void onBackScene(MenuItem* sender);

  // ---- fields ----
  GrulkBandAppDelegate* app = nullptr;
  engine::Size iSize;
  std::shared_ptr<ui::ScrollView> scrollView;

  AboutScene() = default;
};

}  // namespace game
