#pragma once
// The lobby, the game's central screen: the two game modes (classic, and arcade, the item mode),
// the options and Game Center scores in the bottom bar, the fan-page like button, the service icon
// and the notice button. It is also the host through which the module callbacks show the notice
// button and the social-network alerts. A new lobby is made each time another screen returns here.
#include <memory>

#include "game/modules/ModuleCallbacks.h"
#include "game/shell/Screens.h"
#include "platform/engine/scene.h"
#include "platform/ui/alert_view.h"

namespace engine {
class SpriteFrameCache;
}

namespace game {

class GrulkBandAppDelegate;
class MenuItem;

class LobyScene : public engine::Layer, public SnsHost, public ui::AlertViewDelegate {
 public:
  static std::shared_ptr<LobyScene> create();
  ~LobyScene() override;

  bool init();
  void onEnter() override;
  void onExit() override;
  void touchesBegan_withEvent(const engine::TouchSet& touches, const engine::TouchEvent* event) override;

  void setBG();
  void aniDrumGirl();
  void makeButton();
  void makeOption();

  void onClassic();
  void onItem();
  void onOption();
  void onScore();
  void doFBLike();
  void doLumo();
  void doNotice();

  void noticeBtnShow() override;
  void noticeBtnHide();
  void alertPopup_char_message(const char* title, const char* message) override;

  engine::Size iSize;
  GrulkBandAppDelegate* app = nullptr;
  engine::SpriteFrameCache* cache = nullptr;
  MenuItem* noticeButton = nullptr;  // owned by its menu

 private:
  void leaveFor(ScreenId screen);
};

}  // namespace game
