#pragma once
// The tutorial: eleven picture pages, turned by touch zones at the left and right edges, with zones
// at the top corners that lead to the lobby and to the options. It is also the screen the intro
// opens on the very first start; it leaves the background music as it is.
#include <cstdint>
#include <memory>

#include "platform/engine/scene.h"

namespace engine {
class Sprite;
}

namespace game {

class TutorialScene : public engine::Layer {
 public:
  static std::shared_ptr<TutorialScene> create();
  ~TutorialScene() override;

  bool init();
  void touchesBegan_withEvent(const engine::TouchSet& touches, const engine::TouchEvent* event) override;
  // Shows page `page` ("tuto_ko_<page>.png") in place of the page on show.
  void makePage(int32_t page);
  void onOption();
  void onLoby();

  // ---- fields ----
  engine::Size iSize;
  int32_t pageNum = 1;
  std::shared_ptr<engine::Sprite> pageForSprite;

  TutorialScene() = default;
};

}  // namespace game
