#pragma once
// The service's main window: a 320 x 480 view with a title bar (the user's name or the service's
// logo, a close button), the tab area holding the Home, Game and Friend navigation controllers,
// and a tab bar of three image buttons. On a phone it slides down from above the screen and back
// up when closed; on a tablet it lives in the manager's popover. It reports its showing and
// hiding as the main module's events 0x1002 and 0x1003.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"
#include "wrapper/lumo/main/LumoMain.h"
#include "wrapper/lumo/main/LumoTabs.h"

namespace utilities {
class ImageButton;
}  // namespace utilities
namespace ui {
class Control;
}

namespace lumo {

class LumoMainView;

// The tab area: a tab's navigation controller that has hidden itself is handed up to the window.
class LumoMainMiddleView : public ui::View {
 public:
  using ui::View::View;
  void postViewHidden(const void* object);
};

class LumoMainView : public ui::View, public LumoMainWindow {
 public:
  static constexpr double kSlideSeconds = 0.5;
  static constexpr int32_t kEventShown = 0x1002, kEventHidden = 0x1003;

  // `initWithLumoMain:frame:`; the module is not owned (it owns the window). The window becomes
  // the module's window.
  static std::shared_ptr<LumoMainView> create(LumoMain* main, const ui::Rect& frame);
  // Makes the main module build this window.
  static void registerWindowMaker();
  // Readies, a piece a frame from `delay` seconds on, what the window's first building would
  // otherwise do all in its one frame: the fonts of its title bar and front page, and the machine's
  // hardware address that keys the first request. For a host to call while its player is idle
  // (the game's lobby); once a run is enough, more calls cost nothing.
  static void prepare(double delay);
  explicit LumoMainView(const ui::Rect& frame) : ui::View(frame) {}
  ~LumoMainView() override;

  // ---- the module's side
  void show() override;
  void close() override { closePressed(); }
  bool hidden() const override { return isHidden(); }
  void changeTab(int32_t tab) override;
  void onLogin() override;
  void onLogout() override;
  void blockTabChange() override { tabChangeAllowed_ = false; }
  void unblockTabChange() override { tabChangeAllowed_ = true; }
  bool isHomeTabVisible() const override { return home_ && !home_->view()->isHidden(); }
  bool isFriendTabVisible() const override { return friend_ && !friend_->view()->isHidden(); }
  std::shared_ptr<LumoScreen> homeTopScreen() const override;
  std::shared_ptr<LumoScreen> friendTopScreen() const override;
  std::shared_ptr<ui::View> windowView() override;
  // The host names the window after the screen on top of the visible tab (a service screen; a
  // placeholder tab leaves the window's own name).
  const std::type_info* windowType() const override;
  void popoverDismissed() override;
  void reloadTabs() override;
  void releaseTabs() override;
  void popFriendTabToRoot() override;
  void popHomeTabToRoot() override;
  std::shared_ptr<LumoScreen> friendRootScreen() const override;

  // ---- actions
  void homePressed(ui::Control& sender);
  void friendPressed(ui::Control& sender);
  void gamePressed(ui::Control& sender);
  void closePressed(ui::Control& sender) { closePressed(); }
  void closePressed();
  void onTouchTitleBar(ui::Control& sender);
  void hide();
  void setUserName(const std::string& name);
  void resetLumoMainView();
  void postViewHidden(const void* object);
  void slideDownStopped();

  // ---- parts
  LumoMain* lumoMain() const { return lumoMain_; }
  void setLumoMain(LumoMain* main) { lumoMain_ = main; }
  const std::shared_ptr<LumoTabNavigationController>& homeController() const { return home_; }
  const std::shared_ptr<LumoTabNavigationController>& friendController() const { return friend_; }
  const std::shared_ptr<LumoTabNavigationController>& gameController() const { return game_; }
  utilities::ImageButton* homeButton() const { return homeButton_.get(); }
  utilities::ImageButton* friendButton() const { return friendButton_.get(); }
  utilities::ImageButton* gameButton() const { return gameButton_.get(); }
  utilities::ImageButton* closeButton() const { return closeButton_.get(); }
  LumoMainMiddleView* middleView() const { return middleView_.get(); }
  ui::Label* gamernameTop() const { return gamernameTop_.get(); }
  ui::View* gamernameView() const { return gamernameView_.get(); }
  ui::ImageView* logoView() const { return logoView_.get(); }
  bool isTabChangeAllowed() const { return tabChangeAllowed_; }
  bool isCloseWorking() const { return isCloseWorking_; }
  // The tab whose "On" image each button shows (0: none), as changeTabImage left them.
  int32_t tabImage() const { return tabImage_; }

 private:
  void build();
  void initTitleView();
  void initMiddleView();
  void initTabBarView();
  void changeTabImage(int32_t tab);
  static void hideTab(const std::shared_ptr<LumoTabNavigationController>& tab);
  void onHideComplete();
  bool isLogin() const;
  bool isiPad() const;
  void fire(int32_t event);
  std::shared_ptr<utilities::ImageButton> makeButton(const ui::Rect& frame, void (LumoMainView::*action)(ui::Control&),
                                                     const std::optional<std::string>& image);

  LumoMain* lumoMain_ = nullptr;
  std::shared_ptr<ui::Label> gamernameTop_;
  std::shared_ptr<ui::View> gamernameView_;
  std::shared_ptr<ui::ImageView> logoView_;
  std::shared_ptr<ui::View> titleView_;
  std::shared_ptr<LumoMainMiddleView> middleView_;
  std::shared_ptr<ui::View> tabBarView_;
  std::shared_ptr<utilities::ImageButton> homeButton_, friendButton_, gameButton_, closeButton_, titleTouch_;
  std::shared_ptr<ui::ImageView> fadeOut_, fadeIn_;
  std::shared_ptr<LumoTabNavigationController> home_, friend_, game_;
  bool tabChangeAllowed_ = true;
  bool isCloseWorking_ = false;
  int32_t tabImage_ = 0;
};

// A host for a main window of its own, for a game that puts the window up through a view
// controller: the window goes into the controller's view when that is loaded. Upright only
// while the window shows, no turning while it is hidden.
class LumoMainViewController : public ui::ViewController {
 public:
  // `initWithLumoMain:frame:`: the controller keeps a new window made for the module and frame,
  // which becomes the module's window.
  static std::shared_ptr<LumoMainViewController> create(LumoMain* main, const ui::Rect& frame);
  ~LumoMainViewController() override;
  const std::shared_ptr<LumoMainView>& mainView() const { return mainView_; }
  void viewDidLoad() override { initUI_LumoMainViewController(); }
  void viewDidUnload() override { uninitUI_LumoMainViewController(); }
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) override;

 private:
  void initUI_LumoMainViewController();
  void uninitUI_LumoMainViewController();
  std::shared_ptr<LumoMainView> mainView_;
};

// A see-through cover over a main window: a touch that begins and ends in the title bar's right
// end (right of x 288, top 30 points of the window) presses the window's close button; every
// touch below the title bar goes on to the tab area.
class LumoInvisibleView : public ui::View {
 public:
  static constexpr float kCloseLeft = 288, kTitleBottom = 30;
  // `initWithMainView:middleView:`; neither view is owned.
  static std::shared_ptr<LumoInvisibleView> create(LumoMainView* mainView, ui::View* middleView,
                                                   const ui::Rect& frame);
  explicit LumoInvisibleView(const ui::Rect& frame) : ui::View(frame) {}
  void touchBegan(ui::Point local) override;
  void touchMoved(ui::Point local) override;
  void touchEnded(ui::Point local) override;
  void touchCancelled() override;
  // Armed by a touch that began on the close corner; shared by every cover.
  static bool isCloseArmed();

 private:
  ui::Point inMainView(ui::Point local) const;
  ui::Point inMiddleView(ui::Point local) const;
  LumoMainView* mainView_ = nullptr;
  ui::View* middleView_ = nullptr;
};

}  // namespace lumo
